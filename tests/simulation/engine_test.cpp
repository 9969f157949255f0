// The static engine against closed forms and against the dense reference.
#include <gtest/gtest.h>

#include <random>

#include "simulation/liouville.h"
#include "tests/simulation/densereference.h"
#include "tests/simulation/simfixtures.h"

namespace {

// Works on its own copy and keeps the order, so a sorted list stays sorted.
std::vector<Line> Visible(std::vector<Line> lines, double weakest = 1e-9) {
  std::erase_if(lines, [&](const Line& l) { return l.intensity < weakest; });
  return lines;
}

struct Expected {
  double position, intensity;
};

// Pairs lines by index, so both lists must ascend in position. Both tolerances are absolute: hz
// for positions, rel for intensities. A wrong count ends this helper only, and the calling test
// goes on.
void ExpectLines(const std::vector<Line>& lines, const std::vector<Expected>& expected, double hz, double rel) {
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NEAR(lines[i].position, expected[i].position, hz) << i;
    EXPECT_NEAR(lines[i].intensity, expected[i].intensity, rel) << i;
  }
}

// The engine's eigenvalues (1e-9 Hz) and lines against the dense reference of the same spins.
// Combination lines weaker than 1e-9 are left out of both.
void ExpectDenseAgreement(Theoric& t, const DenseSpins& spins, double scale) {
  const std::vector<Line> lines = Visible(SortedLines(t));
  DenseSolution dense = DenseSolve(spins, scale);
  std::erase_if(dense.lines, [](const DenseLine& l) { return l.intensity < 1e-9; });
  // The comparison covers a single space, so it suits one spin system without X nuclei. The check
  // also guards the index below.
  ASSERT_EQ(t.spaces.size(), 1u);
  std::vector<double> energies = t.spaces[0].eigenvalues;
  std::sort(energies.begin(), energies.end());
  ASSERT_EQ(energies.size(), dense.energies.size());
  for (size_t i = 0; i < energies.size(); ++i) EXPECT_NEAR(energies[i], dense.energies[i], 1e-9) << i;
  ASSERT_EQ(lines.size(), dense.lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // Positions are floats, and near 16400 Hz neighbouring floats lie about 0.002 Hz apart, so a
    // tighter bound would fail on rounding alone.
    EXPECT_NEAR(lines[i].position, dense.lines[i].position, 2e-3) << i;
    EXPECT_NEAR(lines[i].intensity, dense.lines[i].intensity, 1e-6) << i;
  }
}

// In the finished table the population is row 7 and the shifts of A and B are rows 8 and 9, which
// the tests index directly.
std::unique_ptr<Theoric> AB(float MHz, float ppmA, float ppmB, float J) {
  return MakeTheoric("1G11X01",
                     TableBuilder(MHz).population(1).shift(ppmA, {0}).shift(ppmB, {1}).coupling(kQCoupling, J, 0, 1)
                         .build());
}

// With the cut-off at zero weak lines stay in the list, so that line counts can be compared with
// theory.
void NoCut(Theoric& t) {
  float zero = 0;
  SetTheoricValue(t, kQCut, zero);
}

}  // namespace

TEST(StaticEngine, ABSystemsMatchTheirClosedForm) {
  ScopedSimulationPreferences prefs;
  auto t = AB(400, 2, 1, 8);
  NoCut(*t);
  ExpectLines(SortedLines(*t), {{395.96, 0.490002}, {403.96, 0.509998}, {796.04, 0.509998}, {804.04, 0.490002}},
              0.005, 1e-6);
  DenseSpins spins(2);
  spins.nu = {t->parameters[8].value * 400.0, t->parameters[9].value * 400.0};
  spins.J[0][1] = 8;
  // A scale of 1/2^(n-1) for n spins makes the intensities add up to n at population 1. Here n is
  // 2, the scale is 0.5, and the four lines above sum to 2.
  ExpectDenseAgreement(*t, spins, 0.5);

  const double J = 8, nu0 = 600;
  // Runs from nearly first order to strong coupling. At ratio 0.2, dnu is 1.6 and D is 8.158, so
  // the inner lines lie only 0.158 Hz apart with intensity 0.990 each, while the outer ones, at
  // 600 ± 8.079 Hz, fall to 0.0097.
  for (double ratio : {50.0, 5.0, 1.0, 0.2}) {
    SCOPED_TRACE(ratio);
    const double dnu = ratio * J, D = std::sqrt(dnu * dnu + J * J);
    auto ab = AB(400, float((nu0 + dnu / 2) / 400), float((nu0 - dnu / 2) / 400), float(J));
    NoCut(*ab);
    const double weak = (1 - J / D) / 2, strong = (1 + J / D) / 2;
    ExpectLines(SortedLines(*ab),
                {{nu0 - (D + J) / 2, weak}, {nu0 - (D - J) / 2, strong}, {nu0 + (D - J) / 2, strong},
                 {nu0 + (D + J) / 2, weak}},
                2e-4, 2e-6);
    DenseSpins s(2);
    // Takes the shifts back from the table because they were rounded to float there; the
    // eigenvalues are compared to 1e-9 Hz, far below that rounding.
    s.nu = {double(ab->parameters[8].value) * 400, double(ab->parameters[9].value) * 400};
    s.J[0][1] = J;
    ExpectDenseAgreement(*ab, s, 0.5);
  }
}

TEST(StaticEngine, A2BLinesAndTheCutOff) {
  ScopedSimulationPreferences prefs;
  auto t = MakeTheoric("1G21X01", TableBuilder(100)
                                      .population(1)
                                      .shift(1.0f, {0, 1})
                                      .shift(0.8f, {2})
                                      .add(kQCoupling, 10, TableBuilder::Refs({0, 1}, 2, 0))
                                      .build());
  NoCut(*t);
  // The line at exactly 80 Hz is B flipping while the two A spins form a singlet: their total spin
  // is zero, so the coupling has no effect on it. One such transition at scale 0.25 gives its
  // intensity.
  const std::vector<Expected> expected = {{68.1386, 0.092124}, {75.3308, 0.132742}, {80.0000, 0.25},
                                          {87.1922, 0.526585}, {95.9464, 0.775134}, {96.8614, 0.657876},
                                          {104.0536, 0.340673}, {107.8078, 0.223415}, {124.6692, 0.00145}};
  ExpectLines(SortedLines(*t), expected, 1e-4, 1e-5);
  DenseSpins spins(3);
  // 0.8f is slightly above 0.8, which puts B about 1.2e-6 Hz higher. Writing plain 80 would break
  // the 1e-9 Hz comparison of energies.
  spins.nu = {100, 100, double(0.8f) * 100};
  spins.J[0][2] = spins.J[1][2] = 10;
  ExpectDenseAgreement(*t, spins, 0.25);

  float cut = 0.6f;
  EXPECT_TRUE(SetTheoricValue(*t, kQCut, cut));
  // The cut-off acts after diagonalisation, so the eigen-solution is kept and only the later steps
  // are redone.
  EXPECT_EQ(t->spaces[0].state, kSpaceEigenValid);
  // Only the last line, 0.00145, is weak enough to fall below this cut; the next weakest is
  // 0.092124.
  std::vector<Expected> kept(expected.begin(), expected.end() - 1);
  ExpectLines(SortedLines(*t), kept, 1e-4, 1e-5);
}

TEST(StaticEngine, XNucleiSplitFirstOrder) {
  ScopedSimulationPreferences prefs;
  const double J = 7;
  auto ax3 = MakeTheoric("1G1X31", TableBuilder()
                                       .population(1)
                                       .shift(2, {0})
                                       .add(kQXCoupling, float(J), {{0, 0, 0, 1}})
                                       .build());
  NoCut(*ax3);
  // Three spin-1/2 X nuclei have total M_X of -3/2, -1/2, 1/2 or 3/2, and each value gets its own
  // space. They arise in 1, 3, 3 and 1 ways out of 8, hence the intensities below.
  ASSERT_EQ(ax3->spaces.size(), 4u);
  const std::vector<Line> lines = SortedLines(*ax3);
  // The intensity tolerance can be zero because 0.125 and 0.375 are exact in binary.
  ExpectLines(lines, {{800 - 1.5 * J, 0.125}, {800 - 0.5 * J, 0.375}, {800 + 0.5 * J, 0.375}, {800 + 1.5 * J, 0.125}},
              1e-4, 0);

  // The same as a strongly coupled system of four nuclei 40 ppm apart.
  auto ax3Full = MakeTheoric("1G13X01", TableBuilder()
                                            .population(1)
                                            .shift(41, {0})
                                            .shift(1, {1, 2, 3})
                                            .add(kQCoupling, float(J), {{0, 1, 0, 1}, {0, 2, 0, 0}, {0, 3, 0, 0}})
                                            .build());
  NoCut(*ax3Full);
  DenseSpins spins(4);
  spins.nu = {41 * 400.0, 400, 400, 400};
  spins.J[0][1] = spins.J[0][2] = spins.J[0][3] = J;
  ExpectDenseAgreement(*ax3Full, spins, 1.0 / 8);
  // The A lines near first order: each within 0.006 Hz (the X3 doublet manifolds sit 0.0059 Hz
  // off), their intensity-weighted centres within 0.005 Hz, intensities 1:3:3:1.
  double centre[4] = {}, sum[4] = {};
  for (const Line& l : Visible(SortedLines(*ax3Full), 1e-3)) {
    // Skips the X lines near 400 Hz; the A lines lie around 41 ppm x 400 MHz = 16400 Hz.
    if (l.position < 8000) continue;
    // Numbers the quartet from 0 to 3 by position: 16389.5 gives -1.5 + 1.5 = 0, and 16403.5 gives
    // 0.5 + 1.5 = 2. The check below keeps a stray line from indexing outside the arrays.
    const int k = int(std::lround((l.position - 16400) / J + 1.5));
    ASSERT_TRUE(k >= 0 && k < 4) << l.position;
    EXPECT_NEAR(l.position, 16400 + (k - 1.5) * J, 0.006);
    centre[k] += l.position * l.intensity;
    sum[k] += l.intensity;
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(centre[k] / sum[k], 16400 + (k - 1.5) * J, 0.005) << k;
    EXPECT_NEAR(sum[k], (k == 0 || k == 3 ? 1 : 3) / 8.0, 1e-3) << k;
  }
}

TEST(StaticEngine, AAXXHalfSpectrumMatchesItsClosedForm) {
  ScopedSimulationPreferences prefs;
  std::unique_ptr<Theoric> t = RestoreTheory(SpinSystemsFixture("aaxx.spins"));
  NoCut(*t);
  // These must repeat the values held in the fixture, since the closed form is worked out from
  // them alone.
  const double nuA = 50 * 400.0, JAA = 12, JXX = 3, JAX = 7, JAX_ = 1.5;
  const double K = JAA + JXX, M = JAA - JXX, N = JAX + JAX_, L = JAX - JAX_;
  std::vector<Expected> expected = {{nuA - N / 2, 0.5}, {nuA + N / 2, 0.5}};
  // Each P gives two pairs placed symmetrically about nuA. For P = K = 15 and L = 5.5, R is
  // 15.977: the inner pair sits 0.488 Hz off with intensity 0.2424, the outer one 15.488 Hz off
  // with 0.0076. With the two lines at ± N/2 that makes ten lines, summing to 2 for the two A
  // nuclei.
  for (double P : {K, M}) {
    const double R = std::sqrt(P * P + L * L);
    for (double sign : {-1.0, 1.0}) {
      expected.push_back({nuA + sign * (R + P) / 2, (1 - P / R) / 8});
      expected.push_back({nuA + sign * (R - P) / 2, (1 + P / R) / 8});
    }
  }
  std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) { return a.position < b.position; });
  // Keeps the A half only: A resonates at 20000 Hz and X at 0, so half of nuA separates them
  // clearly.
  std::vector<Line> half;
  for (const Line& l : Visible(SortedLines(*t), 1e-6))
    if (l.position > nuA / 2) half.push_back(l);
  ExpectLines(half, expected, 0.002, 1e-3);

  DenseSpins spins(4);
  spins.nu = {nuA, 0, nuA, 0};
  // Spins 0 and 2 are A, 1 and 3 are X. The reference reads only the upper triangle, so the first
  // index must be the smaller one.
  spins.J[0][2] = JAA, spins.J[1][3] = JXX, spins.J[0][1] = spins.J[2][3] = JAX, spins.J[1][2] = spins.J[0][3] = JAX_;
  ExpectDenseAgreement(*t, spins, 1.0 / 8);
}

TEST(StaticEngine, DipolarPairAndFirstOrderMode) {
  ScopedSimulationPreferences prefs;
  const double D = 1000;
  auto pair = MakeTheoric("1A2X01", TableBuilder().population(1).shift(2, {0, 1}).coupling(kQDipolar, float(D), 1, 0)
                                        .build());
  NoCut(*pair);
  // Two like spins coupled by D have triplet levels at 800 + D/2, -D and -800 + D/2. The two
  // allowed steps are thus 800 + 1.5 D and 800 - 1.5 D, a splitting of 3 D.
  ExpectLines(SortedLines(*pair), {{800 - 1.5 * D, 1}, {800 + 1.5 * D, 1}}, 1e-3, 1e-6);
  DenseSpins spins(2);
  spins.nu = {800, 800};
  spins.D[0][1] = D;
  ExpectDenseAgreement(*pair, spins, 0.5);

  // Takes over from prefs for the rest of the test, and is destroyed before it.
  ScopedSimulationPreferences firstOrder(kPrefFirstOrderDisplay);
  auto ab = AB(400, 1.52f, 1.48f, 8);
  NoCut(*ab);
  // The shifts are 608 and 592 Hz, and each splits by ± 4 Hz into equal halves. Solved exactly, a
  // 16 Hz separation with J = 8 would give about 0.276 outside and 0.724 inside, so equal
  // intensities show that mixing is ignored.
  ExpectLines(SortedLines(*ab), {{588, 0.5}, {596, 0.5}, {604, 0.5}, {612, 0.5}}, 1e-3, 1e-7);
}

TEST(StaticEngine, FrequencyPopulationAndWidthChanges) {
  ScopedSimulationPreferences prefs;
  auto single = MakeTheoric("1G1X01", TableBuilder().population(2500).shift(2, {0}).build());
  ExpectLines(SortedLines(*single), {{800, 2500}}, 1e-4, 1e-3);
  float MHz = 500;
  EXPECT_TRUE(SetTheoricValue(*single, kQFrequency, MHz));
  ExpectLines(SortedLines(*single), {{1000, 2500}}, 1e-4, 1e-3);

  // A frequency change moves shifts and leaves couplings: the same Hamiltonian as built at 500 MHz.
  auto ab = AB(400, 2, 1, 8);
  EXPECT_TRUE(SetTheoricValue(*ab, kQFrequency, MHz));
  auto ab500 = AB(500, 2, 1, 8);
  for (size_t i = 0; i < ab->spaces[0].hamiltonian.size(); ++i)
    EXPECT_NEAR(ab->spaces[0].hamiltonian[i], ab500->spaces[0].hamiltonian[i], 1e-9);

  // Population: rescaled in place from a non-zero value, rebuilt from the intensities after 0.
  QParameter& population = single->parameters[7];
  population.value = 0;
  SetPopulation(*single, population);
  // Scaling to zero is done on the existing lines, so they stay valid with intensity 0.
  EXPECT_EQ(single->spaces[0].state, kSpaceLinesValid);
  EXPECT_EQ(SortedLines(*single)[0].intensity, 0);
  population.value = 2500;
  SetPopulation(*single, population);
  // No factor can bring lines back from zero, so the space drops to the state from which they are
  // rebuilt.
  EXPECT_EQ(single->spaces[0].state, kSpaceIntensities);
  ExpectLines(SortedLines(*single), {{1000, 2500}}, 1e-4, 1e-3);
  float half = 1250;
  // Row 7 is the population. The lines were made valid by the call to SortedLines just before, so
  // going from 2500 to 1250 only halves them.
  SetTheoricValue(*single, 7, half);
  EXPECT_EQ(single->spaces[0].state, kSpaceLinesValid);
  EXPECT_FLOAT_EQ(single->spaces[0].lines[0].intensity, 1250);

  float step = 2, pull = 5, span = 70;
  EXPECT_FALSE(SetTheoricValue(*single, kQStep, step));
  EXPECT_FALSE(SetTheoricValue(*single, kQPull, pull));
  EXPECT_TRUE(SetTheoricValue(*single, kQSpan, span));
  float same = 70;
  EXPECT_FALSE(SetTheoricValue(*single, kQSpan, same)) << "no difference, no change";
}

TEST(StaticEngine, WidthsFollowThePolarisationOfEachTransition) {
  ScopedSimulationPreferences prefs;
  // Gives A a width of 1 and B a width of 3, each tied to its own nucleus, so a line's width tells
  // which spin flips.
  auto build = [](float ppmB) {
    return MakeTheoric("1G11X01", TableBuilder()
                                      .population(1)
                                      .shift(2, {0})
                                      .add(kQWidth, 1, {{0, 0, 0, 1}})
                                      .shift(ppmB, {1})
                                      .add(kQWidth, 3, {{1, 0, 0, 1}})
                                      .coupling(kQCoupling, 8, 0, 1)
                                      .build());
  };
  auto ax = build(1);
  NoCut(*ax);
  std::vector<Line> lines = SortedLines(*ax);
  ASSERT_EQ(lines.size(), 4u);
  // Lines ascend in position, so the first belongs to B at 1 ppm and the last to A at 2 ppm.
  EXPECT_NEAR(lines[0].width, 3, 1e-3);
  EXPECT_NEAR(lines[3].width, 1, 1e-3);
  // At 400 MHz the shifts are now 4 Hz apart, half the coupling, so every transition involves both
  // spins.
  auto ab = build(1.99f);  // strongly coupled: widths between the two
  NoCut(*ab);
  for (const Line& l : SortedLines(*ab)) {
    EXPECT_GT(l.width, 1.01);
    EXPECT_LT(l.width, 2.99);
  }
  // A width change outside exchange keeps the eigen-solution.
  float w = 2;
  // Row 9 is A's width, following its shift in row 8. Widths do not enter the Hamiltonian, so
  // there is nothing to diagonalise again.
  EXPECT_TRUE(SetTheoricValue(*ab, 9, w));
  EXPECT_EQ(ab->spaces[0].state, kSpaceIntensities);
  EXPECT_EQ(ab->widths[0], (std::vector<float>{2, 2, 3}));
}

TEST(StaticEngine, LinesBelowTheAdmissibleShiftDoNotMoveTheAxis) {
  ScopedSimulationPreferences prefs;
  auto t = MakeTheoric("2G1X01G1X01", TableBuilder()
                                          .population(1, 0, false)
                                          .population(1, 1, false)
                                          .shift(2, {0}, 0, false)
                                          .shift(-800, {0}, 1, false)
                                          .build());
  EXPECT_EQ(UpdateAllSpaces(*t), 2);
  EXPECT_FLOAT_EQ(t->spaces[0].lowestLine, 800);
  // The line at -800 x 400 = -320000 Hz is still recorded as the highest, but the lowest keeps its
  // starting value FLT_MAX, so a minimum taken over the spaces ignores it.
  EXPECT_EQ(t->spaces[1].lowestLine, FLT_MAX) << "-800 ppm is below -720 ppm";
  EXPECT_FLOAT_EQ(t->spaces[1].highestLine, -320000);
}

TEST(StaticEngine, RandomStepsEqualARebuildFromScratch) {
  ScopedSimulationPreferences prefs;
  // Two systems with X nuclei, dipolar couplings, per-nucleus widths and an alias.
  QTable table = TableBuilder()
                     .population(2, 0, false)
                     .population(1, 1, false)
                     .shift(2, {0, 1}, 0, false)
                     .add(kQWidth, 1, {{0, 0, 0, 1}, {1, 0, 0, 0}}, false)
                     .shift(1.9f, {2}, 0, false)
                     .add(kQWidth, 2, {{2, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}}, false)
                     .add(kQCoupling, 7, {{0, 2, 0, 1}, {1, 2, 0, 0}}, false)
                     .add(kQXCoupling, 4, {{2, 0, 0, 1}}, false)
                     .shift(3, {0}, 1, false)
                     .shift(3.05f, {1}, 1, false)
                     .coupling(kQDipolar, 300, 1, 0, 1, false)
                     .coupling(kQCoupling, 5, 0, 1, 1, false)
                     .build();
  auto t = MakeTheoric("2G21X11A11X01", std::move(table));
  // A fixed seed repeats the same sequence of steps, so a failure can be reproduced.
  std::mt19937 random(29);
  const int rows = t->numberOfParameters;
  for (int step = 0; step < 1000; ++step) {
    const int row = std::uniform_int_distribution<int>(0, rows - 1)(random);
    const int type = t->parameters[size_t(row)].type;
    // The allowed range is narrowed to ± 50, and the draw below reaches 1 beyond each end so that
    // values outside the limits are tried too. Frequency is drawn separately, as useful values lie
    // far above 50.
    const float lo = std::max(AllowedMin[type], -50.0f), hi = std::min(AllowedMax[type], 50.0f);
    float v = type == kQFrequency ? std::uniform_real_distribution<float>(100, 900)(random)
                                  : std::uniform_real_distribution<float>(lo - 1, hi + 1)(random);
    SetTheoricValue(*t, row, v);
    // Updating only every seventh step lets several changes pile up on spaces that are already out
    // of date, as well as on fresh ones.
    if (step % 7 == 0) UpdateAllSpaces(*t);
  }
  const std::vector<Line> stepped = SortedLines(*t);
  // Copies are needed because the reset below rebuilds the Hamiltonians and widths in place from
  // the current parameters.
  std::vector<std::vector<double>> H;
  for (const HilbertSpace& s : t->spaces) H.push_back(s.hamiltonian);
  const auto widths = t->widths;
  ResetTheoric(*t, false);
  for (size_t s = 0; s < t->spaces.size(); ++s)
    for (size_t i = 0; i < H[s].size(); ++i) ASSERT_NEAR(t->spaces[s].hamiltonian[i], H[s][i], 1e-9) << s << " " << i;
  for (size_t s = 0; s < widths.size(); ++s)
    for (size_t i = 0; i < widths[s].size(); ++i) EXPECT_NEAR(t->widths[s][i], widths[s][i], 1e-3);
  const std::vector<Line> fresh = SortedLines(*t);
  ASSERT_EQ(fresh.size(), stepped.size());
  for (size_t i = 0; i < fresh.size(); ++i) {
    // The tolerance grows with the position, since float rounding does, but never falls below 1e-6
    // Hz for lines near zero.
    EXPECT_NEAR(fresh[i].position, stepped[i].position, 1e-6 * std::max(1.0f, std::fabs(fresh[i].position)));
    EXPECT_NEAR(fresh[i].intensity, stepped[i].intensity, 1e-4 * std::max(1.0f, fresh[i].intensity));
    EXPECT_NEAR(fresh[i].width, stepped[i].width, 1e-3);
  }
}

TEST(StaticEngine, LockedLettersMoveTogether) {
  ScopedSimulationPreferences prefs(kPrefLockEqualLetters);
  auto t = MakeTheoric("2G11X01G11X01", TableBuilder()
                                            .population(1, 0, false)
                                            .population(1, 1, false)
                                            .shift(2, {0}, 0, false)
                                            .shift(1, {1}, 0, false)
                                            .shift(2.2f, {0}, 1, false)
                                            .shift(1.2f, {1}, 1, false)
                                            .build());
  float v = 2.5f;
  EXPECT_TRUE(SetTheoricValue(*t, 9, v));
  // The locked shift moves by the same amount rather than taking the same value: A went from 2 to
  // 2.5, so its partner goes from 2.2 to 2.7. B, in row 12, has another letter and stays.
  EXPECT_FLOAT_EQ(t->parameters[11].value, 2.7f) << "the A of the other system";
  EXPECT_FLOAT_EQ(t->parameters[12].value, 1.2f);
  // Built from a copy of the changed table, this shows that the second system's Hamiltonian
  // followed its parameter too.
  auto fresh = MakeTheoric("2G11X01G11X01", QTable(t->parameters));
  for (size_t s = 0; s < 2; ++s)
    for (size_t i = 0; i < t->spaces[s].hamiltonian.size(); ++i)
      EXPECT_NEAR(t->spaces[s].hamiltonian[i], fresh->spaces[s].hamiltonian[i], 1e-6);
}

TEST(StaticEngine, ExchangeModePerturbsDegenerateShiftsAndKeepsTransitionWidths) {
  ScopedSimulationPreferences prefs;
  // Seeds std::rand so that whatever is drawn from it repeats from run to run.
  std::srand(29);
  auto t = MakeTheoric("2G2X01G2X01", TableBuilder()
                                          .population(1, 0, false)
                                          .population(1, 1, false)
                                          .shift(2, {0, 1}, 0, false)
                                          .add(kQWidth, 2, {{0, 0, 0, 1}, {1, 0, 0, 0}}, false)
                                          .shift(1, {0, 1}, 1, false)
                                          .add(kQWidth, 4, {{0, 0, 1, 1}, {1, 0, 1, 0}}, false)
                                          .build());
  DynamicOnOff(*t);
  ASSERT_TRUE(t->exchange);
  EXPECT_EQ(t->exchange->ownSolver, 1);
  const HilbertSpace& s = t->spaces[0];
  // Index 3 is binary 11. Without coupling its energy is half of 800 Hz for each of the two spins,
  // 800 Hz in all.
  const double up = s.hamiltonian[s.at(3, 3)];  // both spins up: 800 Hz plus the perturbation
  EXPECT_NE(up, 800);
  EXPECT_NEAR(up, 800, 0.2);
  EXPECT_FLOAT_EQ(s.transitionWidths[s.at(0, 1)], 2) << "one spin flipped: its width";
  // Borrowing the first space's index is valid because both systems have two spins and so the same
  // matrix size.
  EXPECT_FLOAT_EQ(t->spaces[1].transitionWidths[s.at(0, 1)], 4);
  EXPECT_EQ(UpdateAllSpaces(*t), 0) << "exchange spectra are line shapes";
}

TEST(StaticEngine, AFailedDiagonalisationGivesNoLinesAndOneAlert) {
  ScopedSimulationPreferences prefs;
  ScopedRecordingServices services;
  auto t = MakeTheoric("1G111X01", TableBuilder().population(1).shift(2, {0, 1, 2}).coupling(kQCoupling, 5, 0, 1)
                                       .build());
  HilbertSpace& s = t->spaces[0];
  // States 1 and 2 differ by exchanging spins 0 and 1, so this is a place where the coupling acts.
  // Both mirror entries are set to keep the matrix symmetric.
  s.hamiltonian[s.at(1, 2)] = s.hamiltonian[s.at(2, 1)] = NAN;
  EXPECT_EQ(UpdateAllSpaces(*t), 0);
  EXPECT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].title, "NOT CONVERGED");
  EXPECT_TRUE(s.lines.empty());
  // Updating again without any change must neither produce lines nor repeat the alert.
  EXPECT_EQ(UpdateAllSpaces(*t), 0);
  EXPECT_EQ(services->alerts.size(), 1u) << "said once";
}
