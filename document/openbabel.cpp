/*
 * Runs two external chemistry programs, one to convert structure files and one to report a
 * structure's names. Their locations are kept in one state for the whole process, filled at first
 * use and shared by the availability test and both run functions. A conversion goes through a file
 * on disk, which is read back and checked before it counts as success, while properties are parsed
 * from the program's captured output. Failures come back as false or an empty optional, never as a
 * partial result to be sorted out by the caller.
 */
#include "document/openbabel.h"

#include <charconv>
#include <cstdio>
#include <utility>

#include "core/preferences.h"
#include "platform/atomicfile.h"

namespace {

struct BabelState {
  std::optional<OpenBabelPrograms> programs;  // none: not looked for yet
  std::function<void()> offer;
  bool offered = false;
};

BabelState& State() {
  static BabelState state;
  return state;
}

const OpenBabelPrograms& Programs() {
  auto& s = State();
  // Programs that were not found are remembered as empty paths, so a fruitless search is not
  // repeated at each call.
  if (!s.programs) {
    OpenBabelPrograms found;
    found.converter = FindProgram("obabel");
    found.properties = FindProgram("obprop");
    s.programs = found;
  }
  return *s.programs;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// Reads one integer of a fixed-format line, blanks first skipped.
bool ReadCount(std::string_view& line, int& value) {
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  // from_chars skips no blanks itself, hence the loop above. The text read is removed from the
  // line, so a second call goes on from there: "  6  5" yields 6, then 5.
  auto [end, ec] = std::from_chars(line.data() + i, line.data() + line.size(), value);
  if (ec != std::errc() || end == line.data() + i) return false;
  line.remove_prefix(static_cast<size_t>(end - line.data()));
  return true;
}

// The value of a counted property line: from the 18th character, blanks skipped, up to the first
// character below "!".
std::string PropertyValue(std::string_view line) {
  // The first 17 characters hold the property's name and padding; a line no longer than that has
  // no value.
  if (line.size() <= 17) return {};
  line.remove_prefix(17);
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  // The cast keeps bytes above 127 from comparing as negative numbers and ending the value early.
  size_t j = i;
  while (j < line.size() && static_cast<unsigned char>(line[j]) >= '!') ++j;
  return std::string(line.substr(i, j - i));
}

}  // namespace

bool HasOpenBabel() {
  if (!global || !global->has(kPrefUseOpenBabel)) return false;
  auto& s = State();
  const bool present = !Programs().converter.empty();
  if (!present && !s.offered) {
    // Set before the call, so that an offer which itself asks HasOpenBabel is not made again. It
    // is used up even when no offer is set, so SetOpenBabelOffer must come before the first query.
    s.offered = true;
    if (s.offer) s.offer();
  }
  return present;
}

void SetOpenBabelOffer(std::function<void()> offer) { State().offer = std::move(offer); }

std::optional<OpenBabelPrograms> SetOpenBabelPrograms(std::optional<OpenBabelPrograms> programs) {
  return std::exchange(State().programs, std::move(programs));
}

bool LooksLikeMolfile(std::string_view text) {
  // Skip the three header lines.
  for (int i = 0; i < 3; ++i) {
    size_t eol = text.find('\n');
    if (eol == std::string_view::npos) return false;
    text.remove_prefix(eol + 1);
  }
  std::string_view counts = text.substr(0, text.find('\n'));
  int atoms = 0, bonds = 0;
  return ReadCount(counts, atoms) && ReadCount(counts, bonds) && atoms >= 0 && bonds >= 0;
}

std::optional<std::string> ReadMolfileBytes(const std::string& path) {
  std::string bytes;
  // The limit passed is 64 MiB.
  if (!ReadWholeFile(path, bytes, uint64_t(64) << 20) || !LooksLikeMolfile(bytes)) return std::nullopt;
  return bytes;
}

bool BabelConvert(const std::string& in, const std::string& out, char option) {
  const OpenBabelPrograms& p = Programs();
  if (p.converter.empty() || !IsAbsolute(in) || !IsAbsolute(out)) return false;
  std::vector<std::string> arguments{in, "-O", out};
  // An unknown option returns before the old output file is deleted.
  if (option == 'h') arguments.push_back("-h");
  else if (option == 'd') arguments.push_back("-d");
  else if (option != 0) return false;
  std::remove(out.c_str());  // a stale file is no result
  if (!RunProgram(p.converter, arguments, p.timeoutMs).ok()) return false;
  // A successful exit is not enough; the output must also read as a molfile.
  return ReadMolfileBytes(out).has_value();
}

ChemicalNames ParseBabelProperties(std::string_view output) {
  ChemicalNames names;
  int counted = 0;
  while (!output.empty() && counted < 2) {
    size_t eol = output.find('\n');
    std::string_view line = output.substr(0, eol);
    output.remove_prefix(eol == std::string_view::npos ? output.size() : eol + 1);
    // Cut only after the whole line was taken from the output, so the tail of a long line is not
    // read as a line of its own.
    line = line.substr(0, 1023);
    std::optional<std::string>* slot = nullptr;
    if (line.starts_with("formula")) slot = &names.formula;
    else if (line.starts_with("canonical_SMILES")) slot = &names.smiles;
    if (!slot) continue;
    std::string value = PropertyValue(line);
    if (value.empty()) continue;
    *slot = std::move(value);
    // Counts lines, not different names, and a later line of the same name replaces the earlier
    // value.
    ++counted;
  }
  return names;
}

std::optional<ChemicalNames> BabelProperties(const std::string& path) {
  const OpenBabelPrograms& p = Programs();
  if (p.properties.empty() || !IsAbsolute(path)) return std::nullopt;
  ProgramResult run = RunProgram(p.properties, {path}, p.timeoutMs);
  if (!run.ok()) return std::nullopt;
  ChemicalNames names = ParseBabelProperties(run.output);
  if (!names.formula && !names.smiles) return std::nullopt;
  return names;
}
