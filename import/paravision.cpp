// The ParaVision importer: an experiment's acquisition parameters "acqp" are rewritten as a Bruker
// "acqus" text (arrays brought onto their keys' lines, the acquisition size as TD, the lines in
// sorted order for the Bruker one-pass scan) and the folder is read by the Bruker importer. The
// rewritten text stays in memory: nothing is written into the user's folder.
#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "import/bruker.h"
#include "import/filepaths.h"
#include "import/importers.h"
#include "import/paravision.h"
#include "platform/atomicfile.h"

namespace {

constexpr uint64_t kLargestParameters = uint64_t(16) << 20;  // bytes
constexpr size_t kFirstLineEndSearch = 20;  // the line end is looked for from the 21st character

}  // namespace

std::optional<std::string> AcqusFromAcqp(std::string text) {
  // 2. The line-end character: the one before the first "#" from the 21st character on.
  size_t hash = text.find('#', kFirstLineEndSearch);
  if (hash == std::string::npos || hash == 0) return std::nullopt;
  const char eol = text[hash - 1];
  // 3. The acquisition size becomes the Bruker TD.
  size_t size = text.find("##$ACQ_size=(");
  if (size == std::string::npos) return std::nullopt;
  text.replace(size + 3, 4, "TD=(");
  // 4. Every array's first line of values onto its key's line, up to "##END".
  std::string copy;
  copy.reserve(text.size());
  const size_t end = text.find("##END");
  const size_t stop = end == std::string::npos ? text.size() : end;
  for (size_t i = 0; i < stop;) {
    if (text.compare(i, 2, "=(") == 0) {
      copy += '=';
      size_t next = text.find(eol, i + 1);
      i = next == std::string::npos ? stop : std::min(next + 1, stop);
      continue;
    }
    copy += text[i++];
  }
  copy += "##END";
  // 5. The lines in ascending byte order.
  std::vector<std::string_view> lines;
  std::string_view rest(copy);
  while (!rest.empty()) {
    size_t e = rest.find(eol);
    lines.push_back(rest.substr(0, e));
    rest.remove_prefix(e == std::string_view::npos ? rest.size() : e + 1);
  }
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  sorted.reserve(copy.size() + 1);
  for (std::string_view line : lines) {
    sorted += line;
    sorted += eol;
  }
  return sorted;
}

std::unique_ptr<FID> BrukerPVFile(const std::string& path) {
  try {
    // 1. The acquisition parameters.
    std::string acqp;
    const std::string acqpPath = WithLastComponent(path, "acqp");
    if (!IsFile(acqpPath) || !ReadWholeFile(acqpPath, acqp, kLargestParameters)) return nullptr;
    std::optional<std::string> acqus = AcqusFromAcqp(std::move(acqp));
    if (!acqus) return nullptr;
    // 6. The Bruker importer, with the acquisition modes of ParaVision data.
    std::unique_ptr<FID> fid = BrukerFileWithParameters(acqpPath, *acqus);
    if (!fid) return nullptr;
    fid->FTpref[1] = 1;
    fid->FTpref[2] = 1;
    if (fid->tIndex >= 1 && fid->tIndex <= 3) fid->FTpref[fid->tIndex] = 2;
    return fid;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
