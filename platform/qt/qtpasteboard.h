// The general clipboard on QClipboard, in the MIME form of platform/qt/qtmimedata.h. Every flavour is kept under a MIME type of our own
// ("application/x-vosk.<item>.<flavour>"); texts are also offered as plain text, pictures and
// file URLs under their standard MIME types, so other programs can read them. Sender-only
// flavours stay in this process.
#pragma once

#include <QPointer>

#include "platform/pasteboard.h"

class QMimeData;

class QtPasteboard : public Pasteboard {
 public:
  int clear() override;
  int put(uint64_t itemId, const std::string& type, const Bytes& data, bool senderOnly) override;
  void synchronize() override {}
  std::vector<PasteboardItem> items() const override;

 private:
  void publish();
  std::vector<PasteboardItem> local_;  // what this process last put
  const QMimeData* published_ = nullptr;
};
