/*
 * Prepares the global state that cross-peak tests run against and builds their synthetic data. A
 * scope disposes of any manager and remembers gDocuments; documents are then built in memory,
 * given Gaussian peaks and put at the front of that list. Manage wraps a document in an experiment
 * owned by gCPM, which it dereferences, so a manager must exist by then.
 */
#include "tests/crosspeaks/cpmfixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/userdefaults.h"

namespace cpmfixture {

ManagerScope::ManagerScope() : previousDocuments_(gDocuments) {
  InstallStandardUserDefaults(std::make_unique<DefaultsStore>());
  InstallCrossPeaksHooks();
  if (gCPM) DisposeCPM();
}

ManagerScope::~ManagerScope() {
  if (gCPM) DisposeCPM();
  gCPM.reset();
  gDocuments = previousDocuments_;
  // The first document of the restored list becomes the front one, even if another was in front
  // before the scope.
  gFrontDocument = gDocuments.empty() ? nullptr : gDocuments.front();
}

void ManagerScope::Open(NMRdocument& doc) {
  gDocuments.insert(gDocuments.begin(), &doc);
  gFrontDocument = &doc;
  opened_.push_back(&doc);
}

std::unique_ptr<NMRdocument> PlaneDocument(const std::string& path, PlaneAxis x, PlaneAxis y) {
  auto doc = std::make_unique<NMRdocument>();
  doc->fid = std::make_unique<FID>();
  doc->fid->file = path;
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1;
  s->Yindex = 2;
  s->flags = kSpecReal;
  for (int d = 0; d < 4; ++d) s->frame[d].pts = 1;
  for (int d : {1, 2}) {
    const PlaneAxis& a = d == 1 ? x : y;
    NMRFrame& f = s->frame[d];
    f.pts = a.pts;
    f.range = a.range;
    f.start = a.start;
    f.MHz = a.MHz;
    f.mass = a.mass;
    doc->fid->frame[d] = f;
  }
  s->Rdata.assign(static_cast<size_t>(x.pts) * static_cast<size_t>(y.pts), 0.0f);
  doc->spectrum = std::move(s);
  return doc;
}

void AddGaussian(Spectrum& s, const Gaussian& g) {
  const int nx = s.frame[s.Xindex].pts, ny = s.frame[s.Yindex].pts;
  // A Gaussian's integral is pi wx wy times its height, so V is the volume: wx = wy = 2 and V = 4
  // pi give a height of 1.
  const double h = g.V / (std::numbers::pi * g.wx * g.wy);
  for (int j = 0; j < ny; ++j) {
    // Point j sits at j + 0.5, so y0 = 10.5 puts the top exactly on point 10.
    const double dy = (j + 0.5 - g.y0) / g.wy;
    for (int i = 0; i < nx; ++i) {
      const double dx = (i + 0.5 - g.x0) / g.wx;
      s.Rdata[static_cast<size_t>(j) * nx + i] += static_cast<float>(h * std::exp(-dx * dx - dy * dy));
    }
  }
}

float PpmAt(const NMRFrame& f, double index) { return static_cast<float>(index2ppm(f, index)); }

ManagedExperiment& Manage(NMRdocument& doc, const std::string& tag) {
  auto e = std::make_unique<ManagedExperiment>();
  e->tag = tag;
  e->path = DocumentPath(doc);
  e->document = &doc;
  FillManagedDoc(*e);
  // The vector holds pointers, so the returned reference survives later appends.
  gCPM->experiments.push_back(std::move(e));
  return *gCPM->experiments.back();
}

}  // namespace cpmfixture
