// Headless managers for the tests: a scope that starts and ends with no manager, in-memory user
// defaults and the manager's hooks installed; 2D documents on planes of known Gaussians.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/preferences.h"
#include "crosspeaks/crosspeaks.h"
#include "document/nmrdocument.h"
#include "tests/support/testsupport.h"

namespace cpmfixture {

// No manager before or after; the documents it registers leave gDocuments at the end.
class ManagerScope {
 public:
  ManagerScope();
  ~ManagerScope();
  RecordingServices& services() { return *services_; }
  // Makes the document one of the open documents (most recent first).
  void Open(NMRdocument& doc);

 private:
  ScopedRecordingServices services_;
  std::vector<NMRdocument*> opened_;
  std::vector<NMRdocument*> previousDocuments_;
};

// The factory preferences for the scope (real data sets are opened as the program opens them).
class FactoryPreferences {
 public:
  FactoryPreferences() : previous_(global) {
    global = &prefs_;
    FactoryDefaults(false);
  }
  ~FactoryPreferences() { global = previous_; }

 private:
  Preferences prefs_;
  Preferences* previous_;
};

struct PlaneAxis {
  int pts;
  float range;  // ppm
  float start;  // lowest ppm
  float MHz;
  uint8_t mass;
};
inline constexpr PlaneAxis kProtonAxis{256, 2.56f, 7.0f, 500.0f, 1};  // 0.01 ppm = 5 Hz per point
inline constexpr PlaneAxis kCarbonAxis{128, 12.8f, 110.0f, 125.0f, 13}; // 0.1 ppm = 12.5 Hz per point

// A window-less document of a real 2D plane (X dimension 1, Y dimension 2), all zero, whose data
// file is path.
std::unique_ptr<NMRdocument> PlaneDocument(const std::string& path, PlaneAxis x = kProtonAxis, PlaneAxis y = kCarbonAxis);

// The model of the fit: V / (pi wx wy) exp(-((i + 0.5 - x0) / wx)^2) exp(-((j + 0.5 - y0) / wy)^2)
// added to the plane; centres in points of the index scale, widths in points.
struct Gaussian {
  double x0, y0, wx, wy, V;
};
void AddGaussian(Spectrum& s, const Gaussian& g);

// The ppm of an index-scale position on a frame, and back.
float PpmAt(const NMRFrame& f, double index);

// A new experiment showing doc, attached, appended to gCPM.
ManagedExperiment& Manage(NMRdocument& doc, const std::string& tag = "exp");

}  // namespace cpmfixture
