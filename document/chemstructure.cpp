/*
 * Turns the molfile text of a note into lines, filled shapes and text in a drawing context. The
 * text is cut into lines and parsed into a Molecule, whose atoms are then scaled into the note's
 * box while the box is resized about its centre. Bonds are drawn next, then labels and numbers.
 * That order is needed: bonds use the fitted positions, and drawing them also totals bond orders
 * and records neighbours, from which the labels get their hydrogens.
 */
#include "document/chemstructure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pure.h"
#include "document/textdrawing.h"

namespace {

constexpr int kMinAtoms = 2, kMaxAtoms = 200;

struct Atom {
  double x = 0, y = 0;  // molfile units, then points within the box
  std::string symbol;
  size_t labelLength = 0;  // 0: not shown
  int bonds = 0;           // sum of the orders of its bonds (one-character labels)
  // The other end of the last bond, in file order, that touches this atom; -1 until DrawBonds
  // meets one.
  int neighbour = -1;
};

struct Bond {
  int first = 0, second = 0, order = 0, stereo = 0;  // atoms from 0
};

struct Molecule {
  std::vector<Atom> atoms;
  std::vector<Bond> bonds;
  bool complete = false;  // every bond line was read
};

// CR, LF and CR LF each end one line, and blank lines are kept, because ParseMolfile finds the
// counts and atoms by line index. The views point into text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(i, end - i));
    i = end;
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string_view::npos ? std::string_view() : s.substr(a, b - a + 1);
}

std::optional<int> Integer(std::string_view s) {
  s = Trim(s);
  if (s.empty()) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The first count integers of a counts or bond line: its fixed 3-character fields, or, for a
// hand-written line whose fields do not sit in their columns, its blank-separated words.
std::optional<std::vector<int>> Fields(std::string_view line, size_t count) {
  std::vector<int> out;
  // Columns are tried first because full fields can touch: "100101" is 100 and 101, which no blank
  // separates. "1 2 1 0" fails at once, since its first three characters "1 2" are no integer, and
  // is then read as words.
  for (size_t k = 0; k < count; ++k) {
    auto v = k * 3 < line.size() ? Integer(line.substr(k * 3, 3)) : std::nullopt;
    if (!v) break;
    out.push_back(*v);
  }
  if (out.size() == count) return out;
  out.clear();
  size_t i = 0;
  while (out.size() < count) {
    i = line.find_first_not_of(" \t", i);
    if (i == std::string_view::npos) return std::nullopt;
    size_t j = line.find_first_of(" \t", i);
    auto v = Integer(line.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (!v) return std::nullopt;
    out.push_back(*v);
    i = j;
  }
  return out;
}

// Takes the number at the start and ignores what follows, unlike Integer, so ParseAtom can pass
// the whole rest of a line for y. from_chars accepts no plus sign, hence the skip; infinities and
// NaN are refused.
std::optional<double> Real(std::string_view s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return std::nullopt;
  if (s[a] == '+') ++a;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data() + a, s.data() + s.size(), v);
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<Atom> ParseAtom(std::string_view line, bool showCarbons) {
  if (line.size() < 32) return std::nullopt;
  auto x = Real(line.substr(0, 10)), y = Real(line.substr(10));
  if (!x || !y) return std::nullopt;
  Atom atom;
  atom.x = *x, atom.y = *y;
  // Once three characters are held, a 0 is taken as the start of the next field: "Ph30" gives
  // "Ph3", while "C10" stays whole.
  for (size_t i = 31; i < line.size() && atom.symbol.size() < 11; ++i) {
    char c = line[i];
    if (c == ' ' || c == '\t' || (atom.symbol.size() >= 3 && c == '0')) break;
    atom.symbol.push_back(c);
  }
  atom.labelLength = atom.symbol == "C" && !showCarbons ? 0 : atom.symbol.size();
  return atom;
}

std::optional<Molecule> ParseMolfile(std::string_view text, bool showCarbons) {
  std::vector<std::string_view> lines = Lines(text);
  if (lines.size() < 4) return std::nullopt;
  auto counts = Fields(lines[3], 2);
  if (!counts) return std::nullopt;
  int atoms = (*counts)[0], bonds = (*counts)[1];
  if (atoms < kMinAtoms || atoms > kMaxAtoms || bonds < 1) return std::nullopt;
  Molecule m;
  for (int k = 0; k < atoms; ++k) {
    size_t at = 4 + static_cast<size_t>(k);
    auto atom = at < lines.size() ? ParseAtom(lines[at], showCarbons) : std::nullopt;
    // Bonds name atoms by position, so one unreadable atom line voids the molecule; an unreadable
    // bond line below only ends the list of bonds.
    if (!atom) return std::nullopt;
    m.atoms.push_back(std::move(*atom));
  }
  for (int k = 0; k < bonds; ++k) {
    size_t at = 4 + static_cast<size_t>(atoms) + static_cast<size_t>(k);
    auto f = at < lines.size() ? Fields(lines[at], 4) : std::nullopt;
    if (!f) return m;
    int a = (*f)[0], b = (*f)[1];
    // The text may come from any program: a bond must join two atoms of this molecule.
    if (a < 1 || a > atoms || b < 1 || b > atoms) return m;
    m.bonds.push_back({a - 1, b - 1, (*f)[2], (*f)[3]});
  }
  // Without this flag labels and numbers are left out: with bonds missing, the order totals would
  // be too low and the hydrogens too many.
  m.complete = true;
  return m;
}

int16_t ClampS16(double v) {
  if (!(v == v)) return 0;
  return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

// Moves the atoms into the W x H box and recentres the box on its centre around the molecule.
void FitIntoBox(Molecule& m, Note& note, double f) {
  const double W = note.rect.right - note.rect.left, H = note.rect.bottom - note.rect.top;
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
  for (const Atom& a : m.atoms) {
    x0 = std::min(x0, a.x), x1 = std::max(x1, a.x);
    y0 = std::min(y0, a.y), y1 = std::max(y1, a.y);
  }
  const double X = x1 - x0, Y = y1 - y0;
  // The width sets the scale; the height counts only when all atoms share one x. With W 200, f 10
  // and a molecule 4 wide and 2 high, s is 180 / 4 = 45, the half sizes are 100 and 55, and the
  // box becomes 200 x 110 whatever its height was.
  double s = X > 0 ? (W - 2 * f) / X : Y > 0 ? (H - 2 * f) / Y : 0;
  if (!(s > 0) || !std::isfinite(s)) s = 0;  // a box too small for the margins: one point
  for (Atom& a : m.atoms) {
    a.x = (W - (x0 + x1) * s) / 2 + s * a.x;
    a.y = (H - (y0 + y1) * s) / 2 + s * a.y;
  }
  const double cx = (note.rect.left + note.rect.right) / 2.0, cy = (note.rect.top + note.rect.bottom) / 2.0;
  const double hw = std::round(f + s * X / 2), hh = std::round(f + s * Y / 2);
  note.rect = {ClampS16(cy - hh), ClampS16(cx - hw), ClampS16(cy + hh), ClampS16(cx + hw)};
  if (hw > 0 && hh > 0) note.aux.x = hw / hh;  // a flat molecule without margins keeps its ratio
}

void Segment(DrawContext& ctx, double x0, double x1, double y) { ctx.strokeLine(x0, y, x1, y); }

// One bond in its own frame: origin at the first atom, x along the bond, drawn from a to b.
void DrawBondLines(DrawContext& ctx, const Bond& bond, double a, double b, double L, double f) {
  const double e = std::max(L / 10, 2.0);
  switch (bond.order) {
    case 2: Segment(ctx, a, b, e / 2), Segment(ctx, a, b, -e / 2); return;
    case 3: Segment(ctx, a, b, e), Segment(ctx, a, b, 0), Segment(ctx, a, b, -e); return;
    case 4:
      Segment(ctx, a, b, 0);
      ctx.saveGState();
      ctx.setLineDash(0, {3, 3});
      Segment(ctx, a, b, e);
      ctx.restoreGState();
      return;
    case 1: break;
    default: return;
  }
  const double half = f / 4;  // half the base of a wedge
  if (bond.stereo == 1) {
    DrawPath wedge;
    wedge.moveTo(a, 0), wedge.lineTo(b, half), wedge.lineTo(b, -half), wedge.closeSubpath();
    ctx.fillPath(wedge);
  } else if (bond.stereo == 6) {
    DrawPath wedge;
    wedge.moveTo(b, 0), wedge.lineTo(a, half), wedge.lineTo(a, -half), wedge.closeSubpath();
    const double w = std::clamp((b - a) / 10, 2.0, 10.0);
    ctx.saveGState();
    ctx.clipToPath(wedge);
    ctx.setLineWidth(w);
    // Bars w thick and 1.8 w apart leave gaps of 0.8 w, and the clip trims them to the wedge. For
    // b - a = 50, w is 5 and the bars stand at 0.5, 9.5, 18.5 and so on past a.
    for (double x = a + w / 10; x < b; x += 1.8 * w) ctx.strokeLine(x, -half, x, half);
    ctx.restoreGState();
  } else if (bond.stereo == 2) {
    ctx.saveGState();
    ctx.setLineWidth(3);
    Segment(ctx, a, b, 0);
    ctx.restoreGState();
  } else {
    Segment(ctx, a, b, 0);
  }
}

void DrawBonds(DrawContext& ctx, Molecule& m, double f, bool numbered) {
  for (const Bond& bond : m.bonds) {
    Atom& p = m.atoms[static_cast<size_t>(bond.first)];
    Atom& q = m.atoms[static_cast<size_t>(bond.second)];
    const double dx = q.x - p.x, dy = q.y - p.y, L = std::hypot(dx, dy);
    // Totals and neighbours are taken before the length test below, so a bond too short to draw
    // still counts for the labels.
    if (p.labelLength == 1) p.bonds += bond.order;
    if (q.labelLength == 1) q.bonds += bond.order;
    p.neighbour = bond.second, q.neighbour = bond.first;
    const double t = dy * dy < dx * dx ? f : 0.7 * f;
    const double endT = bond.stereo == 6 ? t / 2 : t;
    const double a = p.labelLength ? t : numbered ? 0.7 * t : 0;
    // The line stops short of what stands at each end. For a level plain bond with L 50 and f 10,
    // a labelled second atom gives b = 40, an unlabelled but numbered one 43, and a bare one 50.
    const double b = L - (q.labelLength ? endT : numbered ? 0.7 * endT : 0);
    // Atoms at the same point give no direction, and gaps that meet leave no line.
    if (!(L > 0) || !(b > a)) continue;
    ctx.saveGState();
    ctx.translateCTM(p.x, p.y);
    ctx.rotateCTM(std::atan2(dy, dx));
    DrawBondLines(ctx, bond, a, b, L, f);
    ctx.restoreGState();
  }
}

// Hydrogens of a one-letter atom, from the orders of its bonds and its neighbour's side.
std::string GroupLabel(const Molecule& m, const Atom& atom) {
  if (atom.labelLength != 1) return atom.symbol;
  const int c = atom.bonds;
  // With the neighbour on the right the hydrogens go to the left, so that the bond meets the heavy
  // atom: "H2N" rather than "NH2".
  const bool right = atom.neighbour >= 0 && m.atoms[static_cast<size_t>(atom.neighbour)].x > atom.x;
  const std::string& s = atom.symbol;
  if (s == "N" && c == 1) return right ? "H2N" : "NH2";
  if (s == "N" && c == 2) return "NH";
  if ((s == "O" || s == "S") && c == 1) return right ? "H" + s : s + "H";
  if (s == "C" && c == 3) return "CH";
  // A total of 3 is handled above, as this would give "CH1"; a total of 1 gives "CH3". An aromatic
  // bond counts 4, so a ring carbon stays "C".
  if (s == "C" && c < 3) return "CH" + std::to_string(4 - c);
  return s;
}

// The advance of a formula line, measured by drawing it invisibly.
double ChemicalWidth(DrawContext& ctx, std::string_view label, double size) {
  ctx.saveGState();
  ctx.setTextDrawingMode(TextMode::Invisible);
  // Starting at 0 makes the final x the width. Measuring moves the text position, so DrawLabels
  // sets its own only afterwards.
  ctx.setTextPosition(0, 0);
  ChemicalString(ctx, label, size);
  double width = ctx.getTextPosition().x;
  ctx.restoreGState();
  return width;
}

void DrawLabels(DrawContext& ctx, const Molecule& m, double f) {
  const double g = -0.4 * f;
  for (const Atom& atom : m.atoms) {
    if (!atom.labelLength) continue;
    std::string label = GroupLabel(m, atom);
    double width = ChemicalWidth(ctx, label, f);
    ctx.setTextPosition(atom.x - width / 2, atom.y + g);
    ChemicalString(ctx, label, f);
  }
}

void DrawNumbers(DrawContext& ctx, const Molecule& m, const Note& note, double f) {
  const double g = -0.4 * f;
  ctx.saveGState();
  ctx.selectFont(note.font, 0.8 * f);
  ctx.setFillColor(ColorFromRGB(note.color));
  for (size_t k = 0; k < m.atoms.size(); ++k) {
    const Atom& atom = m.atoms[k];
    std::string number = std::to_string(k + 1);
    double width = ctx.textAdvance(number);
    // With f 10 the baseline lies 12.8 below a labelled atom, clear of its label, and 3.2 below a
    // bare one.
    ctx.showTextAtPoint(atom.x - width / 2, atom.y + (atom.labelLength ? 3.2 * g : 0.8 * g), number);
  }
  ctx.restoreGState();
}

}  // namespace

void DrawChemStructure(Note& note, DrawContext& ctx) {
  if (!note.content || note.content->empty()) return;
  const double f = note.fontSize;
  std::string_view text(reinterpret_cast<const char*>(note.bytes()), note.size());
  auto molecule = ParseMolfile(text, note.has(kNoteShowCarbons));
  if (!molecule) return;
  const bool numbered = note.has(kNoteOwnColor);
  ctx.saveGState();
  ctx.selectFont(note.font, f);
  ctx.setStrokeColor(Pure(1));
  ctx.setFillColor(Pure(1));
  FitIntoBox(*molecule, note, f);
  DrawBonds(ctx, *molecule, f, numbered);
  if (molecule->complete) {
    DrawLabels(ctx, *molecule, f);
    if (numbered) DrawNumbers(ctx, *molecule, note, f);
  }
  ctx.restoreGState();
}
