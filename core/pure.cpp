#include "core/pure.h"

#include <optional>
#include <utility>

#include "core/preferences.h"

namespace {

struct PureCache {
  std::optional<Color> colors[8];
};

PureCache& Cache() {
  static PureCache cache;
  return cache;
}

Color Make(int n) {
  auto pref = [](int i) { return global ? ColorFromRGB(global->colors[i]) : Color{}; };
  switch (n) {
    case 0: return global ? pref(4) : Color{1, 1, 1, 1};
    case 1: return global ? pref(5) : Color{0, 0, 0, 1};
    case 2: return Color{0.5, 0.5, 0.5, 0.33};
    case 3: return pref(2);
    case 4: return pref(3);
    case 5: return Color{0.25, 0.5, 0, 1};
    case 6: return Color{0.75, 0.75, 0.75, 1};
    default: return Color{1, 1, 1, 0.66};
  }
}

}  // namespace

const Color& Pure(int n) {
  auto& c = Cache().colors;
  if (n == 8) {
    // Only released: the colours are made again on their next use, from the preferences of
    // that moment (the restore command releases them before it installs the new preferences).
    for (auto& col : c) col.reset();
    static Color released;
    released = Make(0);
    return released;
  }
  if (n == 9) {
    if (!c[0]) c[0] = Make(0);
    if (!c[1]) c[1] = Make(1);
    std::swap(c[0], c[1]);
    n = 0;
  }
  if (n < 0 || n > 7) n = 7;
  if (!c[n]) c[n] = Make(n);
  return *c[n];
}
