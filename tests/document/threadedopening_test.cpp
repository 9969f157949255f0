// Real 2D data sets open to the same points on every number of threads as on one: the transforms
// of both dimensions with their windows and phases, and the automatic phasing of the plane.
#include <gtest/gtest.h>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "import/detect.h"
#include "platform/parallel.h"
#include "tests/document/dochelpers.h"
#include "tests/support/testsupport.h"

namespace {

struct ThreadCount {
  explicit ThreadCount(int n) : previous(SetParallelThreads(n)) {}
  ~ThreadCount() { SetParallelThreads(previous); }
  int previous;
};

std::unique_ptr<NMRdocument> Open(const std::string& relative) {
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath(relative);
  FillDossier(dossier);
  std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
  return fid ? NewNMRdocument(std::move(fid), false) : nullptr;
}

}  // namespace

TEST(ThreadedOpening, RealTwoDimensionalSetsAsOnOneThread) {
  REQUIRE_SHARED_DATA("bruker/cyclosporin_cosy/1");
  if (ParallelThreads() < 2) GTEST_SKIP() << "a single core: nothing to spread";
  ScopedRecordingServices services;
  FactoryPreferences prefs;
  // The COSY in magnitude mode; the edited HSQC phase sensitive, phased automatically.
  for (const char* set : {"bruker/cyclosporin_cosy/1/acqus", "bruker/hsqc_edited/3/acqus"}) {
    SCOPED_TRACE(set);
    std::unique_ptr<NMRdocument> one;
    {
      ThreadCount count(1);
      one = Open(set);
    }
    std::unique_ptr<NMRdocument> many = Open(set);
    ASSERT_TRUE(one && many);
    const Spectrum &a = *one->spectrum, &b = *many->spectrum;
    ASSERT_EQ(a.level, 0);
    ASSERT_EQ(a.Rdata.size(), b.Rdata.size());
    ASSERT_EQ(a.Idata.size(), b.Idata.size());
    EXPECT_TRUE(a.Rdata == b.Rdata);
    EXPECT_TRUE(a.Idata == b.Idata);
    for (int d = 1; d <= 2; ++d) {
      EXPECT_EQ(a.frame[d].pts, b.frame[d].pts);
      EXPECT_EQ(a.frame[d].ph[0], b.frame[d].ph[0]);
      EXPECT_EQ(a.frame[d].ph[1], b.frame[d].ph[1]);
    }
    EXPECT_EQ(a.flags, b.flags);
  }
  EXPECT_TRUE(services->alerts.empty());
}
