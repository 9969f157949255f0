/*
 * Finds the resource fork of a classic Mac file and splits it into its resources. ReadResourceFork
 * tries its sources in turn and returns the first non-empty fork; the last one goes through
 * ReadAppleDoubleSidecar for the sidecar's bytes and AppleDoubleEntry for the fork within them.
 * ParseResourceMap then cuts such bytes into views without copying resource data. Numbers are
 * big-endian, and the Big readers check nothing themselves: a bounds test has to cover the bytes
 * before each read.
 */
#include "import/resourcefork.h"

#include <sys/xattr.h>

#include <cerrno>

#include "import/filepaths.h"
#include "platform/atomicfile.h"

namespace {

constexpr uint64_t kLargestFork = uint64_t(16) << 20;     // a resource fork holds at most 16 MB
constexpr uint64_t kLargestSidecar = kLargestFork + (1 << 16);

uint32_t Big32(std::string_view b, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.data() + at);
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint32_t Big24(std::string_view b, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.data() + at);
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}
uint16_t Big16(std::string_view b, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(b.data() + at);
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
// Subtracts instead of adding at and length, so huge values cannot wrap round. With 100 bytes, at
// 90 and length 20 fails because 20 > 10; at 100 with length 0 passes.
bool Holds(std::string_view b, uint64_t at, uint64_t length) { return at <= b.size() && length <= b.size() - at; }

std::string SidecarName(const std::string& name) { return "._" + name; }

}  // namespace

std::optional<std::string_view> AppleDoubleEntry(std::string_view file, uint32_t id) {
  if (file.size() < 26) return std::nullopt;
  const uint32_t magic = Big32(file, 0);
  if (magic != 0x00051607) return std::nullopt;
  const uint32_t entries = Big16(file, 24);
  for (uint32_t e = 0; e < entries; ++e) {
    // The 26-byte header ends with the entry count; 12-byte entries of id, offset and length
    // follow, so entry 1 starts at 26 + 12 = 38.
    size_t at = 26 + static_cast<size_t>(e) * 12;
    if (!Holds(file, at, 12)) return std::nullopt;
    if (Big32(file, at) != id) continue;
    uint32_t offset = Big32(file, at + 4), length = Big32(file, at + 8);
    if (!Holds(file, offset, length)) return std::nullopt;
    return file.substr(offset, length);
  }
  return std::nullopt;
}

std::optional<std::string> ReadAppleDoubleSidecar(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const bool absolute = p.starts_with('/');
  std::vector<std::string> parts;
  for (size_t i = 0; i < p.size();) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    if (j > i) parts.push_back(p.substr(i, j - i));
    i = j + 1;
  }
  if (parts.empty() || parts.back().starts_with("._") || parts.back() == "." || parts.back() == "..")
    return std::nullopt;
  std::string bytes;
  auto read = [&](const std::string& candidate) {
    return IsFile(candidate) && ReadWholeFile(candidate, bytes, kLargestSidecar);
  };
  // Beside the file.
  if (read(WithLastComponent(p, SidecarName(parts.back())))) return bytes;
  // Under "__MACOSX/" in a folder above: the path from that folder, "._" before the name.
  std::string relative = SidecarName(parts.back());
  // For "/a/b/c" this tries "/a/b/__MACOSX/._c", "/a/__MACOSX/b/._c" and "/__MACOSX/a/b/._c". i is
  // the number of leading folders still in the prefix; the others have moved into relative.
  for (size_t i = parts.size() - 1;; --i) {
    std::string prefix = absolute ? "/" : "";
    for (size_t k = 0; k < i; ++k) prefix += parts[k] + "/";
    if (read(prefix + "__MACOSX/" + relative)) return bytes;
    // The test for 0 must come before parts[i - 1] and --i, because i is unsigned and would wrap.
    if (i == 0 || parts[i - 1] == "__MACOSX") return std::nullopt;
    relative = parts[i - 1] + "/" + relative;
  }
}

std::optional<std::string> ReadResourceFork(const std::string& path) {
  std::string bytes;
  // The named fork, where the file system offers one.
  const std::string named = path + "/..namedfork/rsrc";
  if (IsFile(named) && ReadWholeFile(named, bytes, kLargestFork) && !bytes.empty()) return bytes;
  // The extended attribute.
  ssize_t n = ::getxattr(path.c_str(), "user.com.apple.ResourceFork", nullptr, 0);
  if (n > 0 && static_cast<uint64_t>(n) <= kLargestFork) {
    bytes.assign(static_cast<size_t>(n), '\0');
    ssize_t got = ::getxattr(path.c_str(), "user.com.apple.ResourceFork", bytes.data(), bytes.size());
    // The attribute may change between the two calls: a shorter one is trimmed to what was read,
    // and one that outgrew the buffer makes the call fail and leads on to the sidecar.
    if (got > 0 && got <= n) {
      bytes.resize(static_cast<size_t>(got));
      return bytes;
    }
  }
  // The AppleDouble sidecar.
  std::optional<std::string> sidecar = ReadAppleDoubleSidecar(path);
  if (!sidecar) return std::nullopt;
  std::optional<std::string_view> fork = AppleDoubleEntry(*sidecar, kAppleDoubleResourceFork);
  if (!fork || fork->empty()) return std::nullopt;
  // The entry is a view into the local sidecar, so it must be copied before returning.
  return std::string(*fork);
}

std::optional<std::vector<Resource>> ParseResourceMap(std::string_view fork) {
  if (!Holds(fork, 0, 16)) return std::nullopt;
  const uint32_t dataOffset = Big32(fork, 0), mapOffset = Big32(fork, 4);
  const uint32_t dataLength = Big32(fork, 8), mapLength = Big32(fork, 12);
  // 30 bytes cover the type list and name list offsets at 24 and 26 and leave room for a two-byte
  // type count.
  if (!Holds(fork, dataOffset, dataLength) || !Holds(fork, mapOffset, mapLength) || mapLength < 30)
    return std::nullopt;
  const std::string_view data = fork.substr(dataOffset, dataLength);
  const std::string_view map = fork.substr(mapOffset, mapLength);
  const size_t typeList = Big16(map, 24), nameList = Big16(map, 26);
  if (!Holds(map, typeList, 2)) return std::nullopt;
  // An empty map stores 0xFFFF, which the mask turns into 0 types instead of 65536.
  const uint32_t types = (Big16(map, typeList) + 1u) & 0xFFFF;  // stored as the count less one
  std::vector<Resource> out;
  // Overlapping reference lists could name the same entries again and again: no map of this
  // size holds more references than this.
  const size_t mostReferences = map.size() / 12 + 1;
  for (uint32_t t = 0; t < types; ++t) {
    const size_t item = typeList + 2 + static_cast<size_t>(t) * 8;
    if (!Holds(map, item, 8)) return std::nullopt;
    const uint32_t type = Big32(map, item);
    const uint32_t count = Big16(map, item + 4) + 1u;
    // This offset counts from the type list, not from the start of the map.
    const size_t references = typeList + Big16(map, item + 6);
    for (uint32_t r = 0; r < count; ++r) {
      const size_t ref = references + static_cast<size_t>(r) * 12;
      if (!Holds(map, ref, 12) || out.size() >= mostReferences) return std::nullopt;
      Resource res;
      res.type = type;
      res.id = static_cast<int16_t>(Big16(map, ref));
      const uint16_t nameOffset = Big16(map, ref + 2);
      if (nameOffset != 0xFFFF) {
        const size_t at = nameList + nameOffset;
        if (!Holds(map, at, 1)) return std::nullopt;
        const size_t length = static_cast<uint8_t>(map[at]);
        if (!Holds(map, at + 1, length)) return std::nullopt;
        res.name = std::string(map.substr(at + 1, length));
      }
      // Byte 4 of the reference is skipped; the next three are an offset into the data section,
      // where a four-byte length precedes the resource. With at 100 and length 20, the data are
      // bytes 104 to 123.
      const uint32_t at = Big24(map, ref + 5);
      if (!Holds(data, at, 4)) return std::nullopt;
      const uint32_t length = Big32(data, at);
      if (!Holds(data, uint64_t(at) + 4, length)) return std::nullopt;
      res.data = data.substr(at + 4, length);
      out.push_back(std::move(res));
    }
  }
  return out;
}
