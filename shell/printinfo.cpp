/*
 * Converts page set-ups to and from property-list data and manages the copy each document holds. A
 * document without a set-up gets a copy of the shared one, which is filled from the user defaults
 * at the first such request. Decoding starts from the default page and replaces paper and margins
 * only as complete, plausible groups. Data without our marker is carried along as raw bytes.
 */
#include "shell/printinfo.h"

#include <cmath>
#include <string_view>

#include "document/nmrdocument.h"
#include "platform/plist.h"
#include "platform/userdefaults.h"

namespace {

// Its presence with a version of at least 1 marks data as ours; changing it would make sheets
// already saved read as foreign.
constexpr std::string_view kMagicKey = "Vosk print info";
constexpr int kVersion = 1;
constexpr double kLargestSheet = 14400;  // points: 200 inches

PrintInfo gShared;
bool gSharedLoaded = false;

bool Finite(double v) { return std::isfinite(v); }

void ReadPaper(const PValue& d, PrintInfo& info) {
  const std::string* name = d.stringFor("paper");
  auto w = d.realFor("paper width"), h = d.realFor("paper height");
  // The finite test is needed because comparisons with NaN are false and would let it through.
  // Nothing is assigned until name, width and height have all passed.
  if (!name || !w || !h || !Finite(*w) || !Finite(*h) || *w < 36 || *h < 36 || *w > kLargestSheet ||
      *h > kLargestSheet)
    return;
  info.paper = *name;
  info.paperWidth = *w;
  info.paperHeight = *h;
}

// Call after paper and orientation are set, as the limits come from the oriented sheet. Left 300
// plus right 260 is refused on portrait A4 (560 against 595 - 36 = 559) but fits in landscape
// (limit 806).
void ReadMargins(const PValue& d, PrintInfo& info) {
  const PValue* m = d.find("margins");
  if (!m || !m->isArray() || m->size() != 4) return;
  double v[4];
  for (size_t i = 0; i < 4; ++i)
    if (!m->at(i).getReal(v[i]) || !Finite(v[i]) || v[i] < 0) return;
  // Margins must leave some of the sheet printable.
  if (v[0] + v[2] >= info.sheetWidth() - 36 || v[1] + v[3] >= info.sheetHeight() - 36) return;
  for (int i = 0; i < 4; ++i) info.margins[i] = v[i];
}

}  // namespace

std::vector<uint8_t> EncodePrintInfo(const PrintInfo& info) {
  // While foreign is set the other fields are not written; a changed set-up needs it reset to be
  // saved.
  if (info.foreign) return *info.foreign;
  PValue d = PValue::Dict();
  d.set(std::string(kMagicKey), PValue::Integer(kVersion));
  d.set("paper", PValue::String(info.paper));
  d.set("paper width", PValue::Real(info.paperWidth));
  d.set("paper height", PValue::Real(info.paperHeight));
  d.set("orientation", PValue::Integer(info.orientation ? 1 : 0));
  PValue m = PValue::Array();
  for (double v : info.margins) m.append(PValue::Real(v));
  d.set("margins", std::move(m));
  d.set("printer", PValue::String(info.printer));
  std::string xml = PlistToXML(d);
  return {xml.begin(), xml.end()};
}

PrintInfo DecodePrintInfo(const std::vector<uint8_t>& data) {
  PrintInfo info;
  std::optional<PValue> d;
  if (!data.empty()) d = PlistFromXML(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  auto version = d && d->isDict() ? d->integerFor(kMagicKey) : std::nullopt;
  // Empty data also lands here and is written back empty. Versions above 1 are read like version
  // 1.
  if (!version || *version < 1) {
    info.foreign = data;
    return info;
  }
  ReadPaper(*d, info);
  if (auto o = d->integerFor("orientation")) info.orientation = *o == 1 ? 1 : 0;
  ReadMargins(*d, info);
  if (const std::string* p = d->stringFor("printer")) info.printer = *p;
  return info;
}

// The cast is unchecked: printInfo must hold a PrintInfo, as SetDocumentPrintInfo stores it.
PrintInfo* DocumentPrintInfo(const NMRdocument& doc) { return static_cast<PrintInfo*>(doc.printInfo.get()); }

// Installs a new object, so pointers and references obtained earlier may dangle.
void SetDocumentPrintInfo(NMRdocument& doc, const PrintInfo& info) { doc.printInfo = std::make_shared<PrintInfo>(info); }

PrintInfo& SharedPrintInfo() { return gShared; }

void RestorePrintInfo(NMRdocument* doc, const std::vector<uint8_t>& data) {
  PrintInfo info = DecodePrintInfo(data);
  if (doc)
    SetDocumentPrintInfo(*doc, info);
  else
    gShared = std::move(info);
}

std::optional<std::vector<uint8_t>> StorePrintInfo(const NMRdocument& doc) {
  if (const PrintInfo* info = DocumentPrintInfo(doc)) return EncodePrintInfo(*info);
  return std::nullopt;
}

PrintInfo& EnsurePrintInfo(NMRdocument& doc) {
  if (!doc.printInfo) {
    if (!gSharedLoaded) {
      // Set even when nothing is stored, so the defaults are consulted once at most.
      gSharedLoaded = true;
      const PValue* stored = StandardUserDefaults().objectForKey(kPrintInfoDefault);
      if (stored && stored->data()) RestorePrintInfo(nullptr, *stored->data());
    }
    SetDocumentPrintInfo(doc, gShared);
  }
  return *DocumentPrintInfo(doc);
}

void KeepAsSharedPrintInfo(const NMRdocument& doc) {
  const PrintInfo* info = DocumentPrintInfo(doc);
  if (!info) return;
  gShared = *info;
  // Keeps a later EnsurePrintInfo from reading the defaults over this set-up.
  gSharedLoaded = true;
  StandardUserDefaults().setObject(kPrintInfoDefault, PValue::Data(EncodePrintInfo(*info)));
  StandardUserDefaults().synchronize();
}

PageSize GetAdjustedPageRect(const NMRdocument& doc) {
  const PrintInfo* info = DocumentPrintInfo(doc);
  if (!info) return {};
  const double w = info->sheetWidth() - info->margins[0] - info->margins[2];
  const double h = info->sheetHeight() - info->margins[1] - info->margins[3];
  // Default A4 gives 559 by 806. The negated form also rejects NaN.
  if (!(w > 0) || !(h > 0)) return {};
  return {w, h};
}
