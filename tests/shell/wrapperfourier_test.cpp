// "Suppress, Predict and Transform" and the palette's transform on a real FID: the stored
// suppression and linear prediction run before the transform, in that order, unless they were
// performed already; the menu's transform only transforms. Each case is checked against a twin
// document given the expected commands one by one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/plan.h"
#include "document/commands.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "import/detect.h"
#include "shell/wrapperactions.h"
#include "tests/support/testsupport.h"

namespace {

const char* kData = "bruker/aspirin_1h_bigendian/1";

// The FID read again after opening, with a suppression step (one frequency) and a linear
// prediction step stored for its dimension, neither run.
std::unique_ptr<NMRdocument> TimeDomainWithSteps() {
  Dossier dossier;
  dossier.file = dossier.path = SharedDataPath(kData);
  FillDossier(dossier);
  std::unique_ptr<FID> fid = ReadXFile(&dossier, true).fid;
  if (!fid) return nullptr;
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(fid), false);
  if (!doc || !Reload(*doc) || doc->spectrum->level != 1) return nullptr;
  DoSuppress(*doc, 1);  // no dialog: the step proposes the middle of the spectrum
  DoLP(*doc, nullptr, 0);
  doc->performed = 0;
  return doc;
}

using Commands = std::function<void(NMRdocument&)>;
void Suppression(NMRdocument& d) { DoSuppress(d, 2); }
void Prediction(NMRdocument& d) { DoLP(d, nullptr, 1); }
void Transform(NMRdocument& d) { DoFT(d, 2); }

}  // namespace

TEST(WrapperFourier, SuppressionAndPredictionBeforeTheTransform) {
  REQUIRE_SHARED_DATA(kData);
  ScopedRecordingServices services;
  DocumentHooks previous = InstallDocumentHooks({});
  int sheets = 0;
  Hooks().showFTDialog = [&](NMRdocument&, FTOptions&) { ++sheets; };
  const uint32_t hp = PerformedSuppression(1), lp = PerformedLP(1);
  struct Case {
    const char* what;
    ActionSender sender;
    uint32_t performedBefore;
    std::vector<Commands> expected;
  };
  const Case cases[] = {
      {"622", {622, false}, 0, {Suppression, Prediction, Transform}},
      {"622, suppressed", {622, false}, hp, {Prediction, Transform}},
      {"622, predicted", {622, false}, lp, {Suppression, Transform}},
      {"palette", {602, true}, 0, {Suppression, Prediction, Transform}},
      {"menu", {602, false}, 0, {Transform}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<NMRdocument> doc = TimeDomainWithSteps(), twin = TimeDomainWithSteps();
    ASSERT_TRUE(doc && twin);
    doc->performed = twin->performed = c.performedBefore;
    FourierCommand(*doc, c.sender);
    for (const Commands& command : c.expected) command(*twin);
    EXPECT_EQ(doc->spectrum->level, 0);
    EXPECT_EQ(doc->performed, twin->performed);
    EXPECT_EQ(doc->spectrum->Rdata, twin->spectrum->Rdata);
    EXPECT_EQ(doc->spectrum->Idata, twin->spectrum->Idata);
  }
  // The order shows in the result: prediction first gives another spectrum.
  std::unique_ptr<NMRdocument> doc = TimeDomainWithSteps(), reversed = TimeDomainWithSteps();
  ASSERT_TRUE(doc && reversed);
  FourierCommand(*doc, {622, false});
  Prediction(*reversed);
  Suppression(*reversed);
  Transform(*reversed);
  EXPECT_NE(doc->spectrum->Rdata, reversed->spectrum->Rdata);
  // Tag 601 from the menu opens the transform sheet and leaves the data alone.
  std::unique_ptr<NMRdocument> sheet = TimeDomainWithSteps();
  ASSERT_TRUE(sheet);
  const std::vector<float> fid = sheet->spectrum->Rdata;
  FourierCommand(*sheet, {601, false});
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(sheet->spectrum->level, 1);
  EXPECT_EQ(sheet->spectrum->Rdata, fid);
  InstallDocumentHooks(std::move(previous));
}
