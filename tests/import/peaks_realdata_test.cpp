// Peak picking on real processed spectra: every peak that a plain search for local maxima finds
// above the threshold is picked.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/peaks.h"
#include "core/preferences.h"
#include "import/decoder.h"
#include "import/detect.h"
#include "tests/support/testsupport.h"

TEST(PeakPickingRealData, EveryLocalMaximumAboveTheThresholdIsPicked) {
  for (const char* set : {"bruker/aspirin_1h_processed_only/1", "bruker/cyclosporin_1h/1",
                          "bruker/nowick_1h_bigendian/1", "bruker/nmrpy_13c_bigendian_processed/10"}) {
    SCOPED_TRACE(set);
    REQUIRE_SHARED_DATA(set);
    ScopedRecordingServices services;
    SetUpPreferences();
    global->flags |= kPrefReadProcessedData;
    Dossier d;
    d.file = d.path = SharedDataPath(set) + "/acqus";
    ASSERT_EQ(FillDossier(d), 0);
    XFileResult r = ReadXFile(&d, true);
    ASSERT_TRUE(r.fid);
    Spectrum s;
    ASSERT_EQ(ReadFID(*r.fid, s), 0);
    ASSERT_EQ(s.level, 0);
    ASSERT_EQ(s.Yindex, 0);
    // A processed spectrum without a baseline polynomial shows its real part.
    const std::vector<float>& v = s.Rdata;
    const int n = static_cast<int>(v.size());
    const NMRFrame& f = s.frame[s.Xindex];
    const double threshold = 0.02 * *std::max_element(v.begin(), v.end());

    // Independently: the points above the threshold higher than the two points before them and at
    // least as high as the two after (a dip of one point does not split a peak).
    std::vector<int> expected;
    for (int i = 3; i <= n - 3; ++i)
      if (v[i] >= threshold && v[i] > v[i - 1] && v[i] > v[i - 2] && v[i] >= v[i + 1] && v[i] >= v[i + 2])
        expected.push_back(i);
    ASSERT_GT(expected.size(), 5u);
    ASSERT_LE(expected.size(), 200u);

    IntegralRegion all;
    all.xHigh = 1000;
    all.xLow = -1000;
    std::vector<float> ppm = PeakList(s, all, false, threshold, 1e30, -1e30);
    EXPECT_TRUE(services->alerts.empty());
    for (int i : expected) {
      bool found = false;
      for (float p : ppm) found |= std::fabs(PpmToIndex(f, p) - (i + 0.5)) <= 0.5 + 1e-3;
      EXPECT_TRUE(found) << "peak at point " << i << " (" << IndexToPpm(f, i) << " ppm)";
    }
    // And every peak picked is an extremum beyond the threshold (minima are picked too).
    for (float p : ppm) {
      const int t = static_cast<int>(std::lround(PpmToIndex(f, p) - 0.5));
      ASSERT_TRUE(t >= 1 && t < n - 1);
      const float sg = v[t] >= 0 ? 1 : -1;
      EXPECT_TRUE(sg * v[t] >= threshold && sg * v[t] >= sg * v[t - 1] && sg * v[t] >= sg * v[t + 1]) << p << " ppm";
    }
    EXPECT_GE(ppm.size(), expected.size());
    std::cout << set << ": " << expected.size() << " maxima above 2 % of the largest, " << ppm.size()
              << " peaks picked\n";
  }
}
