#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "document/nmrdocument.h"
#include "platform/services.h"
#include "shell/openinghooks.h"
#include "shell/processfile.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EndsWith(const std::string& s, const char* end) {
  const std::string e = end;
  return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

// Hidden files, the back-up copies and the program's own documents are never data of a walk.
bool Skipped(const std::string& name) {
  return name.empty() || name[0] == '.' || EndsWith(name, ".back") || EndsWith(name, ".vosk") ||
         EndsWith(name, ".cpm");
}

// The entries of a folder one at a time, in the order the file system gives them.
class FolderEntries {
 public:
  explicit FolderEntries(const std::string& folder) : dir_(::opendir(folder.c_str())), error_(errno) {}
  ~FolderEntries() {
    if (dir_) ::closedir(dir_);
  }
  FolderEntries(const FolderEntries&) = delete;
  FolderEntries& operator=(const FolderEntries&) = delete;
  bool ok() const { return dir_ != nullptr; }
  int status() const { return error_ == ENOENT || error_ == ENOTDIR ? -43 : -36; }
  bool next(std::string& name) {
    while (dirent* e = ::readdir(dir_)) {
      name = e->d_name;
      if (name != "." && name != "..") return true;
    }
    return false;
  }

 private:
  DIR* dir_;
  int error_;
};

// A sub-folder stands for its first visible entry that is not a folder; empty when it has none.
std::string Representative(const std::string& folder) {
  FolderEntries entries(folder);
  if (!entries.ok()) return {};
  std::string name;
  while (entries.next(name)) {
    if (name[0] == '.') continue;
    std::string path = folder + "/" + name;
    if (!IsFolder(path)) return path;
  }
  return {};
}

uint32_t PlanOptions(const BatchPlan* plan) {
  return plan && Opening().planOptions ? Opening().planOptions(*plan) : 0;
}

NMRdocument* PlanModel(const BatchPlan* plan) {
  return plan && Opening().planModel ? Opening().planModel(*plan) : nullptr;
}

std::string LastComponent(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int ProcessFolder(const std::string& folder, BatchPlan* plan) {
  // 1. The guest host.
  const uint32_t options = PlanOptions(plan);
  NMRdocument* model = PlanModel(plan);
  NMRdocument* host = (options & 0x80) ? model : nullptr;
  FolderEntries entries(folder);
  if (!entries.ok()) return entries.status();
  // 2. counted: the documents opened so far.
  int counted = plan ? 1 : 0;
  bool recognised = false;
  // No window can open any more: say so once rather than once per entry.
  if (!plan && static_cast<int>(gDocuments.size()) >= kMaximumFolderDocuments)
    counted = static_cast<int>(gDocuments.size());
  std::string name;
  while (counted < kMaximumFolderDocuments && entries.next(name)) {
    // 3a-b. The entry, or a sub-folder's representative.
    if (Skipped(name)) continue;
    std::string path = folder + "/" + name;
    const bool subFolder = IsFolder(path);
    if (subFolder) {
      path = Representative(path);
      if (path.empty() || Skipped(LastComponent(path))) continue;
    }
    // 3c-d.
    Opened opened = ProcessFile(path, counted == 0 ? 1 : 0, host);
    if (!opened) continue;
    NMRdocument* doc = opened.document;
    if (plan) {
      doc = doc && Opening().processWithPlanning ? Opening().processWithPlanning(*doc, *plan) : nullptr;
      if (!doc) continue;
    } else {
      ++counted;
    }
    if (plan && (options & 0x200) && doc != model) {
      // 3e. Saved and closed.
      SaveDocumentHook(*doc);
      DiscardDocument(*doc);
      recognised = true;
    } else {
      // 3f. A plain file at the top level whose data set is a whole folder: the folder itself
      // was the data set.
      const bool wholeFolder = !subFolder && doc && FolderBased(*doc);
      if (host && opened.guest && Opening().adoptGuest) Opening().adoptGuest(*host, std::move(opened.guest));
      recognised = true;
      if (wholeFolder) break;
    }
    // 3g.
    if (counted >= kMaximumFolderDocuments) counted = static_cast<int>(gDocuments.size());
  }
  // 4.
  if (counted >= kMaximumFolderDocuments) {
    AlertTooManyWindows();
    return -108;
  }
  if (!recognised)
    RunSimpleAlert("Complete Failure: no file was recognized", "Hint: try starting from an outer or an inner folder");
  return 0;
}
