// Ranking the flavours of a pasted item.
#include "document/pasteitems.h"

#include "core/integrals.h"
#include "document/clipboard.h"
#include "platform/textcodec.h"

int FlavourRank(const std::string& type, bool cdx) {
  if (type == kFileURLFlavour) return kRankFileURL;
  if (type == kRegionsFlavour) return kRankRegions;
  if (type == kPageFlavour) return kRankPage;
  if (type == kMolFlavour) return kRankMol;
  // Without cdx the drawing ranks like an unknown type, so another flavour of the item is used
  // instead.
  if (type == kCDXFlavour) return cdx ? kRankCDX : kRankNone;
  if (type == kPNGFlavour) return kRankPng;
  if (type == kPDFFlavour) return kRankPdf;
  if (type == kJPEGFlavour) return kRankJpeg;
  if (type == kTIFFFlavour) return kRankTiff;
  if (type == kArrowFlavour) return kRankArrow;
  if (type == kUTF16PlainText) return kRankUnicode;
  if (type == kUTF8PlainText || type == kMacPlainText) return kRankText8;
  return kRankNone;
}

// One pass in pasteboard order. Only a strictly higher rank replaces best, so the first of equals
// stays: UTF-8 text followed by Mac text, both rank 1, keeps the UTF-8 one. The pointers refer
// into item.flavours, so the item must outlive the summary unchanged. When no flavour ranks, best
// stays null.
ItemSummary SummarizeItem(const PasteboardItem& item, bool cdx) {
  ItemSummary s;
  for (const auto& f : item.flavours) {
    if (f.type == kLabelFlavour) {
      s.raw = FindCopiedLabel(f.data);
      continue;
    }
    if ((f.type == kUTF8PlainText || f.type == kMacPlainText) && !s.text8) s.text8 = &f;
    if (f.type == kTIFFFlavour && !s.tiff) s.tiff = &f;
    // A CDX drawing counts only while nothing better than a PNG was found.
    if (f.type == kCDXFlavour && s.rank > kRankPng) continue;
    const int rank = FlavourRank(f.type, cdx);
    if (rank > s.rank) {
      s.rank = rank;
      s.best = &f;
    }
  }
  return s;
}

