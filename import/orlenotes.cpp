// The notes of an Orle-MR document, kept as "Comm" resources: the note's bytes, then a 24-byte
// tail with the font size, the anchor in processed points and the box.
#include <cmath>

#include "import/bytefields.h"
#include "import/oldnotes.h"
#include "import/orle.h"

namespace {

constexpr size_t kTailBytes = 24;
constexpr size_t kArrowEndBytes = 16;  // two doubles: the other end of an arrow

// One "Comm" resource as a note; none when it is of another kind or too short to hold its tail
// (and, for an arrow, its other end).
std::unique_ptr<Note> OrleNote(const Resource& r, const OrleAxes& axes) {
  if (r.name.size() < 2 || (r.name[1] != 't' && r.name[1] != 'r')) return nullptr;
  const bool arrow = r.name[1] == 'r';
  if (r.data.size() < kTailBytes) return nullptr;
  const std::string_view content = r.data.substr(0, r.data.size() - kTailBytes);
  if (arrow && content.size() < kArrowEndBytes) return nullptr;
  const ByteFields tail(std::string(r.data.substr(content.size())), false);
  const float x = tail.f32(8), y = tail.f32(12);
  if (!std::isfinite(x) || !std::isfinite(y)) return nullptr;

  auto note = std::make_unique<Note>();
  note->type = arrow ? kNoteArrow : kNoteText;
  note->flags = kNoteAnchored | (axes.dimensions == 1 ? kNote1D : 0u);
  note->content = std::make_shared<const NoteBytes>(content.begin(), content.end());
  note->font = "Geneva";
  note->fontSize = static_cast<uint8_t>(std::clamp(tail.s16(4) + 3, 0, 255));
  note->rect = {tail.s16(16), tail.s16(18), tail.s16(20), tail.s16(22)};
  note->main = {axes.x(x), axes.y(y)};
  if (arrow) {
    const ByteFields end(std::string(content.substr(0, kArrowEndBytes)), false);
    const double ex = end.f64(0), ey = end.f64(8);
    if (!std::isfinite(ex) || !std::isfinite(ey)) return nullptr;
    // The stored position is the arrow's point; the content holds its start.
    note->aux = note->main;
    note->main = {axes.x(ex), axes.y(ey)};
  } else {
    note->aux = {0, axes.y(0)};
  }
  return note;
}

}  // namespace

void TakeOrleNotes(FID& fid, const std::vector<Resource>& resources, const OrleAxes& axes) {
  const uint32_t comment = OSType("Comm");
  auto list = std::make_unique<OldNotes>();
  bool any = false;
  for (const Resource& r : resources) {
    if (r.type != comment) continue;
    any = true;
    if (std::unique_ptr<Note> note = OrleNote(r, axes)) list->notes.push_back(std::move(note));
  }
  if (!any) return;
  fid.oldNotes = std::move(list);
  // The document takes old notes with the other old-format extras (flag 0x200), which a 2D file
  // has none of otherwise.
  fid.flags |= kFIDOldExtrasWaiting | kFIDOldFormatExtras;
}
