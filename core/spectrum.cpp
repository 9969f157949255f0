/*
 * Works on the spectrum record: sizes and strides of its storage, conversion between ppm and point
 * index, the visible window of an axis, and the making and disposal of derived spectra. The size
 * functions rest on the storage order in Xindex, Yindex and Zindex, and the plane functions build
 * on them and on ValidIndex. A child is made by storing a recipe in the parent, which SonOf
 * parses, walks with strides and sums; the child then owns its parent until DisposeSpectrum hands
 * it back. The window functions treat axis.values as low, high pairs in ascending ppm, one pair
 * per fragment.
 */
#include "core/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/layoutaxis.h"
#include "core/preferences.h"

// ---- size arithmetic ----

int64_t TotalSize(const Spectrum& s) {
  // Multiplies the raw pts of all four frames, so unused dimensions must hold 1; a single 0 makes
  // the total 0.
  int64_t n = 1;
  for (const auto& f : s.frame) n *= f.pts;
  return n;
}

namespace {

// pts of the dimension stored at position p (0 fastest .. 2 slowest), 1 when none.
int64_t PointsAt(const Spectrum& s, int p) {
  // An unused position counts as one point, so products over positions work for 1D, 2D and 3D
  // alike.
  int8_t d = p == 0 ? s.Xindex : p == 1 ? s.Yindex : s.Zindex;
  if (d < 1 || d > 3) return 1;
  return std::max<int64_t>(s.frame[d].pts, 1);
}

int PositionOf(const Spectrum& s, int d) {
  if (d == s.Xindex) return 0;
  if (d == s.Yindex) return 1;
  if (d == s.Zindex) return 2;
  return -1;
}

}  // namespace

// The distance in values between neighbours along d: the product of the dimensions stored faster.
// With 4 by 3 points in X and Y it is 1 for X, 4 for Y and 12 for Z.
int64_t FastiSize(const Spectrum& s, int d) {
  int p = PositionOf(s, d);
  int64_t n = 1;
  for (int q = 0; q < p; ++q) n *= PointsAt(s, q);
  return n;
}

// Counts the repeats outside d: slower dimensions times hypercomplex blocks. For a dimension that
// is not stored, the loop is skipped and the block count alone remains.
int64_t SlowiSize(const Spectrum& s, int d) {
  int p = PositionOf(s, d);
  int64_t n = std::max<int64_t>(s.frame[0].pts, 1);
  for (int q = (p < 0 ? 3 : p + 1); q < 3; ++q) n *= PointsAt(s, q);
  return n;
}

void GetPermutation(const Spectrum& s, int8_t out[3]) {
  out[0] = s.Xindex;
  out[1] = s.Yindex;
  out[2] = s.Zindex;
}

// The first point of the plane nearest to ppm's cell. It is 0 without a Z dimension or while Z is
// still in the time domain, where ppm has no meaning; ValidIndex keeps the plane in range.
int64_t OffsetAt(const Spectrum& s, double ppm) {
  if (s.Zindex == 0 || s.level >= s.Zindex) return 0;
  return PointsAt(s, 1) * PointsAt(s, 0) * ValidIndex(s.frame[s.Zindex], ppm);
}

// Steps n planes with wrap-around, sets the offset and returns the ppm at the new plane's centre.
// With 8 planes, -1 from plane 0 gives (-1 + 8 + 0) % 8 = 7.
double MoveZ(Spectrum& s, int n) {
  if (s.Zindex == 0) return 0;
  int64_t nz = PointsAt(s, 2);
  int64_t plane = PointsAt(s, 0) * PointsAt(s, 1);
  // A step below -nz is cut to one full turn, which ends on the current plane.
  n = static_cast<int>(std::max<int64_t>(n, -nz));
  int64_t current = plane > 0 ? s.offset / plane : 0;
  int64_t p = ((n + nz + current) % nz + nz) % nz;
  s.offset = static_cast<int32_t>(p * plane);
  return IndexToPpm(s.frame[s.Zindex], p);
}

// ---- ppm and index ----

double PpmToIndex(const NMRFrame& f, double ppm) {
  if (f.range == 0) return 0;
  // Index 0 is the high-ppm edge: with 100 points, start 0 and range 10, 10 ppm gives 0, 5 ppm
  // gives 50 and 0 ppm gives 100, one past the last point.
  return f.pts * (1.0 - (ppm - static_cast<double>(f.start)) / static_cast<double>(f.range));
}

// Inverse of PpmToIndex for fractional indexes; whole numbers are the edges of points, not their
// centres.
double index2ppm(const NMRFrame& f, double i) {
  if (f.pts == 0) return f.start;
  return static_cast<double>(f.start) + static_cast<double>(f.range) * (1.0 - i / f.pts);
}

double IndexToPpm(const NMRFrame& f, int64_t i) {
  if (f.pts == 0) return f.start;
  // The half point gives the centre of point i, so truncation in ValidIndex leads back to i. With
  // 100 points over 0 to 10 ppm, point 0 is at 9.95.
  return static_cast<double>(f.start) + static_cast<double>(f.range) * (1.0 - (i + 0.5) / f.pts);
}

int32_t ValidIndex(const NMRFrame& f, double ppm) {
  double i = PpmToIndex(f, ppm);
  if (!(i > 0)) return 0;  // also NaN
  // Limit before the cast, since converting a double outside the integer range is undefined. A
  // frame without points yields 0.
  if (i >= f.pts - 1) return std::max(f.pts - 1, 0);
  return static_cast<int32_t>(i);
}

// ---- frames in saved documents ----

bool FrameFromProperty(NMRFrame& frame, const PValue& d) {
  auto mhz = d.realFor("carrier (MHz)");
  auto pts = d.integerFor("no. of points");
  auto range = d.realFor("spectral width (ppm)");
  auto start = d.realFor("lowest ppm value");
  const PValue* phase = d.find("phase correction");
  auto shift = d.realFor("time shift (pts)");
  auto mass = d.integerFor("isotope");
  const std::string* atom = d.stringFor("atom");
  double ph0 = 0, ph1 = 0;
  // Everything is checked before the first assignment, so a refused document leaves the frame as
  // it was.
  if (!mhz || !pts || !range || !start || !phase || !shift || !mass || !atom) return false;
  if (!phase->isArray() || phase->size() < 2 || !phase->at(0).getReal(ph0) || !phase->at(1).getReal(ph1))
    return false;
  // An empty atom is a frame without a nucleus (as saved from one).
  if (atom->size() > 2 || *pts < 0 || *pts > INT32_MAX) return false;
  frame.MHz = static_cast<float>(*mhz);
  frame.pts = static_cast<int32_t>(*pts);
  frame.range = static_cast<float>(*range);
  frame.start = static_cast<float>(*start);
  frame.ph[0] = static_cast<float>(ph0);
  frame.ph[1] = static_cast<float>(ph1);
  frame.timeshift = static_cast<float>(*shift);
  frame.mass = static_cast<uint8_t>(*mass);
  frame.atom = atom->empty() ? 0 : static_cast<uint8_t>((*atom)[0]);
  frame.lower = atom->size() == 2 ? static_cast<uint8_t>((*atom)[1]) : 0;
  return true;
}

// ---- visible window of an axis ----

double SetFullScale(LayoutAxis& axis, const NMRFrame& frame) {
  axis.values = {frame.start, frame.start + frame.range};
  axis.NumFrags = 1;
  axis.focus = 0;
  return axis.values[1];
}

int AlreadyFullScale(const LayoutAxis& axis, const NMRFrame& frame) {
  // An axis without fragments counts as showing the full scale.
  if (axis.NumFrags == 0 || axis.values.size() < 2) return 1;
  if (axis.NumFrags > 1) return 0;
  // A thousandth of a point absorbs float rounding: 0.00001 ppm for 10 ppm over 1000 points.
  double tol = frame.pts > 0 ? static_cast<double>(frame.range) * 0.001 / frame.pts : 0;
  double lo = frame.start, hi = static_cast<double>(frame.start) + frame.range;
  return std::fabs(axis.values[0] - lo) <= tol && std::fabs(axis.values[1] - hi) <= tol ? 1 : 0;
}

void FitLimitsToNMRScale(LayoutAxis& axis, const NMRFrame& frame) {
  float lo = frame.start, hi = frame.start + frame.range;
  // Also starts afresh when the first fragment lies wholly outside the frame, whatever the later
  // ones hold.
  if (axis.NumFrags == 0 || axis.values.size() < 2 || axis.values[0] >= hi || lo >= axis.values[1]) {
    SetFullScale(axis, frame);
    return;
  }
  size_t count = std::min<size_t>(axis.NumFrags, axis.values.size() / 2);
  size_t kept = count;
  for (size_t f = 0; f < count; ++f) {
    float& l = axis.values[2 * f];
    float& h = axis.values[2 * f + 1];
    // Fragments ascend, so the first one starting above the frame ends the list.
    if (l > hi) {
      kept = f;
      break;
    }
    l = std::clamp(l, lo, hi);
    h = std::clamp(h, lo, hi);
  }
  axis.values.resize(2 * kept);
  axis.NumFrags = static_cast<uint8_t>(kept);
  if (axis.focus >= axis.NumFrags) axis.focus = axis.NumFrags ? axis.NumFrags - 1 : 0;
}

// Moves the low edge of the focused fragment by a and the high edge by b steps of 1/32 of its
// width. A window from 2 to 6 ppm has steps of 0.125: a = b = 1 pans to 2.125 .. 6.125, a = 1 with
// b = -1 narrows to 2.125 .. 5.875.
void ScalePanOrShrink(LayoutAxis& axis, int a, int b, const NMRFrame& frame) {
  size_t f = axis.focus;
  if (f >= axis.NumFrags || 2 * f + 1 >= axis.values.size()) return;
  double low = axis.values[2 * f], high = axis.values[2 * f + 1];
  double w = high - low;
  double step = w / 32;
  bool arrowsZoom = global && global->has(kPrefArrowsCanZoom);
  // Equal steps are a pan, which keeps the width at a limit. With the zoom preference set and half
  // the range or more in view, the window is squeezed against the limit instead.
  bool keepWidth = a == b && (!arrowsZoom || w < frame.range / 2.0);
  // Neighbouring fragments limit the movement, so fragments never overlap; the outer ones stop at
  // the frame's ends.
  double lower = f > 0 ? axis.values[2 * f - 1] : frame.start;
  double upper = f + 1 < axis.NumFrags ? axis.values[2 * f + 2] : static_cast<double>(frame.start) + frame.range;
  double newLow = low + a * step;
  if (newLow < lower) {
    if (keepWidth) {
      axis.values[2 * f] = static_cast<float>(lower);
      axis.values[2 * f + 1] = static_cast<float>(lower + w);
      return;
    }
    newLow = lower;
  }
  double point = frame.pts > 0 ? static_cast<double>(frame.range) / frame.pts : 0;
  double newHigh = high + b * step;
  // Refuses a window narrower than one point. Testing against upper as well keeps that true after
  // the clipping below.
  if (newLow + point > upper || newLow + point > newHigh) return;
  if (newHigh > upper) {
    newHigh = upper;
    if (keepWidth) newLow = upper - w;
  }
  axis.values[2 * f] = static_cast<float>(newLow);
  axis.values[2 * f + 1] = static_cast<float>(newHigh);
}

// ---- lifecycle ----

int InitializeSpectrum(Spectrum& s) {
  if (s.Yindex == 0) {
    if (!(s.flags & kSpecSimulated)) {
      int idx = s.Xindex >= 1 && s.Xindex <= 3 ? s.Xindex : 1;
      try {
        s.buffer.assign(static_cast<size_t>(std::max(s.frame[idx].pts, 0)), 0.0f);
      } catch (const std::bad_alloc&) {
        return -108;
      }
    }
    s.flags |= kSpecBufferStale;
  }
  return 0;
}

std::unique_ptr<Spectrum> DisposeSpectrum(std::unique_ptr<Spectrum> s) {
  if (!s) return nullptr;
  // Take the father out first: destroying s would otherwise destroy the whole chain of ancestors
  // with it.
  std::unique_ptr<Spectrum> father = std::move(s->father);
  // A simulated spectrum's buffer belongs to the spin simulation, which releases its own
  // storage; here the vector only goes away with the record. face and poly are never ours.
  s.reset();
  return father;
}

// Lays out the count, the indexes, then d: indexes 3 and 4 along dimension 2 become the words 2,
// 3, 4, 2.
std::vector<uint8_t> MakeRecipe(const std::vector<int32_t>& indexes, int d) {
  std::vector<int32_t> words;
  words.push_back(static_cast<int32_t>(indexes.size()));
  words.insert(words.end(), indexes.begin(), indexes.end());
  words.push_back(d);
  std::vector<uint8_t> bytes(words.size() * sizeof(int32_t));
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

namespace {

// Reads a recipe; false when it does not hold what it says.
bool ParseRecipe(const std::vector<uint8_t>& recipe, std::vector<int32_t>& indexes, int& d) {
  size_t words = recipe.size() / sizeof(int32_t);
  if (words < 2) return false;
  std::vector<int32_t> w(words);
  std::memcpy(w.data(), recipe.data(), words * sizeof(int32_t));
  int32_t n = w[0];
  // The count comes from the data, so it must leave room for itself and d before it is used;
  // surplus words are ignored.
  if (n < 0 || static_cast<size_t>(n) + 2 > words) return false;
  indexes.assign(w.begin() + 1, w.begin() + 1 + n);
  d = w[static_cast<size_t>(n) + 1];
  return d >= 1 && d <= 3;
}

}  // namespace

// Without a recipe the one already stored in the parent is used again, so a child can be rebuilt.
// Each index adds a slice: one listed twice counts twice in a sum, and an empty list gives zeros.
std::unique_ptr<Spectrum> SonOf(std::unique_ptr<Spectrum>& parentOwner, const std::vector<uint8_t>* recipe,
                                void* page, bool skyline) {
  if (!parentOwner) return nullptr;
  Spectrum& parent = *parentOwner;
  if (recipe) parent.extract = *recipe;
  if (page) parent.face = page;
  if (!parent.extract) return nullptr;
  std::vector<int32_t> indexes;
  int d = 0;
  if (!ParseRecipe(*parent.extract, indexes, d) || parent.Yindex == 0) return nullptr;
  if (d != parent.Xindex && d != parent.Yindex && d != parent.Zindex) return nullptr;

  // From here on a failure also clears the parent's page and recipe, so that it no longer looks
  // like the parent of a child.
  auto failed = [&parent]() -> std::unique_ptr<Spectrum> {
    parent.face = nullptr;
    parent.extract.reset();
    return nullptr;
  };

  // 1. The kept X dimension of the child; give it its own imaginary part when it has one in the
  // second hypercomplex block.
  int keptX = d == parent.Xindex ? parent.Yindex : parent.Xindex;
  if ((parent.flags & kSpecHypercomplex) && parent.frame[keptX].pts > 1 && parent.level < keptX &&
      parent.HyperShuffle[0] != keptX && (parent.HyperShuffle[1] == keptX || parent.HyperShuffle[2] == keptX))
    SwapIRwithRI(parent, keptX);

  const int64_t nx = std::max(parent.frame[parent.Xindex].pts, 1);
  const int64_t ny = parent.Yindex ? std::max(parent.frame[parent.Yindex].pts, 1) : 1;
  const int64_t nd = std::max(parent.frame[d].pts, 1);
  // The walk below turns these indexes straight into offsets, so one outside the dimension refuses
  // the recipe.
  for (int32_t k : indexes)
    if (k < 0 || k >= nd) return failed();

  auto child = std::make_unique<Spectrum>();
  Spectrum& c = *child;
  std::copy(std::begin(parent.frame), std::end(parent.frame), std::begin(c.frame));
  // The child keeps the parent's dimension numbers; the collapsed one stays as a single point, and
  // a single block remains.
  c.frame[d].pts = 1;
  c.frame[0].pts = 1;
  // 0x13 passes on the real, magnitude and conjugate bits; hypercomplex, stale, computed,
  // simulated and DOSY are dropped.
  c.flags = parent.flags & 0x13;
  c.color[0] = parent.color[0];
  c.color[1] = parent.color[1];

  // 2. Shape and the walk over the parent: for each child point, its stride pattern.
  // Child axes: cx (fastest) and cy (second, 2D children only).
  int cx = 0, cy = 0;
  if (parent.Zindex == 0) {
    cx = keptX;
  } else if (d == parent.Zindex) {
    cx = parent.Xindex;
    cy = parent.Yindex;
  } else {
    cx = keptX;
    cy = parent.Zindex;
  }
  c.Xindex = static_cast<int8_t>(cx);
  c.Yindex = static_cast<int8_t>(cy);
  c.Zindex = 0;

  auto strideOf = [&](int dim) -> int64_t {
    if (dim == parent.Xindex) return 1;
    if (dim == parent.Yindex) return nx;
    return nx * ny;
  };
  const int64_t cnx = std::max(parent.frame[cx].pts, 1);
  const int64_t cny = cy ? std::max(parent.frame[cy].pts, 1) : 1;
  // For a parent of 4 by 3 points in X and Y, collapsing Y gives sx = 1, sy = 12 and sd = 4, so
  // child point (x, z) of slice k is read at 4k + 12z + x.
  const int64_t sx = strideOf(cx), sy = cy ? strideOf(cy) : 0, sd = strideOf(d);

  try {
    c.Rdata.assign(static_cast<size_t>(cnx * cny), 0.0f);
    bool withImag = parent.hasImaginary() && !skyline;
    // A skyline compares real parts only, but its child still gets an imaginary part of zeros,
    // matching the copied flags.
    if (parent.hasImaginary()) c.Idata.assign(static_cast<size_t>(cnx * cny), 0.0f);
    if (cy == 0) {
      c.buffer.assign(static_cast<size_t>(cnx), 0.0f);
      c.flags |= kSpecBufferStale;
    }
    // 4. Sum or skyline of the listed slices (first block only).
    for (int32_t k : indexes) {
      int64_t base = k * sd;
      for (int64_t y = 0; y < cny; ++y) {
        int64_t src = base + y * sy;
        float* dr = c.Rdata.data() + y * cnx;
        float* di = withImag ? c.Idata.data() + y * cnx : nullptr;
        for (int64_t x = 0; x < cnx; ++x, src += sx) {
          float v = parent.Rdata[static_cast<size_t>(src)];
          if (skyline) {
            // The value farthest from zero wins with its sign: of 3 and -5, -5 stays.
            if (std::fabs(v) > std::fabs(dr[x])) dr[x] = v;
          } else {
            dr[x] += v;
            if (di) di[x] += parent.Idata[static_cast<size_t>(src)];
          }
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return failed();
  }

  // 5. Bookkeeping.
  c.HyperShuffle[0] = parent.HyperShuffle[0];
  // Start from the parent's level and step down past one-point dimensions, as the collapsed one no
  // longer counts as time domain.
  c.level = parent.level;
  while (c.level > 0 && c.frame[c.level].pts <= 1) --c.level;
  // Ownership moves last, so every failure above leaves the parent with the caller.
  c.father = std::move(parentOwner);
  return child;
}

// Hands the page over once and forgets the recipe; a second call returns null, and SonOf then
// needs a new recipe.
void* GetFace(Spectrum& s) {
  void* f = s.face;
  s.face = nullptr;
  s.extract.reset();
  return f;
}

// Copies the column at ppm from the displayed plane into the display buffer of a new 1D spectrum;
// Rdata stays empty and no father is set. With 4 points per row, offset 12 and index 2, it reads
// 14, 18, 22 and so on.
std::unique_ptr<Spectrum> ColumnSpectrum(const Spectrum& s, double ppm) {
  if (s.Yindex == 0 || s.Rdata.empty()) return nullptr;
  const NMRFrame& fx = s.frame[s.Xindex];
  const NMRFrame& fy = s.frame[s.Yindex];
  int64_t nx = std::max(fx.pts, 1), ny = std::max(fy.pts, 1);
  int64_t index = ValidIndex(fx, ppm);
  // Checks the last point of the column, the highest index the copy will read.
  if (s.offset < 0 || s.offset + (ny - 1) * nx + index >= static_cast<int64_t>(s.Rdata.size())) return nullptr;
  std::unique_ptr<Spectrum> c;
  try {
    c = std::make_unique<Spectrum>();
    c->buffer.resize(static_cast<size_t>(ny));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  c->frame[1] = fy;
  for (int i : {0, 2, 3}) c->frame[i].pts = 1;
  c->Xindex = 1;
  c->level = 0;
  c->flags = kSpecReal;
  for (int64_t y = 0; y < ny; ++y) c->buffer[static_cast<size_t>(y)] = s.Rdata[static_cast<size_t>(s.offset + index + y * nx)];
  return c;
}

void DeHyperize(Spectrum& s) {
  s.HyperShuffle[1] = 0;
  s.HyperShuffle[2] = 0;
  // Must precede TotalSize, so that n is the size of one block. Blocks are stored outermost, so
  // cutting the vectors to n keeps the first.
  s.frame[0].pts = 1;
  size_t n = static_cast<size_t>(TotalSize(s));
  if (s.Rdata.size() > n) {
    s.Rdata.resize(n);
    s.Rdata.shrink_to_fit();
  }
  if (s.Idata.size() > n) {
    s.Idata.resize(n);
    s.Idata.shrink_to_fit();
  }
  s.flags &= ~kSpecHypercomplex;
}

void DeComplexate(Spectrum& s) {
  s.Idata.clear();
  // clear alone keeps the capacity; this asks for the memory back.
  s.Idata.shrink_to_fit();
  s.flags |= kSpecReal;
  s.flags &= ~kSpecConjugate;
  if (s.flags & kSpecHypercomplex) DeHyperize(s);
}
