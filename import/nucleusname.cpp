#include "import/nucleusname.h"

#include <cctype>
#include <string>

namespace {

struct Element {
  const char* name;
  const char* symbol;
  int mass;  // implied by the name ("Proton"), else 0
};

// The elements whose nuclei are observed by NMR, by English name (both spellings where there are
// two), and the names of the hydrogen isotopes.
constexpr Element kElements[] = {
    {"proton", "H", 1},      {"deuterium", "H", 2},   {"deuteron", "H", 2},    {"tritium", "H", 3},
    {"triton", "H", 3},      {"hydrogen", "H", 0},    {"helium", "He", 0},     {"lithium", "Li", 0},
    {"beryllium", "Be", 0},  {"boron", "B", 0},       {"carbon", "C", 0},      {"nitrogen", "N", 0},
    {"oxygen", "O", 0},      {"fluorine", "F", 0},    {"neon", "Ne", 0},       {"sodium", "Na", 0},
    {"magnesium", "Mg", 0},  {"aluminium", "Al", 0},  {"aluminum", "Al", 0},   {"silicon", "Si", 0},
    {"phosphorus", "P", 0},  {"sulfur", "S", 0},      {"sulphur", "S", 0},     {"chlorine", "Cl", 0},
    {"argon", "Ar", 0},      {"potassium", "K", 0},   {"calcium", "Ca", 0},    {"scandium", "Sc", 0},
    {"titanium", "Ti", 0},   {"vanadium", "V", 0},    {"chromium", "Cr", 0},   {"manganese", "Mn", 0},
    {"iron", "Fe", 0},       {"cobalt", "Co", 0},     {"nickel", "Ni", 0},     {"copper", "Cu", 0},
    {"zinc", "Zn", 0},       {"gallium", "Ga", 0},    {"germanium", "Ge", 0},  {"arsenic", "As", 0},
    {"selenium", "Se", 0},   {"bromine", "Br", 0},    {"krypton", "Kr", 0},    {"rubidium", "Rb", 0},
    {"strontium", "Sr", 0},  {"yttrium", "Y", 0},     {"zirconium", "Zr", 0},  {"niobium", "Nb", 0},
    {"molybdenum", "Mo", 0}, {"technetium", "Tc", 0}, {"ruthenium", "Ru", 0},  {"rhodium", "Rh", 0},
    {"palladium", "Pd", 0},  {"silver", "Ag", 0},     {"cadmium", "Cd", 0},    {"indium", "In", 0},
    {"tin", "Sn", 0},        {"antimony", "Sb", 0},   {"tellurium", "Te", 0},  {"iodine", "I", 0},
    {"xenon", "Xe", 0},      {"caesium", "Cs", 0},    {"cesium", "Cs", 0},     {"barium", "Ba", 0},
    {"lanthanum", "La", 0},  {"praseodymium", "Pr", 0}, {"neodymium", "Nd", 0}, {"samarium", "Sm", 0},
    {"europium", "Eu", 0},   {"gadolinium", "Gd", 0}, {"terbium", "Tb", 0},    {"dysprosium", "Dy", 0},
    {"holmium", "Ho", 0},    {"erbium", "Er", 0},     {"thulium", "Tm", 0},    {"ytterbium", "Yb", 0},
    {"lutetium", "Lu", 0},   {"hafnium", "Hf", 0},    {"tantalum", "Ta", 0},   {"tungsten", "W", 0},
    {"rhenium", "Re", 0},    {"osmium", "Os", 0},     {"iridium", "Ir", 0},    {"platinum", "Pt", 0},
    {"gold", "Au", 0},       {"mercury", "Hg", 0},    {"thallium", "Tl", 0},   {"lead", "Pb", 0},
    {"bismuth", "Bi", 0},    {"uranium", "U", 0},
};

bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
bool Lower(char c) { return c >= 'a' && c <= 'z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// Up to three digits from i on; 0 when there are none or the number is not a mass.
int MassAt(std::string_view t, size_t& i) {
  int mass = 0;
  for (int n = 0; n < 3 && i < t.size() && Digit(t[i]); ++n) mass = mass * 10 + (t[i++] - '0');
  return mass <= 255 ? mass : 0;
}

NucleusSymbol Make(int mass, char atom, char lower) {
  NucleusSymbol n;
  n.mass = static_cast<uint8_t>(mass);
  n.atom = static_cast<uint8_t>(atom);
  n.lower = Lower(lower) ? static_cast<uint8_t>(lower) : 0;
  return n;
}

}  // namespace

NucleusSymbol ReadNucleusName(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.empty()) return {};
  size_t i = 0;
  // "13C": the mass, the element letter, the second letter unless it is a blank.
  if (Digit(text[0])) {
    int mass = MassAt(text, i);
    if (i >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i]))) return {};
    char atom = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return Make(mass, atom, i + 1 < text.size() ? text[i + 1] : 0);
  }
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return {};
  // A run of letters, then the mass.
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  std::string letters(text.substr(0, i));
  size_t digitsAt = i;
  int mass = MassAt(text, digitsAt);
  std::string lower = letters;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const Element& e : kElements)
    if (lower == e.name) return Make(mass ? mass : e.mass, e.symbol[0], e.symbol[1]);
  // "H1", "Si29": the symbol, then the mass.
  if (Upper(letters[0]) && (letters.size() == 1 || (letters.size() == 2 && Lower(letters[1]))))
    return Make(mass, letters[0], letters.size() == 2 ? letters[1] : 0);
  // Anything else: the first letter, and a lower-case second one.
  return Make(0, letters[0], letters.size() > 1 ? letters[1] : 0);
}
