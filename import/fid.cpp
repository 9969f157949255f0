/*
 * Works on the descriptor that importers fill and on the dossier that names a file: it counts real
 * dimensions, proposes transform options, builds titles and hands stored extras to the new
 * document. Title, old baseline and parameters share the one variant FID::extra, so a getter
 * checks both its flag and the type held, then moves the value out. FillDossier derives the saved
 * document's name, which SameFile later compares with the descriptor's. Preferences come from
 * global, with fixed fallbacks where it is null.
 */
#include "import/fid.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstring>

#include "core/preferences.h"
#include "import/resourcefork.h"
#include "platform/atomicfile.h"

// A dimension counts when it has more than one point and its atom is not '.'; slot 0 is left out.
// A simulation is 1 whatever its frames say.
int FidDimensionality(const FID& fid) {
  if (fid.numberType == kSimulation) return 1;
  int n = 0;
  for (int d = 1; d <= 3; ++d)
    if (fid.frame[d].pts > 1 && fid.frame[d].atom != '.') ++n;
  return n;
}

void GuessFToptions(const FID& fid, FTOptions& o, int d) {
  // 1. The real dimensions.
  int n = 0, last = 0, previous = 0;
  // Afterwards last is the highest-numbered real dimension, treated below as the direct one, and
  // previous is the real dimension before it, or 0.
  for (int i = 1; i <= 3; ++i)
    if (fid.frame[i].pts > 1 && fid.frame[i].atom != '.') {
      ++n;
      previous = last;
      last = i;
    }
  // 2.-3.
  bool ninety = previous != 0 && fid.FTpref[previous] > 2;
  o.shuffle = 0;
  int32_t pts = std::max(fid.frame[d].pts, 1);
  // The size becomes the smallest power of two, from 32 up to 1048576, that holds the points: 1000
  // gives 1024, and 1024 stays 1024.
  int32_t size = 32;
  while (size < pts && size < (1 << 20)) size *= 2;
  const int32_t baseSize = size;
  o.flags = n == 3 ? 0x2000 : 0;
  // 4.
  if (ninety) o.coeff[2] = o.coeff[3] = 90;
  o.coeff[4] = 105;
  o.coeff[5] = 0.5f;
  auto acquisitionBits = [](int code) -> uint16_t {
    switch (code) {
      case 0: return 0x4;
      case 1:
      case 3: return 0x1;
      case 2: return 0x5;
      case 32: return 0x3;
      default: return 0;
    }
  };
  if (n <= 1) {
    // 5. One dimension.
    o.flags = 0x80;
    const NMRFrame& f = fid.frame[d];
    if (f.mass == 1) {
      // Doubles until the size divided by the points reaches the filling factor. With 1000 points
      // and 1.5, 1024 gives 1.024 and is doubled to 2048; with 600 points, 1024 already suffices.
      float filling = global ? global->fillingFactor : 1.5f;
      while (filling > static_cast<float>(size) / pts && size < (1 << 20)) size *= 2;
    }
    if (f.mass == 0) o.flags = 0x88;
    else if (f.mass > 1) o.flags = 0x188;
    o.flags |= acquisitionBits(fid.FTpref[d]);
    o.coeff[0] = o.coeff[1] = 0.5f;
    o.size = size;
    return;
  }
  if (d == last) {
    // 6. Direct dimension of a 2D or 3D.
    o.flags = ninety ? 0x480 : 0x880;
    int code = fid.FTpref[d];
    // 0 adds quadrature here too (no real FT for the direct dimension of nD data).
    o.flags |= code == 0 || code == 1 || code == 3 ? 0x1 : code == 2 ? 0x5 : code == 32 ? 0x3 : 0;
    o.size = size;
    return;
  }
  // 7. Indirect dimension.
  if (n == 2) {
    // Enlarges the indirect size at most fourfold while the direct dimension has enough points.
    // For a base of 128, 300 direct points give 256 and 1024 give 512.
    if (fid.frame[last].pts >= 2 * size) size *= 2;
    if (fid.frame[last].pts >= 4 * baseSize) size = 4 * baseSize;
  }
  // Holds 0x2000 for three dimensions, else 0. Modes 4 and 6 carry it on, while the others replace
  // the flags; it shares no bits with 0xC1 or 0xE1, so adding equals or-ing.
  uint16_t base = o.flags;
  switch (fid.FTpref[d]) {
    case 1: o.flags = 0x93; break;
    case 2: o.flags = 0x97; break;
    case 3: o.flags = 0xC4; o.shuffle = 1; break;
    case 4: o.flags = base + 0xC1; o.shuffle = 1; break;
    case 5: o.flags = 0xC0; o.shuffle = 1; break;
    case 6: o.flags = base + 0xE1; o.shuffle = 2; break;
    case 33: o.flags = 0xC3; o.shuffle = 1; break;
    case 34: o.flags = 0xE3; o.shuffle = 2; break;
    default: o.flags = 0x81; break;
  }
  // Applies only to the modes that set a shuffle; modes 6 and 34 have bit 0x20 already.
  if (o.shuffle != 0 && global && global->has(kPrefPreferLP)) o.flags |= 0x20;
  o.flags |= 0x800;
  // Capped again because the fourfold enlargement can pass the limit of the first loop.
  o.size = std::min(size, 1 << 20);
}

std::optional<std::string> NMRtitle(FID& fid) {
  if (!(fid.flags & kFIDHasTitle)) return std::nullopt;
  auto* s = std::get_if<std::string>(&fid.extra);
  if (!s) return std::nullopt;
  std::string t = std::move(*s);
  fid.extra = std::monostate{};
  fid.flags &= ~kFIDHasTitle;
  return t;
}

std::optional<PlanStep> GetOldBaseline(FID& fid) {
  if (!(fid.flags & kFIDOldFormatExtras)) return std::nullopt;
  auto* s = std::get_if<PlanStep>(&fid.extra);
  if (!s) return std::nullopt;
  PlanStep step = std::move(*s);
  // The flag stays set, as GetOldIntegrals and GetOldComments test the same one; the emptied
  // variant is what makes a second call return nothing.
  fid.extra = std::monostate{};
  return step;
}

std::optional<std::vector<IntegralRegion>> GetOldIntegrals(FID& fid) {
  if (!(fid.flags & kFIDOldFormatExtras) || fid.oldIntegrals.empty()) return std::nullopt;
  std::vector<IntegralRegion> out = std::move(fid.oldIntegrals);
  fid.oldIntegrals.clear();
  return out;
}

std::unique_ptr<FIDAttachment> GetOldComments(FID& fid) {
  // In a simulation oldNotes holds the simulation state, which must not be handed out as comments.
  if (!(fid.flags & kFIDOldFormatExtras) || fid.numberType == kSimulation) return nullptr;
  return std::move(fid.oldNotes);
}

std::optional<PValue> GetAllParameters(FID& fid) {
  if (!(fid.flags & kFIDHasParameters)) return std::nullopt;
  auto* p = std::get_if<PValue>(&fid.extra);
  if (!p) return std::nullopt;
  PValue v = std::move(*p);
  fid.extra = std::monostate{};
  fid.flags &= ~kFIDHasParameters;
  return v;
}

namespace {

int& UntitledCounter() {
  static int counter = 0;
  return counter;
}

// Empty parts are dropped, so "/a//b/" gives "a" and "b".
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Works on the text alone: "/a/b/" gives "/a", "/b" gives "/" and a bare "b" gives ".".
std::string ParentOf(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

}  // namespace

std::string CreateTitle(const FID& fid, int depth) {
  if (fid.flags & kFIDNoFile) {
    // Every call for a descriptor without a file uses up a number: "untitled", then "untitled 2".
    int c = ++UntitledCounter();
    return c == 1 ? "untitled" : "untitled " + std::to_string(c);
  }
  std::vector<std::string> parts = Components(fid.file.substr(0, 1024));
  bool single = fid.flags & kFIDLooseNativeFile;
  if (!single && !parts.empty()) parts.pop_back();  // the data file inside the folder
  size_t k = global ? global->pathComponents : 3;
  if (k == 0) k = 1;
  // Keeps the last k components: "/data/user/exp/5/fid" loses "fid", and with k = 3 becomes
  // "user/exp/5".
  size_t first = parts.size() > k ? parts.size() - k : 0;
  std::string text;
  for (size_t i = first; i < parts.size(); ++i) {
    if (!text.empty()) text += '/';
    text += parts[i];
  }
  if (fid.numberType == kSimulation && EndsWith(text, ".spins")) text.resize(text.size() - 6);
  if ((fid.flags & kFIDVarianBinary) && EndsWith(text, ".fid")) text.resize(text.size() - 4);
  std::string title;
  for (int i = 0; i < depth; ++i) title += "EXTRACT of ";
  title += text;
  if (title.size() > 255) {
    // title[cut] is the first byte dropped. If it continues a UTF-8 character, the cut moves back
    // to that character's start: a two-byte character at 254 and 255 is dropped whole.
    size_t cut = 255;
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    title.resize(cut);
  }
  return title;
}

// For data that fill a folder, equal parent folders are enough. Loose files can share a folder, so
// the path or the saved document's name must match too.
bool SameFile(const FID& fid, const Dossier& dossier) {
  if (fid.flags & kFIDNoFile) return false;
  if (ParentOf(fid.file) != ParentOf(dossier.file)) return false;
  if (!(fid.flags & kFIDLooseNativeFile)) return true;
  if (fid.file == dossier.file) return true;
  return !fid.docName.empty() && fid.docName == dossier.name;
}

int FillDossier(Dossier& d) {
  struct stat st {};
  if (::stat(d.file.c_str(), &st) != 0) return -43;  // file not found
  d.parent = ParentOf(d.file);
  uint32_t type = 0, creator = 0;
  d.type = ReadFinderInfo(d.file, type, creator) ? type : 0;
  std::string p = d.path.empty() ? d.file : d.path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  d.name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (d.type == OSType("MR00") || d.type == OSType("SpSy")) return 0;
  size_t dot = d.name.rfind('.');
  // A final "." is an empty extension: it is replaced like any other.
  bool append = dot == std::string::npos || dot == 0 ||
                (dot + 1 < d.name.size() && d.name[dot + 1] >= '0' && d.name[dot + 1] <= '9');
  // A digit after the last dot marks a number, not an extension: "run.12" becomes "run.12.vosk",
  // but "data.txt" becomes "data.vosk". A leading dot is kept as well: ".x" gives ".x.vosk".
  if (append)
    d.name += ".vosk";
  else
    d.name = d.name.substr(0, dot) + ".vosk";
  return 0;
}

std::unique_ptr<FID> EmptyBox(std::unique_ptr<FIDAttachment> theory, const char* name, float virtualFrequency) {
  auto fid = std::make_unique<FID>();
  if (name) {
    std::string n = name;
    size_t slash = n.rfind('/');
    fid->docName = slash == std::string::npos ? n : n.substr(slash + 1);
    fid->file = n;
  }
  fid->flags = kFIDLooseNativeFile | kFIDRealOnly;
  fid->frame[1].pts = 64;
  fid->frame[1].range = 1;
  // One point keeps these frames out of FidDimensionality's count.
  for (int i : {0, 2, 3}) fid->frame[i].pts = 1;
  fid->Xindex = 1;
  if (theory) {
    fid->numberType = kSimulation;
    fid->version = 151;
    fid->frame[1].MHz = virtualFrequency;
    fid->oldNotes = std::move(theory);
  } else {
    fid->numberType = kBlank;
    fid->version = 245;
    fid->frame[1].MHz = 245;
  }
  // Without a name there is no file: CreateTitle then gives an "untitled" name, and SameFile
  // matches nothing.
  if (!name) fid->flags |= kFIDNoFile;
  return fid;
}

namespace {

// Puts the first byte highest, as OSType does, so codes read from a file compare directly with its
// constants.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

}  // namespace

bool ReadFinderInfo(const std::string& path, uint32_t& type, uint32_t& creator) {
  uint8_t info[32];
  ssize_t n = ::getxattr(path.c_str(), "user.com.apple.FinderInfo", info, sizeof info);
  // Type and creator take the first eight bytes. A missing or shorter attribute, or one too large
  // for the buffer, leads to the sidecar; on false both outputs are left unchanged.
  if (n >= 8) {
    type = BigEndian32(info);
    creator = BigEndian32(info + 4);
    return true;
  }
  std::optional<std::string> sidecar = ReadAppleDoubleSidecar(path);
  if (!sidecar) return false;
  std::optional<std::string_view> entry = AppleDoubleEntry(*sidecar, kAppleDoubleFinderInfo);
  if (!entry || entry->size() < 8) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(entry->data());
  type = BigEndian32(b);
  creator = BigEndian32(b + 4);
  return true;
}
