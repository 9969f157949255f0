// The property-list form of notes: the "clippings" of saved documents and the "labels" of page
// formats.
#include <algorithm>
#include <new>

#include "core/preferences.h"
#include "document/note.h"
#include "document/plistread.h"

namespace {

// Ties a property-list key to its flag bit. Reading and writing go through the same tables, so a
// style added to one of them is both saved and loaded.
struct StyleKey {
  const char* key;
  uint32_t bit;
};
const StyleKey kArrowKeys[] = {{"thick", kNoteThick},
                               {"dashed", kNoteDashed},
                               {"double pointed", kNoteDoublePointed},
                               {"hollow", kNoteHollow},
                               {"short point", kNoteShortPoint}};
const StyleKey kFrameKeys[] = {{"thick", kNoteThick},
                               {"dashed", kNoteDashed},
                               {"rounded", kNoteRounded},
                               {"rectangular", kNoteRectangular},
                               {"translucent", kNoteTranslucent}};
const StyleKey kUnicodeKeys[] = {{"bold", kNoteBold},
                                 {"italic", kNoteItalic},
                                 {"underline", kNoteUnderline},
                                 {"condensed", kNoteCondensed},
                                 {"extended", kNoteExtended}};

// The return type fixes the size at five, so the arrow and frame tables must keep equal lengths.
// Line types other than kNoteArrow use the frame keys.
const StyleKey (&LineKeys(uint8_t type))[5] { return type == kNoteArrow ? kArrowKeys : kFrameKeys; }

// Clamps first because converting an out-of-range double to int16_t is undefined: 40000 becomes
// 32767. Fractions are cut toward zero.
int16_t S16(double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); }

// Takes the four numbers in the order LabelToProperty writes them: top, left, bottom, right. The
// rectangle is assigned only after all four were read, so a bad box leaves it as it was.
bool ReadBox(const PValue& box, NoteRect& rect) {
  if (!box.isArray() || box.size() < 4) return false;
  double v[4];
  for (size_t i = 0; i < 4; ++i)
    if (!DictReader::Element(box, i, v[i], false)) return false;
  rect = {S16(v[0]), S16(v[1]), S16(v[2]), S16(v[3])};
  return true;
}

// Anchors, free ends and styles of one note; the reader fails on a wrong type.
void ReadFlagsAndAnchors(DictReader& r, Note& n) {
  // The presence of "main x" alone decides whether a note is anchored. An unanchored line has no
  // stored ends, so its direction comes from the two orientation flags instead.
  if (r.has("main x")) {
    n.flags |= kNoteAnchored;
    n.main = {r.real("main x"), r.real("main y")};
    if (n.isLine()) n.aux = {r.real("aux x"), r.real("aux y")};
    // Any word other than "x" counts as "y".
    if (r.has("z stored as")) n.flags |= r.string("z stored as") == "x" ? kNoteZasX : kNoteZasY;
  } else if (n.isLine()) {
    if (r.optionalBoolean("upside-down")) n.flags |= kNoteUpsideDown;
    if (r.optionalBoolean("reversed")) n.flags |= kNoteReversed;
  }
  if (n.isLine())
    for (const StyleKey& k : LineKeys(n.type))
      if (r.optionalBoolean(k.key)) n.flags |= k.bit;
  if (n.type == kNoteMolecule && r.optionalBoolean("show carbons")) n.flags |= kNoteShowCarbons;
  if (n.hasFont()) {
    if (r.has("font name")) n.font = r.string("font name");
    // A missing and an empty font name both fall back to the preferences. Without preferences the
    // name stays empty.
    if (n.font.empty() && global) n.font = global->fontName;
    // The size is stored in eight bits, so it is clamped before the cast: 300 becomes 255 instead
    // of wrapping to 44.
    if (r.has("font size")) n.fontSize = static_cast<uint8_t>(std::clamp<int64_t>(r.integer("font size", INT32_MIN, INT32_MAX), 0, 255));
    else
      n.fontSize = global ? global->fontSize : 10;
    for (const StyleKey& k : kUnicodeKeys)
      if (r.optionalBoolean(k.key)) n.flags |= k.bit;
    if (r.optionalBoolean("from J Manager")) n.flags |= kNoteFromJManager;
  }
  // aux.x has a meaning for each kind of note: the rotation here, the free end's x for an anchored
  // line, the proportions for pictures and molecules.
  if (n.type == kNoteUnicode && r.has("rotation")) n.aux.x = r.real("rotation");
}

// Builds a note from one dictionary, or returns null when a required key is missing or a value
// cannot be used. The caller's base flags are given to every note read.
std::unique_ptr<Note> NoteFromProperty(const PValue& dict, uint32_t base) {
  DictReader r(dict);
  const std::string* nature = dict.stringFor("nature");
  const PValue* content = dict.find("content");
  const PValue* box = dict.find("QDRect tlbr");
  if (!r.ok() || !nature || !content || !content->data() || !box) return nullptr;
  auto n = std::make_unique<Note>();
  n->type = NoteKindFromWord(*nature);
  if (n->type == 0 || !ReadBox(*box, n->rect)) return nullptr;
  // This assignment must precede the colour and style steps, which only add bits to the flags.
  n->flags = base;
  if (const PValue* color = dict.find("color (rgb)")) {
    if (!ColorFromProperty(*color, n->color)) return nullptr;
    n->flags |= kNoteOwnColor;
  }
  ReadFlagsAndAnchors(r, *n);
  // The helper returns nothing; a wrong type met there shows up only in the reader's state, so it
  // is tested once after all the optional keys.
  if (!r.ok()) return nullptr;
  if (n->isPicture() || n->type == kNoteMolecule) {
    const int height = n->rect.bottom - n->rect.top;
    // A box 200 wide and 100 high gives 2.0. A height of zero gives 1.0 instead of a division by
    // zero.
    n->aux.x = height != 0 ? static_cast<double>(n->rect.right - n->rect.left) / height : 1.0;
  }
  n->content = std::make_shared<const NoteBytes>(*content->data());
  return n;
}

}  // namespace

PValue LabelToProperty(const Note& n) {
  PValue d = PValue::Dict();
  d.set("nature", PValue::String(NoteKindWord(n.type)));
  // Content is written even when the note has none, because NoteFromProperty rejects a dictionary
  // without that key.
  d.set("content", PValue::Data(n.content ? *n.content : NoteBytes{}));
  PValue box = PValue::Array();
  for (int16_t v : {n.rect.top, n.rect.left, n.rect.bottom, n.rect.right}) box.append(PValue::Integer(v));
  d.set("QDRect tlbr", std::move(box));
  if (n.has(kNoteOwnColor)) d.set("color (rgb)", ColorToProperty(n.color));
  if (n.has(kNoteAnchored)) {
    d.set("main x", PValue::Real(n.main.x));
    d.set("main y", PValue::Real(n.main.y));
    if (n.isLine()) {
      d.set("aux x", PValue::Real(n.aux.x));
      d.set("aux y", PValue::Real(n.aux.y));
    }
    // If both bits are set, "x" wins.
    if (n.has(kNoteZasX))
      d.set("z stored as", PValue::String("x"));
    else if (n.has(kNoteZasY))
      d.set("z stored as", PValue::String("y"));
  } else if (n.isLine()) {
    d.set("upside-down", PValue::Boolean(n.has(kNoteUpsideDown)));
    d.set("reversed", PValue::Boolean(n.has(kNoteReversed)));
  }
  if (n.hasFont()) {
    d.set("font name", PValue::String(n.font));
    d.set("font size", PValue::Integer(n.fontSize));
  }
  if (n.isText() && n.has(kNoteFromJManager)) d.set("from J Manager", PValue::Boolean(true));
  if (n.type == kNoteUnicode) {
    for (const StyleKey& k : kUnicodeKeys)
      if (n.has(k.bit)) d.set(k.key, PValue::Boolean(true));
    if (n.aux.x != 0) d.set("rotation", PValue::Real(n.aux.x));
  }
  // Line styles are written whether on or off, unlike the Unicode styles above, which appear only
  // when set.
  if (n.isLine())
    for (const StyleKey& k : LineKeys(n.type)) d.set(k.key, PValue::Boolean(n.has(k.bit)));
  if (n.isPicture() || n.type == kNoteMolecule) d.set("show carbons", PValue::Boolean(n.has(kNoteShowCarbons)));
  return d;
}

PValue LabelsToProperty(NoteList& notes) {
  // Runs before the test for emptiness, so that the test sees the list as this call leaves it.
  HaveMercy(notes, false);
  if (notes.empty()) return PValue();
  PValue array = PValue::Array();
  for (const auto& n : notes) array.append(LabelToProperty(*n));
  return array;
}

// Entries that cannot be read are skipped and the rest keep their order. When memory runs out,
// reading stops and the notes made so far are returned.
NoteList LabelsFromProperty(const PValue& array, uint32_t base) {
  NoteList notes;
  for (const PValue& dict : array.elements()) {
    try {
      if (auto n = NoteFromProperty(dict, base)) notes.push_back(std::move(n));
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  return notes;
}
