/*
 * Computes sample spectra from closed formulas, with no random numbers or input files, and wraps
 * them in documents. NewSpectrum sets up the axes and a zeroed buffer, MakeRenderFixture fills it
 * according to the name, and MakeFixtureDocument moves the result into a document with a page
 * fitted to it. Planes are stored row by row, so a value sits at row times columns plus column.
 */
#include "tests/tools/render_fixtures.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Equals 1 at the centre and 0.5 at a distance of width from it, so width is half the full width
// at half height.
double Lorentzian(double x, double centre, double width) {
  double d = (x - centre) / width;
  return 1 / (1 + d * d);
}

// With rows at 0 the Y axis is not set up and the buffer holds a single trace.
std::unique_ptr<Spectrum> NewSpectrum(int columns, int rows) {
  auto s = std::make_unique<Spectrum>();
  s->Xindex = 1;
  s->frame[0].pts = 1;
  s->frame[1] = {columns, 10, 0, 400, {0, 0}, 0, 1, 'H', 0};
  if (rows > 0) {
    s->Yindex = 2;
    s->frame[2] = {rows, 10, 0, 400, {0, 0}, 0, 1, 'H', 0};
  }
  s->flags = kSpecReal | kSpecBufferStale;
  s->Rdata.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows > 0 ? rows : 1), 0.0f);
  return s;
}

// A 1D spectrum of 8192 points over 0 .. 10 ppm: a triplet, a doublet, a singlet and a broad line.
void FillLines(float* v, int n) {
  struct Line {
    double ppm, height, width;  // width in ppm
  };
  const Line lines[] = {{1.20, 500, 0.004}, {1.2175, 1000, 0.004}, {1.235, 500, 0.004},  // triplet
                        {3.60, 700, 0.004}, {3.6175, 700, 0.004},                        // doublet
                        {7.26, 1200, 0.003},                                             // singlet
                        {5.00, 150, 0.08}};
  for (int i = 0; i < n; ++i) {
    // Samples sit at point centres and ppm falls as the index rises: with 8192 points the first is
    // at about 9.9994 and the last at about 0.0006.
    double ppm = 10.0 * (1 - (i + 0.5) / n);
    double y = 0;
    for (const Line& l : lines) y += l.height * Lorentzian(ppm, l.ppm, l.width);
    v[i] = static_cast<float>(y);
  }
}

}  // namespace

std::unique_ptr<RenderFixture> MakeRenderFixture(const std::string& name) {
  auto f = std::make_unique<RenderFixture>();
  if (name == "1d" || name == "1d-integrals") {
    f->spectrum = NewSpectrum(8192, 0);
    FillLines(f->spectrum->Rdata.data(), 8192);
    if (name == "1d-integrals") {
      IntegralRegion triplet, doublet, singlet;
      singlet.xHigh = 7.32f, singlet.xLow = 7.20f;
      doublet.xHigh = 3.68f, doublet.xLow = 3.55f;
      doublet.zLow = 3;  // tilt corrected over 3 points at each end
      triplet.xHigh = 1.30f, triplet.xLow = 1.14f;
      f->regions = {triplet, doublet, singlet};  // sorted by X low
    }
  } else if (name == "fid") {
    f->spectrum = NewSpectrum(4096, 0);
    f->spectrum->level = 1;
    // The signal starts at 1500, where both cosines are at their maximum, and its envelope falls
    // by a factor of e every 600 points.
    for (int i = 0; i < 4096; ++i)
      f->spectrum->Rdata[i] = static_cast<float>(1000 * std::exp(-i / 600.0) *
                                                 (std::cos(2 * kPi * i / 37.0) + 0.5 * std::cos(2 * kPi * i / 11.3)));
  } else if (name == "2d") {
    const int nx = 256, ny = 192;
    f->spectrum = NewSpectrum(nx, ny);
    f->dimensionality = 2;
    struct Peak {
      double x, y, height, width;
    };
    // Positions and widths are in points. The first peak is 100 high at column 60 of row 50 and
    // about 60.7 at column 64, one width away.
    const Peak peaks[] = {{60, 50, 100, 4}, {130, 100, 60, 6}, {200, 150, -80, 5}, {90, 140, 40, 3}, {180, 40, -30, 7}};
    for (int r = 0; r < ny; ++r)
      for (int c = 0; c < nx; ++c) {
        double v = 0;
        for (const Peak& p : peaks)
          v += p.height * std::exp(-((c - p.x) * (c - p.x) + (r - p.y) * (r - p.y)) / (2 * p.width * p.width));
        f->spectrum->Rdata[static_cast<size_t>(r) * nx + c] = static_cast<float>(v);
      }
  } else if (name == "rows") {
    const int nx = 1024, ny = 24;
    f->spectrum = NewSpectrum(nx, ny);
    f->dimensionality = 1;  // an arrayed 1D experiment
    for (int r = 0; r < ny; ++r)
      for (int c = 0; c < nx; ++c) {
        double ppm = 10.0 * (1 - (c + 0.5) / nx);
        // The line at 6.5 ppm starts inverted and recovers: its height is -60 in row 0, where
        // decay is 1, crosses zero between rows 5 and 6 and reaches about 53 in row 23.
        double decay = std::exp(-r / 8.0);
        f->spectrum->Rdata[static_cast<size_t>(r) * nx + c] = static_cast<float>(
            100 * decay * Lorentzian(ppm, 3, 0.05) + 60 * (1 - 2 * decay) * Lorentzian(ppm, 6.5, 0.08));
      }
  } else {
    return nullptr;
  }
  return f;
}

std::unique_ptr<NMRdocument> MakeFixtureDocument(const std::string& name) {
  std::unique_ptr<RenderFixture> f = MakeRenderFixture(name);
  if (!f) return nullptr;
  auto doc = std::make_unique<NMRdocument>();
  doc->fid = std::make_unique<FID>();
  doc->fid->file = "fixture:" + name;
  doc->fid->flags = kFIDLooseNativeFile;
  doc->plan.emplace();
  doc->integrals = std::move(f->regions);
  // Read before the move below, which leaves f->spectrum null.
  const bool is2D = f->spectrum->Yindex != 0;
  doc->spectrum = std::move(f->spectrum);
  doc->pageWidth = doc->pageHeight = 512;
  std::unique_ptr<Page> page = CreateGenericPage(is2D, doc->pageWidth, doc->pageHeight, f->dimensionality);
  if (!page || FitPageToSpectrum(*page, *doc->spectrum) != 0) return nullptr;
  if (!doc->integrals.empty()) page->layouts.front().mode |= kModeIntegralValues | kModeIntegralCurves;
  // The empty first entry puts the page at index 1, to match pageNumber. The pages list owns the
  // page; doc->page only points to it.
  doc->pages.emplace_back();
  doc->pages.push_back(std::move(page));
  doc->page = doc->pages[1].get();
  doc->pageNumber = 1;
  doc->zoom = 1;
  return doc;
}
