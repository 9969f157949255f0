// The Orle-MR importer: a 512-byte big-endian header with three dimension records, the points
// as big-endian floats, an integral table after them, and the phases and notes in resources.
#include "import/orle.h"

#include <cmath>
#include <new>

#include "core/integrals.h"
#include "import/bytefields.h"
#include "import/filepaths.h"
#include "import/importers.h"

namespace {

constexpr uint32_t kHeaderBytes = 512;
constexpr uint32_t OSTypeOf(const char (&c)[5]) { return OSType(c); }

struct DimensionRecord {
  int32_t points = 0, processed = 0;
  float width = 0, lowest = 0, carrier = 0;  // Hz, Hz, MHz
  uint16_t quadrature = 0, mode = 0;
};

DimensionRecord ReadRecord(const ByteFields& h, size_t at) {
  return {h.s32(at), h.s32(at + 4), h.f32(at + 8), h.f32(at + 12), h.f32(at + 16), h.u16(at + 20), h.u16(at + 22)};
}

// Acquisition-mode code of frame i of n dimensions with points, e the last of them.
int8_t ModeCode(const DimensionRecord& r, int i, int n, int e) {
  const bool opposite = r.quadrature & 0x8;
  const int q = r.quadrature & ~0x8;
  const bool m = r.mode & 0x2, real = r.mode & 0x1;
  if (n > 1 && m) return real ? 2 : 0;
  if (i == e) return opposite ? 32 : 3;
  if (q == 0) return m ? 2 : 1;
  if (q == 421) return opposite ? 34 : 6;
  if (m) return 3;
  if (opposite) return 33;
  return real ? 4 : 5;
}

// 6a. The stored baseline polynomial as the plan's first step.
PlanStep Baseline(const ByteFields& h, double scale) {
  PlanStep step;
  step.key = PlanStep::Key(1, kPolynomial);
  PolynomialStep poly;
  poly.order = -1;
  if (h.u8(139) == 1)
    for (int k = 0; k < 6; ++k) {
      float c = h.f32(140 + 4 * static_cast<size_t>(k));
      poly.coefficients[k] = std::isfinite(c) ? c * scale : 0;
      if (poly.coefficients[k] != 0) poly.order = static_cast<int8_t>(k);
    }
  step.body = poly;
  return step;
}

// 6b. The integral table: 8-byte entries with the two ends in processed points.
void Integrals(FID& fid, const std::string& file, uint64_t fileSize, int32_t O, int32_t L, const OrleAxes& axes) {
  if (L <= 0 || O < 0 || kHeaderBytes + uint64_t(O) + uint64_t(L) > fileSize) return;
  std::string table;
  if (!ReadFileBytes(file, kHeaderBytes + uint64_t(O), static_cast<size_t>(L), table)) return;
  const ByteFields t(std::move(table), false);
  IntegralList list;
  for (size_t at = 0; at + 8 <= t.size(); at += 8) {
    IntegralRegion r;
    r.xHigh = static_cast<float>(axes.x(t.u16(at + 2)));
    r.xLow = static_cast<float>(axes.x(t.u16(at + 6)));
    r.zLow = 0;  // no end points for the tilt
    InsertIntegral(list, r);
  }
  fid.oldIntegrals = std::move(list);
}

// 8. The phases of the dimensions with points.
void Phases(FID& fid, const std::vector<Resource>& resources) {
  for (const Resource& r : resources) {
    if (r.type != OSTypeOf("Phas") || r.id < 1 || r.id > 3 || r.data.size() < 8) continue;
    NMRFrame& f = fid.frame[r.id];
    if (f.pts <= 1) continue;
    const ByteFields p(std::string(r.data.substr(0, 8)), false);
    if (std::isfinite(p.f32(0)) && std::isfinite(p.f32(4))) {
      f.ph[0] = p.f32(0);
      f.ph[1] = p.f32(4);
    }
  }
}

std::unique_ptr<FID> Import(const std::string& file) {
  // 1. The header.
  std::string bytes;
  const std::optional<uint64_t> size = FileSize(file);
  if (!size || !ReadFileBytes(file, 0, kHeaderBytes, bytes)) return nullptr;
  const ByteFields h(std::move(bytes), false);
  if (h.s32(0) != 32) return nullptr;

  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->version = 141;
  fid->numberType = kFloat32;
  fid->header = kHeaderBytes;
  // 2. Flags and level.
  if (h.u16(128) != 0) fid->flags |= kFIDMagnitude;
  if (h.u16(130) != 0) fid->flags |= kFIDRealOnly;
  fid->tIndex = static_cast<int8_t>(h.u8(133));
  if (fid->tIndex < 0 || fid->tIndex > 3) return nullptr;

  // 3. Frames, and the conversions of the last two dimensions with points.
  DimensionRecord records[4];
  OrleAxes axes;
  int e = 0;
  for (int i = 1; i <= 3; ++i) {
    const DimensionRecord& r = records[i] = ReadRecord(h, 32 + 24 * static_cast<size_t>(i - 1));
    NMRFrame& f = fid->frame[i];
    f.pts = r.points;
    if (r.points <= 1) {
      f.MHz = std::isfinite(r.carrier) ? r.carrier : 0;
      continue;
    }
    // A dimension with points and no carrier has no axis.
    if (!(r.carrier > 0) || !std::isfinite(r.width) || !std::isfinite(r.lowest)) return nullptr;
    f.range = r.width / r.carrier;
    f.start = r.lowest / r.carrier;
    f.MHz = r.carrier;
    if (!std::isfinite(f.range) || !std::isfinite(f.start)) return nullptr;
    if (r.processed <= 15) f.atom = f.lower = '.';
    ++axes.dimensions;
    axes.hi2 = axes.hi;
    axes.step2 = axes.step;
    axes.hi = (double(r.width) + r.lowest) / r.carrier;
    axes.step = r.processed != 0 ? -(double(r.width) / r.carrier) / r.processed : 0;
    axes.scale = double(r.processed) * 32 / r.points;
    e = i;
  }
  if (e == 0) return nullptr;  // no dimension with points: no spectrum
  // The file holds the points the frames promise.
  uint64_t values = fid->flags & kFIDRealOnly ? 1 : 2;
  for (int i = 1; i <= 3; ++i) values *= static_cast<uint64_t>(std::max(records[i].points, 1));
  if (kHeaderBytes + 4 * values > *size) return nullptr;
  // 4. Acquisition modes.
  for (int i = 1; i <= 3; ++i) fid->FTpref[i] = ModeCode(records[i], i, axes.dimensions, e);
  // 5. The time shift of the last dimension.
  const float shift = h.f32(508);
  fid->frame[e].timeshift = std::isfinite(shift) ? 0.0f - shift : 0;  // no shift: +0
  // A processed size of 0 gives no conversion of stored positions.
  const bool positions = records[e].processed > 0 && (axes.dimensions == 1 || axes.step2 != 0);

  // 6. One-dimensional data: the baseline and the integrals.
  if (axes.dimensions == 1) {
    fid->extra = Baseline(h, axes.scale);
    fid->flags |= kFIDOldFormatExtras | kFIDOldExtrasWaiting;
    if (positions) Integrals(*fid, file, *size, h.s32(4), h.s32(8), axes);
  }

  // 7.-9. The resource fork: phases and notes.
  std::optional<std::string> fork = ReadResourceFork(file);
  if (!fork) return fid;
  std::optional<std::vector<Resource>> resources = ParseResourceMap(*fork);
  if (!resources) return fid;
  Phases(*fid, *resources);
  if (positions) TakeOrleNotes(*fid, *resources, axes);
  return fid;
}

}  // namespace

std::unique_ptr<FID> OrleFile(const std::string& file) {
  try {
    return Import(file);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
