/*
 * Checks the core spectrum operations on tiny in-memory data whose results can be worked out by
 * hand: ppm and index conversion, block and stride arithmetic, plane stepping, extraction of
 * lower-dimensional children, axis panning and frame parsing. The extraction tests depend on
 * ownership: SonOf moves the parent into the child's father, and DisposeSpectrum hands it back, so
 * a test has to keep a raw pointer or a second copy to compare with afterwards. Most inputs come
 * from Frame and Cube, whose values encode their own coordinates, so a wrong stride shows up as a
 * wrong number.
 */
#include <cmath>
#include <functional>

#include "core/layoutaxis.h"
#include "core/preferences.h"
#include "core/spectrum.h"
#include "tests/support/testsupport.h"

namespace {

// start is the lowest ppm and the ppm scale runs against the index, so point 0 lies at start +
// range.
NMRFrame Frame(int32_t pts, float start, float range) {
  NMRFrame f;
  f.pts = pts;
  f.start = start;
  f.range = range;
  f.MHz = 500;
  return f;
}

// A 3D spectrum, X = dimension 3 (nx points), Y = 2, Z = 1, with value 1000 z + 100 y + x,
// negated on odd points so that magnitudes and signs both matter.
std::unique_ptr<Spectrum> Cube(int nx, int ny, int nz) {
  auto s = std::make_unique<Spectrum>();
  s->frame[0].pts = 1;
  s->frame[1] = Frame(nz, 100, 50);
  s->frame[2] = Frame(ny, 0, 10);
  s->frame[3] = Frame(nx, 0, 12);
  s->Xindex = 3;
  s->Yindex = 2;
  s->Zindex = 1;
  s->flags = 0x10;
  s->Rdata.resize(size_t(nx) * ny * nz);
  s->Idata.resize(s->Rdata.size());
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) {
        // X varies fastest, then Y, then Z. With the even nx used here, i and x have the same
        // parity, so points at one x share a sign across rows and planes, and sums along Y or Z
        // never cancel.
        size_t i = (size_t(z) * ny + y) * nx + x;
        float v = 1000.0f * z + 100.0f * y + x;
        s->Rdata[i] = (i % 2) ? -v : v;
        // The imaginary part mirrors the real one, so it is nonzero nearly everywhere and a child
        // that merely copied it would not pass for one with zeros.
        s->Idata[i] = -s->Rdata[i];
      }
  return s;
}

}  // namespace

TEST(Spectrum, PpmIndexConversionsAtTheEdges) {
  NMRFrame f = Frame(1000, -1, 11);  // -1 .. 10 ppm
  EXPECT_DOUBLE_EQ(PpmToIndex(f, 10), 0);
  EXPECT_DOUBLE_EQ(PpmToIndex(f, -1), 1000);
  // index2ppm gives the edge of a point, while IndexToPpm gives its centre, half a point lower.
  // Only the first is the exact inverse of PpmToIndex; a round trip through the second returns
  // index + 0.5.
  EXPECT_DOUBLE_EQ(index2ppm(f, 0), 10);
  EXPECT_DOUBLE_EQ(index2ppm(f, 1000), -1);
  EXPECT_NEAR(IndexToPpm(f, 0), 10 - 0.5 * 11 / 1000.0, 1e-12) << "half a point below the highest ppm";
  EXPECT_NEAR(PpmToIndex(f, IndexToPpm(f, 123)), 123.5, 1e-9);
  struct {
    double ppm;
    int32_t index;
  } valid[] = {{11, 0}, {10, 0}, {-1, 999}, {-5, 999}, {4.5, 500}, {NAN, 0}};
  for (auto v : valid) EXPECT_EQ(ValidIndex(f, v.ppm), v.index) << v.ppm;
  NMRFrame zero = Frame(0, 0, 0);
  EXPECT_EQ(PpmToIndex(zero, 3), 0) << "no division by zero";
  EXPECT_EQ(ValidIndex(zero, 3), 0);
}

TEST(Spectrum, SizeArithmeticOfAHypercomplex2D) {
  Spectrum s;
  s.frame[0].pts = 2;  // two blocks
  s.frame[1] = Frame(64, 0, 10);
  s.frame[2] = Frame(256, 0, 10);
  s.frame[3].pts = 1;
  s.Xindex = 2;
  s.Yindex = 1;
  EXPECT_EQ(TotalSize(s), 2 * 64 * 256);
  // FastiSize is the stride of a dimension, the product of those varying faster. SlowiSize is the
  // product of those varying slower, and it counts the two blocks as well: 2 * 64 for X.
  EXPECT_EQ(FastiSize(s, 2), 1);
  EXPECT_EQ(FastiSize(s, 1), 256);
  EXPECT_EQ(SlowiSize(s, 2), 2 * 64);
  EXPECT_EQ(SlowiSize(s, 1), 2);
  int8_t perm[3];
  GetPermutation(s, perm);
  EXPECT_EQ(perm[0], 2);
  EXPECT_EQ(perm[1], 1);
  EXPECT_EQ(perm[2], 0);
}

TEST(Spectrum, PlanesOfA3D) {
  auto s = Cube(4, 3, 5);
  // Offsets count data points, not planes: one plane is 4 * 3 = 12 points, so plane 2 starts at
  // 24.
  EXPECT_EQ(OffsetAt(*s, IndexToPpm(s->frame[1], 2)), 2 * 12);
  s->level = 1;  // Z still in the time domain
  EXPECT_EQ(OffsetAt(*s, IndexToPpm(s->frame[1], 2)), 0);
  s->level = 0;
  s->offset = 0;
  EXPECT_DOUBLE_EQ(MoveZ(*s, -1), IndexToPpm(s->frame[1], 4)) << "back from plane 0 wraps to the last";
  EXPECT_EQ(s->offset, 4 * 12);
  MoveZ(*s, 2);
  // Plane 4 plus 2 is 6, which wraps around the five planes to plane 1.
  EXPECT_EQ(s->offset, 1 * 12);
  MoveZ(*s, -100);  // at most minus the number of planes
  // The step of -100 is cut to -5, a full turn, so plane 1 stays selected.
  EXPECT_EQ(s->offset, 1 * 12);
}

TEST(Spectrum, DerivedSpectraSumAndSkyline) {
  // A 2D plane of a 3D (collapse Z) and a 3D -> 2D child along Y, in both modes.
  struct Case {
    const char* name;
    // d is the dimension being collapsed, and indexes are the points along it that are combined.
    int d;
    std::vector<int32_t> indexes;
    bool skyline;
    int childX, childY;
    std::function<float(const Spectrum&, int x, int y)> want;
  };
  auto at = [](const Spectrum& p, int x, int y, int z) {
    return p.Rdata[(size_t(z) * 3 + y) * 4 + x];
  };
  Case cases[] = {
      {"plane, sum", 1, {1, 3}, false, 3, 2,
       [&](const Spectrum& p, int x, int y) { return at(p, x, y, 1) + at(p, x, y, 3); }},
      {"plane, skyline", 1, {1, 3}, true, 3, 2,
       [&](const Spectrum& p, int x, int y) {
         // Skyline keeps the value of larger magnitude with its sign: at x = 1, y = 0 the inputs
         // are -1001 and -3001, so it gives -3001 where the sum gives -4002.
         float a = at(p, x, y, 1), b = at(p, x, y, 3);
         return std::fabs(b) > std::fabs(a) ? b : a;
       }},
      {"rows collapsed, Z becomes Y", 2, {0, 2}, false, 3, 1,
       [&](const Spectrum& p, int x, int z) { return at(p, x, 0, z) + at(p, x, 2, z); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = Cube(4, 3, 5);
    // SonOf empties the parent pointer, so the address is saved here for the identity checks, and
    // an equal cube supplies the expected values.
    const Spectrum* parentRecord = parent.get();
    auto copy = Cube(4, 3, 5);
    auto recipe = MakeRecipe(c.indexes, c.d);
    int page = 7;
    auto child = SonOf(parent, &recipe, &page, c.skyline);
    ASSERT_TRUE(child);
    EXPECT_FALSE(parent) << "the child owns its parent";
    ASSERT_EQ(child->father.get(), parentRecord);
    EXPECT_EQ(child->Xindex, c.childX);
    EXPECT_EQ(child->Yindex, c.childY);
    EXPECT_EQ(child->frame[c.d].pts, 1);
    int nx = child->frame[child->Xindex].pts, ny = child->frame[child->Yindex].pts;
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) ASSERT_EQ(child->Rdata[size_t(y) * nx + x], c.want(*copy, x, y)) << x << "," << y;
    if (c.skyline) {
      for (float v : child->Idata) ASSERT_EQ(v, 0);
    }
    // The page is compared by address, so its value is irrelevant. It is parked on the father
    // while the child is shown.
    EXPECT_EQ(child->father->face, &page);
    EXPECT_TRUE(child->father->extract);
    // Leaving the child gives the page back and forgets the recipe.
    auto back = DisposeSpectrum(std::move(child));
    ASSERT_EQ(back.get(), parentRecord);
    EXPECT_EQ(GetFace(*back), &page);
    EXPECT_FALSE(back->extract);
  }
}

TEST(Spectrum, RowOfA2DAndAColumn) {
  auto s = std::make_unique<Spectrum>();
  s->frame[0].pts = s->frame[3].pts = 1;
  s->frame[1] = Frame(3, 0, 10);
  s->frame[2] = Frame(4, 0, 8);
  s->Xindex = 2;
  s->Yindex = 1;
  s->flags = kSpecReal;
  s->Rdata = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
  // The centre of point 2 is used because a ppm value on the edge between two points could round
  // to either. The column is delivered in the display buffer alone.
  auto column = ColumnSpectrum(*s, IndexToPpm(s->frame[2], 2));
  ASSERT_TRUE(column);
  EXPECT_TRUE(column->Rdata.empty());
  EXPECT_EQ(column->buffer, (std::vector<float>{2, 12, 22}));
  EXPECT_EQ(column->frame[1].pts, 3);
  auto recipe = MakeRecipe({1}, 1);
  auto row = SonOf(s, &recipe, nullptr, false);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->Yindex, 0);
  EXPECT_EQ(row->Rdata, (std::vector<float>{10, 11, 12, 13}));
  EXPECT_EQ(row->buffer.size(), 4u);
  EXPECT_TRUE(row->flags & kSpecBufferStale);
  // A bad recipe (an index outside the data) gives none and keeps the parent.
  auto parent = DisposeSpectrum(std::move(row));
  // Dimension 1 has three points, so index 7 is out of range. On failure SonOf must leave the
  // caller's pointer filled, or the parent would be lost.
  auto bad = MakeRecipe({7}, 1);
  EXPECT_FALSE(SonOf(parent, &bad, nullptr, false));
  EXPECT_TRUE(parent);
  EXPECT_FALSE(parent->extract) << "a failed extraction forgets its recipe";
}

TEST(Spectrum, DisposeWalksBackAlongTheChain) {
  auto s = Cube(4, 3, 5);
  auto plane = MakeRecipe({2}, 1);
  auto child = SonOf(s, &plane, nullptr, false);
  ASSERT_TRUE(child);
  auto row = MakeRecipe({1}, 2);
  auto grandchild = SonOf(child, &row, nullptr, false);
  ASSERT_TRUE(grandchild);
  EXPECT_EQ(grandchild->Yindex, 0);
  int steps = 0;
  std::unique_ptr<Spectrum> p = std::move(grandchild);
  while (p) {
    // Each call frees the current spectrum and returns its father, or null at the root: row,
    // plane, cube makes three steps.
    p = DisposeSpectrum(std::move(p));
    ++steps;
  }
  EXPECT_EQ(steps, 3);
}

TEST(Spectrum, HyperAndComplexReduction) {
  Spectrum s;
  s.frame[0].pts = 2;
  s.frame[1] = Frame(2, 0, 1);
  s.frame[2] = Frame(3, 0, 1);
  s.frame[3].pts = 1;
  s.Xindex = 2;
  s.Yindex = 1;
  s.flags = kSpecHypercomplex | kSpecConjugate;
  s.HyperShuffle[0] = 2;
  s.HyperShuffle[1] = 1;
  // Two blocks of 2 * 3 points make 12 values; dropping the hypercomplex block leaves 6.
  s.Rdata.assign(12, 1);
  s.Idata.assign(12, 2);
  DeHyperize(s);
  EXPECT_EQ(s.Rdata.size(), 6u);
  EXPECT_EQ(s.frame[0].pts, 1);
  EXPECT_EQ(s.HyperShuffle[1], 0);
  EXPECT_FALSE(s.flags & kSpecHypercomplex);
  DeComplexate(s);
  EXPECT_TRUE(s.Idata.empty());
  EXPECT_EQ(s.flags & (kSpecReal | kSpecConjugate), kSpecReal);
}

TEST(Spectrum, PanAndZoomOfAFragment) {
  // The loop below changes global->flags, so the preferences record has to be set up first.
  SetUpPreferences();
  NMRFrame f = Frame(1024, 0, 32);  // 0 .. 32 ppm, one point = 1/32 ppm
  auto axis = [](std::vector<float> v) {
    LayoutAxis a;
    a.values = std::move(v);
    a.NumFrags = static_cast<uint8_t>(a.values.size() / 2);
    return a;
  };
  struct Case {
    const char* name;
    std::vector<float> values;
    // a and b move the low and high ends in 1/32 of the fragment's width. With {8, 16}, 4 means 8
    // * 4 / 32 = 1 ppm: equal values pan, opposite ones zoom.
    int focus, a, b;
    bool arrowsZoom;
    std::vector<float> want;
  } cases[] = {
      {"pan right keeps the width", {8, 16}, 0, 4, 4, false, {9, 17}},
      {"pan clamped at the low end keeps the width", {0.5, 8.5}, 0, -4, -4, false, {0, 8}},
      {"pan clamped at the high end keeps the width", {26, 31.5}, 0, 8, 8, false, {26.5, 32}},
      {"zoom in", {8, 16}, 0, 4, -4, false, {9, 15}},
      {"zoom out clamped at the frame", {1, 9}, 0, -16, 16, false, {0, 13}},
      {"one-point guard", {8, 8.04f}, 0, 10, -10, false, {8, 8.04f}},
      {"neighbour bounds the pan", {2, 4, 5, 7}, 0, 24, 24, false, {3, 5, 5, 7}},
      {"wide fragment with arrows zooming: low end held, width lost", {0, 20}, 0, -4, -4, true, {0, 17.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bit is set or cleared for each case, so no case inherits it from the one before.
    global->flags = c.arrowsZoom ? (global->flags | kPrefArrowsCanZoom) : (global->flags & ~kPrefArrowsCanZoom);
    LayoutAxis a = axis(c.values);
    a.focus = static_cast<uint8_t>(c.focus);
    ScalePanOrShrink(a, c.a, c.b, f);
    ASSERT_EQ(a.values.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(a.values[i], c.want[i], 1e-5) << i;
  }
}

TEST(Spectrum, FullScaleAndFitting) {
  NMRFrame f = Frame(1000, -1, 11);
  LayoutAxis a;
  EXPECT_EQ(AlreadyFullScale(a, f), 1) << "no fragments";
  EXPECT_FLOAT_EQ(SetFullScale(a, f), 10);
  EXPECT_EQ(AlreadyFullScale(a, f), 1);
  a.values = {-1, 4, 4, 10};
  a.NumFrags = 2;
  EXPECT_EQ(AlreadyFullScale(a, f), 0) << "two fragments are never full scale";
  // The first two fragments are clipped to -1 and 10 ppm. The third lies wholly above the frame
  // and is dropped, although it has the focus.
  a.values = {-3, 4, 6, 12, 15, 20};
  a.NumFrags = 3;
  a.focus = 2;
  FitLimitsToNMRScale(a, f);
  EXPECT_EQ(a.NumFrags, 2);
  EXPECT_EQ(a.values, (std::vector<float>{-1, 4, 6, 10}));
  a.values = {20, 30};
  a.NumFrags = 1;
  FitLimitsToNMRScale(a, f);
  EXPECT_EQ(a.values, (std::vector<float>{-1, 10})) << "wholly outside: full scale";
}

TEST(Spectrum, FrameFromProperty) {
  // A fresh dictionary is built on each call, so the loop below tests the absence of one key at a
  // time.
  auto dict = [] {
    PValue d = PValue::Dict();
    d.set("carrier (MHz)", PValue::Real(125.76));
    d.set("no. of points", PValue::Integer(16384));
    d.set("spectral width (ppm)", PValue::Real(238.5));
    d.set("lowest ppm value", PValue::Real(-12.25));
    PValue ph = PValue::Array();
    ph.append(PValue::Real(0.5));
    ph.append(PValue::Real(-1.25));
    d.set("phase correction", ph);
    d.set("time shift (pts)", PValue::Real(-67.98));
    d.set("isotope", PValue::Integer(35));
    d.set("atom", PValue::String("Cl"));
    return d;
  };
  NMRFrame f;
  ASSERT_TRUE(FrameFromProperty(f, dict()));
  EXPECT_FLOAT_EQ(f.MHz, 125.76f);
  EXPECT_EQ(f.pts, 16384);
  EXPECT_FLOAT_EQ(f.start, -12.25f);
  EXPECT_FLOAT_EQ(f.ph[1], -1.25f);
  EXPECT_FLOAT_EQ(f.timeshift, -67.98f);
  EXPECT_EQ(f.mass, 35);
  EXPECT_EQ(f.atom, 'C');
  EXPECT_EQ(f.lower, 'l');
  for (const char* key : {"carrier (MHz)", "atom", "phase correction", "isotope"}) {
    PValue d = dict();
    d.remove(key);
    // The frame starts with recognisable values, so a partial write before the failure would show
    // in pts.
    NMRFrame g = Frame(7, 1, 2);
    EXPECT_FALSE(FrameFromProperty(g, d)) << key;
    EXPECT_EQ(g.pts, 7) << "the frame is left untouched";
  }
}
