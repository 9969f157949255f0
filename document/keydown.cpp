/*
 * Turns one key press into one change of the document, its page or the main layout. DoKeyDown
 * gathers the objects and step sizes in a KeyContext and hands the key to ActLetters, which passes
 * whatever it doesn't know to Act. Each handler returns a redraw mask for Refresh, with 0 meaning
 * that no refresh is requested from here. Work on tools, guests and the application shell goes
 * through the hook functions.
 */
#include <algorithm>
#include <cstdlib>

#include "core/datamovers.h"
#include "core/preferences.h"
#include "core/pure.h"
#include "document/brokenaxis.h"
#include "document/clipboard.h"
#include "document/commands.h"
#include "document/inputhooks.h"
#include "document/note.h"
#include "document/keyboard.h"
#include "document/nmrdocument.h"
#include "document/pagecommands.h"
#include "document/tool.h"

namespace {

constexpr int kToolCount = 11;

// Lives for one key press and holds references, not copies. L is the page's front layout at the
// time of the press, so code that rearranges or replaces layouts must not count on it afterwards.
struct KeyContext {
  NMRdocument& doc;
  Spectrum& s;
  Page& page;
  Layout& L;
  uint32_t modifiers;
  double f;  // step factor
  int steps;
  bool option() const { return (modifiers & kModOption) != 0; }
  bool transformed() const { return s.level == 0; }
  bool extract() const { return s.father != nullptr; }
  bool twoD() const { return s.Yindex != 0 && L.is2D(); }
  // An axis counts as frequency when its index is above the level: at level 1, axis 2 qualifies
  // and axis 1 doesn't. At level 0 both usable axes do.
  bool xFrequency() const { return s.Xindex > s.level; }
  bool yFrequency() const { return s.Yindex > s.level; }
};

// The steps of a key press: factor 2 and 3 steps; control 1.1 and 1; shift (first) 5 and 10.
void StepsOf(uint32_t modifiers, double& f, int& s) {
  f = 2, s = 3;
  if (modifiers & kModControl) f = 1.1, s = 1;
  // Tested last, so shift overrides control when both are held.
  if (modifiers & kModShift) f = 5, s = 10;
}

// Hands the mask straight back, so that a key's case can flip a bit and name its redraw in one
// statement.
int ToggleMode(Layout& L, uint32_t bit, int mask) {
  L.mode ^= bit;
  return mask;
}

// Returns 0 whether or not the tool is allowed: a refused key is still consumed, and no refresh is
// requested here.
int ChooseTool(KeyContext& k, int tool, bool allowed) {
  if (allowed) hook::SetTool(k.doc, tool);
  return 0;
}

int CycleTool(KeyContext& k, int by) {
  if (!k.transformed()) return 0;
  // The double modulo brings even a negative gTool into 0 to 10 before stepping. Stepping back is
  // done by adding 10: tool 3 gives 13, which wraps to 2.
  gTool = ((gTool % kToolCount + kToolCount) % kToolCount + by) % kToolCount;
  hook::SetToolCursor(gTool);
  return 2;
}

int Threshold(Layout& L, double factor) {
  const double t = static_cast<double>(L.threshold) * factor;
  // The lower bound keeps the threshold above zero; once at 0, no factor could raise it again. The
  // product is formed in double so that the clamp comes before narrowing to float.
  L.threshold = static_cast<float>(std::clamp(t, 1e-30, 1e30));
  return 7;
}

// ']' (denser) and '[' (sparser): the 1D integral amplification, or the 2D contour ratio one 5 %
// step a press.
int Ratio(KeyContext& k, bool up) {
  Layout& L = k.L;
  if (k.twoD()) {
    // The limit is tested before the step, so the ratio stays above 1: 1.06 still drops to about
    // 1.01, and the next press does nothing. Upwards, a ratio just under 5 can end near 5.25. The
    // modifier factor plays no part in 2D.
    if (up && L.ratio > 1.05f) L.ratio = static_cast<float>(L.ratio / 1.05);
    if (!up && L.ratio < 5) L.ratio = static_cast<float>(L.ratio * 1.05);
  } else {
    const double r = up ? L.ratio * k.f : L.ratio / k.f;
    L.ratio = static_cast<float>(std::clamp(r, 1e-10, 1e10));
  }
  return 7;
}

int Levels(Layout& L, int positive, int negative) {
  // At least one positive level always remains, while the negative ones may go down to 0. The sum
  // is clamped as an int before it is stored in 8 bits, where 127 is the maximum.
  L.ContourLev[0] = static_cast<int8_t>(std::clamp(L.ContourLev[0] + positive, 1, 127));
  // A zero step skips the negative count altogether, which is how 'o' and 'u' differ from 'O' and
  // 'U'.
  if (negative) L.ContourLev[1] = static_cast<int8_t>(std::clamp(L.ContourLev[1] + negative, 0, 127));
  return 7;
}

int ScaleUnit(Page& page, int unit) {
  if (page.scaleUnit == unit) return 4;
  page.scaleUnit = static_cast<uint8_t>(unit);
  return 7;
}

// Keys '4' and '6': the colour map of the fast plot cycles through first..last.
int ColourMap(KeyContext& k, int first, int last) {
  // Needs the preferences and a 2D plot; a transformed spectrum must also be in fast plot mode.
  if (!global || !k.twoD() || (k.L.plotMode() != kFastPlot && k.transformed())) return 0;
  const int n = last - first + 1;
  int at = global->fastPlot - first;
  // A map outside the cycle is treated as the position just before the start, so the step below
  // lands on an end. For key '4' (1 to 5) with map 8 current, at becomes 4, then 0, giving map 1;
  // with option it goes from 0 to 4, giving map 5.
  if (at < 0 || at >= n) at = k.option() ? 0 : n - 1;
  at = k.option() ? (at + n - 1) % n : (at + 1) % n;
  global->fastPlot = static_cast<uint8_t>(first + at);
  return 3;
}

int Insets(KeyContext& k, char key) {
  RotateInsets(k.page, key);
  if (k.page.layouts.empty()) return 2;
  // The front layout is read again from the page, because the rotation may have put another one
  // there. In 3D the spectrum's offset must follow that layout's plane.
  if (k.s.Zindex) k.s.offset = static_cast<int32_t>(OffsetAt(k.s, k.page.layouts.front().Z));
  return 2;
}

// Home / '=' and End / '_': every transformed axis narrows (zoom in) or widens by s steps at both
// ends.
int Zoom(KeyContext& k, bool in) {
  // The two ends get opposite steps, so the range changes width; the arrow keys give both ends the
  // same step, which shifts it.
  const int a = in ? k.steps : -k.steps;
  if (k.xFrequency()) ScalePanOrShrink(k.L.X, a, -a, k.s.frame[k.s.Xindex]);
  if (k.twoD() && k.yFrequency()) ScalePanOrShrink(k.L.Y, a, -a, k.s.frame[k.s.Yindex]);
  CleanLayout(k.L);
  return 3;
}

bool NotesSelected(const NMRdocument& doc) { return doc.selectionState == 2; }

// The selected notes move by (dx s, dy s) points, with option by (dx / 2, dy / 2).
int Nudge(KeyContext& k, int dx, int dy) {
  if (k.option())
    NudgeClips(k.doc, dx / 2, dy / 2);
  else
    NudgeClips(k.doc, dx * k.steps, dy * k.steps);
  return 3;
}

int Arrow(KeyContext& k, int key) {
  const int s = k.steps;
  const bool horizontal = key == kKeyLeftArrow || key == kKeyRightArrow;
  const int sign = key == kKeyLeftArrow || key == kKeyUpArrow ? -1 : 1;
  // Selected notes take the arrows first, and the layout then stays where it is.
  if (NotesSelected(k.doc)) return horizontal ? Nudge(k, sign * s, 0) : Nudge(k, 0, sign * s);
  if (horizontal) {
    // Left shows higher ppm.
    if (k.xFrequency()) ScalePanOrShrink(k.L.X, -sign * s, -sign * s, k.s.frame[k.s.Xindex]);
  } else if (k.twoD()) {
    // Up shows lower ppm (at the top of the vertical axis).
    if (k.yFrequency()) ScalePanOrShrink(k.L.Y, sign * s, sign * s, k.s.frame[k.s.Yindex]);
  } else if (k.option()) {
    // In 1D with option, Z moves by 4 per step: the default 3 steps make 12, negative for the up
    // arrow.
    k.L.Z = static_cast<float>(k.L.Z + sign * 4.0 * s);
  } else {
    // The two changes cancel in y + height, so one edge of the box stays fixed: down with 3 steps
    // takes 12 from y and adds 12 to the height.
    k.L.box.y -= sign * 4.0 * s;
    k.L.box.height += sign * 4.0 * s;
  }
  CleanLayout(k.L);
  return 3;
}

int PageKey(KeyContext& k, bool next) {
  const int count = NumberOfPages(k.doc);
  // Pages can't be turned from an extract, and a single page has nowhere to go.
  if (k.extract() || count <= 1) return 0;
  int n = k.doc.pageNumber + (next ? 1 : -1);
  // Page numbers start at 1 and wrap at both ends: after page 5 of 5 comes 1, and before page 1
  // comes 5.
  if (n < 1) n = count;
  if (n > count) n = 1;
  TurnPage(k.doc, n);
  return 3;
}

int DeleteKey(KeyContext& k, bool forward) {
  // Selected notes are cleared only while labels or notes are displayed. Otherwise the key moves
  // the first guest by one point; the factor 1 leaves its amplification unchanged.
  const bool notesShown = (k.L.mode & (kModeLabels | kModeNotes)) != 0;
  if (NotesSelected(k.doc) && notesShown)
    DoCopyCutClear(k.doc, 3);
  else
    hook::ModifyFirstGuest(k.doc, 1, forward ? 1 : -1);
  return 3;
}

int Plane(KeyContext& k, int by) {
  // Only a transformed 3D spectrum has planes to step through; otherwise the key does nothing.
  if (!k.s.Zindex || !k.transformed()) return 0;
  k.L.Z = static_cast<float>(MoveZ(k.s, by));
  hook::FlyAwayHelp(k.doc, true);
  return 3;
}

int Transpose(KeyContext& k) {
  // Limited to 2D: a 1D spectrum has no second axis to swap, and 3D is excluded.
  if (!k.s.Yindex || k.s.Zindex) return 0;
  TransposeSpectrum(k.s, k.s.Yindex, k.s.Xindex);
  TransposeAccordingly(k.doc);
  return 3;
}

// Declared ahead because ActLetters falls back on it.
int Act(KeyContext& k, int key);

int ActLetters(KeyContext& k, int key) {
  Layout& L = k.L;
  const bool t = k.transformed();
  switch (key) {
    case 'z': return ChooseTool(k, kToolZoom, t);
    case 'c': return ChooseTool(k, kToolScissors, t);
    case 'm': return ChooseTool(k, kToolMonitor, t);
    case 'v': return ChooseTool(k, kToolPeaks, t);
    case 'j': return ChooseTool(k, kToolDistance, t);
    case 'i': return ChooseTool(k, kToolIntegral, t);
    case 'd': return ChooseTool(k, kToolTruck, t);
    // This tool, like 'a' and 'w' below, is also refused on an extract.
    case 'f': return ChooseTool(k, kToolBracket, t && !k.extract());
    case 'a': return ChooseTool(k, kToolLine, t && !k.extract());
    case 'w': return ChooseTool(k, kToolWriter, t && !k.extract());
    case 'x': return ChooseTool(k, kToolCrossHair, t);
    case 'A': return ToggleMode(L, kModeIntegralsOneRow, 3);
    case 'b': return ToggleMode(L, kModeClip, 5);
    case 'g': return ToggleMode(L, kModeGrid, 5);
    case 's': return ToggleMode(L, kModeMoreScaleLabels, 3);
    case 'o': return Levels(L, 1, 0);
    case 'O': return Levels(L, 1, 1);
    case 'u': return Levels(L, -1, 0);
    case 'U': return Levels(L, -1, -1);
    case 'k': ResetContourLevels(L); return 7;
    case 'n': return ScaleUnit(k.page, 0);
    case 'h': case 'H': return ScaleUnit(k.page, 1);
    case 'p': return ScaleUnit(k.page, 2);
    case 'y': hook::TileAndSynch(k.doc); return 3;
    case 't': return Plane(k, 1);
    case 'r': return Plane(k, -1);
    case 'T': return Transpose(k);
    case 'B': Pure(9); return 3;
    case 'l': Title2Note(k.doc); return 0;
    case 'L': hook::ShowLegendaDialog(k.doc); return 0;
    case 'J': hook::NoteFromTip(k.doc); return 0;
    case 'e': if (k.doc.flags & kDocJManager) hook::ExtractJs(k.doc); return 0;
    // Digits, signs and special keys arrive here; a new letter case above would take precedence
    // over the same key in Act.
    default: return Act(k, key);
  }
}

int Act(KeyContext& k, int key) {
  Layout& L = k.L;
  const bool option = k.option();
  switch (key) {
    case kKeyTab: return CycleTool(k, 1);
    case kKeyBackTab: return CycleTool(k, kToolCount - 1);
    // Sets the tool directly, without the transformed test that CycleTool makes, so escape works
    // at any level.
    case kKeyEscape: gTool = kToolArrow; hook::SetToolCursor(kToolArrow); return 3;
    case ' ': ResizeLayout(L, k.page.width, k.page.height, -k.page.fontSize); return 3;
    case '"': return ToggleMode(L, kModeShowWidths, 3);
    case '$': return ToggleMode(L, kModeHideScaleUnit, 3);
    // Hiding toggles, but the curves are switched on at every press, so they show whether or not
    // the values do.
    case '&': L.mode ^= kModeIntegralValuesHidden; L.mode |= kModeIntegralCurves; return 3;
    case '\'': return ToggleMode(L, kModeHzLabels, 3);
    // Plus lowers the threshold by the factor: 8 becomes 4 with no modifier, or 1.6 with shift.
    // With option both signs act on the ratio instead.
    case '+': return option ? Ratio(k, true) : Threshold(L, 1 / k.f);
    case '-': return option ? Ratio(k, false) : Threshold(L, k.f);
    case ']': return Ratio(k, true);
    case '[': return Ratio(k, false);
    case '*': hook::ModifyFirstGuest(k.doc, static_cast<float>(k.f), 0); return 3;
    case '/': hook::ModifyFirstGuest(k.doc, static_cast<float>(1 / k.f), 0); return 3;
    case '4': return ColourMap(k, 1, 5);
    case '6': return ColourMap(k, 7, 9);
    case '7': case '8': case '9': return Insets(k, static_cast<char>(key));
    case '2': hook::NextDocument(true); return 3;
    case '3': hook::NextDocument(false); return 3;
    case '5': hook::SwapMonitor(k.doc); return 0;
    case '=': case kKeyHome: return Zoom(k, true);
    case '_': case kKeyEnd: return Zoom(k, false);
    case kKeyLeftArrow: case kKeyRightArrow: case kKeyUpArrow: case kKeyDownArrow: return Arrow(k, key);
    case kKeyPageUp: return PageKey(k, false);
    case kKeyPageDown: return PageKey(k, true);
    case kKeyDelete: return DeleteKey(k, false);
    case kKeyForwardDelete: return DeleteKey(k, true);
    case '?': hook::OpenHelpPage("index"); return 0;
    default: return 0;
  }
}

}  // namespace

int DoKeyDown(NMRdocument& doc, int key, uint32_t modifiers) {
  if (modifiers & kModCommand) return 1;
  // KeyContext binds references to these three objects, so each must exist first. The key still
  // counts as consumed.
  if (!doc.spectrum || !doc.page || doc.page->layouts.empty()) return 0;
  // The 2 and 3 are placeholders that StepsOf replaces on the next line.
  KeyContext k{doc, *doc.spectrum, *doc.page, doc.page->layouts.front(), modifiers, 2, 3};
  StepsOf(modifiers, k.f, k.steps);
  const int mask = ActLetters(k, key);
  if (mask) Refresh(doc, mask);
  return 0;
}
