// The Bruker parameter files: the one-pass key scan, the filter delays, the nucleus, the
// arrayed-series test, and the strip and phase of the processing parameters.
#include <cmath>

#include "import/bruker.h"
#include "tests/import/brukerfixture.h"
#include "tests/support/testsupport.h"

TEST(BrukerScan, ReadsEveryKeyWhateverTheLineEnd) {
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(eol)));
    BrukerParameters p = ScanAcquisitionParameters(ParameterText(DirectKeys(65536), eol), true);
    EXPECT_TRUE(p.complete);
    EXPECT_EQ(p.AQ_mod, 3);
    EXPECT_EQ(p.BYTORDA, 0);
    EXPECT_EQ(p.DECIM, 1680);
    EXPECT_EQ(p.DSPFVS, 20);
    EXPECT_EQ(p.DTYPA, 0);
    EXPECT_DOUBLE_EQ(p.GRPDLY, 67.98);
    EXPECT_EQ(p.NUC1, "<1H>");
    EXPECT_EQ(p.NUCLEUS, "<off>");
    EXPECT_DOUBLE_EQ(p.O1, 1920.624);
    EXPECT_EQ(p.PULPROG, "<zg30>");
    EXPECT_DOUBLE_EQ(p.SFO1, 400.1319206);
    EXPECT_EQ(p.SOLVENT, "<CDCl3>");
    EXPECT_DOUBLE_EQ(p.SW, 12.0);
    EXPECT_EQ(p.TD, 65536);
    EXPECT_DOUBLE_EQ(p.TE, 298.2);
  }
  // Later files: no solvent, temperature, sample type or byte order.
  BrukerParameters later = ScanAcquisitionParameters(ParameterText(DirectKeys(256)), false);
  EXPECT_EQ(later.SOLVENT, "");
  EXPECT_EQ(later.TE, 0);
  EXPECT_EQ(later.DTYPA, -1);
  EXPECT_EQ(later.BYTORDA, -1);
  EXPECT_EQ(later.TD, 256);
}

TEST(BrukerScan, KeysOutOfOrderAreLostExceptTDWhichIsSearchedAnywhere) {
  // NUC1 after SW comes too late; TD before AQ_mod lies before the scan's start.
  std::string text =
      "##TITLE= x\n##$TD= 2048\n##$AQ_mod= 1\n##$SFO1= 500.1\n##$SW= 10\n##$NUC1= <13C>\n##$ZZ= 0\n##END=";
  BrukerParameters p = ScanAcquisitionParameters(text, true);
  EXPECT_TRUE(p.complete);
  EXPECT_EQ(p.AQ_mod, 1);
  EXPECT_DOUBLE_EQ(p.SFO1, 500.1);
  EXPECT_DOUBLE_EQ(p.SW, 10);
  EXPECT_EQ(p.NUC1, "") << "a key out of sorted order is not read";
  EXPECT_EQ(p.TD, 2048);

  // Without any line after the last key the scan ends there, incomplete.
  BrukerParameters cut = ScanAcquisitionParameters("##TITLE= x\n##$AQ_mod= 1\n##$SW= 10", true);
  EXPECT_FALSE(cut.complete);
  EXPECT_DOUBLE_EQ(cut.SW, 10);
}

TEST(BrukerScan, GarbageValuesAreNotRead) {
  struct Row {
    const char* key;
    const char* value;
  } rows[] = {{"TD", "abc"},      {"TD", "99999999999"}, {"SW", "nan"}, {"SW", "inf"},
              {"SFO1", "1e999"},  {"O1", "-"},           {"TD", ""},    {"GRPDLY", "1e40"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.key) + "=" + row.value);
    BrukerKeys keys = DirectKeys(1024);
    keys[row.key] = row.value;
    BrukerParameters p = ScanAcquisitionParameters(ParameterText(keys), true);
    const std::string key = row.key;
    double read = key == "TD" ? p.TD : key == "SW" ? p.SW : key == "SFO1" ? p.SFO1 : key == "O1" ? p.O1 : p.GRPDLY;
    EXPECT_EQ(read, 0) << "the key keeps its default";
    EXPECT_EQ(p.AQ_mod, 3) << "the other keys still read";
  }
  // A value never comes from the next line.
  BrukerParameters p = ScanAcquisitionParameters("x\n##$AQ_mod=\n12\n##$TD= 8\n##END=", true);
  EXPECT_EQ(p.AQ_mod, 0);
  EXPECT_EQ(p.TD, 8);
}

TEST(BrukerFilterDelay, Tables) {
  struct Row {
    int dspfvs, decim;
    double grpdly, delay;
  } rows[] = {
      {10, 2, 0, 44.75},              // 179 * 0.5 / 2
      {12, 24, 0, 3369 * 0.5 / 24},   // about 70.19
      {20, 3640, 76, 76},             // newer filters state the group delay
      {21, 0, 67.98, 67.98},
      {13, 128, 0, 0},                // no entry in the table
      {11, 10, 0, 1668 * 0.5 / 10},   // between 8 and 12: the column of 12
      {15, 3, 0, 110 * 0.5 / 3},
      {10, 2048, 0, 288737 * 0.5 / 2048},
      {10, 4096, 0, 0},               // beyond the table
      {10, 1, 0, 0},
      {9, 24, 5, 0},
      {16, 24, 5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "DSPFVS " << r.dspfvs << " DECIM " << r.decim);
    EXPECT_DOUBLE_EQ(DigitalFilterDelay(r.dspfvs, r.decim, r.grpdly), r.delay);
  }
  EXPECT_NEAR(DigitalFilterDelay(12, 24, 0), 70.19, 0.005);
}

TEST(BrukerNucleus, MassAtomAndLowerLetter) {
  struct Row {
    const char* text;
    int mass;
    char atom, lower;
  } rows[] = {{"<1H>", 1, 'H', 0},   {"<13C>", 13, 'C', 0}, {"<29Si>", 29, 'S', 'i'},
              {"<15N>", 15, 'N', 0}, {"<>", 0, 0, 0},      {"", 0, 0, 0},
              {"<999X>", 255, 'X', 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    NMRFrame f;
    ParseNucleus(r.text, f);
    EXPECT_EQ(f.mass, r.mass);
    EXPECT_EQ(f.atom, static_cast<uint8_t>(r.atom));
    EXPECT_EQ(f.lower, static_cast<uint8_t>(r.lower));
  }
}

TEST(BrukerPulseProgram, ArrayedSeriesOrTrue2D) {
  struct Row {
    const char* text;
    bool arrayed;
  } rows[] = {
      {"1 ze\n  go=2 ph31\n  d11 wr #0 if #0 ivd\n  lo to 1 times td1\nexit\n", true},
      {"go=2 ph31\n  wr #0 if #0 ivc\nexit", true},
      {"go=2 ph31\n  MCWRK wr #0 if #0 zd id0\n  lo to LBLF1 times td1\nexit", false},
      {"go=2\n ivd\n in0\nexit", false},            // an increment of d0 makes it a 2D
      {"go=2\n rd0 ivd\nexit", false},
      {"go=2\n ivx lo to LBLF0 times td0\nexit", false},
      {"ivd go=2 ph31\nexit", false},               // before go=2 nothing counts
      {"go=2 ph31\nexit\n ivd", false},             // nor after exit
      {"go=2 ivd", false},                          // no exit
      {"", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(IsArrayedSeries(r.text), r.arrayed);
  }
}

TEST(BrukerProcessing, StripeNarrowsTheFrame) {
  NMRFrame f;
  f.pts = 8192;
  f.range = 10;
  f.start = -1;
  f.MHz = 500;
  Stripe("##$SI= 32768\n##$STSI= 16384\n##$STSR= 4096\n##$SW_p= 5000\n", f);
  EXPECT_EQ(f.pts, 16384);
  EXPECT_FLOAT_EQ(f.range, 5);
  EXPECT_FLOAT_EQ(f.start, -1 + 10.0 / 32768 * (32768 - 16384 - 4096));

  // A vanishing width is taken from SW_p (Hz).
  NMRFrame g;
  g.range = 10;
  g.MHz = 500;
  Stripe("##$SI= 1024\n##$STSI= 0\n##$STSR= 0\n##$SW_p= 5000\n", g);
  EXPECT_EQ(g.pts, 0);
  EXPECT_FLOAT_EQ(g.range, 10);

  // A missing key ends the strip; SI must come first.
  NMRFrame h;
  h.range = 8;
  Stripe("##$SI= 2048\n##$STSR= 5\n", h);
  EXPECT_EQ(h.pts, 2048);
  EXPECT_FLOAT_EQ(h.range, 8);
  NMRFrame k;
  k.pts = 7;
  Stripe("##$STSI= 10\n##$SI= 0\n", k);
  EXPECT_EQ(k.pts, 7);
}

TEST(BrukerProcessing, ExtractPhaseInRadiansOfOppositeSign) {
  NMRFrame f;
  ExtractPhase("##$PHC0= 90\n##$PHC1= -180\n", f);
  EXPECT_FLOAT_EQ(f.ph[0], static_cast<float>(-M_PI / 2));
  EXPECT_FLOAT_EQ(f.ph[1], static_cast<float>(M_PI));
  NMRFrame g;
  ExtractPhase("##$PHC1= 45\n", g);  // without PHC0 neither is read
  EXPECT_EQ(g.ph[0], 0);
  EXPECT_EQ(g.ph[1], 0);
  NMRFrame h;
  ExtractPhase("##$PHC1= 45\n##$PHC0= 30\n", h);  // PHC1 is looked for after PHC0
  EXPECT_FLOAT_EQ(h.ph[0], static_cast<float>(-M_PI / 6));
  EXPECT_EQ(h.ph[1], 0);
}
