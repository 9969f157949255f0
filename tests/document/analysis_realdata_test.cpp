// Integrals and peaks of a real 1D data set against the vendor's own: the regions of its
// integral range file normalised on the second, and its peak list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/displaybuffer.h"
#include "document/integralcommands.h"
#include "document/peakcommands.h"
#include "import/detect.h"
#include "platform/numtext.h"
#include "tests/document/windowdocument.h"

namespace {

constexpr const char* kAspirin = "bruker/aspirin_1h_bigendian/1";

// Members are built in order and destroyed in reverse, so the recording services and factory
// preferences are in place before the document is read and outlive it.
struct Opened {
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  std::unique_ptr<NMRdocument> doc;
  Opened() {
    Dossier dossier;
    dossier.file = dossier.path = SharedDataPath(std::string(kAspirin) + "/acqus");
    FillDossier(dossier);
    doc = NewNMRdocument(ReadXFile(&dossier, true).fid, false);
  }
};

// Pairs of numbers of the lines that match the pattern's two groups.
std::vector<std::pair<double, double>> Pairs(const std::string& file, const std::regex& pattern) {
  // A file that can't be opened leaves the text empty and gives no pairs, which the callers'
  // checks on the count catch.
  std::ifstream in(SharedDataPath(std::string(kAspirin) + "/" + file));
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<std::pair<double, double>> out;
  for (auto it = std::sregex_iterator(all.begin(), all.end(), pattern); it != std::sregex_iterator(); ++it)
    out.emplace_back(ParseDouble((*it)[1].str()).value_or(NAN), ParseDouble((*it)[2].str()).value_or(NAN));
  return out;
}

// Refreshes the display buffer before scanning it. The maximum starts at 0, so a buffer without
// positive points gives 0.
double Tallest(Spectrum& s) {
  FillBuffer(s);
  double m = 0;
  for (float v : s.buffer) m = std::max(m, double(v));
  return m;
}

}  // namespace

TEST(RealData, AspirinIntegralsMatchTheVendorsOnTheSecondRegion) {
  REQUIRE_SHARED_DATA(kAspirin);
  Opened t;
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  // The pattern starts at a line break, so the first line of the file never matches, and a row
  // counts only if its third column begins with 0.0 or -0.0.
  const auto regions = Pairs("pdata/1/intrng", std::regex(R"(\n\s*([0-9.]+)\s+([0-9.]+)\s+-?0\.0)"));
  // Skips the row number and the next column; the second captured number is the integral compared
  // below.
  const auto values = Pairs("pdata/1/integrals.txt", std::regex(R"(\n\s+\d+\s+[0-9.]+\s+([0-9.]+)\s+([0-9.]+))"));
  ASSERT_EQ(regions.size(), 5u);
  ASSERT_EQ(values.size(), 5u);
  for (const auto& [high, low] : regions) {
    d.selection.left = static_cast<float>(high);
    d.selection.right = static_cast<float>(low);
    d.selection.Zmin = 0;
    ASSERT_GE(CreateIntegral(d, true), 0);
  }
  // The list is sorted by ascending low limit: the vendor's second region is the fourth.
  ASSERT_EQ(d.integrals.size(), 5u);
  d.undoCode = 3;
  // The loop left the selection on the last region, so the second is selected again before
  // normalising.
  d.selection.left = static_cast<float>(regions[1].first);
  d.selection.right = static_cast<float>(regions[1].second);
  IntegralNormalization block;
  block.value = 1;
  block.show = 1;
  block.digits = 2;
  ASSERT_TRUE(NormalizeIntegral(d, &block));
  for (size_t k = 0; k < 5; ++k) {
    // The vendor's rows run the opposite way to the sorted list: row k = 1 is integrals[3], row 0
    // is integrals[4].
    const IntegralRegion& r = d.integrals[4 - k];
    const double value = CalculateIntegral(*d.spectrum, r) / d.page->normalization;
    std::printf("region %.3f..%.3f: %.4f (vendor %.4f)\n", r.xHigh, r.xLow, value, values[k].second);
    // The tolerance is relative: a vendor value of 3 allows a deviation of 0.15.
    EXPECT_NEAR(value, values[k].second, 0.05 * values[k].second) << "region " << k + 1;
  }
}

TEST(RealData, AspirinPeaksOfTheVendorsListArePicked) {
  REQUIRE_SHARED_DATA(kAspirin);
  Opened t;
  ASSERT_TRUE(t.doc);
  NMRdocument& d = *t.doc;
  // [^>]* keeps both attributes within one tag. The raw string needs its own delimiter because the
  // pattern itself contains a parenthesis followed by a quote.
  const auto listed = Pairs("pdata/1/peaklist.xml", std::regex(R"re(F1="([-0-9.]+)"[^>]*intensity="([-0-9.]+)")re"));
  ASSERT_GT(listed.size(), 10u);
  double tallestListed = 0;
  for (const auto& p : listed) tallestListed = std::max(tallestListed, p.second);
  Layout& layout = d.page->layouts.front();
  const double tallest = Tallest(*d.spectrum);
  // A box height of 500 gives a threshold of tallest / 400.
  layout.threshold = static_cast<float>(tallest / (0.8 * layout.box.height));
  // Limits far outside any proton shift take in the whole spectrum; left is the high ppm end.
  d.selection.left = 1000;
  d.selection.right = -1000;
  // The 3 % passed here lies below the 5 % cut of the check, leaving room for small differences in
  // relative height between the two lists.
  DoPeakPicking(d, false, 0.03 * tallest);
  ASSERT_GT(d.peaks.count(), 0u);
  int checked = 0;
  // Each strong vendor peak needs a picked one nearby; additional picked peaks don't fail the
  // test.
  for (const auto& [ppm, intensity] : listed) {
    // Vendor intensities have their own scale, so they are compared with the vendor's tallest, not
    // with the document's.
    if (intensity < 0.05 * tallestListed) continue;
    ++checked;
    double nearest = INFINITY;
    for (float p : d.peaks.values) nearest = std::min(nearest, std::fabs(p - ppm));
    EXPECT_LE(nearest, 0.003) << "vendor peak at " << ppm << " ppm";
  }
  // Guards against passing because the cut left hardly any peaks to compare.
  EXPECT_GT(checked, 10);
}
