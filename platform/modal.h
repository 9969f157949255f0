// How many application-modal runs are up. Document timers and the mouse-drag guard read it: a
// timer fired by the event loop of a modal dialog must not act on a document under the dialog.
#pragma once

int ModalDepth();
inline bool ModalRunning() { return ModalDepth() > 0; }

// Counts one modal run while alive.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};
