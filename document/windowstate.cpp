// "window state" of saved documents: print settings, current page, the document's texts, the
// window size and the miniatures drawer.
#include <algorithm>
#include <cmath>

#include "core/preferences.h"
#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "document/plistread.h"
#include "document/saveddocument.h"

namespace {

struct TextKey {
  const char* key;
  std::string NMRdocument::*field;
};
// Reading and writing both walk this table. The keys are part of the saved format: a text stored
// under a renamed key would no longer be found.
constexpr TextKey kTexts[] = {{"optional title", &NMRdocument::optionalTitle},
                              {"ASCII formula", &NMRdocument::formula},
                              {"SMILES string", &NMRdocument::smiles},
                              {"solvent", &NMRdocument::solvent},
                              {"pulse sequence", &NMRdocument::pulseSequence}};

// The saved content rectangle moved inside the current one C: an origin outside C goes to C's
// left (bottom) edge, the size is limited to what is left of C.
PageRect KeepInside(PageRect r, const PageRect& c) {
  // The origin is settled first because the size limit is measured from it. With C from 0 to 1000,
  // x 900 and width 300 leave width 100, while x 1200 goes to 0 and keeps 300.
  if (r.x < c.x || r.x >= c.x + c.width) r.x = c.x;
  if (r.y < c.y || r.y >= c.y + c.height) r.y = c.y;
  r.width = std::min(r.width, c.x + c.width - r.x);
  r.height = std::min(r.height, c.y + c.height - r.y);
  return r;
}

// Expects exactly four numbers, x, y, width and height, with a positive size.
std::optional<PageRect> FrameFromArray(const PValue& a) {
  if (!a.isArray() || a.size() != 4) return std::nullopt;
  double v[4];
  for (size_t i = 0; i < 4; ++i)
    if (!DictReader::Element(a, i, v[i], false)) return std::nullopt;
  if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
  return PageRect{v[0], v[1], v[2], v[3]};
}

}  // namespace

// Works in two passes: everything is read and checked into locals first, and applied only if all
// of it is valid. On false neither the document nor openDrawer has changed, so new checks belong
// before the test of r.ok().
bool WindowStateFromProperty(NMRdocument& doc, const PValue& state, bool& openDrawer) {
  DictReader r(state);
  // The limits are those of int16_t, so the cast keeps an accepted value as it is.
  const auto page = static_cast<int16_t>(r.integer("page number", INT16_MIN, INT16_MAX));
  const bool freeSize = r.boolean("free size");
  const bool drawer = r.boolean("drawer");
  std::optional<PageRect> frame;
  // The frame matters only for a free-size document with a window. A missing one is accepted, a
  // malformed one fails the whole read.
  if (freeSize && doc.window) {
    const PValue* f = state.find("window frame");
    if (f && !(frame = FrameFromArray(*f))) r.fail();
  }
  const PValue* temperature = state.find("temperature");
  double kelvin = 0;
  if (temperature && (!temperature->isNumber() || !temperature->getReal(kelvin) || !std::isfinite(kelvin))) r.fail();
  // A missing text is fine, but one of the wrong type fails the read.
  for (const TextKey& t : kTexts)
    if (state.find(t.key) && !state.stringFor(t.key)) r.fail();
  const PValue* printInfo = state.find("print info");
  if (printInfo && !printInfo->data()) r.fail();
  if (!r.ok()) return false;

  // With no hook to interpret it, the entry is kept as it came, and WindowStateToProperty writes
  // it back on the next save.
  if (printInfo) {
    if (Hooks().restorePrintInfo)
      Hooks().restorePrintInfo(doc, *printInfo->data());
    else
      doc.keptEntries.set("print info", *printInfo);
  }
  doc.pageNumber = page;
  // A text missing from the saved state leaves the field as it was.
  for (const TextKey& t : kTexts)
    if (const std::string* s = state.stringFor(t.key)) doc.*t.field = *s;
  if (temperature) doc.temperature = static_cast<float>(kelvin);
  if (freeSize) {
    doc.flags |= kDocFreeSize;
    if (frame) SetWindowContentRect(doc.window, KeepInside(*frame, GetWindowContentRect(doc.window)));
  } else {
    doc.flags &= ~uint16_t(kDocFreeSize);
  }
  openDrawer = drawer;
  return true;
}

PValue WindowStateToProperty(NMRdocument& doc) {
  PValue d = PValue::Dict();
  std::optional<PValue::Bytes> printInfo;
  // The kept entry is used only when no hook is installed.
  if (Hooks().storePrintInfo)
    printInfo = Hooks().storePrintInfo(doc);
  else if (const PValue* kept = doc.keptEntries.find("print info"); kept && kept->data())
    printInfo = *kept->data();
  if (printInfo) d.set("print info", PValue::Data(std::move(*printInfo)));
  d.set("page number", PValue::Integer(doc.pageNumber));
  // Empty texts are left out, so their keys are absent from the saved state.
  for (const TextKey& t : kTexts)
    if (!(doc.*t.field).empty()) d.set(t.key, PValue::String(doc.*t.field));
  // A temperature of 0 counts as not set and is not written.
  if (doc.temperature != 0 && std::isfinite(doc.temperature)) d.set("temperature", PValue::Real(doc.temperature));
  const bool freeSize = doc.flags & kDocFreeSize;
  d.set("free size", PValue::Boolean(freeSize));
  if (freeSize) {
    // Without a window the page size stands in for the frame, with its origin at 0, 0.
    PageRect r = doc.window ? GetWindowContentRect(doc.window) : PageRect{0, 0, double(doc.pageWidth), double(doc.pageHeight)};
    PValue a = PValue::Array();
    for (double v : {r.x, r.y, r.width, r.height}) a.append(PValue::Real(std::isfinite(v) ? v : 0.0));
    d.set("window frame", std::move(a));
  }
  d.set("drawer", PValue::Boolean(doc.drawer != nullptr));
  return d;
}
