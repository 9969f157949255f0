// The texts of notes: Mac OS Roman plain texts and UTF-16 Unicode texts, and the conversions
// between them.
#include <algorithm>
#include <new>

#include "document/note.h"
#include "platform/textcodec.h"

namespace {

// The last text a text note was made of, and whether it was stored as Unicode.
struct LastText {
  std::u16string text = u"?";
  bool unicode = false;
};

LastText& Last() {
  static LastText last;
  return last;
}

void Remember(std::u16string_view text, bool unicode) {
  try {
    // The text is assigned before the flag, so a failed allocation leaves the old text and the old
    // flag together.
    Last().text.assign(text);
    Last().unicode = unicode;
  } catch (const std::bad_alloc&) {
    // The previous text stays.
  }
}

// The line separator U+2028 passes because CreateTextData turns it into a carriage return. Other
// characters above 127 need Unicode here, even those Mac OS Roman has, such as é.
bool NeedsUnicode(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 127 && c != 0x2028; });
}

// Returns null when memory runs out, which lets callers keep a note's old content.
NoteContent MakeContent(NoteBytes bytes) {
  try {
    return std::make_shared<const NoteBytes>(std::move(bytes));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

const std::u16string& LastNoteText() { return Last().text; }
bool LastNoteTextWasUnicode() { return Last().unicode; }

std::u16string NoteText(const Note& note) {
  const uint8_t* b = note.bytes();
  size_t n = note.size();
  if (note.type == kNoteText) return MacRomanToUTF16(b, n);
  std::u16string out;
  if (note.type != kNoteUnicode || !b) return out;
  size_t i = 0;
  // Without a byte-order mark the bytes are read low byte first, which is how CreateUnicodeData
  // writes them.
  bool bigEndian = false;
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    bigEndian = b[0] == 0xFE;  // a byte-order mark
    i = 2;
  }
  out.reserve(n / 2);
  // The bytes 41 00 give "A", or U+4100 after a big-endian mark. An odd last byte is ignored.
  for (; i + 1 < n; i += 2)
    out += static_cast<char16_t>(bigEndian ? (b[i] << 8) | b[i + 1] : b[i] | (b[i + 1] << 8));
  return out;
}

NoteContent CreateTextData(std::u16string_view text) {
  std::optional<NoteBytes> bytes = UTF16ToMacRoman(text);
  if (!bytes) {
    // Not Mac OS Roman as it stands: line separators become carriage returns, ASCII stays.
    bytes.emplace();
    bytes->reserve(text.size());
    for (char16_t c : text) {
      if (c == 0x2028)
        bytes->push_back('\r');
      else if (c <= 127)
        bytes->push_back(static_cast<uint8_t>(c));
      else
        return nullptr;
    }
  }
  NoteContent content = MakeContent(std::move(*bytes));
  // Only a text that was really turned into content is remembered, so a failure leaves the last
  // text alone.
  if (content) Remember(text, false);
  return content;
}

// Stores each unit low byte first and adds no byte-order mark, so U+2028 becomes the bytes 28 20.
NoteContent CreateUnicodeData(std::u16string_view text) {
  NoteBytes bytes;
  try {
    bytes.reserve(2 * text.size());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  NoteContent content = MakeContent(std::move(bytes));
  if (content) Remember(text, true);
  return content;
}

// Returns false with the note unchanged when the text needs Unicode or no content could be made.
bool DownGradeToTextNote(Note& note, std::u16string_view text) {
  if (NeedsUnicode(text)) return false;
  NoteContent content = CreateTextData(text);
  if (!content) return false;
  note.content = std::move(content);
  note.type = kNoteText;
  note.flags = (note.flags & ~kNoteStyleBits) | kNoteResize;
  // Has to follow the change of type, which decides how the bytes are cleaned. It also sets aux.x
  // to zero, so a rotation is lost.
  TextCleaning(note);
  return true;
}

bool RenewUniNote(Note& note, std::u16string_view text) {
  NoteContent content = CreateUnicodeData(text);
  if (!content) return false;
  note.content = std::move(content);
  note.type = kNoteUnicode;
  note.flags &= ~kNoteStyleBits;
  // A rotated note keeps its box; only an unrotated one is measured anew.
  if (note.aux.x == 0) note.flags |= kNoteResize;
  return true;
}

// The two directions are not symmetric. A plain text holding é becomes Unicode, but cannot be
// turned back by a second call, since DownGradeToTextNote refuses it and leaves the note as it is.
void ToggleTextNote(Note& note) {
  if (!note.has(kNoteSelected)) return;
  if (note.type == kNoteText) {
    RenewUniNote(note, NoteText(note));
  } else if (note.type == kNoteUnicode) {
    DownGradeToTextNote(note, NoteText(note));
  }
}

void TextCleaning(Note& note) {
  if (!note.isText()) return;
  // Clears the rotation of Unicode notes too, and does so even when there is no content to clean.
  note.aux.x = 0;
  if (!note.content) return;
  if (note.type == kNoteText) {
    // The content is shared and constant, so the cleaning works on a copy and replaces the
    // pointer. Other holders of the old bytes are not affected.
    NoteBytes bytes = *note.content;
    for (uint8_t& b : bytes) b = b == '\t' ? ' ' : b == '\n' ? '\r' : b;
    if (bytes == *note.content) return;
    if (NoteContent content = MakeContent(std::move(bytes))) note.content = std::move(content);
    return;
  }
  std::u16string text = NoteText(note);
  bool changed = false;
  for (char16_t& c : text) {
    const char16_t was = c;
    c = c == u'\t' ? u' ' : c == u'\n' ? u'\r' : c;
    changed |= c != was;
  }
  if (!changed) return;
  // This must be a copy: LastNoteText returns a reference to the very string that
  // CreateUnicodeData overwrites below.
  const std::u16string last = LastNoteText();
  const bool wasUnicode = LastNoteTextWasUnicode();
  if (NoteContent content = CreateUnicodeData(text)) note.content = std::move(content);
  Remember(last, wasUnicode);  // cleaning is no new text
}
