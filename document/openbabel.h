// Open Babel's command-line programs, which lie outside the program: the converter ("obabel")
// turns molecule files and CDX drawings into MDL molfiles and adds or removes hydrogens, the
// property program ("obprop") gives the formula and canonical SMILES of a structure. Both are
// found on the PATH once per run, run by their absolute paths with the arguments passed
// directly, and given only absolute file paths, so that no name reads as an option. A program
// that fails, is killed at its time limit or leaves no usable output changes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/program.h"

struct OpenBabelPrograms {
  std::string converter;   // absolute path of "obabel", empty when absent
  std::string properties;  // absolute path of "obprop", empty when absent
  int timeoutMs = kProgramTimeoutMs;
};

// Whether Open Babel may be used: false while the preference "use Open Babel" is off; otherwise
// the converter is looked for once per run. When it is missing, the offer to install Open Babel
// (if one is set) is made once.
bool HasOpenBabel();
// The offer to install Open Babel (the application's); none: no offer.
void SetOpenBabelOffer(std::function<void()> offer);
// Uses these programs from now on instead of looking on the PATH (none: look again at the next
// call), and returns the ones in use before. For tests and for a configured installation.
std::optional<OpenBabelPrograms> SetOpenBabelPrograms(std::optional<OpenBabelPrograms> programs);

// Runs the converter: "obabel IN -O OUT" with "-h" (add hydrogens) or "-d" (remove them) when
// option is 'h' or 'd'; formats follow the file extensions. True when the program succeeded and
// OUT holds a molfile (ReadMolfileBytes). Both paths must be absolute.
bool BabelConvert(const std::string& in, const std::string& out, char option = 0);
// The converter's molfile output, read back; none when the file is missing or is no molfile.
std::optional<std::string> ReadMolfileBytes(const std::string& path);
// Whether the text looks like an MDL molfile: three header lines and a counts line that starts
// with the atom and bond counts.
bool LooksLikeMolfile(std::string_view text);

struct ChemicalNames {
  std::optional<std::string> formula;
  std::optional<std::string> smiles;
};
// Runs the property program on the structure file (an absolute path) and reads the values of its
// "formula" and "canonical_SMILES" lines; none when the program failed or gave neither.
std::optional<ChemicalNames> BabelProperties(const std::string& path);
// The values of the property program's output: lines of at most 1023 characters; a line counts
// when it begins "formula" or "canonical_SMILES" and has a value from its 18th character (blanks
// skipped, ending before the first control character or blank); reading stops after two counted
// lines.
ChemicalNames ParseBabelProperties(std::string_view output);
