// The integral table on the clipboard (lines end in carriage returns; tabs, or commas with
// "iCommaSeparatedValues"), with the listed regions in the flavour "net.vosk.regions" of the same
// item: item 1, 2 or 3 by the dimensionality of the document.
#include <algorithm>
#include <new>

#include "core/integrals.h"
#include "core/preferences.h"
#include "platform/numtext.h"
#include "platform/pasteboard.h"
#include "platform/services.h"

namespace {

// "13-C": isotope mass and element symbol of a frame.
std::string Nucleus(const NMRFrame& f) {
  std::string symbol;
  // A zero character code adds nothing, so mass 1 with atom 'H' and lower 0 gives "1-H".
  if (f.atom) symbol += static_cast<char>(f.atom);
  if (f.lower) symbol += static_cast<char>(f.lower);
  return FormatC("%d-%s", f.mass, symbol.c_str());
}

double Centre(float high, float low) { return (static_cast<double>(high) + low) / 2; }

// The arrayed form: a 2D spectrum of 1D rows with 1D regions; one line per row.
std::string ArrayedTable(Spectrum& s, const IntegralList& listed, double factor) {
  std::string t = "#\\ppm";
  for (const IntegralRegion& r : listed) t += FormatC("\t%0.2f", Centre(r.xHigh, r.xLow));
  t += '\r';
  const NMRFrame& fy = s.frame[s.Yindex];
  for (int32_t row = 1; row <= fy.pts; ++row) {
    t += FormatC("%d", row);
    // Each region is copied, so the Y limits set here never reach the caller's list. Row n covers
    // the strip from index n - 1 to index n: row 1 runs from 0 to 1.
    for (IntegralRegion r : listed) {
      r.yHigh = static_cast<float>(index2ppm(fy, row - 1.0));
      r.yLow = static_cast<float>(index2ppm(fy, static_cast<double>(row)));
      t += FormatC("\t%0.3f", CalculateIntegral(s, r) * factor);
    }
    t += '\r';
  }
  return t;
}

// Builds one line per region and expects the regions in listed to have dimensionality D.
// spectra[0] must not be null, because its frames supply the nucleus headings.
std::string Table(const std::vector<Spectrum*>& spectra, const IntegralList& listed, int D,
                  const std::vector<std::string>& names, const std::vector<double>& amplifications, double factor,
                  bool ranges) {
  const Spectrum& s = *spectra[0];
  std::string t = " #\t";
  if (D == 1) t += "ppm";
  else t += Nucleus(s.frame[s.Xindex]) + "\t" + Nucleus(s.frame[s.Yindex]);
  if (D == 3) t += "\t " + Nucleus(s.frame[s.Zindex]);
  // A missing name leaves an empty heading, so the headings still line up with the value columns.
  if (spectra.size() > 1)
    for (size_t i = 0; i < spectra.size(); ++i) t += "\t" + (i < names.size() ? names[i] : std::string());
  else
    t += "\tintegral";
  t += '\r';
  int number = 1;
  for (const IntegralRegion& r : listed) {
    t += FormatC("%03d", number++);
    if (D == 1 && ranges)
      t += FormatC("\t%0.3f..%0.3f", r.xLow, r.xHigh);
    else
      t += FormatC("\t%0.3f", Centre(r.xHigh, r.xLow));
    if (D >= 2) t += FormatC("\t%0.3f", Centre(r.yHigh, r.yLow));
    if (D == 3) t += FormatC("\t%0.3f", Centre(r.zHigh, r.zLow));
    for (size_t i = 0; i < spectra.size(); ++i) {
      // A missing amplification counts as 1 and a null spectrum prints 0.00000, so neither shifts
      // the columns. An integral of 2 with factor 0.5 and gain 3 prints 3.00000.
      const double gain = i < amplifications.size() ? amplifications[i] : 1.0;
      const double value = spectra[i] ? CalculateIntegral(*spectra[i], r) : 0.0;
      t += FormatC("\t%0.5f", value * factor * gain);
    }
    t += '\r';
  }
  return t;
}

}  // namespace

int CopyIntList(const std::vector<Spectrum*>& spectra, const IntegralList& regions,
                const std::vector<std::string>& names, const std::vector<double>& amplifications, double factor,
                bool ranges) {
  if (spectra.empty() || !spectra[0]) return 0;
  Spectrum& s = *spectra[0];
  // An axis index of 0 means the axis is absent. D then decides which regions are listed, the
  // table's columns and the pasteboard item.
  const int D = s.Zindex ? 3 : s.Yindex ? 2 : 1;
  std::string text;
  IntegralList listed;
  PValue values;
  try {
    for (const IntegralRegion& r : regions)
      if (r.dimensionality() == D) listed.push_back(r);
    // One 2D region is enough to get the normal table, which leaves the 1D regions out. Only
    // without any do the 1D regions become columns, with a line per row of the spectrum.
    if (spectra.size() == 1 && D == 2 && listed.empty()) {
      for (const IntegralRegion& r : regions)
        if (r.dimensionality() == 1) listed.push_back(r);
      text = ArrayedTable(s, listed, factor);
    } else {
      text = Table(spectra, listed, D, names, amplifications, factor, ranges);
    }
    // Replacing tabs in the finished text covers both table forms at once.
    if (global && global->has(kPrefCommaSeparatedValues)) std::replace(text.begin(), text.end(), '\t', ',');
    values = IntegralsToProperty(listed, D);
  } catch (const std::bad_alloc&) {
    // Nothing has been handed to the clipboard at this point.
    return -108;
  }
  const uint64_t item = static_cast<uint64_t>(D);
  int status = CopyThisText(text, nullptr, item);
  if (status != 0) return status;
  const std::string xml = PlistToXML(values);
  // The regions join the item that already took the text, so a failure here is returned after the
  // text was copied, and without the sound.
  status = GetPasteboard()->put(item, kRegionsFlavour, Bytes(xml.begin(), xml.end()));
  if (status == 0) PlaySound("Ping");
  return status;
}
