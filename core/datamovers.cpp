/*
 * Reorders and adjusts stored points in place, as seen by the caller. TransposeSpectrum is built
 * from up to two MakeXDimension calls, which transpose each slow block with TransposeFloats and
 * then renumber the axes. MoveInMatrix and DCoffset work on bare arrays and leave any bookkeeping
 * to their caller.
 */
#include "core/datamovers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/toolcursor.h"
#include "platform/services.h"

// Value in[r * cols + c] goes to out[c * rows + r]: with 2 rows and 3 columns, in[2] lands in
// out[4]. The two arrays must not overlap.
void TransposeFloats(const float* in, float* out, int64_t rows, int64_t cols) {
  // Tiles small enough that the rows read and the rows written stay in the first-level cache.
  constexpr int64_t kTile = 32;
  for (int64_t r0 = 0; r0 < rows; r0 += kTile) {
    const int64_t r1 = std::min(rows, r0 + kTile);
    for (int64_t c0 = 0; c0 < cols; c0 += kTile) {
      const int64_t c1 = std::min(cols, c0 + kTile);
      for (int64_t c = c0; c < c1; ++c) {
        float* o = out + c * rows;
        const float* i = in + c;
        for (int64_t r = r0; r < r1; ++r) o[r] = i[r * cols];
      }
    }
  }
}

int MakeXDimension(Spectrum& s, int d) {
  if (d < 1 || d > 3 || (d != s.Xindex && d != s.Yindex && d != s.Zindex)) return 0;
  if (d == s.Xindex) return 1;
  const int64_t S = FastiSize(s, d);
  const int64_t P = std::max(s.frame[d].pts, 1);
  const int64_t blocks = SlowiSize(s, d);
  const int64_t block = P * S;
  const int64_t total = block * blocks;
  const bool imaginary = !s.Idata.empty();
  // Both parts are checked before anything moves, since the transposes below read and write full
  // blocks.
  if (static_cast<int64_t>(s.Rdata.size()) < total || (imaginary && static_cast<int64_t>(s.Idata.size()) < total))
    return 0;
  try {
    if (blocks < 2) {
      // One block: the real part goes into fresh memory, the imaginary part into the old real
      // memory.
      std::vector<float> fresh(static_cast<size_t>(s.Rdata.size()));
      // The real part has to be transposed first, because the imaginary part then overwrites its
      // old memory.
      TransposeFloats(s.Rdata.data(), fresh.data(), P, S);
      if (imaginary) {
        TransposeFloats(s.Idata.data(), s.Rdata.data(), P, S);
        s.Idata = std::move(s.Rdata);
      }
      s.Rdata = std::move(fresh);
    } else {
      // This is the branch's one allocation and it comes before the first move, so running out of
      // memory leaves the data unchanged.
      std::vector<float> scratch(static_cast<size_t>(block));
      for (std::vector<float>* part : {&s.Rdata, &s.Idata}) {
        if (part->empty()) continue;
        for (int64_t b = 0; b < blocks; ++b) {
          float* at = part->data() + b * block;
          TransposeFloats(at, scratch.data(), P, S);
          std::memcpy(at, scratch.data(), static_cast<size_t>(block) * sizeof(float));
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Each index is read before it is overwritten. From X, Y, Z = 1, 2, 3, d = 3 gives 3, 1, 2 and d
  // = 2 gives 2, 1, 3.
  if (d == s.Zindex) s.Zindex = s.Yindex;
  s.Yindex = s.Xindex;
  s.Xindex = static_cast<int8_t>(d);
  return 1;
}

int TransposeSpectrum(Spectrum& s, int a, int b) {
  auto stored = [&s](int d) { return d >= 1 && d <= 3 && (d == s.Xindex || d == s.Yindex || d == s.Zindex); };
  if (a == b || !stored(a) || !stored(b)) return 0;
  if (a == s.Xindex && b == s.Yindex) return 1;
  SetCursor(30);
  int ok = 1;
  // Moving b to X first lets the second move push it down to Y. For a = 3, b = 2 the order 1, 2, 3
  // becomes 2, 1, 3 and then 3, 2, 1.
  if (b != s.Xindex) ok = MakeXDimension(s, b);
  if (ok) ok = MakeXDimension(s, a);
  SetCursor(CurrentToolCursor());
  return ok;
}

void MoveInMatrix(float* R, float* I, int64_t from, int64_t to, int64_t count, int64_t div) {
  if (!R || from == to || count < 2 || div < 1 || from < 0 || to < 0) return;
  const int64_t moved = std::min(from / div, to);
  if (moved <= 0) return;
  for (float* part : {R, I}) {
    if (!part) continue;
    // When spreading out, the last vector goes first, or unread ones would be overwritten: from 4
    // to 8, vector 1 lands on 8 to 11, where vector 2 still lies. The gaps between vectors are not
    // cleared.
    if (to > from) {
      for (int64_t v = count - 1; v > 0; --v)
        std::memmove(part + v * to, part + v * from, static_cast<size_t>(moved) * sizeof(float));
    } else {
      for (int64_t v = 1; v < count; ++v)
        std::memmove(part + v * to, part + v * from, static_cast<size_t>(moved) * sizeof(float));
    }
  }
}

void DCoffset(float* data, int64_t count, int64_t n) {
  if (!data || n < 16) return;
  // For n = 1024 the mean comes from the last 64 values; it is complete before any value changes.
  const int64_t tail = n / 16;
  for (int64_t v = 0; v < count; ++v) {
    float* x = data + v * n;
    double sum = 0;
    for (int64_t k = n - tail; k < n; ++k) sum += x[k];
    const float mean = static_cast<float>(sum / static_cast<double>(tail));
    for (int64_t k = 0; k < n; ++k) x[k] -= mean;
  }
}
