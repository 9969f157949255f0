// The spin-system model: skeletons and spaces, the parameter table, exchange on and off, and
// the stored form.
#include <gtest/gtest.h>

#include "import/detect.h"
#include "import/importhooks.h"
#include "simulation/simulationhooks.h"
#include "tests/simulation/simfixtures.h"

namespace {

// The end record is left out, so the labels can be compared with a plain list of the real rows.
std::vector<std::string> Labels(const Theoric& t) {
  std::vector<std::string> labels;
  for (size_t i = 0; i < EndOfTable(t.parameters); ++i) labels.push_back(t.parameters[i].labelText());
  return labels;
}

// Skeleton, row count and labels are compared, but no values. RestoreTheory falls back to this
// system when it cannot read its input, so the store tests use this check to recognise a fallback.
bool IsDefaultSimulation(const Theoric& t) {
  return std::string(t.skeleton) == "1G11X01" && t.numberOfParameters == 11 &&
         Labels(t) == std::vector<std::string>{"MHz ", "step", "span", "cut%", "pull", "%Lor", "defW", " pop",
                                               " A  ", " B  ", " JAB"};
}

}  // namespace

TEST(SpinModel, TheDefaultSimulationIsAnABSystem) {
  ScopedSimulationPreferences prefs;
  std::unique_ptr<Theoric> t = DummyTheoric();
  ASSERT_TRUE(IsDefaultSimulation(*t));
  // One record more than numberOfParameters: the table is closed by a kQEnd record that is not
  // counted.
  EXPECT_EQ(t->parameters.size(), 12u);
  EXPECT_EQ(t->parameters[11].type, kQEnd);
  const uint8_t flags[] = {0x0C, 0x02, 0x08, 0x08, 0, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E, 0x0E};
  // In row order, after the seven general values: population 2500, shifts of 2 and 1 ppm and a
  // coupling of 8 Hz.
  const float values[] = {400, 0.5f, 50, 0.5f, 60, 100, 1, 2500, 2, 1, 8};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(t->parameters[i].flags, flags[i]) << i;
    EXPECT_EQ(t->parameters[i].value, values[i]) << i;
  }
  EXPECT_EQ(t->flags, kTheoGlobalWidth) << "no width parameter: every nucleus has defW";
  EXPECT_TRUE(t->widths.empty());
  EXPECT_EQ(VirtualFrequency(*t), 400);
  // The fields are subject, partner, system and a mark that is 1 on the first reference of a
  // block.
  EXPECT_EQ(t->parameters[10].references, (std::vector<NucleusRef>{{0, 1, 0, 1}}));
  EXPECT_EQ(t->populations[0], 2500);
}

// A system gives one space for each total spin state of its X nuclei. The two digits after X are
// their number and twice their spin, and Xnumber is twice the total projection. The weight is 2 /
// 2^nuclei times the share of that X state: 1G2X21 has 2/4 times 1/4, 1/2, 1/4, hence 1/8, 1/4,
// 1/8. Kind S doubles the nuclei of its rows, so 1S11X01 has four and weight 2/16.
TEST(SpinModel, SpacesFollowTheSkeleton) {
  ScopedSimulationPreferences prefs;
  struct Case {
    const char* skeleton;
    std::vector<int> nuclei, Xnumbers;
    std::vector<double> weights;
    std::vector<int> firstSpaces;
  } cases[] = {
      {"1G11X01", {2}, {0}, {0.5}, {0, 1}},
      {"1G2X21", {2, 2, 2}, {-2, 0, 2}, {1.0 / 8, 1.0 / 4, 1.0 / 8}, {0, 3}},
      {"1S11X01", {4}, {0}, {1.0 / 8}, {0, 1}},
      {"2G11X01G11X01", {2, 2}, {0, 0}, {0.5, 0.5}, {0, 1, 2}},
      {"1G1X12", {1, 1, 1}, {-2, 0, 2}, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {0, 3}},  // one spin-1 X nucleus
      {"2A3X01 G1X31", {3, 1, 1, 1, 1}, {0, -3, -1, 1, 3}, {0.25, 1.0 / 8, 3.0 / 8, 3.0 / 8, 1.0 / 8}, {0, 1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skeleton);
    Theoric t;
    std::strcpy(t.skeleton, c.skeleton);
    ASSERT_TRUE(CreateSpaces(t, false));
    ASSERT_EQ(t.spaces.size(), c.nuclei.size());
    for (size_t i = 0; i < t.spaces.size(); ++i) {
      EXPECT_EQ(t.spaces[i].nuclei, c.nuclei[i]);
      // Every nucleus in a space has two states, so the size doubles with each one added.
      EXPECT_EQ(t.spaces[i].states, 1 << c.nuclei[i]);
      EXPECT_EQ(t.spaces[i].Xnumber, c.Xnumbers[i]);
      EXPECT_DOUBLE_EQ(t.spaces[i].weight, c.weights[i]);
    }
    // Entry s is the index of the first space of system s, so the next entry marks where that
    // system ends.
    for (size_t i = 0; i < c.firstSpaces.size(); ++i) EXPECT_EQ(t.firstSpace[i], c.firstSpaces[i]);
    // The entries past the last system also hold the total, so the end of a system can be read
    // without a special case.
    EXPECT_EQ(t.firstSpace[30], int(t.spaces.size()));
  }
}

TEST(SpinModel, MalformedSkeletonsAreRefused) {
  // The cases include a system count that disagrees with the systems that follow, a row of zero
  // nuclei, an unknown or small-letter kind, an incomplete X part and bytes outside ASCII, one of
  // them a truncated UTF-8 sequence.
  for (const char* s : {"", "9G1", "1Q11X01", "1G11", "1G0X01", "1G11X0", "1G11X01G", "0G11X01", "2G11X01",
                        "1g11X01", "1G1aX01", "\xC3\x89G11X01", "1G11X0\xC3"}) {
    SCOPED_TRACE(s);
    EXPECT_FALSE(ParseSkeleton(s));
    Theoric t;
    std::strcpy(t.skeleton, s);
    // CreateSpaces has to refuse the same strings by returning false, since it receives the
    // skeleton straight from the model.
    EXPECT_FALSE(CreateSpaces(t, false));
  }
  // The string has 515 characters. It is given to the parser alone and not copied into a model's
  // fixed skeleton buffer.
  std::string longest = "1G" + std::string(510, '1') + "X01";
  EXPECT_FALSE(ParseSkeleton(longest.c_str())) << "more than 511 characters";
  // The count is a single character offset from '0', so 30 systems are written as 'N', not as two
  // digits.
  std::string thirty = std::string(1, char('0' + 30));
  for (int i = 0; i < 30; ++i) thirty += "G1X01";
  EXPECT_EQ(ParseSkeleton(thirty.c_str())->size(), 30u);
}

TEST(SpinModel, TooManyNucleiFallBackToTheDefaultSkeletonAndDropAbsentReferences) {
  ScopedSimulationPreferences prefs;
  ScopedRecordingServices services;
  // 13 nuclei: one row of 9 and one of 4.
  QTable table = TableBuilder()
                     .population(1)
                     .shift(2, {0, 1, 2, 3, 4, 5, 6, 7, 8})
                     .shift(1, {9, 10, 11, 12})
                     .coupling(kQCoupling, 7, 0, 9)
                     .coupling(kQCoupling, 5, 1, 0)
                     .build();
  // The failure is handled inside the building of the model: one alert is raised, the skeleton is
  // replaced and the table is trimmed to fit it.
  auto t = MakeTheoric("1G94X01", std::move(table));
  ASSERT_EQ(services->alerts.size(), 1u);
  EXPECT_EQ(services->alerts[0].title, "NOT ENOUGH MEMORY");
  EXPECT_EQ(services->alerts[0].message, "Revert to the Saved version NOW !");
  EXPECT_STREQ(t->skeleton, "1G11X01");
  ASSERT_EQ(t->spaces.size(), 1u);
  // Only nuclei 0 and 1 exist in the new skeleton, so seven of the nine references go. The first
  // one left still carries the block mark.
  EXPECT_EQ(t->parameters[8].references, (std::vector<NucleusRef>{{0, 0, 0, 1}, {1, 0, 0, 0}}));
  // Rows that lose their last reference stay in the table, empty, so later rows keep their
  // numbers. The shift of nuclei 9 to 12 and the coupling of 0 with 9 end this way.
  EXPECT_TRUE(t->parameters[9].references.empty());
  EXPECT_TRUE(t->parameters[10].references.empty());
  EXPECT_EQ(t->parameters[11].references.size(), 1u);
  // Two nuclei of equal shift show no splitting from their coupling, so a single line is left.
  EXPECT_EQ(SortedLines(*t).size(), 1u) << "nuclei 0 and 1 at 2 ppm, coupled by 5 Hz";
}

TEST(SpinModel, ValuesAreClampedIntoTheirLimits) {
  ScopedSimulationPreferences prefs;
  struct Case {
    int row;
    // The rows are those of the default system: 0 the frequency, 3 the cut, 6 the default width, 7
    // the population, 9 a shift and 10 the coupling. NaN fails every comparison, so it needs its
    // own handling and becomes 0.
    float asked, kept;
  } cases[] = {{9, 1000, 900}, {9, -1e6f, -900}, {0, 0, 0.2f}, {0, 5000, 2000}, {7, -5, 1e-4f},
               {10, 4e4f, 30000}, {3, 80, 50}, {6, 0, 0.1f}, {9, NAN, 0}};
  for (const Case& c : cases) {
    auto t = DummyTheoric();
    // The value goes in by reference and comes back clamped, so the caller sees the number that
    // was stored. Both copies are checked.
    float v = c.asked;
    SetTheoricValue(*t, c.row, v);
    EXPECT_EQ(v, c.kept) << c.row << " " << c.asked;
    EXPECT_EQ(t->parameters[c.row].value, c.kept);
  }
  QParameter p;
  // Creating a record applies the same limits as editing one: 1000 ppm is stored as 900.
  Add_Q_parameter(p, kQShift, kSingleSystemBit, kSingleSystemBit, 1, 1, 1000);
  EXPECT_EQ(p.value, 900);
}

TEST(SpinModel, LabelsOfEveryKind) {
  struct Case {
    int type;
    uint32_t ref;
    const char* label;
  } cases[] = {
      {kQPopulation, kSingleSystemBit, " pop"}, {kQPopulation, PackReference(0, 0, 2), "3pop"},
      {kQWidth, PackReference(1, 0, 0), "1W B"}, {kQShift, PackReference(2, 0, 9) , "aC  "},
      {kQCoupling, PackReference(0, 1, 0), "1JAB"}, {kQCoupling, PackReference(0, 0, 0), "1JAa"},
      {kQCoupling, PackReference(2, 1, 0) | kSingleSystemBit, " JCb"}, {kQDipolar, PackReference(1, 0, 1), "2DBA"},
      {kQXCoupling, PackReference(0, 0, 0), "1JAX"}, {kQRate, PackReference(0, 10, 8), "k9b"},
  };
  for (const Case& c : cases) {
    QParameter p;
    Add_Q_parameter(p, c.type, c.ref, c.ref, 1, 1, 0);
    EXPECT_EQ(p.labelText(), c.label);
  }
}

TEST(SpinModel, AddQParameterAndAliasesWriteCellReferences) {
  QTable table;
  GeneralParameters(table, 0);
  // Seven general rows are followed by two empty ones, which the calls below fill in place.
  table.resize(9);
  Add_Q_parameter(table[7], kQPopulation, PackReference(0, 0, 1), PackReference(0, 0, 1), 1, 1, 10);
  // The first reference names the label and the second is the first cell written. The sizes 2 and
  // 3 cover subjects 0 and 1 against partners 2 to 4, six cells from (0, 2) to (1, 4).
  Add_Q_parameter(table[8], kQCoupling, PackReference(0, 1, 1), PackReference(0, 2, 1), 2, 3, 4);
  EXPECT_EQ(table[8].flags, kQNewRecord);
  EXPECT_EQ(table[8].labelText(), "2JAB");
  ASSERT_EQ(table[8].references.size(), 6u);
  EXPECT_EQ(table[8].references[0], (NucleusRef{0, 2, 1, 1}));
  EXPECT_EQ(table[8].references[5], (NucleusRef{1, 4, 1, 0}));
  // The end record closes the table before the aliases search it by label.
  table.emplace_back();
  // A blank system character is completed when the table names systems.
  AddAlias(table, " JAB", PackReference(5, 6, 1), 1, 2);
  // The alias appends its 1 by 2 block to the six cells already there. Its first cell carries the
  // block mark again, so the blocks remain distinguishable.
  ASSERT_EQ(table[8].references.size(), 8u);
  EXPECT_EQ(table[8].references[6], (NucleusRef{5, 6, 1, 1}));
  EXPECT_EQ(table[8].references[7], (NucleusRef{5, 7, 1, 0}));
  AddAlias(table, "2JCD", PackReference(0, 0, 1), 1, 1);
  EXPECT_EQ(table[8].references.size(), 8u) << "an unknown label adds nothing";
}

TEST(SpinModel, ExchangeTurnsOnForIdenticalSystemsOnly) {
  ScopedSimulationPreferences prefs;
  QTable table = TableBuilder()
                     .population(1, 0, false)
                     .population(1, 1, false)
                     .shift(2, {0}, 0, false)
                     .shift(1, {1}, 0, false)
                     .coupling(kQCoupling, 8, 0, 1, 0, false)
                     .shift(1, {0}, 1, false)
                     .shift(2, {1}, 1, false)
                     .build();
  auto t = MakeTheoric("2G11X01G11X01", std::move(table));
  // Starting from true shows that CanExchange writes its argument. The return value tells whether
  // exchange is possible, the argument whether it is on now.
  bool on = true;
  EXPECT_TRUE(CanExchange(*t, on));
  EXPECT_FALSE(on);
  // The call is a toggle: the first one appends a rate row of value 0, k12 at row 14, and creates
  // the engine; the second removes both.
  DynamicOnOff(*t);
  ASSERT_EQ(t->numberOfParameters, 15);
  const QParameter& rate = t->parameters[14];
  EXPECT_EQ(rate.labelText(), "k12");
  EXPECT_EQ(rate.value, 0);
  EXPECT_EQ(rate.references, (std::vector<NucleusRef>{{0, 1, 0, 1}}));
  EXPECT_TRUE(t->exchange);
  EXPECT_TRUE(t->widths.empty());
  EXPECT_TRUE(CanExchange(*t, on));
  EXPECT_TRUE(on);
  DynamicOnOff(*t);
  EXPECT_EQ(t->numberOfParameters, 14);
  // Fourteen rows and the end record remain, so the rate row was taken out and not merely emptied.
  EXPECT_EQ(t->parameters.size(), 15u);
  EXPECT_FALSE(t->exchange);

  // Refused are a single system, systems with X nuclei, systems of different kinds and systems
  // with different rows.
  for (const char* s : {"1G11X01", "2G11X11G11X11", "2G11X01A11X01", "2G11X01G2X01"}) {
    // Only the skeleton is overwritten and the table stays as it was, so the answer here depends
    // on the skeleton.
    std::strcpy(t->skeleton, s);
    EXPECT_FALSE(CanBeDynamic(*t)) << s;
  }
  std::strcpy(t->skeleton, "3S1X01S1X01S1X01");
  EXPECT_TRUE(CanBeDynamic(*t));
}

TEST(SpinModel, SelectionQueriesAndUncheck) {
  ScopedSimulationPreferences prefs;
  auto t = DummyTheoric();
  EXPECT_EQ(TheoricHasSelection(*t), 0);
  // UncheckTheoric works in two ways. With nothing checked it selects rows 8 to 10, the shifts and
  // the coupling; with anything checked it clears the selection.
  UncheckTheoric(*t);  // nothing checked: every selectable record after the populations
  for (int i = 0; i < 11; ++i) EXPECT_EQ(bool(t->parameters[i].flags & kQCheck), i >= 8) << i;
  EXPECT_EQ(TheoricHasSelection(*t), 2);
  t->parameters[7].flags |= kQCheck | 0x80;
  // The result rises from 2 to 3 once the population row is checked as well, so callers can tell a
  // selection that includes a population from one that does not.
  EXPECT_EQ(TheoricHasSelection(*t), 3);
  UncheckTheoric(*t);
  for (int i = 0; i < 11; ++i) EXPECT_FALSE(t->parameters[i].flags & (kQCheck | 0x80)) << i;
}

TEST(SpinModel, ClipboardSystemsSkipTheDefinitionSheetOnce) {
  ScopedSimulationPreferences prefs;
  int sheets = 0;
  // The opener keeps a reference to the local counter and is stored globally, so it must be
  // removed before the test ends.
  SetDefinitionSheetOpener([&](Theoric&) { ++sheets; });
  // The hook fills in the skeleton through its argument and returns the matching table.
  // DummyTheoric then uses this system in place of the default AB one.
  SetForeignSimul([](Theoric& t) -> std::optional<QTable> {
    std::strcpy(t.skeleton, "1G1X01");
    return TableBuilder().population(3).shift(1.5f, {0}).build();
  });
  auto t = DummyTheoric();
  // The hook is removed as soon as the model exists, so later default models are not affected.
  SetForeignSimul(nullptr);
  EXPECT_STREQ(t->skeleton, "1G1X01");
  EXPECT_TRUE(t->flags & kTheoFromClipboard);
  // The first call uses up the clipboard flag instead of opening the sheet; the second finds the
  // flag cleared and opens it.
  GoForChange(*t);
  EXPECT_EQ(sheets, 0);
  EXPECT_FALSE(t->flags & kTheoFromClipboard);
  GoForChange(*t);
  EXPECT_EQ(sheets, 1);
  SetDefinitionSheetOpener(nullptr);
}

TEST(SpinModelStore, StoredFormsRestoreAndStoreUnchanged) {
  ScopedSimulationPreferences prefs;
  ScopedRecordingServices services;
  for (const char* name : {"ab.spins", "aliases.spins", "aaxx.spins", "threesites.spins"}) {
    SCOPED_TRACE(name);
    const PValue stored = SpinSystemsFixture(name);
    std::unique_ptr<Theoric> t = RestoreTheory(stored);
    ASSERT_TRUE(t);
    // A failed restore gives the default system, not a null pointer, so a non-null result proves
    // little. Only ab.spins may look like the default.
    EXPECT_FALSE(IsDefaultSimulation(*t) && std::string(name) != "ab.spins");
    EXPECT_EQ(StoreTheory(*t), stored);
    // A second round trip starts from the form just written, which shows that the output can be
    // read back and does not drift.
    EXPECT_EQ(StoreTheory(*RestoreTheory(StoreTheory(*t))), stored);
  }
  EXPECT_TRUE(services->alerts.empty());

  std::unique_ptr<Theoric> three = RestoreTheory(SpinSystemsFixture("threesites.spins"));
  EXPECT_TRUE(three->exchange);
  // Row 14 is the second rate, after seven general rows, three populations, three shifts and k12.
  // Its label k12a refers to the constant a, checked below as 2.5.
  const QParameter& k13 = three->parameters[14];
  EXPECT_EQ(k13.flags, kQEquivalentK);
  EXPECT_EQ(EquivalentLabel(k13), "k12a");
  EXPECT_EQ(three->userConstants->realFor("a"), 2.5);
  std::unique_ptr<Theoric> aliases = RestoreTheory(SpinSystemsFixture("aliases.spins"));
  // This system has width rows of its own, so the global-width flag is off and the widths are
  // listed per nucleus: one system of five nuclei, with 1.5 shared by the middle three.
  EXPECT_FALSE(aliases->flags & kTheoGlobalWidth);
  ASSERT_EQ(aliases->widths.size(), 1u);
  EXPECT_EQ(aliases->widths[0], (std::vector<float>{4, 1.5f, 1.5f, 1.5f, 2}));
  EXPECT_EQ(aliases->parameters[kQDefaultWidth].flags, 0);
  EXPECT_EQ(TheoricHasSelection(*aliases), 2);
}

TEST(SpinModelStore, UnusableStoredFormsGiveTheDefaultSimulation) {
  ScopedSimulationPreferences prefs;
  ScopedRecordingServices services;
  const PValue ab = SpinSystemsFixture("ab.spins");
  // Gives the first reference of a record for editing. In ab.spins record 7 is the population, 8
  // and 9 are the shifts and 10 is the coupling.
  auto nuclei = [](PValue& d, int record) -> PValue& {
    return d.find("parameters")->elements()[size_t(record)].find("nuclei")->elements()[0];
  };
  using Mutation = std::function<void(PValue&)>;
  // Each entry spoils one thing in an otherwise valid system, so a failure points to a single
  // rule. The system has two nuclei, numbered 0 and 1, so a subject of 2 is the first value out of
  // range.
  const std::vector<std::pair<const char*, Mutation>> mutations = {
      {"version 2", [](PValue& d) { d.set("spin number x 2", PValue::Integer(2)); }},
      {"version as text", [](PValue& d) { d.set("spin number x 2", PValue::String("1")); }},
      {"no version", [](PValue& d) { d.remove("spin number x 2"); }},
      {"no skeleton", [](PValue& d) { d.remove("skeleton"); }},
      {"bad kind", [](PValue& d) { d.set("skeleton", PValue::String("1Q11X01")); }},
      {"row of zero", [](PValue& d) { d.set("skeleton", PValue::String("1G0X01")); }},
      {"long skeleton", [](PValue& d) { d.set("skeleton", PValue::String("1G11X01" + std::string(600, ' '))); }},
      {"parameters not an array", [](PValue& d) { d.set("parameters", PValue::String("x")); }},
      {"too few records", [](PValue& d) { d.find("parameters")->elements().resize(5); }},
      {"general records out of order",
       [](PValue& d) { std::swap(d.find("parameters")->elements()[1], d.find("parameters")->elements()[2]); }},
      {"a general type after them",
       [](PValue& d) { d.find("parameters")->elements()[8].set("meaning", PValue::String("observe")); }},
      {"subject beyond the system", [&](PValue& d) { nuclei(d, 9).set("subject", PValue::Integer(2)); }},
      {"partner beyond the system", [&](PValue& d) { nuclei(d, 10).set("partner", PValue::Integer(7)); }},
      {"system beyond the skeleton", [&](PValue& d) { nuclei(d, 7).set("system ID", PValue::Integer(1)); }},
      {"negative subject", [&](PValue& d) { nuclei(d, 8).set("subject", PValue::Integer(-1)); }},
      {"reference not a dictionary",
       [](PValue& d) { d.find("parameters")->elements()[8].find("nuclei")->elements()[0] = PValue::Integer(0); }},
      {"equivalent shift",
       [](PValue& d) { d.find("parameters")->elements()[8].set("equivalent k", PValue::String("k12")); }},
      {"too many records",
       [](PValue& d) {
         std::vector<PValue>& records = d.find("parameters")->elements();
         // This form of insert accepts a value that is an element of the same vector, even when
         // the vector has to reallocate.
         records.insert(records.end(), 9000, records[8]);
       }},
      {"rate without exchange",
       [](PValue& d) { d.find("parameters")->elements()[10].set("meaning", PValue::String("exchange")); }},
  };
  for (const auto& [what, mutate] : mutations) {
    SCOPED_TRACE(what);
    // Every case starts from a fresh copy, so the changes do not add up.
    PValue d = ab;
    mutate(d);
    std::unique_ptr<Theoric> t = RestoreTheory(d);
    ASSERT_TRUE(t);
    EXPECT_TRUE(IsDefaultSimulation(*t));
  }
  EXPECT_TRUE(services->alerts.empty()) << "a stored system that is not read is replaced silently";
}

TEST(SpinModelStore, WrongValueTypesReadAsAbsent) {
  ScopedSimulationPreferences prefs;
  PValue d = SpinSystemsFixture("ab.spins");
  std::vector<PValue>& records = d.find("parameters")->elements();
  // A value of the wrong type counts as missing and takes its default while the rest of the system
  // is kept, unlike the structural errors that discard the whole system.
  records[8].set("value", PValue::String("2.5"));        // shift A: absent, 0 ppm
  records[9].set("value", PValue::Real(NAN));            // shift B: absent, 0 ppm
  records[10].set("selectable", PValue::String("no"));   // presence alone sets the flag
  records[10].find("nuclei")->elements()[0].set("subject", PValue::String("1"));  // absent: 0
  records[7].set("nuclei", PValue::Integer(3));          // no references
  std::unique_ptr<Theoric> t = RestoreTheory(d);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->parameters[8].value, 0);
  EXPECT_EQ(t->parameters[9].value, 0);
  EXPECT_TRUE(t->parameters[10].flags & kQSelectable);
  // A subject given as text reads as 0, so the coupling's reference stays in range and the system
  // is still accepted.
  EXPECT_EQ(t->parameters[10].references[0].subject, 0);
  EXPECT_TRUE(t->parameters[7].references.empty());

  // A record of no known meaning ends the table.
  PValue cut = SpinSystemsFixture("ab.spins");
  // Record 9 has an unknown meaning, so rows 0 to 8 are kept and the coupling after it is dropped
  // too. The result is a shorter table, not the default system.
  cut.find("parameters")->elements()[9].set("meaning", PValue::String("?"));
  std::unique_ptr<Theoric> shorter = RestoreTheory(cut);
  EXPECT_EQ(shorter->numberOfParameters, 9);
  EXPECT_EQ(shorter->parameters[9].type, kQEnd);
}

TEST(SpinModelStore, SpinSystemFilesOpenThroughDataImport) {
  ScopedSimulationPreferences prefs;
  // The import code reaches the simulation through registered functions, which have to be
  // installed before the file is read.
  InstallSimulationHooks();
  Dossier d;
  d.file = d.path = TestDataDir() + "/simulation/aaxx.spins";
  ASSERT_EQ(FillDossier(d), 0);
  XFileResult r = ReadXFile(&d, true);
  // The registered functions are taken out again right after the read, before the checks on its
  // result, so a failing check there cannot leave them behind for other tests.
  SetTheoryRestorer(nullptr);
  SetTheoryFrequency(nullptr);
  ASSERT_TRUE(r.fid);
  EXPECT_EQ(r.format, kFormatSpinSystem);
  EXPECT_EQ(r.fid->numberType, kSimulation);
  EXPECT_FLOAT_EQ(r.fid->frame[1].MHz, 400);
  // The imported model hangs on the spectrum as its notes, held through a base type. The cast
  // gives null if something else is stored there, and the spectrum remains the owner.
  auto* t = dynamic_cast<Theoric*>(r.fid->oldNotes.get());
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->skeleton, "1S11X01");
}
