// The property-list form of pages and layouts.
#include "document/pageplist.h"

#include <new>

#include "document/brokenaxis.h"
#include "document/plistread.h"

namespace {

// Indexed by the plot bits of a layout's mode, so the order must follow the plot mode values.
// PlotModeFromWord tells the words apart by their first letter alone, so a new word needs an
// initial that no other entry has.
const char* const kPlotModes[] = {"fast plot",    "contour map", "gradient contours", "stacked plot",
                                  "white-washed", "arrayed plot", "mosaic"};

// Looks only at the first letter, in lower case. "fast plot", an empty word and an unknown word
// end as kFastPlot, so a strange word does not make the layout malformed.
uint32_t PlotModeFromWord(const std::string& word) {
  switch (word.empty() ? '\0' : word[0]) {
    case 'a': return kArrayedPlot;
    case 'c': return kContourMap;
    case 'g': return kGradientContours;
    case 'm': return kMosaic;
    case 's': return kStackedPlot;
    case 'w': return kWhiteWashed;
    default: return kFastPlot;
  }
}

// Booleans written always, and booleans written only when set.
struct ModeKey {
  const char* key;
  uint32_t bit;
};
// The reader asks for the keys of the "always" tables with boolean() and for those of the "when
// set" tables with optionalBoolean(). Moving a key from one kind of table to the other therefore
// changes both what is written and what is accepted.
const ModeKey kAlways1[] = {{"x axis", kModeXAxis}, {"y axis", kModeYAxis}, {"grid", kModeGrid},
                            {"same mm per ppm", kModeSameMmPerPpm}};
const ModeKey kWhenSet1[] = {{"scale on top", kModeScaleOnTop},
                             {"scale on left", kModeScaleOnLeft},
                             {"clip", kModeClip},
                             {"hide scale unit", kModeHideScaleUnit}};
const ModeKey kAlways2[] = {{"integrals as values", kModeIntegralValues},
                            {"integrals as curves", kModeIntegralCurves},
                            {"frequencies", kModeFrequencies},
                            {"labels", kModeLabels},
                            {"notes", kModeNotes}};
const ModeKey kWhenSet2[] = {
    {"Hz Labels", kModeHzLabels}, {"show widths", kModeShowWidths}, {"more scale labels", kModeMoreScaleLabels}};

PValue Single(float v) { return PValue::Real(v); }

// A fragment is a pair of limits, so an axis with two fragments writes four numbers. The focus is
// not written.
PValue AxisToProperty(const LayoutAxis& axis) {
  PValue d = PValue::Dict();
  d.set("f-index", PValue::Integer(axis.index));
  PValue ppm = PValue::Array();
  const size_t n = 2 * static_cast<size_t>(FragmentCount(axis));
  for (size_t i = 0; i < n; ++i) ppm.append(Single(axis.values[i]));
  d.set("ppm", std::move(ppm));
  return d;
}

// The numbers are gathered in a separate vector and the axis is assigned only after the last
// check, so a false return leaves it as it was.
bool AxisFromProperty(const PValue& dict, LayoutAxis& axis) {
  DictReader r(dict);
  const auto index = static_cast<int8_t>(r.integer("f-index", -128, 127));
  const PValue& ppm = r.array("ppm");
  const size_t n = ppm.size();
  // The fragment count is not stored but derived from the length: 4 numbers give 2 fragments,
  // while 3 numbers are refused because a limit would lack its partner.
  if (!r.ok() || n < 2 || n > 2 * kMaxFragments || n % 2 != 0) return false;
  std::vector<float> values(n);
  for (size_t i = 0; i < n; ++i) {
    double v = 0;
    if (!DictReader::Element(ppm, i, v, true)) return false;
    values[i] = static_cast<float>(v);
  }
  axis.values = std::move(values);
  axis.index = index;
  axis.NumFrags = static_cast<uint8_t>(n / 2);
  // The dictionary holds no focus; the first fragment exists in any accepted axis.
  axis.focus = 0;
  return true;
}

}  // namespace

// The mode word is taken apart: the plot kind becomes a word and the flags become separate
// booleans. A flag that is in none of the four tables, such as kModeMiniature, is not saved; a new
// flag needs a table entry to survive.
PValue LayoutToProperty(const Layout& L) {
  PValue d = PValue::Dict();
  PValue box = PValue::Array();
  for (double v : {L.box.x, L.box.y, L.box.width, L.box.height}) box.append(PValue::Real(v));
  d.set("box origin xy size wh", std::move(box));
  d.set("main scale", Single(L.mainscale));
  d.set("auxiliary scale", Single(L.auxscale));
  d.set("threshold", Single(L.threshold));
  d.set("ratio", Single(L.ratio));
  d.set("hor. proj. ampl.", Single(L.hproj));
  d.set("vert. proj. ampl.", Single(L.vproj));
  d.set("zeta", Single(L.Z));
  const uint32_t plot = L.mode & kPlotModeMask;
  // The comparison keeps the index inside the table; a plot value above kMosaic is written as
  // "fast plot".
  d.set("plot mode", PValue::String(plot <= kMosaic ? kPlotModes[plot] : kPlotModes[0]));
  for (const ModeKey& k : kAlways1) d.set(k.key, PValue::Boolean(L.mode & k.bit));
  for (const ModeKey& k : kWhenSet1)
    if (L.mode & k.bit) d.set(k.key, PValue::Boolean(true));
  for (const ModeKey& k : kAlways2) d.set(k.key, PValue::Boolean(L.mode & k.bit));
  for (const ModeKey& k : kWhenSet2)
    if (L.mode & k.bit) d.set(k.key, PValue::Boolean(true));
  d.set("positive levels", PValue::Integer(L.ContourLev[0]));
  d.set("negative levels", PValue::Integer(L.ContourLev[1]));
  PValue limits = PValue::Array();
  limits.append(AxisToProperty(L.X));
  // The number of entries tells the reader the dimensionality: one for 1D, two for 2D.
  if (L.is2D()) limits.append(AxisToProperty(L.Y));
  d.set("limits", std::move(limits));
  return d;
}

// Fills a local layout and moves it out only at the end. Failed reads are remembered by the
// DictReader, so one test of ok() after the last key covers them all.
bool LayoutFromProperty(const PValue& dict, Layout& layout) {
  DictReader r(dict);
  Layout L;
  const PValue& box = r.array("box origin xy size wh");
  double b[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && r.ok(); ++i)
    if (!DictReader::Element(box, i, b[i], false)) r.fail();
  L.box = {b[0], b[1], b[2], b[3]};
  L.mainscale = r.single("main scale");
  L.auxscale = r.single("auxiliary scale");
  L.threshold = r.single("threshold");
  L.ratio = r.single("ratio");
  // Both amplifications may be absent and then stay 1. The vertical one is looked for only when
  // the horizontal one is present.
  L.hproj = L.vproj = 1.0f;
  if (r.has("hor. proj. ampl.")) {
    L.hproj = r.single("hor. proj. ampl.");
    if (r.has("vert. proj. ampl.")) L.vproj = r.single("vert. proj. ampl.");
  }
  L.Z = r.single("zeta");
  // This assigns the whole mode word, so it has to come before the loops that add flags to it.
  L.mode = PlotModeFromWord(r.string("plot mode"));
  for (const ModeKey& k : kAlways1)
    if (r.boolean(k.key)) L.mode |= k.bit;
  for (const ModeKey& k : kAlways2)
    if (r.boolean(k.key)) L.mode |= k.bit;
  for (const ModeKey& k : kWhenSet1)
    if (r.optionalBoolean(k.key)) L.mode |= k.bit;
  for (const ModeKey& k : kWhenSet2)
    if (r.optionalBoolean(k.key)) L.mode |= k.bit;
  L.ContourLev[0] = static_cast<int8_t>(r.integer("positive levels", -128, 127));
  L.ContourLev[1] = static_cast<int8_t>(r.integer("negative levels", -128, 127));
  const PValue& limits = r.array("limits");
  // Tested before the entries are touched, since at(0) needs at least one axis. With a single
  // entry Y keeps its default state.
  if (!r.ok() || limits.size() < 1 || limits.size() > 2) return false;
  if (!AxisFromProperty(limits.at(0), L.X)) return false;
  if (limits.size() == 2 && !AxisFromProperty(limits.at(1), L.Y)) return false;
  layout = std::move(L);
  return true;
}

// The main plot goes into "the insets" too, as the first entry, so a page with two insets writes
// three layouts.
PValue PageToProperty(const Page& page) {
  PValue d = PValue::Dict();
  d.set("page width", PValue::Integer(page.width));
  d.set("page height", PValue::Integer(page.height));
  d.set("font name", PValue::String(page.font));
  d.set("font size", PValue::Integer(page.fontSize));
  d.set("scale unit", PValue::String(page.scaleUnit == 0 ? "points" : page.scaleUnit == 1 ? "Hz" : "ppm"));
  // The byte is written as a signed number: 255 becomes -1. PageFromProperty accepts either form
  // and stores 255 for both.
  d.set("integral digits", PValue::Integer(static_cast<int8_t>(page.integralDigits)));
  d.set("integral normalization", Single(page.normalization));
  d.set("color 1st rgb", ColorToProperty(page.color1));
  d.set("color 2nd rgb", ColorToProperty(page.color2));
  PValue insets = PValue::Array();
  for (const Layout& L : page.layouts) insets.append(LayoutToProperty(L));
  d.set("the insets", std::move(insets));
  return d;
}

// The page is built apart and handed over only when complete; on an early return the unique_ptr
// frees the partial page.
std::unique_ptr<Page> PageFromProperty(const PValue& dict) {
  try {
    DictReader r(dict);
    auto page = std::make_unique<Page>();
    page->width = static_cast<uint16_t>(r.integer("page width", 0, 65535));
    page->height = static_cast<uint16_t>(r.integer("page height", 0, 65535));
    page->font = r.string("font name");
    const int64_t fontSize = r.integer("font size", 0, 255);
    page->fontSize = static_cast<uint8_t>(fontSize);
    // The three words are told apart by their sorting order: "Hz" sorts before "points" and gives
    // 1, "ppm" sorts after it and gives 2. An unknown word is not refused but falls on one of
    // these two sides.
    const int order = r.string("scale unit").compare("points");
    page->scaleUnit = order == 0 ? 0 : order > 0 ? 2 : 1;
    page->integralDigits = static_cast<uint8_t>(r.integer("integral digits", -128, 255));
    page->normalization = r.single("integral normalization");
    const PValue* c1 = dict.find("color 1st rgb");
    const PValue* c2 = dict.find("color 2nd rgb");
    if (!c1 || !ColorFromProperty(*c1, page->color1) || !c2 || !ColorFromProperty(*c2, page->color2)) r.fail();
    const PValue& insets = r.array("the insets");
    // The upper limit has one more than kMaxInsetCount because the main plot is counted here as
    // well.
    if (!r.ok() || insets.size() < 1 || insets.size() > kMaxInsetCount + 1) return nullptr;
    page->layouts.resize(insets.size());
    for (size_t i = 0; i < insets.size(); ++i)
      if (!LayoutFromProperty(insets.at(i), page->layouts[i])) return nullptr;
    page->insetCount = static_cast<uint8_t>(insets.size() - 1);
    page->insetMode = 0;
    // A page font that cannot be made (no name, no size) gives way to the preference font.
    if (page->font.empty() || fontSize == 0) GenericFont(*page);
    return page;
  } catch (const std::bad_alloc&) {
    // A shortage of memory looks to the caller just like a malformed dictionary.
    return nullptr;
  }
}
