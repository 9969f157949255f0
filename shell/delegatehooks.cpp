/*
 * Keeps one process-wide set of hooks, created empty on first use and replaced whole.
 */
#include "shell/delegatehooks.h"

#include <utility>

#include "import/fid.h"

DelegateHooks& TheDelegateHooks() {
  static DelegateHooks hooks;
  return hooks;
}

DelegateHooks InstallDelegateHooks(DelegateHooks hooks) { return std::exchange(TheDelegateHooks(), std::move(hooks)); }
