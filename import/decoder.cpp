#include "import/decoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/phase.h"
#include "import/textloaders.h"
#include "platform/services.h"

namespace {

constexpr int kNoMemory = -108;
constexpr int kReadError = -36;  // I/O error
constexpr int kEndOfFile = -39;  // the file is shorter than the frames promise
constexpr int kBadParameter = -50;
constexpr int64_t kMaxValues = int64_t(1) << 34;  // 64 GB of floats: beyond any spectrum

void AlertReadFailure() {
  RunSimpleAlert("Failed to Read the file", "Error found while trying to read the data-points");
}

// An open file descriptor that closes itself.
struct Fork {
  int fd = -1;
  ~Fork() {
    if (fd >= 0) ::close(fd);
  }
};

int ReadFully(int fd, uint8_t* dest, size_t length) {
  size_t done = 0;
  while (done < length) {
    ssize_t r = ::read(fd, dest + done, length - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return kReadError;
    }
    if (r == 0) return kEndOfFile;
    done += static_cast<size_t>(r);
  }
  return 0;
}

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

int32_t BigS32(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}
int16_t BigS16(const uint8_t* p) { return static_cast<int16_t>((uint16_t(p[0]) << 8) | p[1]); }

// Bytes per stored sample, and bytes of float storage each stored byte becomes.
struct SampleShape {
  int bytes;          // on disk
  int64_t stepNum;    // destination step per block = blockSize * stepNum / stepDen bytes
  int64_t stepDen;
};

SampleShape ShapeOf(uint8_t type) {
  switch (type) {
    case kInt16:
    case kXEasy16: return {2, 2, 1};
    case kInt24: return {3, 4, 3};
    case kFloat64: return {8, 1, 1};
    default: return {4, 1, 1};
  }
}

// Converts the raw samples of one block of length bytes, held in the block's float area (see
// ReadFID), to floats in place at the start of the area.
void ConvertBlock(uint8_t* area, int64_t length, uint8_t type, bool little) {
  float* out = reinterpret_cast<float*>(area);
  const int64_t count = length / ShapeOf(type).bytes;
  switch (type) {
    case kInt32: {
      for (int64_t i = 0; i < count; ++i) {
        uint32_t w;
        std::memcpy(&w, area + 4 * i, 4);
        if (!little) w = Swap32(w);
        out[i] = static_cast<float>(static_cast<int32_t>(w));
      }
      break;
    }
    case kFloat32: {
      if (!little)
        for (int64_t i = 0; i < count; ++i) {
          uint32_t w;
          std::memcpy(&w, area + 4 * i, 4);
          w = Swap32(w);
          std::memcpy(area + 4 * i, &w, 4);
        }
      break;
    }
    case kFloat64: {
      // Swapped in 4-byte units here (a value may straddle two blocks); the halves are
      // exchanged after the whole read.
      if (!little)
        for (int64_t i = 0; i < length / 4; ++i) {
          uint32_t w;
          std::memcpy(&w, area + 4 * i, 4);
          w = Swap32(w);
          std::memcpy(area + 4 * i, &w, 4);
        }
      break;
    }
    case kInt16: {
      const uint8_t* raw = area + 2 * count;  // second half of the area
      for (int64_t i = 0; i < count; ++i) {
        uint16_t h;
        std::memcpy(&h, raw + 2 * i, 2);
        if (!little) h = static_cast<uint16_t>((h >> 8) | (h << 8));
        out[i] = static_cast<float>(static_cast<int16_t>(h));
      }
      break;
    }
    case kXEasy16: DecodeXEasy16(out, area + 2 * count, count); break;
    case kInt24: Extend24Bits(out, area + count, count, little); break;
    default: break;
  }
}

// One Varian block: its 28-byte header, then length bytes of samples converted into dest. The
// sample width (2 or 4 bytes) is the descriptor's, which sized dest; within 4-byte samples the
// block's status tells floats from 32-bit integers (neither: floats, as the file header says).
int VarianBlock(int fd, int64_t length, uint8_t* dest, int width) {
  uint8_t h[28];
  if (int e = ReadFully(fd, h, sizeof h)) return e;
  int16_t scale = BigS16(h);
  int16_t status = BigS16(h + 2);
  int32_t scans = BigS32(h + 8);
  bool ints32 = width == 4 && (status & 0x4) && !(status & 0x8);
  bool floats = width == 4 && !ints32;
  int64_t samples = floats || ints32 ? length / 4 : length / 2;
  float* out = reinterpret_cast<float*>(dest);
  if (scans <= 0) {
    // An empty block: zeros, and its samples are skipped.
    std::memset(dest, 0, static_cast<size_t>(floats || ints32 ? length : 2 * length));
    if (::lseek(fd, length, SEEK_CUR) < 0) return kReadError;
    return 0;
  }
  uint8_t* raw = floats || ints32 ? dest : dest + length;
  if (int e = ReadFully(fd, raw, static_cast<size_t>(length))) return e;
  for (int64_t i = 0; i < samples; ++i) {
    if (floats) {
      uint32_t w;
      std::memcpy(&w, raw + 4 * i, 4);
      w = Swap32(w);
      std::memcpy(&out[i], &w, 4);
    } else if (ints32) {
      out[i] = static_cast<float>(BigS32(raw + 4 * i));
    } else {
      out[i] = static_cast<float>(BigS16(raw + 2 * i));
    }
  }
  if (scale != 0) {
    float factor = std::ldexp(1.0f, std::abs(scale));
    for (int64_t i = 0; i < samples; ++i) out[i] *= factor;
  }
  return 0;
}

bool ValidIndexes(const FID& fid) {
  int8_t x = fid.Xindex, y = fid.Yindex, z = fid.Zindex;
  auto ok = [](int8_t d) { return d >= 0 && d <= 3; };
  if (!ok(x) || !ok(y) || !ok(z) || x == 0) return false;
  if (y != 0 && y == x) return false;
  if (z != 0 && (z == x || z == y || y == 0)) return false;
  return true;
}

// How a block matrix lies in the file: each part (real, then imaginary) holds `blocks`
// sub-matrices of `rows` rows of X points (two for a Jeol Delta phase-sensitive 2D: its two
// halves of rows), each made of whole B x B tiles in row order, each tile row by row. An axis
// that does not fill its last tile (one shorter than a tile) is padded to it in the file.
struct TileLayout {
  int64_t B = 0, X = 0, rows = 0, blocks = 1;
  int64_t paddedX() const { return (X + B - 1) / B * B; }
  int64_t paddedRows() const { return (rows + B - 1) / B * B; }
  int64_t stored() const { return paddedX() * paddedRows() * blocks; }  // values of one part
};

// The layout of a block matrix of `perPart` values per part; false when it has no tiles.
bool TileLayoutOf(const FID& fid, int64_t perPart, TileLayout& t) {
  const uint32_t blockSize = fid.blockSize ? fid.blockSize : 0x100000;
  t.B = static_cast<int64_t>(std::sqrt(blockSize / 8.0) + 0.1);
  t.X = fid.frame[fid.Xindex].pts;
  if (t.B <= 0 || t.X <= 0) return false;
  const int64_t rows = perPart / t.X;
  t.blocks = (fid.flags & kFIDJeolPhaseSensitive2D) && rows % 2 == 0 ? 2 : 1;
  t.rows = rows / t.blocks;
  return true;
}

// The tiles of one part (t.stored() values) back into rows, without the padding.
std::vector<float> Untile(const std::vector<float>& part, const TileLayout& t) {
  std::vector<float> out(static_cast<size_t>(t.X * t.rows * t.blocks));
  const float* src = part.data();
  for (int64_t b = 0; b < t.blocks; ++b)
    for (int64_t r = 0; r < t.paddedRows(); r += t.B)
      for (int64_t x = 0; x < t.paddedX(); x += t.B)
        for (int64_t row = r; row < r + t.B; ++row, src += t.B) {
          if (row >= t.rows || x >= t.X) continue;
          const int64_t count = std::min(t.B, t.X - x);
          std::memcpy(out.data() + (b * t.rows + row) * t.X + x, src, static_cast<size_t>(count) * sizeof(float));
        }
  return out;
}

}  // namespace

void Extend24Bits(float* dest, const uint8_t* raw, int64_t count, bool little) {
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* b = raw + 3 * i;
    int32_t v = little ? (b[0] | (b[1] << 8) | (b[2] << 16)) : ((b[0] << 16) | (b[1] << 8) | b[2]);
    if (v & 0x800000) v -= 0x1000000;
    dest[i] = static_cast<float>(v);
  }
}

void DecodeXEasy16(float* dest, const uint8_t* raw, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    int a = raw[2 * i];
    int c = raw[2 * i + 1];
    if (a == 0 || a > 95) {
      dest[i] = 0;
      continue;
    }
    int sign = a <= 47 ? 1 : -1;
    int k = a <= 47 ? a - 1 : 95 - a;
    double f = k % 2 == 0 ? 0.0013869625520110957 : 0.0019614612515576908;
    dest[i] = static_cast<float>(sign * (c + 615) * f * std::ldexp(1.0, k / 2));
  }
}

void ConvertFromVax(float* values, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    uint32_t w;
    std::memcpy(&w, &values[i], 4);
    uint32_t sign = (w >> 15) & 1;
    int exponent = static_cast<int>((w >> 7) & 0xFF);
    if (exponent == 0) {  // VAX zero (and the reserved operand): nothing to scale
      values[i] = 0;
      continue;
    }
    uint32_t mantissa = (((w << 16) | (w >> 16)) & 0x7FFFFF) | 0x800000;
    double v = 2.0 * mantissa * std::ldexp(1.0, exponent - 133);
    values[i] = static_cast<float>(sign ? -v : v);
  }
}

float MeasureTimeShift(const float* data, int64_t size, int64_t start) {
  if (start < 1 || start + 30 + 5 > size) return 0;
  int64_t a = 0;
  float best = -1;
  for (int64_t i = 0; i < 30; ++i) {
    float m = std::fabs(data[start + i]);
    if (m > best) {
      best = m;
      a = i;
    }
  }
  // The jump that ends the delay, next to the largest point.
  for (int j = 1; j <= 8; ++j) {
    int64_t p = start + a - 4 + j - 1;
    if (p < 0 || p + 1 >= size || data[p] == 0) continue;
    if (std::fabs((data[p + 1] - data[p]) / data[p]) > 4) return static_cast<float>(start + a - 4 + j);
  }
  // A flat FID (noisy, or slowly decaying) has its largest point anywhere: take the first jump
  // of the window to a point of the size of the signal.
  for (int64_t p = start - 1; p < start + 29; ++p) {
    float m0 = std::fabs(data[p]), m1 = std::fabs(data[p + 1]);
    if (m1 >= 0.25f * best && m1 > 5 * m0) return static_cast<float>(p + 1);
  }
  return 0;
}

void UnShufflePipe(float* data, float* imaginary, int64_t L, int64_t n) {
  if (L <= 0) return;
  int64_t rows = n / (2 * L);
  std::vector<float> row(static_cast<size_t>(L));
  for (int64_t r = 0; r < rows; ++r) {
    const float* src = data + 2 * r * L;
    std::memcpy(imaginary + r * L, src + L, static_cast<size_t>(L) * sizeof(float));
    std::memmove(data + r * L, src, static_cast<size_t>(L) * sizeof(float));
  }
}

void UnShuffleCube(float* part, const NMRFrame frames[4], bool paired) {
  const int64_t X = frames[3].pts, Y = frames[2].pts, Z = frames[1].pts;
  const int64_t unitRows = paired ? 2 : 1;
  if (X <= 0 || Y <= 0 || Z < 2 || Y % unitRows != 0) return;
  const int64_t unit = unitRows * X;        // values per unit
  const int64_t units = 2 * Y / unitRows;   // units per region
  std::vector<float> region(static_cast<size_t>(2 * Y * X));
  for (int64_t r = 0; r < Z / 2; ++r) {
    float* base = part + r * 2 * Y * X;
    float* a = region.data();
    float* b = region.data() + Y * X;
    for (int64_t u = 0; u < units; ++u) {
      float*& dst = u % 2 == 0 ? a : b;
      std::memcpy(dst, base + u * unit, static_cast<size_t>(unit) * sizeof(float));
      dst += unit;
    }
    std::memcpy(base, region.data(), region.size() * sizeof(float));
  }
}

bool UntileSubMatrices(std::vector<float>& data, const int64_t n[3], const int64_t tile[3]) {
  int64_t t[3];
  bool tiled = false;
  for (int k = 0; k < 3; ++k) {
    if (n[k] <= 0) return false;
    t[k] = tile[k] > 0 && tile[k] < n[k] ? tile[k] : n[k];
    if (n[k] % t[k] != 0) return false;
    tiled |= t[k] != n[k];
  }
  const int64_t total = n[0] * n[1] * n[2];
  if (!tiled) return true;
  if (static_cast<int64_t>(data.size()) < total) return false;
  std::vector<float> out(data.size());
  const float* src = data.data();
  for (int64_t tz = 0; tz < n[2] / t[2]; ++tz)
    for (int64_t ty = 0; ty < n[1] / t[1]; ++ty)
      for (int64_t tx = 0; tx < n[0] / t[0]; ++tx)
        for (int64_t z = 0; z < t[2]; ++z)
          for (int64_t y = 0; y < t[1]; ++y) {
            float* dst = out.data() + ((tz * t[2] + z) * n[1] + ty * t[1] + y) * n[0] + tx * t[0];
            std::memcpy(dst, src, static_cast<size_t>(t[0]) * sizeof(float));
            src += t[0];
          }
  std::copy(data.begin() + total, data.end(), out.begin() + total);
  data.swap(out);
  return true;
}

void RanceShuffle(float* R, float* I, const NMRFrame frames[4]) {
  const int64_t P = int64_t(frames[2].pts) * frames[3].pts;
  const int64_t Z = frames[1].pts;
  for (int64_t k = 0; k < Z / 2; ++k) {
    float* A = R + 2 * k * P;
    float* C = R + (2 * k + 1) * P;
    float* B = I + 2 * k * P;
    float* D = I + (2 * k + 1) * P;
    for (int64_t i = 0; i < P; ++i) {
      float a = A[i], b = B[i], c = C[i], d = D[i];
      A[i] = a - c;
      B[i] = b - d;
      C[i] = b + d;
      D[i] = -(a + c);
    }
  }
}

int ReadFID(FID& fid, Spectrum& s) {
  // 1. Frames, indexes, level.
  if (!ValidIndexes(fid)) {
    AlertReadFailure();
    return kBadParameter;
  }
  int64_t n = 1;
  for (int i = 0; i < 4; ++i) {
    if (fid.frame[i].pts <= 0) {
      AlertReadFailure();
      return kBadParameter;
    }
    n *= fid.frame[i].pts;
    if (n > kMaxValues) return kNoMemory;
  }
  // Square tiles: the file holds the padding of the last tiles too.
  const bool tiled = fid.flags & kFIDBlockMatrix;
  TileLayout tiles;
  if (tiled) {
    if (!TileLayoutOf(fid, n, tiles)) {
      AlertReadFailure();
      return kBadParameter;
    }
    n = tiles.stored();
    if (n > kMaxValues) return kNoMemory;
  }
  std::copy(std::begin(fid.frame), std::end(fid.frame), std::begin(s.frame));
  s.level = fid.tIndex;
  s.Xindex = fid.Xindex;
  s.Yindex = fid.Yindex;
  s.Zindex = fid.Zindex;
  std::copy(std::begin(fid.phaseable), std::end(fid.phaseable), std::begin(s.HyperShuffle));

  // 2. Flags.
  const bool realOnly = fid.flags & kFIDRealOnly;
  if (fid.flags & kFIDMagnitude) s.flags |= kSpecMagnitude;
  if (realOnly) {
    s.flags |= kSpecReal;
    if (fid.numberType == kSimulation) {
      s.flags |= kSpecSimulated;
      s.face = fid.oldNotes ? dynamic_cast<void*>(fid.oldNotes.get()) : nullptr;
    }
    if (fid.flags & kFIDDOSY) s.flags |= kSpecDOSY;
  } else {
    n *= 2;
    if (fid.flags & kFIDComplexConjugate) s.flags |= kSpecConjugate;
  }
  if (fid.phaseable[1] != 0) s.flags |= kSpecHypercomplex;
  if (fid.numberType == kFloat64) n *= 2;
  if (n > kMaxValues) return kNoMemory;

  // 3. The display buffer of a 1D spectrum.
  if (int e = InitializeSpectrum(s)) return e;

  // 4.-6. Points that do not come from a file.
  if (fid.numberType == kSimulation) return 0;
  if (fid.numberType == kBlank) {
    try {
      s.Rdata.assign(static_cast<size_t>(n), 0.0f);
    } catch (const std::bad_alloc&) {
      return kNoMemory;
    }
    int64_t m = n / 2;
    for (int64_t k = 0; k < m; ++k) s.Rdata[k] = static_cast<float>((k % 2 == 0 ? 1 : -1) * (m - 1 - k) * 4096.0);
    return 0;
  }
  // The points in memory stay with the descriptor: every reload (undo, replay) reads them again.
  if (fid.numberType == kInMemory) {
    if (const auto* points = std::get_if<std::vector<float>>(&fid.extra)) {
      try {
        s.Rdata = *points;
      } catch (const std::bad_alloc&) {
        return kNoMemory;
      }
    }
    return 0;
  }

  // 7. The file, block by block.
  const uint8_t type = fid.numberType;
  const bool text = type == kJCAMPText || type == kASCIIText;
  const bool varian = fid.flags & kFIDVarianBinary;
  const bool little = fid.flags & kFIDLittleEndian;
  if (!text && type > kXEasy16) {
    AlertReadFailure();
    return kBadParameter;
  }
  Fork fork;
  fork.fd = ::open(fid.file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fork.fd < 0) {
    AlertReadFailure();
    return -43;
  }
  struct stat st {};
  if (::fstat(fork.fd, &st) != 0 || ::lseek(fork.fd, fid.header, SEEK_SET) < 0) {
    AlertReadFailure();
    return kReadError;
  }
  const SampleShape shape = ShapeOf(type);
  // Values of 4 bytes that n counts; float64 counts twice.
  const int64_t samples = type == kFloat64 ? n / 2 : n;
  const int64_t bytesOnDisk = samples * shape.bytes;
  int64_t blockSize = fid.blockSize ? fid.blockSize : 0x100000;
  // Without headers between blocks the blocks only pace the reads: take a size that holds whole
  // samples of every width.
  const int64_t readBlock = !varian && fid.blockHeader == 0 ? 0x300000 : blockSize;
  if (!text) {
    // The file must hold every block the frames promise, checked before anything is allocated.
    if (blockSize % (type == kFloat64 ? 4 : shape.bytes) != 0 && (fid.blockHeader || varian)) {
      AlertReadFailure();
      return kBadParameter;
    }
    int64_t full = bytesOnDisk / readBlock, rest = bytesOnDisk % readBlock;
    int64_t need = fid.header + bytesOnDisk;
    if (varian)
      need += 28 * (full + (rest ? 1 : 0));
    else
      need += int64_t(fid.blockHeader) * (rest ? full : std::max<int64_t>(full - 1, 0));
    if (need > st.st_size) {
      AlertReadFailure();
      return kEndOfFile;
    }
  }
  std::vector<float> buf;
  try {
    buf.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }

  if (text) {
    std::FILE* f = ::fdopen(fork.fd, "rb");
    if (!f) {
      AlertReadFailure();
      return kReadError;
    }
    fork.fd = -1;  // the stream owns it now
    int e = type == kJCAMPText ? LoadJCAMPPoints(fid, f, buf.data(), n) : LoadASCIIPoints(fid, f, buf.data(), n);
    std::fclose(f);
    if (e != 0) {
      AlertReadFailure();
      return e;
    }
  } else {
    uint8_t* base = reinterpret_cast<uint8_t*>(buf.data());
    const int64_t full = bytesOnDisk / readBlock, rest = bytesOnDisk % readBlock;
    int64_t at = 0;  // byte offset of the block's float area in the buffer
    for (int64_t b = 0; b <= full; ++b) {
      int64_t length = b < full ? readBlock : rest;
      if (length == 0) break;
      uint8_t* area = base + at;
      if (varian) {
        if (int e = VarianBlock(fork.fd, length, area, shape.bytes == 2 ? 2 : 4)) {
          AlertReadFailure();
          return e;
        }
      } else {
        // Raw bytes at the start of the area (4 and 8 bytes), its second half (2 bytes) or at a
        // third of the length (3 bytes), so that the conversion can run forward in place.
        uint8_t* raw = shape.bytes == 2 ? area + length : shape.bytes == 3 ? area + length / 3 : area;
        if (int e = ReadFully(fork.fd, raw, static_cast<size_t>(length))) {
          AlertReadFailure();
          return e;
        }
        ConvertBlock(area, length, type, little);
        if (b < full && fid.blockHeader && ::lseek(fork.fd, fid.blockHeader, SEEK_CUR) < 0) {
          AlertReadFailure();
          return kReadError;
        }
      }
      at += length * shape.stepNum / shape.stepDen;
    }
  }

  // 8. Doubles to floats.
  if (type == kFloat64) {
    n /= 2;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(buf.data());
    for (int64_t i = 0; i < n; ++i) {
      uint8_t v[8];
      std::memcpy(v, bytes + 8 * i, 8);
      if (!little) {
        uint8_t t[4];
        std::memcpy(t, v, 4);
        std::memmove(v, v + 4, 4);
        std::memcpy(v + 4, t, 4);
      }
      double d;
      std::memcpy(&d, v, 8);
      buf[static_cast<size_t>(i)] = static_cast<float>(d);
    }
    buf.resize(static_cast<size_t>(n));
  }
  // 9.
  if (fid.flags & kFIDVaxFloats) ConvertFromVax(buf.data(), n);

  // 10. Real and imaginary parts.
  try {
    if (realOnly) {
      s.Rdata = std::move(buf);
    } else {
      const int64_t h = n / 2;
      s.Idata.resize(static_cast<size_t>(h));
      if ((fid.flags & kFIDInterleaved) && (fid.flags & kFIDPipeComplex)) {
        UnShufflePipe(buf.data(), s.Idata.data(), s.frame[s.Xindex].pts, n);
      } else if (fid.flags & kFIDInterleaved) {
        std::copy(buf.begin() + h, buf.begin() + 2 * h, s.Idata.begin());
      } else {
        for (int64_t i = 0; i < h; ++i) {
          s.Idata[static_cast<size_t>(i)] = buf[static_cast<size_t>(2 * i + 1)];
          buf[static_cast<size_t>(i)] = buf[static_cast<size_t>(2 * i)];
        }
      }
      buf.resize(static_cast<size_t>(h));
      buf.shrink_to_fit();
      s.Rdata = std::move(buf);
      if (varian && s.Zindex != 0) {
        bool paired = fid.FTpref[1] & 0x10;
        UnShuffleCube(s.Rdata.data(), s.frame, paired);
        UnShuffleCube(s.Idata.data(), s.frame, paired);
        if (fid.flags & kFIDRanceKay) RanceShuffle(s.Rdata.data(), s.Idata.data(), s.frame);
      }
    }

    // 11. Square tiles.
    if (tiled) {
      s.Rdata = Untile(s.Rdata, tiles);
      if (!s.Idata.empty()) s.Idata = Untile(s.Idata, tiles);
    }
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }

  // Processed Bruker data: sub-matrices into rows, and the vendor's intensity scale.
  try {
    if (std::any_of(std::begin(fid.subMatrix), std::end(fid.subMatrix), [](int32_t t) { return t > 0; }) &&
        s.Yindex != 0) {
      const int64_t pts[3] = {s.frame[s.Xindex].pts, s.frame[s.Yindex].pts, s.Zindex ? s.frame[s.Zindex].pts : 1};
      const int64_t tile[3] = {fid.subMatrix[s.Xindex], fid.subMatrix[s.Yindex], s.Zindex ? fid.subMatrix[s.Zindex] : 0};
      // Edges that do not divide the axes (a stored strip) leave the rows as they are.
      UntileSubMatrices(s.Rdata, pts, tile);
      if (!s.Idata.empty()) UntileSubMatrices(s.Idata, pts, tile);
    }
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (fid.intensityExponent != 0) {
    const float factor = std::ldexp(1.0f, fid.intensityExponent);
    for (float& v : s.Rdata) v *= factor;
    for (float& v : s.Idata) v *= factor;
  }

  // 12. Jeol Delta phase-sensitive rows regrouped.
  if ((fid.flags & kFIDJeolPhaseSensitive2D) && s.Yindex != 0 && !s.Idata.empty()) {
    const int64_t X = s.frame[s.Xindex].pts, Y = s.frame[s.Yindex].pts, half = Y / 2;
    if (X * Y <= static_cast<int64_t>(s.Rdata.size())) {
      std::vector<float> r(s.Rdata.size()), im(s.Idata.size());
      std::copy(s.Rdata.begin() + 2 * half * X, s.Rdata.end(), r.begin() + 2 * half * X);
      std::copy(s.Idata.begin() + 2 * half * X, s.Idata.end(), im.begin() + 2 * half * X);
      for (int64_t k = 0; k < half; ++k) {
        auto row = [X](std::vector<float>& v, int64_t i) { return v.begin() + i * X; };
        std::copy(row(s.Rdata, k), row(s.Rdata, k + 1), row(r, 2 * k));
        std::copy(row(s.Idata, k), row(s.Idata, k + 1), row(r, 2 * k + 1));
        std::copy(row(s.Rdata, half + k), row(s.Rdata, half + k + 1), row(im, 2 * k));
        std::copy(row(s.Idata, half + k), row(s.Idata, half + k + 1), row(im, 2 * k + 1));
      }
      s.Rdata.swap(r);
      s.Idata.swap(im);
    }
  }

  // 13. The digital-filter shift, measured once.
  if (fid.flags & kFIDMeasureTimeShift) {
    int d = 0;
    for (int c : {3, 2, 1})
      if (s.frame[c].pts > 64) {
        d = c;
        break;
      }
    if (d) {
      // Measured on the magnitudes of the first points when there is an imaginary part: the real
      // part of an off-resonance FID crosses zero, and a crossing looks like the jump that ends
      // the filter delay.
      const int64_t start = type == kJCAMPText ? 64 : 16;
      std::vector<float> head(s.Rdata.begin(), s.Rdata.begin() + std::min<int64_t>(s.Rdata.size(), start + 64));
      if (!s.Idata.empty())
        for (size_t k = 0; k < head.size() && k < s.Idata.size(); ++k) head[k] = std::hypot(head[k], s.Idata[k]);
      float shift = MeasureTimeShift(head.data(), static_cast<int64_t>(head.size()), start);
      s.frame[d].timeshift = -shift;
      fid.frame[d].timeshift = -shift;
      fid.flags &= ~kFIDMeasureTimeShift;
    }
  }

  // 14. Processed 1D data get their stored phase.
  if (s.level == 0 && s.Yindex == 0 && !(s.flags & (kSpecReal | kSpecMagnitude)))
    SetSpectrumPhase(s, s.Xindex, 2, 0, 0);
  return 0;
}
