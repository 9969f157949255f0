// A spectrum file or data-set folder dropped on a document becomes its guest.
#include <filesystem>
#include <string>
#include <system_error>

#include "document/clipboard.h"
#include "document/nmrdocument.h"
#include "document/pasteitems.h"
#include "import/detect.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> LocalFilePath(std::string_view url) {
  constexpr std::string_view scheme = "file://";
  if (!url.starts_with(scheme)) return std::nullopt;
  url.remove_prefix(scheme.size());
  // Only this machine: no host, or "localhost".
  if (url.starts_with("localhost/")) url.remove_prefix(9);
  if (!url.starts_with("/")) return std::nullopt;
  std::string path;
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '?' || url[i] == '#') return std::nullopt;
    if (url[i] != '%') {
      path += url[i];
      continue;
    }
    const int hi = i + 2 < url.size() ? HexValue(url[i + 1]) : -1, lo = hi >= 0 ? HexValue(url[i + 2]) : -1;
    if (lo < 0) return std::nullopt;
    const char c = static_cast<char>(hi * 16 + lo);
    if (c == '\0') return std::nullopt;
    path += c;
    i += 2;
  }
  return path;
}

bool CanBeGuest(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return false;
  if (std::filesystem::is_regular_file(status)) return true;
  if (!std::filesystem::is_directory(status)) return false;
  if (std::filesystem::exists(path + "/plist.vosk", ec)) return true;
  // A data-set folder (its parameter files tell the format).
  Dossier dossier;
  dossier.file = dossier.path = path;
  dossier.parent = std::filesystem::path(path).parent_path().string();
  const int format = DetectFormat(dossier);
  return format != kFormatUnknown && format != kFormatFrontDocument && format != kFormatCrossPeaks;
}

bool PasteFileURL(NMRdocument& doc, const PageRect* drop, const PasteboardFlavour& f) {
  const std::optional<std::string> path = LocalFilePath(std::string_view(reinterpret_cast<const char*>(f.data.data()), f.data.size()));
  if (!path || !CanBeGuest(*path)) return false;
  if (drop) {
    Note place;
    PageRect remembered = *drop;
    SetNotePosition(place, 1, &remembered, doc);
  }
  // Opening the file as a guest comes with the guests of documents.
  (void)doc;
  return false;
}
