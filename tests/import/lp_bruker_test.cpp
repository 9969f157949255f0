// Linear prediction on a real FID: its first points deleted and predicted backward again, the
// spectrum agrees with that of the untouched FID.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/ftengine.h"
#include "core/lp.h"
#include "core/preferences.h"
#include "import/decoder.h"
#include "import/detect.h"
#include "tests/support/testsupport.h"

namespace {

Spectrum Open(const std::string& folder) {
  Dossier d;
  d.file = d.path = SharedDataPath(folder) + "/acqus";
  EXPECT_EQ(FillDossier(d), 0);
  XFileResult r = ReadXFile(&d, true);
  Spectrum s;
  EXPECT_TRUE(r.fid);
  if (r.fid) {
    EXPECT_EQ(ReadFID(*r.fid, s), 0);
  }
  return s;
}

// A second time-domain 1D spectrum with the same points.
Spectrum Clone(const Spectrum& s) {
  Spectrum c;
  std::copy(s.HyperShuffle, s.HyperShuffle + 4, c.HyperShuffle);
  c.Xindex = s.Xindex;
  c.level = s.level;
  c.flags = s.flags;
  std::copy(s.frame, s.frame + 4, c.frame);
  c.Rdata = s.Rdata;
  c.Idata = s.Idata;
  c.buffer = s.buffer;
  return c;
}

// Drops the first n points of a 1D FID (the digital filter's delay, then the points to rebuild).
void DropFirst(Spectrum& s, int n) {
  s.Rdata.erase(s.Rdata.begin(), s.Rdata.begin() + n);
  s.Idata.erase(s.Idata.begin(), s.Idata.begin() + n);
  s.frame[1].pts -= n;
  s.frame[1].timeshift = 0;
}

// Magnitude spectrum of the transform of size n.
std::vector<float> MagnitudeSpectrum(const Spectrum& fid, int n) {
  Spectrum s = Clone(fid);
  FTOptions o;
  o.size = n;
  o.flags = kFTMagnitude;
  RunEngine(s, o);
  return s.Rdata;
}


}  // namespace

TEST(LinearPredictionBruker, DeletedFirstPointsPredictedBackward) {
  // 1H, 300 MHz, 8192 complex points behind a digital filter of 61 points' delay.
  const char* const set = "bruker/aspirin_1h_bigendian/1";
  REQUIRE_SHARED_DATA(set);
  SetUpPreferences();
  ScopedRecordingServices services;
  Spectrum fid = Open(set);
  const int n = fid.frame[1].pts;
  ASSERT_EQ(n, 8192);
  const int delay = static_cast<int>(std::lround(-fid.frame[1].timeshift));
  ASSERT_EQ(delay, 61);
  DropFirst(fid, delay);  // the FID proper starts after the filter's delay
  const std::vector<float> untouched = MagnitudeSpectrum(fid, n);

  const int deleted = 8;
  for (int method : {kLPFast, kLPSVD, kLPZhuBax}) {
    Spectrum s = Clone(fid);
    DropFirst(s, deleted);
    LinearPredictionStep lp;
    lp.method = static_cast<uint8_t>(method);
    lp.signals[0] = 16;
    lp.equations[0] = 1024;
    lp.first[0] = -deleted;
    lp.last[0] = -1;
    ASSERT_EQ(StandAloneLP(s, lp, 1), kLPDone);
    ASSERT_EQ(s.frame[1].pts, fid.frame[1].pts);
    EXPECT_GE(Correlation(MagnitudeSpectrum(s, n), untouched), 0.999) << "method " << method;
  }
  // The same points left at zero: the test tells the two apart.
  Spectrum zeroed = Clone(fid);
  std::fill(zeroed.Rdata.begin(), zeroed.Rdata.begin() + deleted, 0.0f);
  std::fill(zeroed.Idata.begin(), zeroed.Idata.begin() + deleted, 0.0f);
  EXPECT_LT(Correlation(MagnitudeSpectrum(zeroed, n), untouched), 0.999);
}
