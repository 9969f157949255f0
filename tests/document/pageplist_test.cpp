/*
 * Checks the conversion of a Page and its Layouts to property list dictionaries and back.
 * PageFromProperty either yields a complete page or null, and PageToProperty is its counterpart,
 * with LayoutToProperty and LayoutFromProperty doing the same for one layout. Hand-written
 * fixtures pin the exact values read; pages written, read and written again must come out
 * unchanged. The remaining tests spoil good dictionaries, first one entry at a time and then at
 * random, to show which damage is refused and which invariants hold for a page that still reads.
 */
#include "document/pageplist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/document/drawfixtures.h"
#include "tests/support/testsupport.h"

namespace {

PValue Fixture(const std::string& name) {
  // A fatal assertion needs a void function, so an unreadable file is only recorded as a failure
  // here and the caller goes on with a default PValue.
  auto v = ReadPlistFile(TestDataDir() + "/document/" + name);
  EXPECT_TRUE(v) << name;
  return v ? *v : PValue();
}

// Written, turned into XML, read back and written again: the same dictionary and the same text.
void ExpectRoundTrip(const Page& page) {
  const PValue first = PageToProperty(page);
  const std::string xml = PlistToXML(first);
  // The ASSERTs below leave this helper only; the calling test continues with its next page.
  auto parsed = PlistFromXML(xml);
  ASSERT_TRUE(parsed);
  std::unique_ptr<Page> again = PageFromProperty(*parsed);
  ASSERT_TRUE(again);
  // Dictionaries are compared instead of Page objects, so state that is deliberately not stored,
  // such as the run-time mode bits, does not count as a difference.
  EXPECT_EQ(PageToProperty(*again), first);
  EXPECT_EQ(PlistToXML(PageToProperty(*again)), xml);
}

void SetAxis(LayoutAxis& axis, int8_t index, std::vector<float> values) {
  axis.index = index;
  // The values are pairs of fragment limits, so six values make 3 fragments. The count must be
  // taken before the move below empties the vector, and it fits its 8 bits up to 510 values.
  axis.NumFrags = static_cast<uint8_t>(values.size() / 2);
  axis.values = std::move(values);
}

}  // namespace

TEST(PageProperty, HandWrittenFormat1D) {
  ScopedPreferences prefs;
  const PValue d = Fixture("format_1d.plist");
  std::unique_ptr<Page> page = PageFromProperty(d);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->width, 595);
  EXPECT_EQ(page->height, 842);
  EXPECT_EQ(page->font, "Geneva");
  EXPECT_EQ(page->fontSize, 9);
  EXPECT_EQ(page->scaleUnit, 1);  // "Hz"
  EXPECT_EQ(page->integralDigits, 2);
  EXPECT_EQ(page->normalization, 4.5f);
  EXPECT_EQ(page->color1, (RGBColor{0, 0, 20480}));
  EXPECT_EQ(page->color2, (RGBColor{47802, 0, 0}));
  ASSERT_EQ(page->layouts.size(), 1u);
  EXPECT_EQ(page->insetCount, 0);
  const Layout& L = page->layouts[0];
  EXPECT_EQ(L.box.x, 3);
  EXPECT_EQ(L.box.height, 769);  // an integer node for a real
  EXPECT_EQ(L.mainscale, 19);
  EXPECT_EQ(L.auxscale, 63);
  // The number read from the file is narrowed to float, hence the comparison with float literals;
  // 0.02 has no exact binary form and would differ from the double.
  EXPECT_EQ(L.threshold, 123.5f);
  EXPECT_EQ(L.ratio, 0.02f);
  EXPECT_EQ(L.hproj, 1.0f);  // no "hor. proj. ampl.": both amplifications 1
  EXPECT_EQ(L.vproj, 1.0f);
  EXPECT_EQ(L.Z, 15);
  EXPECT_EQ(L.plotMode(), kWhiteWashed);  // "whatever" by its first character
  // Plot mode and option bits share one word. Comparing the whole word also proves that no option
  // absent from this list was switched on.
  EXPECT_EQ(L.mode, kWhiteWashed | kModeXAxis | kModeClip | kModeFrequencies | kModeIntegralValues | kModeNotes);
  EXPECT_EQ(L.X.index, 1);
  EXPECT_EQ(L.X.NumFrags, 2);
  EXPECT_EQ(L.X.values, (std::vector<float>{-0.5f, 2.25f, 3, 9.5f}));
  EXPECT_TRUE(L.Y.values.empty());
  EXPECT_EQ(L.Y.NumFrags, 0);
  EXPECT_FALSE(L.is2D());
}

TEST(PageProperty, HandWrittenPage2DWithInsets) {
  std::unique_ptr<Page> page = PageFromProperty(Fixture("page_2d.plist"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->scaleUnit, 2);
  EXPECT_EQ(page->font, "Times-Roman");
  ASSERT_EQ(page->layouts.size(), 2u);
  EXPECT_EQ(page->insetCount, 1);
  const Layout& M = page->layouts[0];
  // An odd plot mode text does not make the page unreadable; this one reads as the fast plot.
  EXPECT_EQ(M.plotMode(), kFastPlot);  // "xyz"
  EXPECT_EQ(M.hproj, 2.5f);
  EXPECT_EQ(M.vproj, 0.5f);
  EXPECT_EQ(M.mode, kModeXAxis | kModeYAxis | kModeSameMmPerPpm | kModeLabels | kModeScaleOnLeft);
  EXPECT_EQ(M.ContourLev[0], 8);
  EXPECT_EQ(M.ContourLev[1], -2);
  // The horizontal axis has index 2 and the vertical one index 1, so a reader that simply numbered
  // the axes in order would fail here.
  EXPECT_EQ(M.X.index, 2);
  EXPECT_EQ(M.X.NumFrags, 2);
  EXPECT_EQ(M.Y.index, 1);
  EXPECT_EQ(M.Y.values, (std::vector<float>{1, 9}));
  const Layout& I = page->layouts[1];
  EXPECT_EQ(I.plotMode(), kContourMap);
  EXPECT_EQ(I.threshold, 250);
  EXPECT_TRUE(I.mode & kModeHzLabels);
  EXPECT_TRUE(I.mode & kModeHideScaleUnit);
  EXPECT_EQ(I.Y.NumFrags, 2);
}

TEST(PageProperty, RoundTrips) {
  ScopedPreferences prefs;
  prefs.prefs.fontName = "Geneva";
  prefs.prefs.fontSize = 10;
  ExpectRoundTrip(*PageFromProperty(Fixture("format_1d.plist")));
  ExpectRoundTrip(*PageFromProperty(Fixture("page_2d.plist")));

  // New pages, split, with every stored bit and a broken vertical axis.
  for (bool twoD : {false, true}) {
    SCOPED_TRACE(twoD ? "2D" : "1D");
    std::unique_ptr<Page> page = CreateGenericPage(twoD, 595, 842, 2);
    ASSERT_TRUE(page);
    // Most of these limits are exact in binary, but 9.9 is not, so it survives only if the XML
    // keeps enough digits for a float. The threshold of 1/3 below tests the same.
    SetAxis(page->layouts[0].X, 1, {0.25f, 1.5f, 2, 4.125f, 6, 9.9f});
    if (twoD) SetAxis(page->layouts[0].Y, 2, {10, 20.5f, 30, 110});
    // The mask sets bits 3 to 18; the plot mode is added separately because it lies outside the
    // mask.
    page->layouts[0].mode |= 0x7FFF8 | kMosaic;
    page->layouts[0].threshold = 1.0f / 3;
    ASSERT_TRUE(SplitPlot(*page, 3));
    // The fixtures use units 1 and 2, so this covers the remaining unit 0.
    page->scaleUnit = 0;
    ExpectRoundTrip(*page);
  }
}

TEST(PageProperty, WhatTheWritersPut) {
  Layout L;
  SetAxis(L.X, 1, {0, 10});
  // None of these option bits belongs to a key checked below, so they must not show up as a true
  // value under another key.
  L.mode = kStackedPlot | kModeAutoScalePending | kModeIntegralValuesHidden | kModeIntegralsOneRow | kModeMiniature;
  PValue d = LayoutToProperty(L);
  ASSERT_EQ(d.find("limits")->size(), 1u);  // 1D: one axis
  // These keys are left out when their bit is clear, whereas the next group is written as an
  // explicit false. The reader relies on that: a layout without "labels" is refused, one without
  // "clip" is not.
  for (const char* key : {"scale on top", "scale on left", "clip", "hide scale unit", "Hz Labels", "show widths",
                          "more scale labels"})
    EXPECT_FALSE(d.find(key)) << key;
  for (const char* key : {"x axis", "y axis", "grid", "same mm per ppm", "integrals as values", "integrals as curves",
                          "frequencies", "labels", "notes"})
    EXPECT_EQ(d.boolFor(key), false) << key;
  EXPECT_EQ(*d.stringFor("plot mode"), "stacked plot");

  L.mode = 0x7FFF8;
  d = LayoutToProperty(L);
  for (const char* key : {"scale on top", "clip", "Hz Labels", "show widths", "more scale labels"})
    EXPECT_EQ(d.boolFor(key), true) << key;
  Layout back;
  ASSERT_TRUE(LayoutFromProperty(d, back));
  EXPECT_EQ(back.mode, 0x7FFF8u);  // the run-time bits were neither written nor read

  // The layout still holds 0x7FFF8 from the previous read, so a result of 0 also shows that
  // reading replaces the old mode instead of adding bits to it.
  L.mode = kModeAutoScalePending | kModeMiniature;
  ASSERT_TRUE(LayoutFromProperty(LayoutToProperty(L), back));
  EXPECT_EQ(back.mode, 0u);
}

// Each malformed variant of a good page gives none; a few harmless ones still read.
TEST(PageProperty, MalformedPagesGiveNone) {
  const PValue good = Fixture("page_2d.plist");
  // Without this check, a fixture that never reads would let each case expecting a refusal pass
  // for the wrong reason.
  ASSERT_TRUE(PageFromProperty(good));
  // Both helpers return references into the page they are given, so a case changes that page in
  // place. The first entry of "the insets" is the main layout.
  auto layout = [](PValue& page) -> PValue& { return page.find("the insets")->elements()[0]; };
  auto xaxis = [&](PValue& page) -> PValue& { return layout(page).find("limits")->elements()[0]; };
  struct Case {
    const char* name;
    std::function<void(PValue&)> spoil;
    bool reads;
  };
  // The size limits are tested from both sides: 510 ppm values make 255 fragments, the most an
  // 8-bit count holds, while 512 would make 256. Likewise 256 layouts, the main one and 255
  // insets, still read and 257 do not. The value 1e300 is finite as a double but overflows a
  // float.
  const Case cases[] = {
      {"no page width", [](PValue& p) { p.remove("page width"); }, false},
      {"page width beyond 16 bits", [](PValue& p) { p.set("page width", PValue::Integer(70000)); }, false},
      {"negative page height", [](PValue& p) { p.set("page height", PValue::Integer(-1)); }, false},
      {"font name a number", [](PValue& p) { p.set("font name", PValue::Integer(3)); }, false},
      {"no scale unit", [](PValue& p) { p.remove("scale unit"); }, false},
      {"normalisation a string", [](PValue& p) { p.set("integral normalization", PValue::String("1")); }, false},
      {"normalisation not finite", [](PValue& p) { p.set("integral normalization", PValue::Real(NAN)); }, false},
      {"normalisation beyond a float", [](PValue& p) { p.set("integral normalization", PValue::Real(1e300)); }, false},
      {"short colour", [](PValue& p) { p.find("color 1st rgb")->elements().pop_back(); }, false},
      {"no insets", [](PValue& p) { p.find("the insets")->elements().clear(); }, false},
      {"257 insets",
       [&](PValue& p) {
         // Copied by value, because the layout lives in the very array that grows below and
         // appending may move its elements.
         const PValue one = layout(p);
         while (p.find("the insets")->size() < 257) p.find("the insets")->append(one);
       },
       false},
      {"256 insets",
       [&](PValue& p) {
         const PValue one = layout(p);
         while (p.find("the insets")->size() < 256) p.find("the insets")->append(one);
       },
       true},
      {"no box", [&](PValue& p) { layout(p).remove("box origin xy size wh"); }, false},
      {"short box", [&](PValue& p) { layout(p).find("box origin xy size wh")->elements().pop_back(); }, false},
      {"threshold infinite", [&](PValue& p) { layout(p).set("threshold", PValue::Real(INFINITY)); }, false},
      {"x axis a number", [&](PValue& p) { layout(p).set("x axis", PValue::Integer(1)); }, false},
      {"no labels", [&](PValue& p) { layout(p).remove("labels"); }, false},
      {"clip false", [&](PValue& p) { layout(p).set("clip", PValue::Boolean(false)); }, true},
      {"clip a string", [&](PValue& p) { layout(p).set("clip", PValue::String("yes")); }, false},
      {"no vertical amplification", [&](PValue& p) { layout(p).remove("vert. proj. ampl."); }, true},
      {"levels beyond 8 bits", [&](PValue& p) { layout(p).set("positive levels", PValue::Integer(300)); }, false},
      {"no limits", [&](PValue& p) { layout(p).remove("limits"); }, false},
      {"three axes", [&](PValue& p) { layout(p).find("limits")->append(xaxis(p)); }, false},
      {"odd ppm count", [&](PValue& p) { xaxis(p).find("ppm")->elements().pop_back(); }, false},
      {"no ppm", [&](PValue& p) { xaxis(p).find("ppm")->elements().clear(); }, false},
      {"512 ppm values",
       [&](PValue& p) {
         while (xaxis(p).find("ppm")->size() < 512) xaxis(p).find("ppm")->append(PValue::Real(1));
       },
       false},
      {"510 ppm values",
       [&](PValue& p) {
         while (xaxis(p).find("ppm")->size() < 510) xaxis(p).find("ppm")->append(PValue::Real(1));
       },
       true},
      {"a ppm value a string", [&](PValue& p) { xaxis(p).find("ppm")->elements()[1] = PValue::String("2"); }, false},
      {"no f-index", [&](PValue& p) { xaxis(p).remove("f-index"); }, false},
      {"not a dictionary", [](PValue& p) { p = PValue::Array(); }, false},
  };
  for (const Case& c : cases) {
    // Each case spoils a fresh copy, so damage does not add up from one case to the next.
    PValue d = good;
    c.spoil(d);
    EXPECT_EQ(PageFromProperty(d) != nullptr, c.reads) << c.name;
  }
}

TEST(PageProperty, MalformedFixtures) {
  const PValue pages = Fixture("malformed_pages.plist");
  // Stops here if the fixture is missing or short; the loop would otherwise pass with nothing
  // tested.
  ASSERT_EQ(pages.size(), 8u);
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_FALSE(PageFromProperty(pages.at(i))) << i;
  // Read directly, since Fixture would report the expected failure as a test failure.
  EXPECT_FALSE(ReadPlistFile(TestDataDir() + "/document/truncated_page.plist"));
}

// Thousands of randomly damaged pages: none crashes, and whatever reads keeps the invariants.
TEST(PageProperty, MutatedDictionaries) {
  ScopedPreferences prefs;
  const PValue seeds[] = {Fixture("page_2d.plist"), Fixture("format_1d.plist")};
  // A fixed seed with plain remainders gives the same damage on every standard library, which the
  // library's distributions would not guarantee.
  std::mt19937 rng(18);
  // Wrong types mixed with numbers of the right type but out of range: 1 << 20 exceeds 16 bits and
  // -1e40 exceeds a float.
  const PValue replacements[] = {PValue(),           PValue::Integer(-1),  PValue::Integer(1 << 20),
                                 PValue::Real(NAN),  PValue::Real(-1e40),  PValue::String("c"),
                                 PValue::Boolean(1), PValue::Array(),      PValue::Dict(),
                                 PValue::Data({1})};
  int read = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    PValue d = seeds[trial % 2];
    for (int m = 0, count = 1 + static_cast<int>(rng() % 3); m < count; ++m) {
      // Walk down to a random value and replace or remove it.
      PValue* v = &d;
      // Goes one level deeper with a chance of 3 in 4, so the root itself is sometimes replaced.
      // Testing the size first keeps the remainder below from dividing by zero on an empty
      // container, which an earlier round may have left here.
      while ((v->isDict() || v->isArray()) && v->size() > 0 && rng() % 4 != 0) {
        const size_t i = rng() % v->size();
        v = v->isDict() ? v->find(v->items()[i].first) : &v->elements()[i];
      }
      *v = replacements[rng() % std::size(replacements)];
    }
    std::unique_ptr<Page> page = PageFromProperty(d);
    // A refusal is a valid outcome; only pages that were accepted have to keep the invariants.
    if (!page) continue;
    ++read;
    ASSERT_EQ(page->layouts.size(), page->insetCount + 1u);
    for (const Layout& L : page->layouts) {
      ASSERT_EQ(L.X.values.size(), 2u * L.X.NumFrags);
      // The horizontal axis needs at least one fragment, while a 1D layout has none on the
      // vertical axis.
      ASSERT_GE(L.X.NumFrags, 1);
      ASSERT_EQ(L.Y.values.size(), 2u * L.Y.NumFrags);
      ASSERT_TRUE(std::isfinite(L.threshold) && std::isfinite(L.box.width));
    }
  }
  // Guards against a reader that refuses everything, which would leave the invariants unchecked.
  EXPECT_GT(read, 0);
}
