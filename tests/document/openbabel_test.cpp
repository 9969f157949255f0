// Open Babel's programs: what their output gives, how they are called, and that failing, silent
// or hung programs change nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "document/molecules.h"
#include "tests/document/babelfixture.h"
#include "tests/document/notefixture.h"

namespace {

// Drives FillChemicals and Babelize with fake obabel and obprop programs supplied by
// ScopedOpenBabel, and at the end with the installed ones. A test picks the programs, hands over
// an ethanol molfile as text or as a path, and checks the formula and SMILES of the document or
// the new content of the note. The fakes write a log, from which the arguments and folder modes of
// the calls are read back. The kPrefUseOpenBabel bit in the shared global->flags decides whether
// the programs may run.
const std::string kMolfile = TestDataDir() + "/molecules/ethanol.mol";

// The formula and SMILES a property output gives to a document that had "old" ones.
struct PropertyCase {
  const char* name;
  std::string output;
  int exit;
  int sleepSeconds;
  // One value found is enough for true; the other field then keeps what it had.
  bool reported;
  // Null marks the cut value, which the test builds itself: "formula" and ten spaces take 17 of
  // the 1023 characters, leaving 1006 letters.
  const char* formula;
  const char* smiles;
};

TEST(OpenBabel, PropertyOutputsAndFailures) {
  // Longer than the 1023-character line limit, so its leftover must not disturb the lines after
  // it.
  const std::string longJunk(5000, 'x');
  const PropertyCase cases[] = {
      {"both", "name             a.mol 1\nformula          C2H6O\ncanonical_SMILES CCO\tethanol\n", 0, 0, true, "C2H6O", "CCO"},
      {"long lines", longJunk + "\nformula          " + std::string(1200, 'C') + "\ncanonical_SMILES CCO\n", 0, 0, true,
       nullptr, "CCO"},
      {"one line", "formula          H2O", 0, 0, true, "H2O", "old"},
      {"no output", "", 0, 0, false, "old", "old"},
      {"exit 1", "formula          C2H6O\n", 1, 0, false, "old", "old"},
      {"sleeper", "formula          C2H6O\n", 0, 5, false, "old", "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NoteDoc d(false);
    // Preset values reveal a failure that clears a field as well as one that fills it.
    d.doc.formula = d.doc.smiles = "old";
    ScopedOpenBabel babel;
    babel.useFakes(c.output, c.exit, c.sleepSeconds, 500);
    const std::string data = ReadTestFile(kMolfile);
    EXPECT_EQ(FillChemicals(&d.doc, nullptr, &data), c.reported);
    // A 1200-character value is cut with its line at 1023 characters.
    if (c.formula) EXPECT_EQ(d.doc.formula, c.formula);
    else EXPECT_EQ(d.doc.formula, std::string(1023 - 17, 'C'));
    EXPECT_EQ(d.doc.smiles, c.smiles);
  }
}

TEST(OpenBabel, ProgramsGetAbsolutePathsInAPrivateFolderThatGoes) {
  NoteDoc d(false);
  ScopedOpenBabel babel;
  babel.useFakes("formula          C2H6O\n");
  const std::string data = ReadTestFile(kMolfile);
  ASSERT_TRUE(FillChemicals(&d.doc, nullptr, &data));

  Note note;
  note.type = kNoteMolecule;
  note.content = std::make_shared<const NoteBytes>(data.begin(), data.end());
  ASSERT_TRUE(Babelize(note, "h"));
  EXPECT_FALSE(Babelize(note, "-rm"));  // only the two options

  // obprop FILE; obabel IN -O OUT -h, every file in one private folder per call.
  std::istringstream log(babel.log());
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  // obprop logs its file and the folder mode, obabel its four arguments and the mode: 2 + 5 lines.
  // The refused "-rm" adds none.
  ASSERT_EQ(lines.size(), 7u);
  const std::string propFolder = std::filesystem::path(lines[0]).parent_path();
  EXPECT_EQ(lines[1], "700");
  EXPECT_EQ(lines[3], "-O");
  EXPECT_EQ(lines[5], "-h");
  EXPECT_EQ(lines[6], "700");
  for (const std::string& file : {lines[0], lines[2], lines[4]}) {
    EXPECT_EQ(file.front(), '/') << file;
    // rfind from position 0 can match only at the start, so this tests the folder's prefix.
    EXPECT_EQ(std::filesystem::path(file).parent_path().filename().string().rfind("vosk-", 0), 0u) << file;
  }
  EXPECT_NE(std::filesystem::path(lines[2]).parent_path(), propFolder);
  EXPECT_NE(lines[2], lines[4]);  // the conversion writes a new file
  EXPECT_FALSE(std::filesystem::exists(propFolder));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(lines[2]).parent_path()));
}

TEST(OpenBabel, OffAndMissing) {
  NoteDoc d(false);
  ScopedOpenBabel babel;
  babel.useFakes("formula          C2H6O\n");
  // The fakes stay in place, so the empty log below shows that the preference alone stops them.
  global->flags &= ~kPrefUseOpenBabel;
  EXPECT_FALSE(HasOpenBabel());
  const std::string data = ReadTestFile(kMolfile);
  EXPECT_FALSE(FillChemicals(&d.doc, nullptr, &data));
  EXPECT_EQ(babel.log(), "");

  global->flags |= kPrefUseOpenBabel;
  int offers = 0;
  SetOpenBabelOffer([&] { ++offers; });
  babel.useNone();
  EXPECT_FALSE(HasOpenBabel());
  EXPECT_FALSE(HasOpenBabel());
  // The callback refers to a local variable and must be gone before the test returns.
  SetOpenBabelOffer(nullptr);
  EXPECT_LE(offers, 1);  // once per run at most
}

TEST(OpenBabel, ParsesOnlyTheTwoLines) {
  const ChemicalNames n = ParseBabelProperties("mol_weight       30.0\nformula\ncanonical_SMILES    C=O \nformula          CH2O\n");
  EXPECT_EQ(n.formula.value_or("-"), "CH2O");  // "formula" alone has no value and does not count
  EXPECT_EQ(n.smiles.value_or("-"), "C=O");
}

TEST(OpenBabel, RealProgramsOnEthanol) {
  ScopedOpenBabel babel;
  if (!babel.useReal()) GTEST_SKIP() << "Open Babel (obabel, obprop) is not installed";
  NoteDoc d(false);
  global->flags |= kPrefUseOpenBabel;
  ASSERT_TRUE(FillChemicals(&d.doc, &kMolfile, nullptr));
  EXPECT_EQ(d.doc.formula, "C2H6O");
  EXPECT_EQ(d.doc.smiles, "CCO");

  const std::string data = ReadTestFile(kMolfile);
  Note note;
  note.type = kNoteMolecule;
  note.content = std::make_shared<const NoteBytes>(data.begin(), data.end());
  auto atoms = [&] {
    std::string text(note.content->begin(), note.content->end());
    std::istringstream in(text);
    std::string line;
    // The fourth line of a molfile holds the counts; its first three columns are the number of
    // atoms.
    for (int i = 0; i < 4; ++i) std::getline(in, line);
    return std::stoi(line.substr(0, 3));
  };
  ASSERT_TRUE(Babelize(note, "h"));
  // C2H6O with explicit hydrogens has 2 + 6 + 1 atoms; without them 2 carbons and 1 oxygen remain.
  EXPECT_EQ(atoms(), 9);
  ASSERT_TRUE(Babelize(note, "d"));
  EXPECT_EQ(atoms(), 3);
}

}  // namespace
