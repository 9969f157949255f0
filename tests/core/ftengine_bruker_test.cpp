// The transform on real Bruker FIDs against the vendor's own processed spectrum (pdata/1/1r and
// 1i), processed with the same size, window and line broadening. Magnitudes are compared, so
// that phase conventions do not enter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/ftengine.h"
#include "platform/numtext.h"
#include "tests/core/synthetic.h"
#include "tests/support/testsupport.h"

namespace {

// The number after "##$key=" in a Bruker parameter file.
std::optional<double> Parameter(const std::string& text, const std::string& key) {
  // The closing "=" keeps SW from matching a longer key such as SW_h, and the leading "##$" keeps
  // it from matching the end of one.
  const std::string tag = "##$" + key + "=";
  size_t at = text.find(tag);
  if (at == std::string::npos) return std::nullopt;
  double value = 0;
  // A key whose text does not start with a number is reported like a missing key.
  if (ParseDoublePrefix(std::string_view(text).substr(at + tag.size()), value) == 0) return std::nullopt;
  return value;
}

double Required(const std::string& text, const std::string& key) {
  auto v = Parameter(text, key);
  // A missing key fails the test without stopping it, and the value becomes 0; for TD and SI the
  // caller's ASSERT_GT then ends the run.
  EXPECT_TRUE(v.has_value()) << key;
  return v.value_or(0);
}

// count values of a file of 32-bit integers (or 64-bit floats) in the given byte order.
std::vector<double> ReadNumbers(const std::string& path, size_t count, bool bigEndian, bool doubles) {
  const std::string bytes = ReadTestFile(path);
  const size_t width = doubles ? 8 : 4;
  std::vector<double> values;
  // Checked before the loop so that no copy reads past the end of the bytes. The empty result
  // makes the caller's size assertion stop the comparison.
  if (bytes.size() < count * width) {
    ADD_FAILURE() << path << " holds " << bytes.size() << " bytes, fewer than " << count * width;
    return values;
  }
  values.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    unsigned char b[8];
    std::memcpy(b, bytes.data() + i * width, width);
    // Reversal gives the host's order on a little-endian machine, which the copies below rely on.
    if (bigEndian) std::reverse(b, b + width);
    if (doubles) {
      double d;
      std::memcpy(&d, b, 8);
      values.push_back(d);
    } else {
      int32_t v;
      std::memcpy(&v, b, 4);
      values.push_back(v);
    }
  }
  return values;
}

// The digital-filter delay of the acquisition, in points.
double FilterDelay(const std::string& acqus) {
  const int dspfvs = static_cast<int>(Parameter(acqus, "DSPFVS").value_or(0));
  // Above 19 the delay is read directly from the parameters; versions 10 to 12 need the table, and
  // the rest count as no delay.
  if (dspfvs > 19) return Parameter(acqus, "GRPDLY").value_or(0);
  static const int decims[] = {2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048};
  static const int delays[3][21] = {
      {179, 201, 533, 709, 1097, 1449, 2225, 2929, 4481, 5889, 8993, 11809, 18017, 23649, 36065, 47329, 72161, 94689,
       144353, 189409, 288737},
      {184, 219, 384, 602, 852, 1668, 2312, 3368, 4656, 6768, 9344, 13568, 18560, 27392, 36992, 50040, 73856, 110336,
       147584, 220928, 295040},
      {184, 219, 384, 602, 852, 1668, 2292, 3369, 4616, 6768, 9264, 13568, 18560, 27392, 36992, 50040, 73856, 110336,
       147584, 220928, 295040}};
  const int decim = static_cast<int>(Parameter(acqus, "DECIM").value_or(0));
  // Keeps the row index within 0 to 2 and decim away from zero in the division below.
  if (dspfvs < 10 || dspfvs > 12 || decim < 2 || decim > 2048) return 0;
  // Finds the first tabulated factor not below decim: 5 would take the column of 6, while the
  // division still uses 5. The bound of 20 keeps j inside the table.
  int j = 0;
  while (j < 20 && decims[j] < decim) ++j;
  // The table holds twice the delay in undecimated steps. Version 12 with decim 16 finds 2292 in
  // column 6, and 2292 * 0.5 / 16 = 71.625 points.
  return delays[dspfvs - 10][j] * 0.5 / decim;
}

// Local maxima of m, largest first.
std::vector<int64_t> LargestPeaks(const std::vector<double>& m, size_t count) {
  std::vector<int64_t> peaks;
  // End points are left out because they lack a neighbour. The strict test on the left and the
  // loose one on the right count a flat top once, at its left edge.
  for (int64_t k = 1; k + 1 < static_cast<int64_t>(m.size()); ++k)
    if (m[k] > m[k - 1] && m[k] >= m[k + 1]) peaks.push_back(k);
  std::sort(peaks.begin(), peaks.end(), [&m](int64_t a, int64_t b) { return m[a] > m[b]; });
  if (peaks.size() > count) peaks.resize(count);
  return peaks;
}

// Allows a shift of one point either way. Both comparisons are loose, so any point of a flat top
// counts, and the limits keep k - 1 and k + 1 inside m.
bool LocalMaximumNear(const std::vector<double>& m, int64_t p) {
  const int64_t n = static_cast<int64_t>(m.size());
  for (int64_t k = std::max<int64_t>(p - 1, 1); k <= std::min(p + 1, n - 2); ++k)
    if (m[k] >= m[k - 1] && m[k] >= m[k + 1]) return true;
  return false;
}

// Reads the acquisition and processing parameters, transforms the FID with RunEngine and compares
// magnitudes with the stored result, first as a whole and then peak by peak. It returns void
// because the ASSERT macros need that; a failed one ends only this function.
void CompareWithVendor(const std::string& experiment) {
  const std::string folder = SharedDataPath("bruker/" + experiment);
  const std::string acqus = ReadTestFile(folder + "/acqus");
  const std::string procs = ReadTestFile(folder + "/pdata/1/procs");
  const int64_t td = static_cast<int64_t>(Required(acqus, "TD"));
  const bool fidBig = Required(acqus, "BYTORDA") == 1;
  const bool fidDoubles = Parameter(acqus, "DTYPA").value_or(0) == 2;
  const double sw = Required(acqus, "SW"), sfo1 = Required(acqus, "SFO1"), o1 = Required(acqus, "O1");
  const int64_t si = static_cast<int64_t>(Required(procs, "SI"));
  const double lb = Required(procs, "LB");
  const int wdw = static_cast<int>(Required(procs, "WDW"));
  const bool specBig = Required(procs, "BYTORDP") == 1;
  const double nc = Parameter(procs, "NC_proc").value_or(0);
  ASSERT_GT(td, 0);
  ASSERT_GT(si, 0);

  // The FID as complex points, with the filter delay as the frame's time shift.
  const std::vector<double> fid = ReadNumbers(folder + "/fid", static_cast<size_t>(td), fidBig, fidDoubles);
  ASSERT_EQ(fid.size(), static_cast<size_t>(td));
  // TD counts real and imaginary values together, stored in turn, so 65536 values make 32768
  // complex points.
  const int64_t n = td / 2;
  Spectrum s;
  s.frame[0].pts = s.frame[2].pts = s.frame[3].pts = 1;
  s.frame[1].pts = static_cast<int32_t>(n);
  s.frame[1].MHz = static_cast<float>(sfo1);
  s.frame[1].range = static_cast<float>(sw);
  // The centre in ppm is o1 / sfo1, in Hz over MHz, and start is the low edge. With o1 2500, sfo1
  // 500 and sw 10 it is 5 - 5 = 0 ppm.
  s.frame[1].start = static_cast<float>(o1 / sfo1 - sw / 2);
  // The delay enters negated: 71.625 points become a time shift of -71.625.
  s.frame[1].timeshift = static_cast<float>(-FilterDelay(acqus));
  s.Xindex = 1;
  // One dimension is still to be transformed; the check for level 0 after RunEngine shows that it
  // was.
  s.level = 1;
  s.HyperShuffle[0] = 1;
  for (int64_t k = 0; k < n; ++k) {
    s.Rdata.push_back(static_cast<float>(fid[2 * k]));
    s.Idata.push_back(static_cast<float>(fid[2 * k + 1]));
  }
  ASSERT_EQ(InitializeSpectrum(s), 0);

  // The importer's options for a 1D FID (digital or simultaneous quadrature), with the
  // vendor's window: exponential broadening when WDW is 1.
  FTOptions o;
  o.size = static_cast<int32_t>(si);
  o.flags = kFTApplyWeights | kFTQuadrature;
  // With any other WDW no broadening is set, although the weights flag stays on.
  if (wdw == 1 && lb != 0) {
    o.flags |= kFTExpBroadening;
    o.coeff[0] = static_cast<float>(lb);
  }
  RunEngine(s, o);
  ASSERT_EQ(s.level, 0);
  ASSERT_EQ(s.Rdata.size(), static_cast<size_t>(si));

  // The processed files are read as 32-bit integers even when the FID holds doubles, and their
  // byte order comes from BYTORDP, separately from the FID's.
  const std::vector<double> r = ReadNumbers(folder + "/pdata/1/1r", static_cast<size_t>(si), specBig, false);
  const std::vector<double> i = ReadNumbers(folder + "/pdata/1/1i", static_cast<size_t>(si), specBig, false);
  ASSERT_EQ(r.size(), static_cast<size_t>(si));
  ASSERT_EQ(i.size(), static_cast<size_t>(si));
  // Stored integers carry a power of two: with NC_proc -3 a stored 800 stands for 100.
  const double scale = std::pow(2.0, nc);
  std::vector<double> vendor(si), ours(si);
  for (int64_t k = 0; k < si; ++k) {
    vendor[k] = std::hypot(r[k], i[k]) * scale;
    ours[k] = std::hypot(static_cast<double>(s.Rdata[k]), static_cast<double>(s.Idata[k]));
  }
  const double c = Correlation(ours, vendor);
  ::testing::Test::RecordProperty("correlation", std::to_string(c));
  EXPECT_GE(c, 0.999) << experiment;
  // Peaks are looked up in both directions: this loop finds vendor lines that our spectrum lacks,
  // the next one finds lines that only ours has.
  for (int64_t p : LargestPeaks(vendor, 20)) EXPECT_TRUE(LocalMaximumNear(ours, p)) << experiment << ": vendor peak at " << p;
  for (int64_t p : LargestPeaks(ours, 20)) EXPECT_TRUE(LocalMaximumNear(vendor, p)) << experiment << ": our peak at " << p;
}

}  // namespace

TEST(RunEngineBruker, CyclosporinProton) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_1h/1/pdata/1/1i");
  CompareWithVendor("cyclosporin_1h/1");
}

// Nothing here sets the byte order; the swap in ReadNumbers runs only if BYTORDA or BYTORDP in the
// data is 1.
TEST(RunEngineBruker, CarbonBigEndian) {
  REQUIRE_SHARED_DATA("bruker/nmrpy_13c_bigendian_processed/10/pdata/1/1i");
  CompareWithVendor("nmrpy_13c_bigendian_processed/10");
}
