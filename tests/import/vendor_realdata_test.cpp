// The public NMRPipe, Tecmag, SIMPSON, Philips and Siemens files open the user's way; frames and
// first points agree with values read here independently from the files' bytes.
#include <cmath>
#include <cstring>

#include "core/ftengine.h"
#include "core/preferences.h"
#include "tests/import/vendorwriters.h"
#include "tests/support/testsupport.h"

namespace {

// The stored value at byte offset of a file: a float or double, little-endian.
double StoredValue(const std::string& bytes, size_t offset, int size) {
  // Shifting puts byte b at bit 8b, so the result doesn't depend on the host's byte order. The
  // bytes 00 00 80 3F give 0x3F800000, which is 1.0 as a float. at() throws if the file ends
  // before the value does, so a short file fails the test instead of yielding a stray number.
  uint64_t u = 0;
  for (int b = 0; b < size; ++b) u |= uint64_t(static_cast<unsigned char>(bytes.at(offset + b))) << (8 * b);
  if (size == 8) {
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  float f;
  // With size 4 only the low 32 bits were filled, so the narrowing loses nothing. Widening the
  // float to double is exact too, which lets the tests cast the result back to float and compare
  // with EXPECT_EQ.
  auto w = static_cast<uint32_t>(u);
  std::memcpy(&f, &w, 4);
  return f;
}

// Transforms every dimension still in the time domain.
void Transform(const FID& fid, Spectrum& s) {
  // Options are guessed again for each level, since every dimension has its own frame. A spectrum
  // that is already at level 0 passes through unchanged, so callers can use this on
  // frequency-domain files as well.
  while (s.level > 0) {
    FTOptions options;
    GuessFToptions(fid, options, s.level);
    const int before = s.level;
    RunEngine(s, options);
    // A run that leaves the level as it was would otherwise loop forever. The assertion returns
    // only from this helper; the calling test goes on with its own checks.
    ASSERT_LT(s.level, before);
  }
}

// The ppm of the largest magnitude of a 1D spectrum.
double TallestPpm(const Spectrum& s) {
  size_t best = 0;
  // Starting below zero lets the first point win even if its magnitude is 0. The strict comparison
  // further down keeps the earliest of equal maxima.
  double top = -1;
  for (size_t k = 0; k < s.Rdata.size(); ++k) {
    // An empty imaginary part means real-only data, whose absolute value is used. For complex data
    // the modulus makes the peak position independent of phase, so no phase correction is needed
    // first.
    double m = s.Idata.empty() ? std::fabs(s.Rdata[k]) : std::hypot(s.Rdata[k], s.Idata[k]);
    if (m > top) {
      top = m;
      best = k;
    }
  }
  return index2ppm(s.frame[s.Xindex], static_cast<double>(best));
}
// The distance between neighbouring points in ppm, used as the tolerance for peak positions. For
// the processed 13C file it is 397.83 / 16384, about 0.024 ppm.
double PointWidth(const Spectrum& s) { return s.frame[s.Xindex].range / s.frame[s.Xindex].pts; }

class VendorRealData : public ::testing::Test {
 protected:
  void SetUp() override { SetUpPreferences(); }
  // Failures here are non-fatal and name the file, so the object is returned even without a
  // descriptor. Each test must therefore assert result.fid before it dereferences it.
  OpenedFile open(const std::string& relative) {
    OpenedFile o = OpenAsUser(SharedDataPath(relative));
    EXPECT_TRUE(o.result.fid) << relative;
    EXPECT_EQ(o.status, 0) << relative;
    return o;
  }
  ScopedRecordingServices services;
};

}  // namespace

TEST_F(VendorRealData, NMRPipeProcessed13C) {
  const char* path = "nmrpipe/c13_1d_processed/1d_data.ft";
  REQUIRE_SHARED_DATA(path);
  OpenedFile o = open(path);
  ASSERT_TRUE(o.result.fid);
  const FID& f = *o.result.fid;
  EXPECT_EQ(f.label, "NMRPipe");
  // A tIndex of 0 means that no dimension is left in the time domain, so the peak can be looked up
  // below without a transform.
  EXPECT_EQ(f.tIndex, 0);
  EXPECT_TRUE(f.flags & kFIDRealOnly);
  EXPECT_EQ(f.frame[1].pts, 16384);
  EXPECT_NEAR(f.frame[1].MHz, 125.681, 1e-3);
  EXPECT_NEAR(f.frame[1].range, 397.83, 1e-2);
  const std::string bytes = ReadTestFile(SharedDataPath(path));
  // The points follow a header of 512 four-byte words, which is 2048 bytes. Exact equality is
  // right here because both sides are the same stored float. The literal on the next line pins the
  // number itself, in case both readings went wrong in the same way.
  EXPECT_EQ(o.spectrum.Rdata[0], static_cast<float>(StoredValue(bytes, 2048, 4)));
  EXPECT_NEAR(o.spectrum.Rdata[0], -62383.367, 1e-2);
  EXPECT_NEAR(TallestPpm(o.spectrum), 30.74, PointWidth(o.spectrum));
}

TEST_F(VendorRealData, NMRPipeTimeDomain2DTransformsInBothDimensions) {
  const char* path = "nmrpipe/c13_2d_time_complex/time_complex.fid";
  REQUIRE_SHARED_DATA(path);
  OpenedFile o = open(path);
  ASSERT_TRUE(o.result.fid);
  const FID& f = *o.result.fid;
  EXPECT_EQ(f.tIndex, 2);
  EXPECT_EQ(f.frame[2].pts, 1500);
  EXPECT_EQ(f.frame[1].pts, 332);
  const std::string bytes = ReadTestFile(SharedDataPath(path));
  EXPECT_EQ(o.spectrum.Rdata[0], static_cast<float>(StoredValue(bytes, 2048, 4)));
  // A row stores its 1500 real values first and its 1500 imaginary values after them, so the first
  // imaginary value lies at 2048 + 6000 = byte 8048. A decoder expecting alternating pairs would
  // take the second real value instead.
  EXPECT_EQ(o.spectrum.Idata[0], static_cast<float>(StoredValue(bytes, 2048 + 1500 * 4, 4)));
  EXPECT_NEAR(o.spectrum.Rdata[0], 42.600, 1e-3);
  EXPECT_NEAR(o.spectrum.Idata[0], 139.717, 1e-3);
  // One complex row takes 1500 * 8 = 12000 bytes, so row 1 starts at byte 14048. In memory the
  // real parts stand alone, which puts the same point at index 1500.
  EXPECT_EQ(o.spectrum.Rdata[1500], static_cast<float>(StoredValue(bytes, 2048 + 1500 * 8, 4))) << "row 1";
  Transform(f, o.spectrum);
  EXPECT_EQ(o.spectrum.level, 0);
  // ASSERT rather than EXPECT ends the test at the first infinite or NaN value, instead of
  // reporting thousands of them.
  for (float v : o.spectrum.Rdata) ASSERT_TRUE(std::isfinite(v));
}

TEST_F(VendorRealData, NMRPipeSyntheticHeaders) {
  const std::string folder = "nmrpipe/synthetic_nd_headers/";
  REQUIRE_SHARED_DATA(folder);
  // dims is also the expected Xindex, and entries of pts beyond dims are zero and not compared.
  // The 4D files are expected to open with three frames, and the single planes from the .dir
  // folders with two.
  struct Case {
    const char* file;
    int dims, tIndex;
    int32_t pts[3];  // frames 1..dims
  } cases[] = {
      {"nmrpipe_1d_ext.fid", 1, 0, {8}},
      {"nmrpipe_1d_freq.fid", 1, 0, {16}},
      {"nmrpipe_1d_time.fid", 1, 1, {16}},
      {"nmrpipe_2d_freq.ft2", 2, 0, {2, 8}},
      {"nmrpipe_2d_freq_tp.ft2", 2, 0, {8, 2}},
      {"nmrpipe_2d_time.fid", 2, 2, {4, 8}},
      {"nmrpipe_2d_time_tp.fid", 2, 2, {16, 2}},
      {"nmrpipe_3d_freq.ft3", 3, 0, {2, 3, 8}},
      {"nmrpipe_3d_time.fid", 3, 3, {4, 6, 8}},
      {"nmrpipe_4d_freq.ft4", 3, 0, {3, 4, 5}},
      {"nmrpipe_4d_time.fid", 3, 3, {6, 8, 5}},
      {"nmrpipe_3d_freq.dir/nmrpipe_3d_freq_001.ft3", 2, 0, {3, 8}},
      {"nmrpipe_3d_time.dir/nmrpipe_3d_time_002.fid", 2, 2, {6, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenedFile o = open(folder + c.file);
    ASSERT_TRUE(o.result.fid);
    EXPECT_EQ(o.result.fid->Xindex, c.dims);
    EXPECT_EQ(o.result.fid->tIndex, c.tIndex);
    // Frames count from 1 and the table from 0, hence d - 1. The frame number is added to the
    // message so that a failure shows which dimension is wrong.
    for (int d = 1; d <= c.dims; ++d) EXPECT_EQ(o.result.fid->frame[d].pts, c.pts[d - 1]) << d;
  }
  // Transposed data: the stored fast dimension carries the other dimension's carrier.
  for (const char* base : {"nmrpipe_2d_freq", "nmrpipe_2d_time"}) {
    // The transposed partner has "_tp" before the extension: nmrpipe_2d_freq.ft2 is paired with
    // nmrpipe_2d_freq_tp.ft2.
    const std::string ext = std::string(base).ends_with("freq") ? ".ft2" : ".fid";
    OpenedFile plain = open(folder + base + ext), swapped = open(folder + base + "_tp" + ext);
    ASSERT_TRUE(plain.result.fid && swapped.result.fid);
    // 3 - d pairs frame 1 with frame 2 and the reverse. Point counts are left out because they
    // don't simply change places: the table lists 4 x 8 for the time-domain file and 16 x 2 for
    // its transposed partner.
    for (int d = 1; d <= 2; ++d) {
      EXPECT_EQ(plain.result.fid->frame[d].MHz, swapped.result.fid->frame[3 - d].MHz) << base;
      EXPECT_EQ(plain.result.fid->frame[d].range, swapped.result.fid->frame[3 - d].range) << base;
      EXPECT_EQ(plain.result.fid->frame[d].start, swapped.result.fid->frame[3 - d].start) << base;
    }
  }
  EXPECT_TRUE(services->alerts.empty());
}

TEST_F(VendorRealData, TecmagRecords) {
  const char* path = "tecmag/dnplab_1d/1D.tnt";
  REQUIRE_SHARED_DATA(path);
  OpenedFile o = open(path);
  ASSERT_TRUE(o.result.fid);
  const FID& f = *o.result.fid;
  EXPECT_EQ(f.label, "NT-NMR");
  // The three records occupy frame 1 as an index axis, marked by the atom '.', while the acquired
  // points lie along frame 2. The data set thus has two frames but counts as one-dimensional,
  // which the FidDimensionality check confirms.
  EXPECT_EQ(f.Xindex, 2);
  EXPECT_EQ(f.frame[2].pts, 1024);
  EXPECT_NEAR(f.frame[2].MHz, 14.946627, 1e-6);
  EXPECT_NEAR(f.frame[2].range, 334.52, 1e-2);
  EXPECT_EQ(f.frame[2].atom, 'H');
  EXPECT_EQ(f.frame[2].mass, 1);
  EXPECT_EQ(f.frame[1].pts, 3);
  EXPECT_EQ(f.frame[1].atom, '.');
  EXPECT_EQ(FidDimensionality(f), 1);
  const std::string bytes = ReadTestFile(SharedDataPath(path));
  // Points begin at byte 1056 as pairs of floats, the real part first and the imaginary part 4
  // bytes later.
  EXPECT_EQ(o.spectrum.Rdata[0], static_cast<float>(StoredValue(bytes, 1056, 4)));
  EXPECT_EQ(o.spectrum.Idata[0], static_cast<float>(StoredValue(bytes, 1060, 4)));
  EXPECT_EQ(o.spectrum.Rdata[0], -31552.0f);
  EXPECT_EQ(o.spectrum.Idata[0], -2957.0f);
  // Two records of 1024 points precede record 3, so it starts at index 2048. At 8 bytes for each
  // complex point that is byte 1056 + 16384 = 17440.
  EXPECT_EQ(o.spectrum.Rdata[2048], static_cast<float>(StoredValue(bytes, 1056 + 2048 * 8, 4))) << "record 3";
}

TEST_F(VendorRealData, SimpsonEthanolFidAndSpectrumAgree) {
  REQUIRE_SHARED_DATA("simpson/ethanol");
  for (const char* path : {"simpson/ethanol/ethanol.fid", "simpson/ethanol/ethanol.spe"}) {
    SCOPED_TRACE(path);
    OpenedFile o = open(path);
    ASSERT_TRUE(o.result.fid);
    EXPECT_EQ(o.result.fid->frame[1].pts, 4096);
    EXPECT_EQ(o.result.fid->frame[1].MHz, 400.0f);
    // The .fid is transformed here, while a file already in the frequency domain skips the loop.
    // Agreement is tested through a common target: both files must have their tallest peak within
    // one point of 1.00 ppm.
    Transform(*o.result.fid, o.spectrum);
    EXPECT_NEAR(TallestPpm(o.spectrum), 1.00, PointWidth(o.spectrum));
  }
}

TEST_F(VendorRealData, PhilipsWaterReference) {
  const char* path = "philips/svs_water/philips_spar_sdat_W.SDAT";
  REQUIRE_SHARED_DATA(path);
  OpenedFile o = open(path);
  ASSERT_TRUE(o.result.fid);
  const FID& f = *o.result.fid;
  EXPECT_EQ(f.Xindex, 1);
  EXPECT_EQ(f.frame[1].pts, 1024);
  EXPECT_NEAR(f.frame[1].MHz, 127.786142, 1e-5);
  EXPECT_NEAR(f.frame[1].range, 15.6511, 1e-4);
  EXPECT_EQ(o.spectrum.Rdata.size(), 1024u);
  EXPECT_EQ(o.spectrum.Idata.size(), 1024u);
  // The first VAX F-floating value, decoded here from its fields (scaled by 2^20 as stored).
  const std::string bytes = ReadTestFile(SharedDataPath(path));
  const uint32_t w = static_cast<uint32_t>(StoredValue(bytes, 0, 8) == 0 ? 0 : 0) |
                     uint32_t(uint8_t(bytes[0])) | uint32_t(uint8_t(bytes[1])) << 8 | uint32_t(uint8_t(bytes[2])) << 16 |
                     uint32_t(uint8_t(bytes[3])) << 24;
  // With the bytes joined in little-endian order, the low 16 bits of w hold the sign in bit 15,
  // the exponent in bits 7 to 14 and the top seven fraction bits. The high 16 bits hold the rest
  // of the fraction.
  const int exponent = (w >> 7) & 0xFF;
  // The leading fraction bit is not stored, so 0.5 is added and the result lies in [0.5, 1). The
  // exponent has a bias of 128. The bytes 80 40 00 00 give exponent 129 and fraction 0.5, hence
  // 0.5 * 2 = 1.0.
  const double fraction = 0.5 + ((double((w & 0x7F) << 16 | (w >> 16))) / double(1 << 24));
  const double value = ((w & 0x8000) ? -1 : 1) * fraction * std::ldexp(1.0, exponent - 128);
  // The tolerance is relative, one part in a million of the expected value, because the spectrum
  // holds floats and the scaled number can be large.
  EXPECT_NEAR(o.spectrum.Rdata[0], value * 1048576.0, std::fabs(value) * 1048576.0 * 1e-6);
}

TEST_F(VendorRealData, SiemensSingleVoxel) {
  const char* path = "siemens/svs_se_30/SVS_30.rda";
  REQUIRE_SHARED_DATA(path);
  OpenedFile o = open(path);
  ASSERT_TRUE(o.result.fid);
  const FID& f = *o.result.fid;
  EXPECT_EQ(f.header, 1987u);
  EXPECT_EQ(f.numberType, kFloat64);
  EXPECT_EQ(f.frame[1].pts, 1024);
  EXPECT_NEAR(f.frame[1].MHz, 123.234655, 1e-5);
  // range is in ppm, so multiplying by MHz gives the spectral width in Hz. A dwell time of 833
  // microseconds means 1e6 / 833 = 1200.48 Hz, or about 9.741 ppm at this frequency.
  EXPECT_NEAR(f.frame[1].range * f.frame[1].MHz, 1e6 / 833, 1e-2);
  EXPECT_EQ(f.frame[1].mass, 1);
  EXPECT_EQ(f.frame[1].atom, 'H');
  const std::string bytes = ReadTestFile(SharedDataPath(path));
  // The points start right after the 1987-byte header, as pairs of doubles with the imaginary part
  // 8 bytes after the real one. The spectrum stores floats, so the double must be narrowed before
  // an exact comparison.
  EXPECT_EQ(o.spectrum.Rdata[0], static_cast<float>(StoredValue(bytes, 1987, 8)));
  EXPECT_EQ(o.spectrum.Idata[0], static_cast<float>(StoredValue(bytes, 1995, 8)));
  EXPECT_NEAR(o.spectrum.Rdata[0], 110841.914, 1e-2);
  EXPECT_NEAR(o.spectrum.Idata[0], 11848.976, 1e-2);
}
