// Controls of a dialog are found by an integer tag, kept as the widget property "tag" (the
// interface files of the dialogs give each control the tag its code relies on).
#pragma once

#include <QWidget>

void SetTag(QObject* control, int tag);
// The control's tag; 0 when it has none.
int TagOf(const QObject* control);
// The first widget inside root (root itself included) carrying the tag; null when none does.
QWidget* ViewWithTag(QWidget* root, int tag);
template <typename T>
T* ControlWithTag(QWidget* root, int tag) {
  return qobject_cast<T*>(ViewWithTag(root, tag));
}
