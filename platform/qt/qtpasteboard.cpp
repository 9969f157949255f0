/*
 * Collects the items put by this process in local_ and offers the whole set on the system
 * clipboard again after each put. Items add up until clear(), so a new copy has to start with it.
 */
#include "platform/qt/qtpasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/qt/qtmimedata.h"

int QtPasteboard::clear() {
  local_.clear();
  QGuiApplication::clipboard()->clear();
  published_ = nullptr;
  return 0;
}

int QtPasteboard::put(uint64_t itemId, const std::string& type, const Bytes& data, bool senderOnly) {
  PasteboardItem* item = nullptr;
  for (auto& i : local_)
    if (i.id == itemId) item = &i;
  if (!item) {
    local_.push_back(PasteboardItem{itemId, {}});
    item = &local_.back();
  }
  bool replaced = false;
  for (auto& f : item->flavours)
    if (f.type == type) {
      f.data = data;
      f.senderOnly = senderOnly;
      replaced = true;
    }
  if (!replaced) item->flavours.push_back(PasteboardFlavour{type, data, senderOnly});
  publish();
  return 0;
}

void QtPasteboard::publish() {
  // The clipboard takes ownership of the new QMimeData. Passing false leaves sender-only flavours
  // out of it.
  QGuiApplication::clipboard()->setMimeData(MimeDataFromItems(local_, false));
  // This pointer is just compared in items(), to notice when other data has replaced ours, and is
  // not dereferenced.
  published_ = QGuiApplication::clipboard()->mimeData();
}

std::vector<PasteboardItem> QtPasteboard::items() const {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime) return {};
  // Still what we put: our own view, sender-only flavours included.
  if (mime == published_ && !local_.empty()) return local_;
  return ItemsFromMimeData(*mime);
}
