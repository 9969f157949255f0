// Saved guest links: a guest's data path relative to the host's, and their opening.
#include <algorithm>
#include <cmath>

#include "document/documenthooks.h"
#include "document/guest.h"
#include "document/nmrdocument.h"
#include "import/detect.h"

namespace {

// Empty parts are kept: "a//b" gives "a", "", "b", and a trailing slash gives a last empty part,
// hence the <= in the loop. GuestPath relies on this to reject such paths through PlainName.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// A ".." in a saved sub-path would climb above the folder that levelsUp selects.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('\0') == std::string::npos;
}

// A missing or non-numeric entry counts as 0, and larger values are clamped before the cast so
// that they cannot wrap.
int16_t Offset(const PValue& link, const char* key) {
  int64_t v = 0;
  const PValue* p = link.find(key);
  if (!p || !p->isNumber() || !p->getInteger(v)) return 0;
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

float Amplification(const PValue& link) {
  double v = 1;
  const PValue* p = link.find("amplification");
  // Finiteness is tested after narrowing, because a value such as 1e300 is finite as a double but
  // not as a float.
  if (!p || !p->isNumber() || !p->getReal(v) || !std::isfinite(static_cast<float>(v))) return 1;
  return static_cast<float>(v);
}

}  // namespace

std::optional<std::string> GuestPath(const std::string& hostPath, int64_t levelsUp, const std::string& subPath) {
  const int64_t slashes = std::count(hostPath.begin(), hostPath.end(), '/');
  // At least the first folder of the host path must remain. This limit also keeps cut above 0 in
  // the loop below, where cut - 1 would otherwise wrap around.
  if (levelsUp < 1 || levelsUp > slashes - 1) return std::nullopt;
  if (subPath.size() < 2 || subPath[0] != '/') return std::nullopt;
  std::vector<std::string> sub = Components(subPath.substr(1));
  if (!std::all_of(sub.begin(), sub.end(), PlainName)) return std::nullopt;
  size_t cut = hostPath.size();
  // Each turn drops one trailing component: "/data/nmr/exp/1" with levelsUp 2 becomes "/data/nmr",
  // and the sub-path "/exp2/5" then gives "/data/nmr/exp2/5".
  for (int64_t k = 0; k < levelsUp; ++k) cut = hostPath.rfind('/', cut - 1);
  if (cut == 0 || cut == std::string::npos) return std::nullopt;  // never the root
  return hostPath.substr(0, cut) + subPath;
}

// The inverse of GuestPath: host "/data/nmr/exp/1" and guest "/data/nmr/exp2/5" share two folders,
// giving 2 levels up and "/exp2/5".
std::optional<std::pair<int, std::string>> GuestLink(const std::string& hostPath, const std::string& guestPath) {
  if (hostPath.empty() || guestPath.empty() || hostPath[0] != '/' || guestPath[0] != '/') return std::nullopt;
  const std::vector<std::string> host = Components(hostPath.substr(1)), guest = Components(guestPath.substr(1));
  // Common folders: never the host's file itself, never the guest's.
  size_t common = 0;
  while (common + 1 < host.size() && common + 1 < guest.size() && host[common] == guest[common]) ++common;
  // With at least one shared folder the level count stays within the limit that GuestPath accepts
  // when the link is read back.
  if (common == 0 || host.size() - common > 255) return std::nullopt;
  std::string sub;
  for (size_t i = common; i < guest.size(); ++i) sub += "/" + guest[i];
  return std::make_pair(static_cast<int>(host.size() - common), sub);
}

GuestList GuestFromProperty(const PValue& links, NMRdocument& host, bool& owned, int* dropped) {
  GuestList guests;
  int failed = 0;
  // The count is of saved links, including those that fail to open below.
  owned = owned || links.size() > 20;
  const std::string hostPath = DocumentPath(host);
  for (const PValue& link : links.elements()) {
    const std::string* sub = link.stringFor("sub-path");
    const std::optional<int64_t> levels = link.integerFor("levels up");
    std::optional<std::string> path = sub && levels ? GuestPath(hostPath, *levels, *sub) : std::nullopt;
    OpenedDocument opened;
    // A link back to the host's own path is not opened at all; the test after it also catches the
    // host reached by another path.
    if (path && *path != hostPath) opened = ProcessGuestFile(*path, 0, &host);
    if (!opened.doc || opened.doc == &host) {
      ++failed;
      continue;
    }
    auto g = std::make_unique<Guest>();
    g->document = opened.doc;
    // Moving the ownership leaves the document where it is, so the pointer stored above stays
    // valid.
    g->adopted = std::move(opened.made);
    g->amplification = Amplification(link);
    g->verticalOffset = Offset(link, "vertical offset");
    g->horizontalOffset = Offset(link, "horizontal offset");
    // The presence of the key counts, not its value; GuestsToProperty accordingly writes it for
    // replicas only.
    g->replica = link.find("replica") ? 1 : 0;
    guests.push_back(std::move(g));
  }
  if (guests.empty()) owned = false;
  if (dropped) *dropped = failed;
  return guests;
}

PValue GuestsToProperty(const GuestList& guests, const std::string& hostPath) {
  PValue links = PValue::Array();
  for (const auto& g : guests) {
    if (!g || !g->document || (g->document->flags & kDocDisposed)) continue;
    // A guest that shares no folder with the host has no relative path and is left out of the
    // saved links.
    auto link = GuestLink(hostPath, DocumentPath(*g->document));
    if (!link) continue;
    PValue d = PValue::Dict();
    d.set("sub-path", PValue::String(link->second));
    d.set("levels up", PValue::Integer(link->first));
    d.set("amplification", PValue::Real(std::isfinite(g->amplification) ? g->amplification : 1.0f));
    d.set("vertical offset", PValue::Integer(g->verticalOffset));
    d.set("horizontal offset", PValue::Integer(g->horizontalOffset));
    if (g->replica) d.set("replica", PValue::Boolean(true));
    links.append(std::move(d));
  }
  return links;
}

// The result either points to a document that is already open, which the caller does not own, or
// carries a new one that the caller must keep.
OpenedDocument OpenGuestDocument(const std::string& path, int mode, NMRdocument* host) {
  Dossier dossier;
  dossier.file = path;
  dossier.path = path;
  if (FillDossier(dossier) != 0) return {};
  // Already open: that document (one still being built answers too).
  int asked = 0;
  for (NMRdocument* open : gDocuments) {
    // The search asks at most 31 documents; one more ends it with an empty result and nothing is
    // read.
    if (!open || ++asked > 31) return {};
    const int answer = IsDocumentOpen(*open, dossier);
    // Answer 0 is no match. Answer 2 is passed over when a host is given, but without a host it
    // returns that document.
    if (answer == 0 || (answer == 2 && host)) continue;
    if (open == host) return answer == 1 ? OpenedDocument(host) : OpenedDocument();
    return OpenedDocument(open);
  }
  // Reading comes only after no open document has answered, so a file already shown is not loaded
  // a second time.
  XFileResult read = ReadXFile(&dossier, mode == 1);
  if (!read.fid) return {};
  // Without the application shell nobody would own a window: the document is made window-less.
  std::unique_ptr<NMRdocument> doc = NewNMRdocument(std::move(read.fid), false);
  if (!doc) return {};
  return OpenedDocument(std::move(doc));
}
