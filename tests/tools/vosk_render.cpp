// vosk-render [options] INPUT OUT.png [OUT.pdf]: draws a spectrum on a page, headless, into a PNG
// and optionally a PDF. INPUT is a data set opened the way the program opens it, or
// "fixture:NAME" for a made-up spectrum (1d, 1d-integrals, fid, 2d, rows). A test-only tool: the
// page shows the plotting box, a title and the spectrum, with a pinned font.
//   --processed    read vendor-processed data where there are some
//   --mode N       plot mode of a 2D layout (0 colour image ... 6 mosaic)
//   --map N        colour map of the colour image ("iFastPlot")
//   --dashed       negative contours dashed ("iPrintDashedLines")
//   --size WxH     page size in points (default 600x400)
//   --scale S      image pixels per point (default 1)
//   --font NAME    font of the title, labels and notes (default "DejaVu Sans")
//   --notes        notes of every kind on the page, drawn after the spectrum
//   --baseline     the automatic baseline of the menu, before any integration
//   --integrate R  an integral over R = FROM:TO (ppm; the first one reads 1), or R = auto for
//                  the automatic integration; repeatable, run in order. Both open INPUT as a
//                  document (transformed and phased) and show the integral values.
#include <QBuffer>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/preferences.h"
#include "core/spectrum.h"
#include "document/baselinecommands.h"
#include "document/integralcommands.h"
#include "document/nmrdocument.h"
#include "document/notedrawing.h"
#include "document/page.h"
#include "document/spectrumdrawing.h"
#include "import/decoder.h"
#include "platform/atomicfile.h"
#include "platform/numtext.h"
#include "platform/qt/qtdrawcontext.h"
#include "platform/services.h"
#include "tests/tools/inspect_open.h"
#include "tests/tools/render_fixtures.h"
#include "tests/tools/render_notes.h"

namespace {

struct Options {
  std::string input, png, pdf, font = "DejaVu Sans";
  bool processed = false, dashed = false, baseline = false, notes = false;
  std::vector<std::string> integrate;  // "auto", or "FROM:TO"
  int mode = -1, map = 0;
  double width = 600, height = 400, scale = 1;
};

int Usage() {
  std::fprintf(stderr,
               "usage: vosk-render [--processed] [--mode N] [--map N] [--dashed] [--notes] [--size WxH] "
               "[--scale S] [--font NAME] [--baseline] [--integrate auto|FROM:TO]... INPUT OUT.png "
               "[OUT.pdf]\n");
  return 2;
}

// FROM:TO in ppm, as (high, low).
std::optional<std::pair<double, double>> ParseRange(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto a = ParseDouble(text.substr(0, colon)), b = ParseDouble(text.substr(colon + 1));
  if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b) || *a == *b) return std::nullopt;
  return std::make_pair(std::max(*a, *b), std::min(*a, *b));
}

bool ParseOptions(int argc, char** argv, Options& o) {
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (a == "--processed") {
      o.processed = true;
    } else if (a == "--dashed") {
      o.dashed = true;
    } else if (a == "--notes") {
      o.notes = true;
    } else if (a == "--baseline") {
      o.baseline = true;
    } else if (a == "--integrate") {
      auto v = next();
      if (!v || (*v != "auto" && !ParseRange(*v))) return false;
      o.integrate.push_back(*v);
    } else if (a == "--mode" || a == "--map" || a == "--scale" || a == "--font" || a == "--size") {
      auto v = next();
      if (!v) return false;
      if (a == "--font") {
        o.font = *v;
        continue;
      }
      if (a == "--size") {
        size_t x = v->find('x');
        auto w = ParseDouble(v->substr(0, x)), h = x == std::string::npos ? std::nullopt : ParseDouble(v->substr(x + 1));
        if (!w || !h || !(*w >= 50 && *w <= 5000) || !(*h >= 50 && *h <= 5000)) return false;
        o.width = *w, o.height = *h;
        continue;
      }
      auto n = ParseDouble(*v);
      if (!n) return false;
      if (a == "--mode") o.mode = static_cast<int>(std::clamp(*n, 0.0, 6.0));
      if (a == "--map") o.map = static_cast<int>(std::clamp(*n, 0.0, 255.0));
      if (a == "--scale") {
        if (!(*n >= 0.1 && *n <= 8)) return false;
        o.scale = *n;
      }
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() < 2 || rest.size() > 3) return false;
  o.input = rest[0], o.png = rest[1];
  if (rest.size() == 3) o.pdf = rest[2];
  return true;
}

// The largest magnitude among the values drawn.
double LargestMagnitude(const Spectrum& s) {
  double m = 0;
  for (float v : s.Rdata)
    if (std::isfinite(v)) m = std::max(m, static_cast<double>(std::fabs(v)));
  return m > 0 ? m : 1;
}

// A plain vertical scale the page composer would otherwise set: the largest value at 80 % of the
// box in 1D, a lowest contour level at 1/40 of it in 2D, and traces of a few rows' height.
void ScaleLayout(Layout& l, const Spectrum& s) {
  const double largest = LargestMagnitude(s);
  l.mode &= ~uint32_t(kModeAutoScalePending);
  l.mode |= kModeClip;
  if (!l.is2D()) {
    // A signal still in the time domain swings both ways: its baseline goes to the middle.
    if (s.level > 0) {
      l.box.height /= 2;
      l.box.y += l.box.height;
    }
    l.threshold = static_cast<float>(largest / (0.8 * l.box.height));
    return;
  }
  const int rows = std::max(1, s.frame[s.Yindex].pts);
  switch (l.plotMode()) {
    case kStackedPlot:
    case kWhiteWashed: l.threshold = static_cast<float>(largest / (4 * l.box.height / rows)); break;
    case kArrayedPlot:
    case kMosaic: l.threshold = static_cast<float>(largest / (0.6 * l.box.height)); break;
    default: l.threshold = static_cast<float>(largest / 40); break;
  }
}

bool SavePng(const QImage& image, const std::string& path) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return false;
  return WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) return Usage();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  SetProcessNumericLocaleC();
  InstallServices(std::make_unique<RecordingServices>());
  SetUpPreferences();
  if (o.processed) global->flags |= kPrefReadProcessedData;
  if (o.dashed) global->flags |= kPrefPrintDashedLines;
  global->fastPlot = static_cast<uint8_t>(o.map);

  std::unique_ptr<Spectrum> ownedSpectrum;
  std::unique_ptr<NMRdocument> doc;
  Spectrum* spectrum = nullptr;
  std::vector<IntegralRegion> regions;
  double normalization = 1;
  int dimensionality = 1;
  std::string title = o.input;
  if (o.input.rfind("fixture:", 0) == 0) {
    auto fixture = MakeRenderFixture(o.input.substr(8));
    if (!fixture) {
      std::fprintf(stderr, "vosk-render: no fixture %s\n", o.input.c_str());
      return 2;
    }
    ownedSpectrum = std::move(fixture->spectrum);
    spectrum = ownedSpectrum.get();
    regions = std::move(fixture->regions);
    dimensionality = fixture->dimensionality;
  } else {
    std::unique_ptr<FID> fid = OpenForInspection(o.input);
    const bool asDocument = o.baseline || !o.integrate.empty();
    if (fid) dimensionality = FidDimensionality(*fid);
    if (fid && asDocument) {
      doc = NewNMRdocument(std::move(fid), false);
      spectrum = doc ? doc->spectrum.get() : nullptr;
    } else if (fid) {
      ownedSpectrum = std::make_unique<Spectrum>();
      if (ReadFID(*fid, *ownedSpectrum) == 0) spectrum = ownedSpectrum.get();
    }
    if (!spectrum) {
      for (const auto& alert : RecordedServices()->alerts)
        std::printf("alert %s: %s\n", alert.title.c_str(), alert.message.c_str());
      return 1;
    }
    spectrum->flags |= kSpecBufferStale;
    if (doc) {
      if (o.baseline) DoAutoBaseline(*doc, nullptr, kBaselineApplySteps);
      for (const std::string& r : o.integrate) {
        if (r == "auto") {
          AutoCutting(*doc, nullptr, 0);
          continue;
        }
        const auto range = ParseRange(r);
        doc->selection.left = static_cast<float>(range->first);
        doc->selection.right = static_cast<float>(range->second);
        doc->selection.Zmin = 0;
        CreateIntegral(*doc, true);
      }
      regions = doc->integrals;
      if (doc->page->normalization != 0) normalization = 1 / doc->page->normalization;
    }
  }
  const bool is2D = spectrum->Yindex != 0;
  auto page = CreateGenericPage(is2D, static_cast<int>(o.width), static_cast<int>(o.height), dimensionality);
  if (!page || FitPageToSpectrum(*page, *spectrum) != 0) {
    std::fprintf(stderr, "vosk-render: out of memory\n");
    return 1;
  }
  Layout& layout = page->layouts[0];
  if (is2D && o.mode >= 0) layout.mode = (layout.mode & ~uint32_t(kPlotModeMask)) | static_cast<uint32_t>(o.mode);
  if (!regions.empty()) layout.mode |= kModeIntegralValues | kModeIntegralCurves;
  ScaleLayout(layout, *spectrum);
  IntegralInfo info{&regions, normalization, page->integralDigits, static_cast<double>(page->fontSize)};
  const IntegralInfo* integrals = regions.empty() ? nullptr : &info;
  // The notes belong to a document showing the page (which it does not own).
  NMRdocument noted;
  noted.page = page.get();
  noted.zoom = 1;
  if (o.notes) {
    layout.mode |= kModeNotes | kModeLabels;
    AddRenderNotes(noted.notes, *page, o.font);
  }

  auto draw = [&](DrawContext& ctx, double resolution) {
    ctx.selectFont(o.font, page->fontSize);
    ctx.setFillColor({0, 0, 0, 1});
    ctx.showTextAtPoint(layout.box.x, o.height - page->fontSize - 4, title);
    ctx.saveGState();
    ctx.setLineWidth(0.5);
    ctx.setStrokeColor({0.6, 0.6, 0.6, 1});
    ctx.strokeRect({layout.box.x, layout.box.y, layout.box.width, layout.box.height});
    ctx.restoreGState();
    DrawSpectrum(*spectrum, ctx, layout, integrals, resolution);
    DrawAllNotes(noted, ctx, layout);
  };
  auto image = RenderImage(o.width, o.height, o.scale, [&](DrawContext& ctx) { draw(ctx, 1 / o.scale); });
  if (!image || !SavePng(*image, o.png)) {
    std::fprintf(stderr, "vosk-render: cannot write %s\n", o.png.c_str());
    return 1;
  }
  if (!o.pdf.empty()) {
    auto pdf = RenderPDF(o.width, o.height, 1, [&](DrawContext& ctx, int) { draw(ctx, 0.5); }, title);
    if (pdf.empty() || !WriteFileAtomically(o.pdf, std::string_view(reinterpret_cast<const char*>(pdf.data()), pdf.size()))) {
      std::fprintf(stderr, "vosk-render: cannot write %s\n", o.pdf.c_str());
      return 1;
    }
  }
  return 0;
}
