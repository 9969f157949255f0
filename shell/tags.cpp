/*
 * Keeps the tag as a dynamic Qt property and searches root, then its descendants at any depth;
 * since an untagged widget reads as 0, searching for 0 finds the first untagged one.
 */
#include "shell/tags.h"

#include <QVariant>

void SetTag(QObject* control, int tag) {
  if (control) control->setProperty("tag", tag);
}

int TagOf(const QObject* control) {
  if (!control) return 0;
  QVariant v = control->property("tag");
  return v.isValid() ? v.toInt() : 0;
}

QWidget* ViewWithTag(QWidget* root, int tag) {
  if (!root) return nullptr;
  if (TagOf(root) == tag) return root;
  for (QWidget* w : root->findChildren<QWidget*>())
    if (TagOf(w) == tag) return w;
  return nullptr;
}
