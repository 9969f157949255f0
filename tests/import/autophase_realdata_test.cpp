// Public 1D FIDs, transformed with the importer's options and automatically phased as opening a
// file does it (the lowest point after the transform, then the straightness of the baseline):
// the tallest lines end in absorption.
//
// A line's real part is compared with its magnitude at the top of the magnitude. There a line
// one or two points wide, a line of a tight multiplet or the remains of a presaturated solvent
// next to the carrier stay below 90% whatever the phase (the vendor's own phased spectra give
// 0.73 for the aspirin set and 0.60 for the carbon set), so the check asks every line to be
// positive and eight of the ten to reach 80%; the 90% figures are recorded.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/autophase.h"
#include "core/ftengine.h"
#include "import/decoder.h"
#include "import/detect.h"
#include "tests/support/testsupport.h"

namespace {

// The count tallest local maxima of the magnitude, at least 8 points apart.
std::vector<int64_t> TallestLines(const Spectrum& s, size_t count) {
  const int64_t n = s.frame[s.Xindex].pts;
  std::vector<double> m(static_cast<size_t>(n));
  for (int64_t k = 0; k < n; ++k) m[k] = std::hypot(double(s.Rdata[k]), double(s.Idata[k]));
  std::vector<int64_t> tops;
  for (int64_t k = 1; k + 1 < n; ++k)
    if (m[k] > m[k - 1] && m[k] >= m[k + 1]) tops.push_back(k);
  std::sort(tops.begin(), tops.end(), [&](int64_t a, int64_t b) { return m[a] > m[b]; });
  std::vector<int64_t> kept;
  for (int64_t t : tops) {
    bool apart = true;
    for (int64_t k : kept) apart &= std::llabs(k - t) >= 8;
    if (apart) kept.push_back(t);
    if (kept.size() == count) break;
  }
  return kept;
}

}  // namespace

TEST(AutophaseRealData, TallestLinesOfEveryFIDEndInAbsorption) {
  // The JEOL carbon and fluorine sets are left out: their descriptors' filter delay leaves a
  // first-order phase of tens to hundreds of radians, beyond any automatic search.
  const char* const fids[] = {
      "bruker/cyclosporin_1h/1",
      "bruker/aspirin_1h_bigendian/1",
      "bruker/nowick_1h_bigendian/1",
      "bruker/nmrpy_13c_bigendian_processed/10",
      "jcamp/aspirin_1h_fid_ntuples/1h.fid.dx",
      "varian/c13_s2pul_float.fid",
      "varian/ketobutyric_tnnoesy_int32.fid",
      "jeol/rutin_1h/rutin_1h.jdf",
  };
  int tried = 0;
  for (const char* path : fids) {
    if (!SharedDataExists(path)) continue;
    ++tried;
    Dossier dossier;
    dossier.file = dossier.path = SharedDataPath(path);
    FillDossier(dossier);
    std::unique_ptr<FID> fid = ReadXFile(&dossier, false).fid;
    ASSERT_TRUE(fid) << path;
    ASSERT_EQ(FidDimensionality(*fid), 1) << path;
    Spectrum s;
    ASSERT_EQ(ReadFID(*fid, s), 0) << path;
    if (s.buffer.empty()) {
      ASSERT_EQ(InitializeSpectrum(s), 0);
    }
    while (s.level > 0) {
      FTOptions options;
      GuessFToptions(*fid, options, s.level);
      RunEngine(s, options);
    }
    ASSERT_FALSE(s.Idata.empty()) << path;

    std::vector<int32_t> lowest = {0}, straight = {-1};
    AutophaseSpectrum(s, lowest);
    AutophaseSpectrum(s, straight);
    const std::vector<int64_t> lines = TallestLines(s, 10);
    ASSERT_EQ(lines.size(), 10u) << path;
    int positive = 0, above80 = 0, above90 = 0;
    double worst = 1;
    for (int64_t k : lines) {
      const double ratio = s.Rdata[k] / std::hypot(double(s.Rdata[k]), double(s.Idata[k]));
      positive += ratio > 0;
      above80 += ratio >= 0.8;
      above90 += ratio >= 0.9;
      worst = std::min(worst, ratio);
    }
    RecordProperty(std::string(path) + ": lines at 90% or more", above90);
    RecordProperty(std::string(path) + ": lowest real / magnitude", std::to_string(worst));
    EXPECT_EQ(positive, 10) << path;
    EXPECT_GE(above80, 8) << path;
  }
  if (tried == 0) GTEST_SKIP() << "no shared 1D FID found";
}
