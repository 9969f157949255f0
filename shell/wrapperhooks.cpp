/*
 * Holds one process-wide launcher set, empty until filled and handed out by reference.
 */
#include "shell/wrapperhooks.h"

#include <utility>

namespace {
WrapperHooks gWrapperHooks;
}

WrapperHooks& ShellHooks() { return gWrapperHooks; }

WrapperHooks InstallWrapperHooks(WrapperHooks hooks) { return std::exchange(gWrapperHooks, std::move(hooks)); }
