// Waiting for the mouse during a drag. Every drag of the program is a loop around TrackMouse:
// it returns the next left-button drag (6) or release (2) of the window with its location in
// the window's view coordinates (points, origin bottom-left, y up), or 0 when nothing came for a
// while (the caller re-reads the modifier keys and goes on). The installed MouseSource answers:
// the Qt one runs a nested event loop; tests install a scripted one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

enum MouseEventType : int {
  kMouseIdle = 0,
  kMouseUp = 2,
  kMouseDragged = 6,
};

// Event modifier flags as the platform gives them.
enum ModifierFlag : uint32_t {
  kCapsLockKey = 0x10000,
  kShiftKey = 0x20000,
  kControlKey = 0x40000,  // Meta on Linux keyboards
  kOptionKey = 0x80000,   // Alt
  kCommandKey = 0x100000,  // Ctrl
};

class MouseSource {
 public:
  virtual ~MouseSource() = default;
  // The next drag or release of the window (its view), or 0 after a short idle time.
  virtual int next(void* window, double& x, double& y) = 0;
  // The modifier keys held now.
  virtual uint32_t modifiers() = 0;
};

// A source that plays a list of steps, for headless runs: each step may first run an action
// (hide the window, fire a timer, dispose the document) and then gives its event. Once the list
// is used up every call is a release at the last point.
class ScriptedMouseSource : public MouseSource {
 public:
  struct Step {
    int type = kMouseDragged;
    double x = 0, y = 0;
    uint32_t modifiers = 0;
    std::function<void()> before;
  };
  int next(void* window, double& x, double& y) override;
  uint32_t modifiers() override { return held; }

  void drag(double x, double y, uint32_t mods = 0) { steps.push_back({kMouseDragged, x, y, mods, {}}); }
  void release(double x, double y, uint32_t mods = 0) { steps.push_back({kMouseUp, x, y, mods, {}}); }
  void idle() { steps.push_back({kMouseIdle, lastX, lastY, 0, {}}); }

  std::deque<Step> steps;
  uint32_t held = 0;  // modifiers before the first step, then those of the last step
  double lastX = 0, lastY = 0;
  int calls = 0;
};

// Installs a source and returns the previous one. With none installed TrackMouse answers a
// release at once (headless code never hangs in a drag).
std::unique_ptr<MouseSource> InstallMouseSource(std::unique_ptr<MouseSource> source);
MouseSource* InstalledMouseSource();

// Waits for the next drag or release of the window; 6, 2 or 0 as above.
int TrackMouse(void* window, double& x, double& y);
// The modifier flags held now.
uint32_t CurrentModifiers();

// Marks a drag in progress for its scope; timers of the document skip their turn and re-arm
// while one is (they would change the model under the drag).
class MouseDragScope {
 public:
  MouseDragScope();
  ~MouseDragScope();
  MouseDragScope(const MouseDragScope&) = delete;
  MouseDragScope& operator=(const MouseDragScope&) = delete;
};
bool MouseDragInProgress();
