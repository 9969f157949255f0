// The JCAMP-DX number forms.
#include <random>
#include <vector>

#include "import/jcampnumbers.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<float> Decode(std::string_view text, int64_t count, bool skipAbscissa, SqueezeStatus* status = nullptr,
                          int64_t step = 1) {
  std::vector<float> out(static_cast<size_t>(count * (step < 0 ? -step : step)), -999);
  SqueezeResult r = SqueezedNumbers(text, out.data(), count, step, skipAbscissa, 1.0);
  if (status) *status = r.status;
  return out;
}

}  // namespace

TEST(JCAMPNumbers, CompressedForms) {
  struct Case {
    const char* text;
    std::vector<float> values;
  } cases[] = {
      {"1JT%jX", {1, 2, 3, 3, 2, 1, 0, -1, -2, -3}},
      {"@A1b3C", {0, 11, -23, 3}},                     // SQZ
      {"A0J5J5%", {10, 25, 40, 40}},                   // DIF
      {"A0U", {10, 10, 10}},                           // DUP of a value
      {"5 -3 +4 1.5E+02 -2.5e-1", {5, -3, 4, 150, -0.25}},  // AFFN with signed exponents
      {"1E5", {1, 55}},                                // a bare E after digits is SQZ, not an exponent
      {"0.5E3 1.25e1", {500, 12.5}},                   // unsigned exponents in a line of plain numbers
      {"0.0012E123e45", {0.0012f, 5123, -545}},        // after a decimal in a compressed line: SQZ
      {"12,13;14\t15", {12, 13, 14, 15}},              // separators
      {"A1 $$ a comment\nB2", {11, 22}},
      {"A1B2##END=", {11, 22}},                        // the next label ends the data
  };
  for (const auto& c : cases) {
    SqueezeStatus st;
    auto v = Decode(c.text, static_cast<int64_t>(c.values.size()), false, &st);
    EXPECT_EQ(st, SqueezeStatus::Complete) << c.text;
    EXPECT_EQ(v, c.values) << c.text;
  }
}

TEST(JCAMPNumbers, AbscissaeAndTheYCheck) {
  // The ordinate that ends a DIF line and begins the next is stored once.
  SqueezeStatus st;
  auto v = Decode("100 A0JJ\n98 A2J\n97 A3 C0", 5, true, &st);
  EXPECT_EQ(st, SqueezeStatus::Complete);
  EXPECT_EQ(v, (std::vector<float>{10, 11, 12, 13, 30}));
  // Each abscissa belongs to the line's first ordinate, after a DIF line the repeated one.
  const AbscissaCheck counters{100, -1, true};
  EXPECT_EQ(SqueezedNumbers("100 A0JJ\n98 A2J\n97 A3 C0", nullptr, 5, 1, true, 1, false, &counters).status,
            SqueezeStatus::Complete);
  EXPECT_EQ(SqueezedNumbers("100 A0JJ\n97 A2J\n96 A3 C0", nullptr, 5, 1, true, 1, false, &counters).status,
            SqueezeStatus::AbscissaFailed);
  // After a line that did not end in DIF form the first ordinate is new.
  v = Decode("0 A0 B0\n2 C0 D0", 4, true, &st);
  EXPECT_EQ(v, (std::vector<float>{10, 20, 30, 40}));
  // A wrong check value.
  Decode("0 A0JJ\n3 C5J", 5, true, &st);
  EXPECT_EQ(st, SqueezeStatus::CheckFailed);
  // Reverse order fills from the end; a step of 2 interleaves.
  v = Decode("A1B2C3", 3, false, &st, -1);
  EXPECT_EQ(v, (std::vector<float>{33, 22, 11}));
  v = Decode("A1B2C3", 3, false, &st, 2);
  EXPECT_EQ(v, (std::vector<float>{11, -999, 22, -999, 33, -999}));
}

TEST(JCAMPNumbers, BrokenAndShortText) {
  struct Case {
    const char* text;
    SqueezeStatus status;
  } cases[] = {
      {"A1 ?2 B3", SqueezeStatus::Broken},   // a missing value
      {"A1 B2 Q", SqueezeStatus::Complete},  // 'Q' alone is DIF 8
      {"A1 * 3", SqueezeStatus::Broken},
      {"J5", SqueezeStatus::Broken},          // a difference with nothing before it
      {"S", SqueezeStatus::Broken},           // a repeat with nothing before it
      {"A1 B2", SqueezeStatus::Ended},        // fewer than asked
      {"", SqueezeStatus::Ended},
  };
  for (const auto& c : cases) {
    SqueezeStatus st;
    Decode(c.text, 3, false, &st);
    EXPECT_EQ(st, c.status) << c.text;
  }
  SqueezeResult r = SqueezedNumbers("A1B2C3\nD4", nullptr, 3, 1, false, 1, true);
  EXPECT_TRUE(r.overflow) << "more ordinates than the count";
}

TEST(JCAMPNumbers, MutatedLinesNeverReadOutsideTheirBuffers) {
  std::mt19937 rng(20261218);
  const std::string alphabet = "0123456789@ABCDEFGHIabcdefghi%JKLMNOPQRjklmnopqrSTUVWXYZs+-.,;Ee \t\n#$?";
  const std::vector<std::string> seeds = {"16383 @r9k13M8j390M59J888J679j953j868\n16362 I45m60R90J716j712",
                                          "0 -0.000111519  0.000307130  0.000000878\n5 -0.000106869",
                                          "22679A38PQPPm8m8m9m7k1k0K7K6N5N5N6\n22660A49ppk3k2"};
  for (int trial = 0; trial < 4000; ++trial) {
    std::string line = seeds[static_cast<size_t>(trial) % seeds.size()];
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % (line.size() + 1);
      char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: line.insert(at, 1, c); break;
        case 1: if (at < line.size()) line[at] = c; break;
        default: if (at < line.size()) line.erase(at, 1); break;
      }
    }
    const int64_t count = 1 + static_cast<int64_t>(rng() % 40);
    std::vector<float> dest(static_cast<size_t>(count * 2));
    SqueezeResult r = SqueezedNumbers(line, dest.data(), count, (trial % 2) ? -2 : 1, trial % 3 != 0, 1.0, trial % 5 == 0);
    ASSERT_LE(r.stored, count);
    ASSERT_LE(r.stop, line.size());
    FirstLines fl;
    ReadFirstLines(line, fl);
  }
}
