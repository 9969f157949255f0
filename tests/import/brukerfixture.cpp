/*
 * Builds the contents of Bruker parameter and sample files in memory. The key functions return
 * maps in which a test can overwrite single entries before ParameterText turns them into file
 * text. Samples go separately through the byte functions, which place bytes by shifting, so the
 * result doesn't depend on the host's byte order. Nothing here touches the disk or keeps state
 * between calls.
 */
#include "tests/import/brukerfixture.h"

#include <cmath>
#include <cstring>

std::string ParameterText(const BrukerKeys& keys, const std::string& eol) {
  std::string t = "##TITLE= Parameter file, generated" + eol + "##JCAMPDX= 5.0" + eol +
                  "##DATATYPE= Parameter Values" + eol + "##ORIGIN= test" + eol + "$$ a comment line" + eol;
  for (const auto& [name, value] : keys) {
    std::string v = value;  // a value may go on over further lines
    // The search resumes behind the inserted eol, because "\r\n" itself holds a '\n' that would
    // otherwise be found again without end.
    for (size_t at = v.find('\n'); at != std::string::npos; at = v.find('\n', at + eol.size()))
      v.replace(at, 1, eol);
    t += "##$" + name + "= " + v + eol;
  }
  t += "##END=" + eol;
  return t;
}

BrukerKeys DirectKeys(int td) {
  // AMP runs over two lines, so a scan also meets a line that doesn't start with "##$".
  return {{"ACQT0", "0"},          {"AMP", "(0..3)" "\n" "100 100 100 100"},
          {"AQSEQ", "0"},          {"AQ_mod", "3"},
          {"BF1", "400.13"},       {"BYTORDA", "0"},
          {"DE", "6.5"},           {"DECIM", "1680"},
          {"DSPFVS", "20"},        {"DTYPA", "0"},
          {"FW", "125000"},        {"FnMODE", "0"},
          {"GRDPROG", "<>"},       {"GRPDLY", "67.98"},
          {"NS", "16"},            {"NUC1", "<1H>"},
          {"NUC2", "<off>"},       {"NUCLEI", "0"},
          {"NUCLEUS", "<off>"},    {"O1", "1920.624"},
          {"PULPROG", "<zg30>"},   {"SFO1", "400.1319206"},
          {"SOLVENT", "<CDCl3>"},  {"SW", "12.0"},
          {"SW_h", "4801.5"},      {"TD", std::to_string(td)},
          {"TD0", "1"},            {"TE", "298.2"},
          {"TE2", "300"}};
}

BrukerKeys IndirectKeys(int td) {
  return {{"AQ_mod", "0"},       {"BF1", "100.61"},    {"DECIM", "1"},        {"DSPFVS", "0"},
          {"FnMODE", "4"},       {"GRPDLY", "-1"},     {"NUC1", "<13C>"},     {"NUCLEUS", "<off>"},
          {"O1", "7545.0"},      {"PULPROG", "<zg30>"}, {"SFO1", "100.6202"}, {"SW", "165.0"},
          {"TD", std::to_string(td)}};
}

std::string Int32Bytes(const std::vector<int32_t>& values, bool bigEndian) {
  std::string out(values.size() * 4, '\0');
  for (size_t i = 0; i < values.size(); ++i) {
    uint32_t u = static_cast<uint32_t>(values[i]);
    // The value 1 gives 00 00 00 01 when bigEndian is set (first shift 24), else 01 00 00 00.
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<char>(u >> (8 * (bigEndian ? 3 - b : b)));
  }
  return out;
}

std::string Float64Bytes(const std::vector<double>& values, bool bigEndian) {
  std::string out(values.size() * 8, '\0');
  for (size_t i = 0; i < values.size(); ++i) {
    uint64_t u;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&u, &values[i], 8);
    for (int b = 0; b < 8; ++b) out[8 * i + b] = static_cast<char>(u >> (8 * (bigEndian ? 7 - b : b)));
  }
  return out;
}

// The modulo term adds a repeatable ripple of -6 to 6, so no value exceeds 20006 in magnitude.
std::vector<int32_t> SmallSamples(size_t count, int seed) {
  std::vector<int32_t> v(count);
  for (size_t i = 0; i < count; ++i)
    v[i] = static_cast<int32_t>(std::lround(20000.0 * std::exp(-double(i) / 300) * std::cos(0.3 * i + seed)) +
                                static_cast<long>((i * 7 + seed) % 13) - 6);
  return v;
}
