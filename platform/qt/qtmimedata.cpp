/*
 * Turns pasteboard items into QMimeData and back. Writing stores a flavour under a private type
 * that carries its item's id, and repeats some of them in standard form. Reading looks for private
 * types first and turns to the standard ones when it finds none, so the repeated forms are not
 * read as extra flavours. DropPasteboard builds on that reading, while DragPasteboard is one
 * object shared by the whole process.
 */
#include "platform/qt/qtmimedata.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include "platform/textcodec.h"

namespace {

const char kPrefix[] = "application/x-vosk.";

struct StandardType {
  const char* flavour;
  const char* mime;
};
// The flavours other programs know by a MIME type, in the order a foreign item lists them.
const StandardType kStandard[] = {
    {"public.png", "image/png"},   {"com.adobe.pdf", "application/pdf"}, {"public.jpeg", "image/jpeg"},
    {"public.tiff", "image/tiff"}, {"chemical/x-cdx", "chemical/x-cdx"},
};

const char* StandardMime(const std::string& flavour) {
  for (const auto& s : kStandard)
    if (flavour == s.flavour) return s.mime;
  return nullptr;
}

// Item 3 with flavour public.png becomes application/x-vosk.3.public.png. The number ends at the
// first dot after the prefix, so the flavour itself may contain dots.
QString MimeFor(uint64_t item, const std::string& type) {
  return QString("%1%2.%3").arg(kPrefix).arg(item).arg(QString::fromStdString(type));
}

QByteArray ToQBytes(const Bytes& data) {
  return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

Bytes FromQBytes(const QByteArray& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// Whether the plain text only names the data's URLs, as Qt and the file managers add it to a drag
// of files: no text of its own, else every dropped file would also become a note.
bool TextNamesTheURLs(const QMimeData& mime) {
  if (!mime.hasUrls()) return false;
  QStringList names;
  for (const QUrl& url : mime.urls()) names << url.toString() << url.toLocalFile();
  for (const QString& line : mime.text().split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts))
    if (!names.contains(line.trimmed())) return false;
  return true;
}

}  // namespace

QMimeData* MimeDataFromItems(const std::vector<PasteboardItem>& items, bool withSenderOnly) {
  auto* mime = new QMimeData;
  // QMimeData has one plain text, so the first text flavour met, across all items, supplies it.
  bool textSet = false;
  QList<QUrl> urls;
  for (const auto& item : items) {
    for (const auto& f : item.flavours) {
      if (f.senderOnly && !withSenderOnly) continue;
      const QByteArray bytes = ToQBytes(f.data);
      mime->setData(MimeFor(item.id, f.type), bytes);
      // Setting a type again replaces its data: of two items with a PNG, the later one is offered
      // as image/png, while both survive under their private types.
      if (const char* standard = StandardMime(f.type)) mime->setData(standard, bytes);
      if (!textSet && f.type == kUTF8PlainText) {
        mime->setText(QString::fromUtf8(bytes));
        textSet = true;
      } else if (!textSet && f.type == kMacPlainText) {
        const std::u16string text = MacRomanToUTF16(f.data.data(), f.data.size());
        mime->setText(QString::fromStdU16String(text));
        textSet = true;
      } else if (!textSet && f.type == kUTF16PlainText) {
        // The length is passed in 16-bit units, so 6 bytes make 3.
        mime->setText(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2));
        textSet = true;
      } else if (f.type == "public.file-url") {
        urls << QUrl(QString::fromUtf8(bytes));
      }
    }
  }
  // setUrls replaces the whole list, so the URLs of all items are gathered first and set together.
  if (!urls.isEmpty()) mime->setUrls(urls);
  return mime;
}

std::vector<PasteboardItem> ItemsFromMimeData(const QMimeData& mime) {
  std::vector<PasteboardItem> out;
  // The reference returned points into out and holds until the next item is added, so it is used
  // at once.
  auto itemFor = [&out](uint64_t id) -> PasteboardItem& {
    for (auto& i : out)
      if (i.id == id) return i;
    out.push_back(PasteboardItem{id, {}});
    return out.back();
  };
  for (const QString& format : mime.formats()) {
    if (!format.startsWith(kPrefix)) continue;
    const QString rest = format.mid(static_cast<qsizetype>(sizeof kPrefix - 1));
    // For "3.public.png" dot is 1, the id 3 and the flavour public.png. Without a dot, left(-1)
    // yields the whole string, which may still parse as a number; the dot < 0 test is what rejects
    // it.
    const qsizetype dot = rest.indexOf('.');
    bool ok = false;
    const uint64_t id = rest.left(dot).toULongLong(&ok);
    if (!ok || dot < 0) continue;
    itemFor(id).flavours.push_back(PasteboardFlavour{rest.mid(dot + 1).toStdString(), FromQBytes(mime.data(format)), false});
  }
  if (!out.empty()) return out;

  // Another program's data: what it offers, in our flavour names. Each URL is an item of its own.
  for (const QUrl& url : mime.urls())
    out.push_back(PasteboardItem{static_cast<uint64_t>(out.size() + 1),
                                 {PasteboardFlavour{"public.file-url", FromQBytes(url.toString().toUtf8()), false}}});
  // Ids continue after the URLs: with two URLs this item is number 3. It is added only if it
  // received a flavour.
  PasteboardItem item{static_cast<uint64_t>(out.size() + 1), {}};
  for (const auto& s : kStandard)
    if (mime.hasFormat(s.mime)) item.flavours.push_back(PasteboardFlavour{s.flavour, FromQBytes(mime.data(s.mime)), false});
  if (mime.hasText() && !TextNamesTheURLs(mime)) item.flavours.push_back(PasteboardFlavour{kUTF8PlainText, FromQBytes(mime.text().toUtf8()), false});
  if (!item.flavours.empty()) out.push_back(std::move(item));
  return out;
}

MemoryPasteboard& DragPasteboard() {
  static MemoryPasteboard drag;  // "Vosk drag"
  return drag;
}

std::unique_ptr<MemoryPasteboard> DropPasteboard(const QMimeData& mime) {
  auto pasteboard = std::make_unique<MemoryPasteboard>();
  for (const auto& item : ItemsFromMimeData(mime))
    for (const auto& f : item.flavours) pasteboard->put(item.id, f.type, f.data, f.senderOnly);
  return pasteboard;
}
