/*
 * Sends mouse tracking to one installed, owned source; without one, TrackMouse reports mouse up at
 * once and leaves x and y unchanged.
 */
#include "platform/mousetracking.h"

namespace {
std::unique_ptr<MouseSource>& Source() {
  static std::unique_ptr<MouseSource> source;
  return source;
}
int gDragDepth = 0;
}  // namespace

int ScriptedMouseSource::next(void*, double& x, double& y) {
  ++calls;
  // An exhausted script releases the mouse where the last step left it.
  if (steps.empty()) {
    x = lastX;
    y = lastY;
    return kMouseUp;
  }
  Step step = std::move(steps.front());
  // Removed before its callback runs, so the callback can change steps.
  steps.pop_front();
  if (step.before) step.before();
  held = step.modifiers;
  lastX = x = step.x;
  lastY = y = step.y;
  return step.type;
}

std::unique_ptr<MouseSource> InstallMouseSource(std::unique_ptr<MouseSource> source) {
  std::swap(Source(), source);
  return source;
}

MouseSource* InstalledMouseSource() { return Source().get(); }

int TrackMouse(void* window, double& x, double& y) {
  if (!Source()) return kMouseUp;
  return Source()->next(window, x, y);
}

uint32_t CurrentModifiers() { return Source() ? Source()->modifiers() : 0; }

MouseDragScope::MouseDragScope() { ++gDragDepth; }
MouseDragScope::~MouseDragScope() { --gDragDepth; }
bool MouseDragInProgress() { return gDragDepth > 0; }
