// The MestReNova importer: walks a document's pages, then their items, to the first NMR item
// (type 109) and describes its first spectrum: the processed record and the time-domain record
// that follows it, each with seven dimension slots and the position of its 32-bit float points.
#include <cmath>
#include <new>

#include "core/preferences.h"
#include "import/importers.h"
#include "import/mnovawalk.h"
#include "import/vendorfields.h"

namespace {

constexpr int32_t kNMRItem = 109;
constexpr int kSlots = 7;

struct MnovaDimension {
  int32_t points = 0;
  float MHz = 0, lowest = 0, width = 0, time = 0;  // MHz, Hz, Hz, time value
  uint8_t nucleus[256] = {};
};

// One data record of a spectrum.
struct MnovaDataBlock {
  MnovaDimension dimension[kSlots];
  int32_t realOnly = 0, tIndex = -1, dimensions = 0;
  uint64_t dataOffset = 0;
  int32_t dataLength = 0, dataFlags = 0;
  bool hasPoints = false;
};

// The page list: its count of pages. Positions the walker at it.
int32_t mnovaSeekPagesBlock(MnovaWalker& w, uint64_t& pageList) {
  w.seek(0);
  mnovaSkipBytes(w, 27);
  for (int k = 0; k < 3; ++k) mnovaSkipDataBlock(w);
  w.readInt();
  for (int k = 0; k < 2; ++k) mnovaSkipDataBlock(w);
  w.readInt();
  pageList = w.position();
  return w.readInt();
}

// Page i's item list and its count of items; false when i is not below the page count.
bool mnovaSeekPageBlock(MnovaWalker& w, uint64_t pageList, int32_t i, uint64_t& itemList, int32_t& items) {
  w.seek(pageList);
  if (i >= w.readInt()) return false;
  w.readInt();
  for (int32_t p = 0; p < i && w.ok(); ++p) {
    mnovaSkipDataBlock(w);
    mnovaSkipDataBlock(w);
  }
  mnovaSkipDataBlock(w);
  w.readInt();
  mnovaSkipDataBlock(w);
  mnovaSkipDataBlock(w);
  mnovaSkipBytes(w, 16);
  mnovaSkipDataBlock(w);
  w.readInt();
  itemList = w.position();
  items = w.readInt();
  return w.ok();
}

// The type of item j of an item list, with the walker at the item's content.
bool mnovaSeekItemBlock(MnovaWalker& w, uint64_t itemList, int32_t j, int32_t& type) {
  w.seek(itemList);
  if (j >= w.readInt()) return false;
  w.readInt();
  for (int32_t k = 0;; ++k) {
    mnovaSkipDataBlock(w);
    w.readInt();
    type = w.readInt();
    if (k == j || !w.ok()) break;
    mnovaSkipBytes(w, -8);
    mnovaSkipDataBlock(w);
  }
  return w.ok();
}

// From an NMR item's content to its spectrum list.
bool mnovaSeekNMRItemDataBlock(MnovaWalker& w) {
  mnovaSkipBytes(w, 16);
  for (int k = 0; k < 3; ++k) mnovaSkipDataBlock(w);
  w.readInt();
  mnovaSkipDataBlock(w);
  const uint64_t q = w.position();
  w.readInt();
  mnovaSkipDataBlock(w);
  if (w.readInt() != 0) {  // the number of spectra follows (not used)
    for (int k = 0; k < 3; ++k) mnovaSkipDataBlock(w);
    mnovaSkipBytes(w, 7);
    w.readInt();
  }
  w.seek(q);
  mnovaSkipDataBlock(w);
  w.readInt();
  return w.ok();
}

void mnovaFillNMRSpectrumDataBlock(MnovaWalker& w, MnovaDataBlock& r) {
  r = MnovaDataBlock{};
  w.readInt();
  const uint64_t d = w.position();
  if (w.readInt() != 0 && w.readInt() != 0) {
    mnovaSkipDataBlock(w);
    r.tIndex = w.readInt();
  }
  w.seek(d);
  mnovaSkipDataBlock(w);
  r.dimensions = w.readInt();
  if (r.tIndex == -1) r.tIndex = r.dimensions;
  r.realOnly = w.readByte();
  mnovaSkipBytes(w, 4);
  for (MnovaDimension& dim : r.dimension) {
    if (w.readInt() != 0) {
      if (w.readInt() != 0) {
        mnovaSkipDataBlock(w);
        mnovaReadWStr(w, dim.nucleus);
      }
      mnovaSkipBytes(w, 1);
    }
    dim.lowest = w.readReal();
    dim.MHz = w.readReal();
    mnovaSkipBytes(w, 4);
    dim.points = w.readInt();
    dim.width = w.readReal();
    dim.time = w.readReal();
  }
  w.readInt();
  mnovaSkipDataBlock(w);
  if (w.readByte() == 0) return;
  w.readByte();
  w.readInt();
  r.dataLength = w.readInt();
  r.dataFlags = w.readByte();
  r.dataOffset = w.position();
  if (r.dataLength < 0) return;
  mnovaSkipBytes(w, r.dataLength);
  r.hasPoints = w.ok();
}

// Spectrum `index` of the spectrum list: its processed record a and time-domain record b.
bool mnovaSeekNMRSpectrumBlock(MnovaWalker& w, int index, MnovaDataBlock& a, MnovaDataBlock& b) {
  for (int k = 0; k < 8 * index; ++k) mnovaSkipDataBlock(w);
  const uint64_t s = w.position();
  if (w.readInt() != 0) {
    mnovaSkipDataBlock(w);
    w.readInt();
    mnovaSkipDataBlock(w);
    mnovaSkipBytes(w, 9);
    w.readInt();
  }
  w.seek(s);
  mnovaSkipDataBlock(w);
  mnovaFillNMRSpectrumDataBlock(w, a);
  mnovaFillNMRSpectrumDataBlock(w, b);
  mnovaSkipDataBlock(w);
  mnovaSkipDataBlock(w);
  w.readInt();
  const uint64_t t = w.position();
  mnovaSkipDataBlock(w);
  w.readInt();
  w.seek(t - 4);
  mnovaSkipDataBlock(w);
  mnovaSkipDataBlock(w);
  mnovaSkipBytes(w, 12);
  a.tIndex = w.readInt();
  return w.ok();
}

// The nucleus from the first six bytes of its text: the last capital and last small letter, and
// the digits read as one number ("13C" as UTF-16 gives mass 13, C).
void ReadNucleusText(const uint8_t (&text)[256], NMRFrame& frame) {
  int mass = 0;
  for (int i = 0; i < 6; ++i) {
    uint8_t c = text[i];
    if (c >= 'A' && c <= 'Z') frame.atom = c;
    else if (c >= 'a' && c <= 'z') frame.lower = c;
    else if (c >= '0' && c <= '9') mass = std::min(mass * 10 + (c - '0'), 255);
  }
  frame.mass = static_cast<uint8_t>(mass);
}

std::unique_ptr<FID> Describe(const std::string& path, const MnovaDataBlock& record) {
  if (record.dimensions <= 0 || record.dimensions > 3) return nullptr;
  if (record.tIndex < 0 || record.tIndex > record.dimensions) return nullptr;
  auto fid = std::make_unique<FID>();
  fid->file = path;
  fid->version = 141;
  fid->flags = static_cast<uint32_t>(record.dataFlags & 0x1) | (record.realOnly ? kFIDRealOnly : 0u);
  fid->tIndex = static_cast<int8_t>(record.tIndex);
  fid->numberType = kFloat32;
  fid->header = static_cast<uint32_t>(std::min<uint64_t>(record.dataOffset, UINT32_MAX));
  if (fid->header != record.dataOffset) return nullptr;
  for (int k = 1; k <= record.dimensions; ++k) {
    const MnovaDimension& dim = record.dimension[k];
    NMRFrame& frame = fid->frame[k];
    if (dim.points < 1 || dim.points > INT32_MAX / 8 || !(dim.MHz > 0) || !std::isfinite(dim.MHz) ||
        !std::isfinite(dim.lowest) || !std::isfinite(dim.width) || !std::isfinite(dim.time))
      return nullptr;
    frame.pts = dim.points;
    fid->blockSize = static_cast<uint32_t>(dim.points) * 4;
    frame.MHz = dim.MHz;
    frame.start = dim.lowest / dim.MHz;
    frame.range = dim.width / dim.MHz;
    frame.timeshift = -dim.time;
    fid->FTpref[k] = dim.time == 0 ? 32 : 1;
    ReadNucleusText(dim.nucleus, frame);
    if (!std::isfinite(frame.start) || !std::isfinite(frame.range)) return nullptr;
  }
  // The record must hold the points its dimensions promise.
  auto promised = PromisedBytes(*fid);
  if (!promised || *promised - fid->header > static_cast<uint64_t>(record.dataLength)) return nullptr;
  return fid;
}

std::unique_ptr<FID> Import(const std::string& path) {
  MnovaWalker w(path);
  if (!w.ok()) return nullptr;
  uint64_t pageList = 0;
  const int32_t pages = mnovaSeekPagesBlock(w, pageList);
  // The first NMR item, in page order and item order.
  bool found = false;
  for (int32_t i = 0; i < pages && w.ok() && !found; ++i) {
    uint64_t itemList = 0;
    int32_t items = 0;
    if (!mnovaSeekPageBlock(w, pageList, i, itemList, items)) return nullptr;
    for (int32_t j = 0; j < items && !found; ++j) {
      int32_t type = 0;
      if (!mnovaSeekItemBlock(w, itemList, j, type)) return nullptr;
      found = type == kNMRItem;
    }
  }
  if (!found || !mnovaSeekNMRItemDataBlock(w)) return nullptr;
  MnovaDataBlock a, b;
  if (!mnovaSeekNMRSpectrumBlock(w, 0, a, b)) return nullptr;
  // The processed record, or the time-domain one; a record without points never describes the
  // file's own bytes: the processed record stands in when it has points.
  const bool processed = global && global->has(kPrefReadProcessedData);
  const MnovaDataBlock* record = processed ? &a : &b;
  if (!record->hasPoints) record = a.hasPoints ? &a : nullptr;
  if (!record) return nullptr;
  return Describe(path, *record);
}

}  // namespace

std::unique_ptr<FID> MnovaFile(const std::string& path) {
  try {
    return Import(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
