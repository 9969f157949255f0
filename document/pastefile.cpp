// A spectrum file or data-set folder dropped on a document becomes its guest.
#include <filesystem>
#include <string>
#include <system_error>

#include "document/clipboard.h"
#include "document/documenthooks.h"
#include "document/guest.h"
#include "document/inputhooks.h"
#include "document/nmrdocument.h"
#include "document/pasteitems.h"
#include "document/tool.h"
#include "import/detect.h"
#include "platform/services.h"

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

namespace {

// Opened for the host, the data set becomes an overlay the host owns; on a container of replica
// boxes it becomes a box (as a saved container brings its boxes back). An open document that
// already shows it gets a box through AddGuest.
bool AddDroppedGuest(NMRdocument& doc, OpenedDocument opened) {
  if (!opened.doc || opened.doc == &doc) return false;
  // Already shown by one of its guests.
  Dossier shown;
  shown.file = shown.path = DocumentPath(*opened.doc);
  if (FillDossier(shown) == 0 && IsDocumentOpen(doc, shown) != 0) return false;
  if (!opened.made) return AddGuest(doc, *opened.doc) == 1;
  AdoptGuest(doc, std::move(opened.made));
  if (doc.flags & kDocReplicaContainer) {
    Guest& g = *doc.guests->front();
    g.replica = 1;
    g.verticalOffset = g.horizontalOffset = 40;
  }
  return true;
}

}  // namespace

bool PasteFileURL(NMRdocument& doc, const PageRect* drop, const PasteboardFlavour& f) {
  const std::optional<std::string> path = LocalFilePath(std::string_view(reinterpret_cast<const char*>(f.data.data()), f.data.size()));
  if (!path || !CanBeGuest(*path)) return false;
  if (drop) {
    // Notes made while the file opens (a dropped picture or molecule) go where it was dropped.
    Note place;
    PageRect remembered = *drop;
    SetNotePosition(place, 1, &remembered, doc);
  }
  SetCursor(30);
  const uint16_t pasting = doc.flags & kDocPasting;
  doc.flags |= kDocPasting;
  const size_t notes = doc.notes.size();
  bool added = AddDroppedGuest(doc, ProcessGuestFile(*path, 0, &doc));
  added |= doc.notes.size() != notes;
  doc.flags = static_cast<uint16_t>((doc.flags & ~kDocPasting) | pasting);
  hook::SetToolCursor(gTool);
  if (added) Refresh(doc, 3);
  return added;
}
