/*
 * Reads a few acquisition values back from the vendor's text parameter files by scanning them line
 * by line; only LateRescue runs a whole importer again. ExtractDetails picks the parser by the
 * descriptor's label, and Bruker paths first pass through BrukerExperimentFolder, so that
 * processed data reach the files of their experiment. The parsers store a number only after it
 * parses and fits its field, so a summary can be filled in part and otherwise keeps what the
 * caller put there.
 */
#include "import/details.h"

#include <cmath>
#include <new>
#include <string_view>

#include "import/bytefields.h"
#include "import/filepaths.h"
#include "import/importers.h"
#include "platform/numtext.h"
#include "platform/services.h"

namespace {

constexpr size_t kDateLength = 28;  // characters of the Bruker date line copied

// The line after the one at `at` (which ends at the first eol character), or empty.
std::string_view NextLine(std::string_view text, size_t at, char eol) {
  size_t end = text.find(eol, at);
  if (end == std::string_view::npos) return {};
  std::string_view rest = text.substr(end + 1);
  return rest.substr(0, rest.find(eol));
}

}  // namespace

// With "/d/5/pdata/1/1r" the folder is "/d/5/pdata/1" and the one above it ends in "pdata", so the
// result is "/d/5"; "/d/5/fid" gives "/d/5" directly. An empty result becomes ".", because callers
// append "/acqus" to it.
std::string BrukerExperimentFolder(const std::string& dataFile) {
  std::string folder = WithLastComponent(dataFile, "");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string up = WithLastComponent(folder, "");
  while (up.size() > 1 && up.back() == '/') up.pop_back();
  if (LastComponent(up) == "pdata") {
    std::string experiment = WithLastComponent(up, "");
    while (experiment.size() > 1 && experiment.back() == '/') experiment.pop_back();
    return experiment.empty() ? "." : experiment;
  }
  return folder.empty() ? "." : folder;
}

void BrukerDetails(const std::string& path, ExperimentSummary& summary) {
  std::optional<std::string> file = HugeString(WithLastComponent(path, "acqus"));
  if (!file) return;
  std::string_view text = *file;
  // 1. The date line: "$$ 2007-09-18 11:21:20.703 +0200 ..." keeps the date and the time.
  size_t at = text.find("\n$$ ");
  if (at == std::string_view::npos) at = text.find("\r$$ ");
  if (at == std::string_view::npos) return;
  const size_t from = at + 4;
  std::string date(text.substr(from, kDateLength));
  // The 28 characters copied from "2007-09-18 11:21:20.703 +0200" end inside the time zone;
  // cutting at the last blank, index 23, leaves "2007-09-18 11:21:20.703".
  size_t blank = std::string_view(date).substr(0, 27).rfind(' ');
  if (blank != std::string_view::npos) date.resize(blank);
  CopyField(summary.date, date);
  // 2. The delay array, then the number of scans, line by line.
  size_t keys = text.find("##$", std::min(text.size(), from + 24));
  if (keys == std::string_view::npos || keys == 0) return;
  // The character before the first "##$" serves as the line end, so files ending lines with CR, LF
  // or CR LF are all walked correctly.
  const char eol = text[keys - 1];
  bool delayFound = false;
  for (size_t line = keys; line < text.size();) {
    std::string_view l = text.substr(line);
    if (!delayFound && l.starts_with("##$D= (0..")) {
      std::string_view values = NextLine(text, line, eol);
      // The first number of the array is skipped and the second taken: "0 1.5 0.03" gives a delay
      // of 1.5.
      size_t space = values.find(' ');
      double d1 = 0;
      if (space != std::string_view::npos && ParseDoublePrefix(values.substr(space + 1), d1) > 0 && std::isfinite(d1))
        summary.delay = static_cast<float>(d1);
      // Set even when the number did not parse, since the scan count is accepted only after the
      // delay array has been met.
      delayFound = true;
    } else if (delayFound && l.starts_with("##$NS=")) {
      int64_t ns = 0;
      if (ParseIntegerPrefix(l.substr(6, 24), ns) > 0 && ns >= INT32_MIN && ns <= INT32_MAX)
        summary.scans = static_cast<int32_t>(ns);
      return;
    }
    size_t end = text.find(eol, line);
    if (end == std::string_view::npos) return;
    line = end + 1;
  }
}

// An entry is a line starting with the parameter's name, with its value on the next line. The
// blank in "d1 " keeps "d10" from matching. An entry counts as found even if its value is
// unusable, and the third one ends the scan.
void VarianDetails(const std::string& path, ExperimentSummary& summary) {
  std::optional<std::string> file = HugeString(WithLastComponent(path, "procpar"));
  if (!file) return;
  std::string_view text = *file;
  int found = 0;
  for (size_t line = 0; line < text.size() && found < 3;) {
    size_t end = text.find('\n', line);
    std::string_view l = text.substr(line, end == std::string_view::npos ? std::string_view::npos : end - line);
    std::string_view value = end == std::string_view::npos ? std::string_view() : NextLine(text, line, '\n');
    // The value line after its count and a blank.
    std::string_view v = value.size() > 2 ? value.substr(2) : std::string_view();
    if (l.starts_with("date ")) {
      ++found;
      size_t quote = value.find('"');
      std::string date(quote == std::string_view::npos ? std::string_view() : value.substr(quote + 1, 32));
      size_t close = std::string_view(date).substr(0, 31).find('"');
      // Cuts at the closing quote, or at 31 characters without one, which leaves room for the
      // terminator in the 32-byte date field.
      date.resize(std::min(date.size(), close == std::string::npos ? size_t(31) : close));
      CopyField(summary.date, date);
    } else if (l.starts_with("d1 ")) {
      ++found;
      double d1 = 0;
      if (ParseDoublePrefix(v, d1) > 0 && std::isfinite(d1)) summary.delay = static_cast<float>(d1);
    } else if (l.starts_with("nt ")) {
      ++found;
      int64_t nt = 0;
      if (ParseIntegerPrefix(v, nt) > 0 && nt >= INT32_MIN && nt <= INT32_MAX) summary.scans = static_cast<int32_t>(nt);
    }
    if (end == std::string_view::npos) break;
    line = end + 1;
  }
}

void ExtractDetails(const FID& fid, ExperimentSummary& summary) {
  if (fid.label == "Bruker") {
    // The parser replaces the last component of its path, so a file name must follow the folder or
    // the folder's own name would be lost.
    BrukerDetails(BrukerExperimentFolder(fid.file) + "/acqus", summary);
  } else if (fid.label == "Varian") {
    VarianDetails(fid.file, summary);
  } else {
    CopyField(summary.date, "unknown");
    summary.scans = 0;
    summary.delay = 0;
  }
}

void LateRescue(const FID& fid, RescuedFields& fields) {
  std::unique_ptr<FID> again;
  try {
    if (fid.flags & kFIDVarianBinary) again = VarianFile(fid.file);
    else if (fid.label == "Bruker") again = BrukerFile(BrukerExperimentFolder(fid.file) + "/acqus", 1);
  } catch (const std::bad_alloc&) {
    // Running out of memory counts as a failed import, so the caller still gets the default texts.
    again.reset();
  }
  if (again && again->details) {
    const AcquisitionDetails& d = *again->details;
    // strnlen stops at the array's size, so a text that fills the field without a terminator is
    // not read past its end.
    fields.solvent = std::string(d.solvent, strnlen(d.solvent, sizeof d.solvent));
    fields.pulseSequence = std::string(d.pulseProgram, strnlen(d.pulseProgram, sizeof d.pulseProgram));
    fields.temperature = d.temperature;
    return;
  }
  fields.solvent = "unknown";
  fields.pulseSequence = "??";
}

std::optional<std::string> VendorParameterFile(const FID& fid) {
  if (fid.flags & kFIDVarianBinary) return WithLastComponent(fid.file, "procpar");
  if (fid.label != "Bruker") return std::nullopt;
  const std::string experiment = BrukerExperimentFolder(fid.file);
  const std::string parameters = experiment + "/pdata/1/parm.txt";
  return IsFile(parameters) ? parameters : experiment + "/acqus";
}

void OriginalParameters(const FID& fid) {
  std::optional<std::string> file = VendorParameterFile(fid);
  // VendorParameterFile tests only "parm.txt" for existence; "procpar" and "acqus" are returned
  // untested, hence the check here.
  if (file && IsFile(*file)) Services().openWithDefaultApplication(*file);
}
