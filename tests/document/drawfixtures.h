// Helpers shared by the drawing tests.
#pragma once

#include <vector>

#include "core/preferences.h"
#include "platform/drawcontext.h"

// Installs a preferences record for the scope.
class ScopedPreferences {
 public:
  ScopedPreferences() : previous_(global) { global = &prefs; }
  ~ScopedPreferences() { global = previous_; }
  Preferences prefs;

 private:
  Preferences* previous_;
};

// The points a path moves and draws lines to, in order.
inline std::vector<DPoint> Vertices(const DrawPath& path) {
  std::vector<DPoint> out;
  path.forEach([&](DrawPath::Op op, const DPoint* p) {
    if (op == DrawPath::Op::Move || op == DrawPath::Op::Line) out.push_back(p[0]);
  });
  return out;
}
