// Anchors through axis permutations and re-referencing; the notes of old-format files; purging.
#include "document/note.h"

#include <algorithm>

#include "import/oldnotes.h"

namespace {

// A two-dimensional permutation exchanges the horizontal and vertical anchors.
void SwapAnchors(Note& n) {
  std::swap(n.main.x, n.main.y);
  if (n.isLine()) std::swap(n.aux.x, n.aux.y);
}

// One anchor of a note of 3D data: the two stored values go under their dimensions, then the
// new X and Y take theirs; the dimension the note did not store takes the third one's value.
void RebuildAnchor(NotePoint& p, uint32_t oldFlags, uint32_t& newFlags, const int8_t from[3], const int8_t to[3]) {
  const int dimX = (oldFlags & kNoteZasX) ? from[2] : from[0];
  const int dimY = (oldFlags & kNoteZasY) ? from[2] : from[1];
  auto value = [&](int dim, bool& found) {
    found = true;
    if (dim == dimX) return p.x;
    if (dim == dimY) return p.y;
    found = false;
    return 0.0;
  };
  bool fx = false, fy = false, fz = false;
  const double x = value(to[0], fx), y = value(to[1], fy), z = value(to[2], fz);
  NotePoint q = p;
  newFlags &= ~(kNoteZasX | kNoteZasY);
  if (fx) {
    q.x = x;
  } else if (fz) {
    q.x = z;
    newFlags |= kNoteZasX;
  }
  if (fy) {
    q.y = y;
  } else if (fz) {
    q.y = z;
    newFlags |= kNoteZasY;
  }
  p = q;
}

}  // namespace

void TransposeNotes(NoteList& notes, const int8_t from[3], const int8_t to[3]) {
  if (!from || !to) return;
  const bool twoD = from[2] == 0 || to[2] == 0;
  for (auto& n : notes) {
    // Free notes stay on the page; a 1D note's vertical anchor is an intensity, not an axis.
    if (!n || !n->has(kNoteAnchored) || n->has(kNote1D)) continue;
    if (twoD) {
      if (from[0] != to[0]) SwapAnchors(*n);
      continue;
    }
    uint32_t flags = n->flags;
    RebuildAnchor(n->main, n->flags, flags, from, to);
    if (n->isLine()) {
      uint32_t auxFlags = n->flags;
      RebuildAnchor(n->aux, n->flags, auxFlags, from, to);
    }
    n->flags = flags;
  }
}

void ShiftNotes(NoteList& notes, bool vertical, double delta) {
  for (auto& n : notes) {
    if (!n || !n->has(kNoteAnchored)) continue;
    if (vertical ? (n->has(kNote1D) || n->has(kNoteZasY)) : n->has(kNoteZasX)) continue;
    double& a = vertical ? n->main.y : n->main.x;
    a += delta;
    if (n->isLine()) (vertical ? n->aux.y : n->aux.x) += delta;
  }
}

void TakeOldNotes(NoteList& notes, std::unique_ptr<FIDAttachment> oldNotes) {
  auto* old = dynamic_cast<OldNotes*>(oldNotes.get());
  if (!old) return;
  for (auto& n : old->notes)
    if (n) notes.push_back(std::move(n));
}

bool HaveMercy(NoteList& notes, bool restore) {
  bool any = false;
  if (restore) {
    for (auto& n : notes)
      if (n && n->has(kNoteCut)) {
        n->flags &= ~kNoteCut;
        any = true;
      }
    return any;
  }
  std::erase_if(notes, [](const std::unique_ptr<Note>& n) { return !n || n->has(kNoteCut); });
  return false;
}

void DisposeLabel(std::unique_ptr<Note> note) { note.reset(); }
