#include <optional>

#include "document/documenthooks.h"
#include "document/nmrdocument.h"
#include "document/pagecommands.h"
#include "document/pagecomposition.h"

namespace {

// Sets a document flag for its lifetime and clears it at the end, however the job ended.
class FlagFor {
 public:
  FlagFor(NMRdocument& doc, uint16_t bit) : doc_(doc), bit_(bit) { doc_.flags |= bit_; }
  ~FlagFor() { doc_.flags &= static_cast<uint16_t>(~bit_); }
  FlagFor(const FlagFor&) = delete;
  FlagFor& operator=(const FlagFor&) = delete;

 private:
  NMRdocument& doc_;
  uint16_t bit_;
};

PageSize SizeOf(const NMRdocument& doc) {
  if (!doc.page) return {};
  return {static_cast<double>(doc.page->width), static_cast<double>(doc.page->height)};
}

}  // namespace

bool PrintDocument(NMRdocument& doc, const PagedDevice& device) {
  const int count = NumberOfPages(doc);
  if (count < 1 || !device) return false;
  const int saved = doc.pageNumber;
  bool ok = false;
  {
    // The first sheet sets the printing flag; it lasts until the job ends.
    std::optional<FlagFor> printing;
    ok = device(
        count,
        [&](int i) {
          if (!printing) printing.emplace(doc, kDocPrinting);
          TurnPage(doc, i + 1);
          return SizeOf(doc);
        },
        [&](DrawContext& ctx, int) { DrawInContext(doc, ctx, 0); });
  }
  if (saved != doc.pageNumber) TurnPage(doc, saved);
  Refresh(doc, 1);
  return ok;
}

std::vector<uint8_t> PageAsPDF(NMRdocument& doc) {
  const PageSize size = SizeOf(doc);
  if (!(size.width > 0 && size.height > 0)) return {};
  FlagFor copying(doc, kDocPDFCopy);
  return MakePDF(size.width, size.height, 1, [&](DrawContext& ctx, int) { DrawInContext(doc, ctx, 0); });
}
