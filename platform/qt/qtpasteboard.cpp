#include "platform/qt/qtpasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

const char kPrefix[] = "application/x-vosk.";

// Standard MIME types for the flavours other programs understand.
const char* StandardMime(const std::string& type) {
  if (type == "com.adobe.pdf") return "application/pdf";
  if (type == "public.png") return "image/png";
  if (type == "public.tiff") return "image/tiff";
  if (type == "public.jpeg") return "image/jpeg";
  return nullptr;
}

QString MimeFor(uint64_t item, const std::string& type) {
  return QString("%1%2.%3").arg(kPrefix).arg(item).arg(QString::fromStdString(type));
}

}  // namespace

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
  auto* mime = new QMimeData;
  bool textSet = false;
  for (const auto& item : local_) {
    for (const auto& f : item.flavours) {
      if (f.senderOnly) continue;
      QByteArray bytes(reinterpret_cast<const char*>(f.data.data()), static_cast<qsizetype>(f.data.size()));
      mime->setData(MimeFor(item.id, f.type), bytes);
      if (const char* standard = StandardMime(f.type)) mime->setData(standard, bytes);
      if (!textSet && (f.type == kUTF8PlainText || f.type == kMacPlainText)) {
        mime->setText(QString::fromUtf8(bytes));
        textSet = true;
      } else if (!textSet && f.type == kUTF16PlainText) {
        mime->setText(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
        textSet = true;
      } else if (f.type == "public.file-url") {
        mime->setUrls({QUrl(QString::fromUtf8(bytes))});
      }
    }
  }
  QGuiApplication::clipboard()->setMimeData(mime);
  published_ = QGuiApplication::clipboard()->mimeData();
}

std::vector<PasteboardItem> QtPasteboard::items() const {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime) return {};
  // Still what we put: our own view, sender-only flavours included.
  if (mime == published_ && !local_.empty()) return local_;

  std::vector<PasteboardItem> out;
  auto itemFor = [&out](uint64_t id) -> PasteboardItem& {
    for (auto& i : out)
      if (i.id == id) return i;
    out.push_back(PasteboardItem{id, {}});
    return out.back();
  };
  for (const QString& format : mime->formats()) {
    if (!format.startsWith(kPrefix)) continue;
    QString rest = format.mid(static_cast<qsizetype>(sizeof kPrefix - 1));
    qsizetype dot = rest.indexOf('.');
    bool ok = false;
    uint64_t id = rest.left(dot).toULongLong(&ok);
    if (!ok || dot < 0) continue;
    QByteArray bytes = mime->data(format);
    itemFor(id).flavours.push_back(
        PasteboardFlavour{rest.mid(dot + 1).toStdString(), Bytes(bytes.begin(), bytes.end()), false});
  }
  if (!out.empty()) return out;

  // Another program's clipboard: offer what it holds in our flavour names.
  PasteboardItem item{1, {}};
  auto add = [&item](const char* type, const QByteArray& bytes) {
    item.flavours.push_back(PasteboardFlavour{type, Bytes(bytes.begin(), bytes.end()), false});
  };
  if (mime->hasUrls())
    for (const QUrl& url : mime->urls()) add("public.file-url", url.toString().toUtf8());
  if (mime->hasFormat("image/png")) add("public.png", mime->data("image/png"));
  if (mime->hasFormat("application/pdf")) add("com.adobe.pdf", mime->data("application/pdf"));
  if (mime->hasFormat("image/jpeg")) add("public.jpeg", mime->data("image/jpeg"));
  if (mime->hasFormat("image/tiff")) add("public.tiff", mime->data("image/tiff"));
  if (mime->hasText()) add(kUTF8PlainText, mime->text().toUtf8());
  if (!item.flavours.empty()) out.push_back(std::move(item));
  return out;
}
