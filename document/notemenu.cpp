// The note menu: commands on the selected notes.
#include <algorithm>
#include <cmath>
#include <limits>

#include "document/note.h"
#include "document/notehooks.h"
#include "document/noteplace.h"
#include "platform/services.h"

namespace {

// The callback may change notes but must not add or remove any, since the list is being iterated.
template <class F>
void ForSelected(NMRdocument& doc, F f) {
  for (auto& n : doc.notes)
    if (n->has(kNoteSelected)) f(*n);
}

// Every selected note gets the bit when the clicked note lacks it; otherwise all lose it.
void Toggle(NMRdocument& doc, const Note& clicked, uint32_t bit) {
  // Read once before the loop: the clicked note is usually changed along with the others, and
  // testing it again midway would split the selection. A mixed selection therefore ends up
  // uniform.
  const bool set = !clicked.has(bit);
  ForSelected(doc, [&](Note& n) { RevertProperty(n, bit, set); });
}

// Moves a selected note so that one of its edges (or its centre) comes to a value.
enum class Edge { Left, Right, CentreX, Top, Bottom, CentreY };

double EdgeOf(const Note& n, Edge e) {
  const NoteRect& r = n.rect;
  switch (e) {
    case Edge::Left: return r.left;
    case Edge::Right: return r.right;
    case Edge::CentreX: return (r.left + r.right) / 2.0;
    case Edge::Top: return r.top;
    case Edge::Bottom: return r.bottom;
    case Edge::CentreY: return (r.top + r.bottom) / 2.0;
  }
  return 0;
}

// Left and top align to the smallest edge among the selected notes, right and bottom to the
// largest; the centre modes take the clicked note as reference.
void Align(NMRdocument& doc, const Note& clicked, Edge e) {
  double target = EdgeOf(clicked, e);
  if (e == Edge::Left || e == Edge::Top) {
    // If nothing is selected the target stays infinite, but then the moving loop has no note to
    // apply it to.
    target = std::numeric_limits<double>::infinity();
    ForSelected(doc, [&](Note& n) { target = std::min(target, EdgeOf(n, e)); });
  } else if (e == Edge::Right || e == Edge::Bottom) {
    target = -std::numeric_limits<double>::infinity();
    ForSelected(doc, [&](Note& n) { target = std::max(target, EdgeOf(n, e)); });
  }
  const bool horizontal = e == Edge::Left || e == Edge::Right || e == Edge::CentreX;
  ForSelected(doc, [&](Note& n) {
    // Both edges move by the same whole number of points, which preserves the size. Centres can
    // therefore end less than a point apart: a target of 100.5 and a centre of 98 give a shift of
    // 2.
    const double d = std::trunc(target - EdgeOf(n, e));
    NoteRect& r = n.rect;
    if (horizontal) {
      r.left = BoxValue(r.left + d);
      r.right = BoxValue(r.right + d);
    } else {
      r.top = BoxValue(r.top + d);
      r.bottom = BoxValue(r.bottom + d);
    }
    // Otherwise the next draw would put the note back at its old anchor.
    if (n.has(kNoteAnchored)) FixNote(n, doc);
  });
}

// The clicked note's box scaled by f about its centre.
void ScaleBox(Note& n, double f) {
  NoteRect& r = n.rect;
  auto scale = [f](int16_t& lo, int16_t& hi) {
    // Size and centre are taken before lo is overwritten. Halving 100 to 140 gives size 20 about
    // 120, so the new box starts at 110.
    const double size = f * (hi - lo);
    const double centre = (lo + hi) / 2.0;
    const double start = std::trunc(std::trunc(centre + 0.5) - size / 2);
    lo = BoxValue(start);
    hi = BoxValue(size + start + 0.5);
  };
  scale(r.top, r.bottom);
  scale(r.left, r.right);
}

}  // namespace

// The anchors come from the present box, so the note stays where it is. Notes already anchored are
// skipped, which spares their exact ppm values a round trip through whole-point boxes.
void MakeFrequencyLabel(Note& n, NMRdocument& doc) {
  if (!n.has(kNoteSelected) || n.has(kNoteAnchored)) return;
  n.flags |= kNoteAnchored;
  FixNote(n, doc);
}

// The box from the last draw is kept and becomes the note's fixed page position.
void MakeDocNote(Note& n) {
  if (n.has(kNoteSelected)) n.flags &= ~kNoteAnchored;
}

void RevertProperty(Note& n, uint32_t bit, bool set) {
  if (n.has(kNoteSelected)) n.flags = set ? n.flags | bit : n.flags & ~bit;
}

// Runs the command with the given tag. Some act on the selection, others on the clicked note
// alone, whether selected or not. Help needs no note, and an unknown tag returns without a
// refresh.
void ContextualNote(Note* clicked, NMRdocument& doc, int tag) {
  if (tag == 10) {
    OpenHelpAtPage("task/modify.html");
    return;
  }
  if (!clicked) return;
  switch (tag) {
    case 41: ForSelected(doc, [&](Note& n) { MakeFrequencyLabel(n, doc); }); break;
    case 42: ForSelected(doc, [](Note& n) { MakeDocNote(n); }); break;
    case 43: {
      auto it = std::find_if(doc.notes.begin(), doc.notes.end(), [&](const auto& n) { return n.get() == clicked; });
      // Brings the clicked note to the front of the list and shifts those before it by one, so A,
      // B, C with C clicked becomes C, A, B. Being drawn first, it then lies beneath the others.
      if (it != doc.notes.end()) std::rotate(doc.notes.begin(), it, it + 1);
      break;
    }
    case 44:
    case 45: ForSelected(doc, [&](Note& n) { LargerFont(n, tag == 45); }); break;
    case 47: Toggle(doc, *clicked, kNoteOwnColor); break;
    case 51: Align(doc, *clicked, Edge::Left); break;
    case 52: Align(doc, *clicked, Edge::Right); break;
    case 53: Align(doc, *clicked, Edge::CentreX); break;
    case 54: Align(doc, *clicked, Edge::Top); break;
    case 55: Align(doc, *clicked, Edge::Bottom); break;
    case 56: Align(doc, *clicked, Edge::CentreY); break;
    case 61:
      ForSelected(doc, [](Note& n) {
        // The type test keeps the other kind of text note in a mixed selection from being toggled
        // too.
        if (n.type == kNoteText) ToggleTextNote(n);
      });
      break;
    case 62:
      ForSelected(doc, [](Note& n) {
        if (n.type == kNoteUnicode) ToggleTextNote(n);
      });
      break;
    case 71:
    case 72:
    case 73:
    case 74:
    // Consecutive tags map to consecutive style bits; tag 73 shifts kNoteStyle1 by 2.
    case 75: Toggle(doc, *clicked, kNoteStyle1 << (tag - 71)); break;
    case 81: ScaleBox(*clicked, 0.5); break;
    case 82:
      // The box collapses to its top-left corner and is marked pending, so the next draw skips
      // placement and settles the size.
      clicked->rect.right = clicked->rect.left;
      clicked->rect.bottom = clicked->rect.top;
      clicked->flags |= kNoteResize;
      break;
    case 83: ScaleBox(*clicked, 2); break;
    case 91:
    case 92:
      if (clicked->type == kNoteMolecule) Babelize(*clicked, tag == 91 ? 'h' : 'd');
      break;
    case 101: LaunchEditor(*clicked, doc); break;
    default: return;
  }
  Refresh(doc, 3);
}
