// The values the Varian importer takes from a "procpar" parameter file. Each parameter is a line
// that begins with its name and a blank; its value is on the next line after the count of
// values. Parameters that are absent (or whose value cannot be read) stay 0 or empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct VarianParameters {
  // Integers.
  int32_t arraydim = 0, phase = 0;
  int32_t celem = 0;  // completed array elements
  int32_t lsfid = 0;  // points dropped at the start of the FID
  int32_t ni = 0, ni2 = 0;  // increments of the first and second indirect dimension
  // Texts: the first 32 characters after the opening quote (the closing quote included when it
  // falls within them).
  std::string array, axis, f1coef, tn, dn, dn2, solvent, seqfil;
  // Numbers: frequencies (MHz), widths and referencing (Hz), phases (degrees), temperature (°C).
  double sfrq = 0, dfrq = 0, dfrq2 = 0;
  double sw = 0, sw1 = 0, sw2 = 0;
  double lp = 0, rp = 0;
  double rfl = 0, rfl1 = 0, rfl2 = 0, rfp = 0, rfp1 = 0, rfp2 = 0;
  double temp = 0;
};

// Reads the parameters from the text of a "procpar" file.
VarianParameters ParseProcpar(std::string_view text);
// Reads the file; none when it cannot be read.
std::optional<VarianParameters> ReadProcpar(const std::string& path);

// A text value up to its closing quote.
std::string UpToQuote(const std::string& text);
