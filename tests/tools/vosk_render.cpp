// vosk-render [options] INPUT OUT.png [OUT.pdf]: draws the whole page of a document, headless,
// the way the program composes it. INPUT is a data set opened the way the program opens it (a
// window-less document, transformed and phased), or "fixture:NAME" for a made-up spectrum as a
// document (1d, 1d-integrals, fid, 2d, rows). OUT.png is the document's own view at --scale;
// OUT.pdf the PDF copy of the page. Every file is written whole or not at all.
//   --processed    read vendor-processed data where there are some
//   --mode N       plot mode of a 2D layout (0 colour image ... 6 mosaic)
//   --map N        colour map of the colour image ("iFastPlot")
//   --dashed       negative contours dashed ("iPrintDashedLines")
//   --size WxH     page area in points (default 600x400)
//   --scale S      image pixels per point, the document's zoom (default 1)
//   --font NAME    the page font, also of the made-up notes (default "DejaVu Sans")
//   --page FILE    the page of a property-list file (a saved page format, a copied page) takes
//                  the place of the generic one, as a paste does, with its insets and the free
//                  notes of a format
//   --notes FILE   the notes of a property-list array of note dictionaries join the page;
//                  "fixture:every-kind" gives a note of every kind in the page font
//   --peaks F      peaks above F times the largest value shown are picked and labelled
//   --xmark PPM, --ymark PPM   a vertical or horizontal mark (repeatable); one of each gives the
//                  column and row traces of a 2D plot
//   --title TEXT   the optional title, shown on the page (and printed with --header)
//   --header       the print preferences: file name, date and title above the printed page
//   --print OUT.pdf  the printing routine, every page on a printer writing a PDF file
//   --baseline     the automatic baseline of the menu, before any integration
//   --integrate R  an integral over R = FROM:TO (ppm; the first one reads 1), or R = auto for
//                  the automatic integration; repeatable, run in order
//   --insert FILE  a picture or molecule file goes into the document as opening it would put it
//                  into the front document (Open Babel converts other molecule formats);
//                  repeatable
#include <QBuffer>
#include <QGuiApplication>
#include <QPrinter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/preferences.h"
#include "document/molecules.h"
#include "document/nmrdocument.h"
#include "document/pagecomposition.h"
#include "import/importhooks.h"
#include "platform/atomicfile.h"
#include "platform/bitmapcontext.h"
#include "platform/imagepdf.h"
#include "platform/numtext.h"
#include "platform/pagedoutput.h"
#include "platform/program.h"
#include "platform/qt/qtbitmap.h"
#include "platform/qt/qtdrawcontext.h"
#include "platform/qt/qtprinting.h"
#include "platform/qt/qtprogram.h"
#include "platform/services.h"
#include "tests/tools/render_document.h"

namespace {

struct Options {
  RenderRequest request;
  std::string png, pdf, print;
  std::vector<std::string> inserts;
  bool processed = false, dashed = false, header = false;
  int map = 0;
  double scale = 1;
};

int Usage() {
  std::fprintf(stderr,
               "usage: vosk-render [--processed] [--mode N] [--map N] [--dashed] [--size WxH] [--scale S] "
               "[--font NAME] [--page FILE] [--notes FILE] [--peaks F] [--xmark PPM]... [--ymark PPM]... "
               "[--title TEXT] [--header] [--print OUT.pdf] [--baseline] [--integrate auto|FROM:TO]... "
               "[--insert FILE]... "
               "INPUT OUT.png [OUT.pdf]\n");
  return 2;
}

std::optional<double> Number(const std::string& text) {
  auto n = ParseDouble(text);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

// One option that takes a value; false when the value does not suit it.
bool TakeValue(const std::string& a, const std::string& v, Options& o) {
  RenderRequest& r = o.request;
  if (a == "--font") r.font = v;
  else if (a == "--page") r.pageFile = v;
  else if (a == "--notes") r.notesFile = v;
  else if (a == "--title") r.title = v;
  else if (a == "--print") o.print = v;
  else if (a == "--insert") o.inserts.push_back(v);
  else if (a == "--integrate") {
    if (v != "auto" && !ParseRange(v)) return false;
    r.integrate.push_back(v);
  } else if (a == "--size") {
    const size_t x = v.find('x');
    auto w = Number(v.substr(0, x)), h = x == std::string::npos ? std::nullopt : Number(v.substr(x + 1));
    if (!w || !h || !(*w >= 50 && *w <= 5000) || !(*h >= 50 && *h <= 5000)) return false;
    r.width = *w, r.height = *h;
  } else {
    auto n = Number(v);
    if (!n) return false;
    if (a == "--mode") r.mode = static_cast<int>(std::clamp(*n, 0.0, 6.0));
    else if (a == "--map") o.map = static_cast<int>(std::clamp(*n, 0.0, 255.0));
    else if (a == "--xmark") r.xMarks.push_back(*n);
    else if (a == "--ymark") r.yMarks.push_back(*n);
    else if (a == "--peaks") {
      if (!(*n > 0 && *n <= 1)) return false;
      r.peaks = *n;
    } else if (a == "--scale") {
      if (!(*n >= 0.1 && *n <= 8)) return false;
      o.scale = *n;
    } else {
      return false;
    }
  }
  return true;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  static const char* const withValue[] = {"--mode", "--map", "--scale", "--font", "--size", "--page", "--notes",
                                          "--peaks", "--xmark", "--ymark", "--title", "--print", "--integrate",
                                          "--insert"};
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--processed") o.processed = true;
    else if (a == "--dashed") o.dashed = true;
    else if (a == "--baseline") o.request.baseline = true;
    else if (a == "--header") o.header = true;
    else if (std::find(std::begin(withValue), std::end(withValue), a) != std::end(withValue)) {
      if (i + 1 >= argc || !TakeValue(a, argv[++i], o)) return false;
    } else if (a.rfind("--", 0) == 0) {
      return false;
    } else {
      rest.push_back(a);
    }
  }
  if (rest.size() < 2 || rest.size() > 3) return false;
  o.request.input = rest[0], o.png = rest[1];
  if (rest.size() == 3) o.pdf = rest[2];
  return true;
}

bool WriteBytes(const std::string& path, const char* data, size_t size) {
  return size > 0 && WriteFileAtomically(path, std::string_view(data, size));
}

bool SavePng(NMRdocument& doc, const std::string& path, double scale) {
  doc.zoom = static_cast<float>(scale);
  auto image = RenderImage(doc.page->width * scale, doc.page->height * scale, 1,
                           [&](DrawContext& ctx) { DrawInContext(doc, ctx, 0); });
  if (!image) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image->save(&buffer, "PNG")) return false;
  return WriteBytes(path, bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Prints through a printer writing a PDF file beside the target, renamed over it when the job
// succeeded and removed otherwise.
bool PrintToFile(NMRdocument& doc, const std::string& path) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  close(fd);
  bool ok = false;
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(temporary));
    printer.setCreator(QStringLiteral("Vosk"));
    ok = PrintDocument(doc, PrinterDevice(printer));
  }
  ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

// Each file into the document as opening it would put it into the front document.
bool Insert(NMRdocument& doc, const std::vector<std::string>& files) {
  InstallPictureAndMoleculeHooks();
  InstallProgramRunner(RunQtProcess);
  InstallImagePDFConverter(QtImageFileAsPDF);
  gFrontDocument = &doc;
  for (const auto& file : files) {
    if (InsertMoleculeFile(file) || InsertPictureFile(file)) continue;
    std::fprintf(stderr, "vosk-render: %s is no picture or molecule\n", file.c_str());
    return false;
  }
  gFrontDocument = nullptr;
  return true;
}

bool Written(bool ok, const std::string& path) {
  if (!ok) std::fprintf(stderr, "vosk-render: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) return Usage();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  SetProcessNumericLocaleC();
  InstallServices(std::make_unique<RecordingServices>());
  InstallBitmapMaker(MakeQtBitmap);
  InstallPDFMaker([](double w, double h, int n, const PageDrawer& draw) { return RenderPDF(w, h, n, draw); });
  SetUpPreferences();
  if (o.processed) global->flags |= kPrefReadProcessedData;
  if (o.dashed) global->flags |= kPrefPrintDashedLines;
  if (!o.request.title.empty()) global->flags |= kPrefDisplayTitle;
  const uint32_t printed = kPrefPrintFileName | kPrefPrintDate | kPrefPrintTitle;
  global->flags = o.header ? global->flags | printed : global->flags & ~printed;
  global->fastPlot = static_cast<uint8_t>(o.map);

  std::unique_ptr<NMRdocument> doc = OpenRenderDocument(o.request);
  if (!doc) return o.request.input.rfind("fixture:", 0) == 0 ? 2 : 1;
  if (!PrepareRenderPage(*doc, o.request)) return 1;
  if (!o.inserts.empty() && !Insert(*doc, o.inserts)) return 1;

  if (!Written(SavePng(*doc, o.png, o.scale), o.png)) return 1;
  if (!o.pdf.empty()) {
    const std::vector<uint8_t> pdf = PageAsPDF(*doc);
    if (!Written(WriteBytes(o.pdf, reinterpret_cast<const char*>(pdf.data()), pdf.size()), o.pdf)) return 1;
  }
  if (!o.print.empty() && !Written(PrintToFile(*doc, o.print), o.print)) return 1;
  return 0;
}
