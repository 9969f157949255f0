// Every 1D and 2D data set of the shared data that an importer reads opens as a headless
// document: transformed in every time-domain dimension, phased, and disposed without a leak.
#include <gtest/gtest.h>

#include <cmath>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "import/detect.h"
#include "tests/document/dochelpers.h"
#include "tests/support/testsupport.h"

namespace {

std::unique_ptr<FID> OpenRaw(const std::string& relative) {
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath(relative);
  FillDossier(dossier);
  return ReadXFile(&dossier, true).fid;
}

// The frequency dimensions still in the time domain of a descriptor.
uint32_t TransformBits(const FID& fid) {
  uint32_t bits = 0;
  for (int d = 1; d <= fid.tIndex && d <= 3; ++d)
    if (fid.frame[d].pts > 1 && fid.frame[d].atom != '.') bits |= PerformedFT(d);
  return bits;
}

}  // namespace

TEST(RealData, EveryDataSetOpensTransformedAndPhased) {
  // phased: complex once transformed, so the automatic phase correction runs. The tallest line
  // is then checked for absorption, except in the text files, whose tallest point is the
  // receiver's spike at the carrier.
  struct Set {
    const char* path;
    bool phased;
  };
  const Set sets[] = {
      {"bruker/aspirin_1h_bigendian/1/acqus", true},     {"bruker/aspirin_1h_processed_only/1/acqus", false},
      {"bruker/cyclosporin_1h/1/acqus", true},           {"bruker/nowick_1h_bigendian/1/acqus", true},
      {"bruker/nmrpy_13c_bigendian_processed/10/acqus", true}, {"bruker/cyclosporin_cosy/1/acqus", false},
      {"bruker/hsqc_edited/3/acqus", true},             {"bruker/inversion_recovery_t1/1/acqus", true},
      {"varian/c13_s2pul_float.fid/fid", true},          {"varian/ketobutyric_tnnoesy_int32.fid/fid", true},
      {"varian/problem74_ghsqc_2d.fid/fid", true},       {"varian/satrec_rb87_arrayed.fid/fid", true},
      {"jeol/rutin_1h/rutin_1h.jdf", true},              {"jeol/rutin_13c/rutin_13c.jdf", true},
      {"jeol/fluorine_19f/fluorine.jdf", true},          {"jcamp/aspirin_1h_fid_ntuples/1h.fid.dx", true},
      {"jcamp/aspirin_1h_spectrum_ntuples/1h.dx", true}, {"jcamp/jeol_1h_xydata_difdup/1h.dx", false},
      {"jcamp/varian_1h_xydata_affn/1h.jdx", false},     {"jcamp/rutin_13c_link_mnova/13c.jdx", false},
      {"jcamp/ethylbenzene_cosy_2d_ntuples/cosy.jdx", false}, {"jcamp/nanalysis_pseudo_t1_arrayed/pseudoT1.jdx", true},
      {"ascii/prospa_fid_csv/35/data.csv", true},        {"ascii/semicolon_decimal_comma/csv_example.csv", true},
  };
  REQUIRE_SHARED_DATA("bruker");
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  for (const Set& set : sets) {
    SCOPED_TRACE(set.path);
    std::unique_ptr<FID> fid = OpenRaw(set.path);
    ASSERT_TRUE(fid);
    const uint32_t expected = TransformBits(*fid);
    const bool text = fid->numberType == kASCIIText;
    std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(fid), false);
    ASSERT_TRUE(doc);
    const Spectrum& s = *doc->spectrum;
    EXPECT_EQ(s.level, 0);
    EXPECT_EQ(doc->performed, expected);
    EXPECT_EQ(s.hasImaginary() && !(s.flags & kSpecMagnitude), set.phased);
    if (set.phased && s.Yindex == 0 && !text) {
      // Within 30 degrees of absorption at its top (the lines of a multiplet lean on each other).
      const LargestPoint top = FindLargest(s);
      const double re = s.Rdata[static_cast<size_t>(top.x)], im = s.Idata[static_cast<size_t>(top.x)];
      EXPECT_GT(re / std::hypot(re, im), std::cos(M_PI / 6));
    }
    DisposeDocument(*doc);
    DisposeDocument(*doc);
    EXPECT_TRUE(services->alerts.empty());
  }
}
