/*
 * Holds the process-wide clipboard and the list of callbacks told about copies. CopyThisText
 * clears the current pasteboard, puts one flavour and then notifies the watchers;
 * TextFromClipboard synchronizes before it looks through the items.
 */
#include "platform/pasteboard.h"

#include <map>

namespace {

std::unique_ptr<Pasteboard>& General() {
  static std::unique_ptr<Pasteboard> p;
  return p;
}

struct Watchers {
  int next = 1;
  std::map<int, std::function<void()>> all;
};

Watchers& ClipboardWatchers() {
  static Watchers w;
  return w;
}

}  // namespace

const PasteboardFlavour* PasteboardItem::find(const std::string& type) const {
  for (const auto& f : flavours)
    if (f.type == type) return &f;
  return nullptr;
}

int MemoryPasteboard::clear() {
  ++clears;
  items_.clear();
  return 0;
}

// Items and flavours keep the order in which they were first put; putting a type again replaces
// its data in place.
int MemoryPasteboard::put(uint64_t itemId, const std::string& type, const Bytes& data, bool senderOnly) {
  PasteboardItem* item = nullptr;
  for (auto& i : items_)
    if (i.id == itemId) item = &i;
  if (!item) {
    items_.push_back(PasteboardItem{itemId, {}});
    item = &items_.back();
  }
  for (auto& f : item->flavours)
    if (f.type == type) {
      f.data = data;
      f.senderOnly = senderOnly;
      return 0;
    }
  item->flavours.push_back(PasteboardFlavour{type, data, senderOnly});
  return 0;
}

Pasteboard* GetPasteboard() {
  auto& p = General();
  // Also runs after a null pasteboard was installed, which thus brings back an empty in-memory
  // one.
  if (!p) p = std::make_unique<MemoryPasteboard>();
  return p.get();
}

// Destroys the previous pasteboard, so pointers obtained earlier from GetPasteboard become
// invalid.
void InstallPasteboard(std::unique_ptr<Pasteboard> pasteboard) { General() = std::move(pasteboard); }

int AddClipboardWatcher(std::function<void()> watcher) {
  auto& w = ClipboardWatchers();
  // Tokens count up from 1 and are not reused, so removing an old one twice cannot hit a newer
  // watcher.
  int token = w.next++;
  w.all.emplace(token, std::move(watcher));
  return token;
}

void RemoveClipboardWatcher(int token) { ClipboardWatchers().all.erase(token); }

void ShowClipboard() {
  // Copy first: a watcher may remove itself while being told.
  auto all = ClipboardWatchers().all;
  for (auto& [token, w] : all) w();
}

int CopyThisText(const char* bytes, size_t size, const char* flavour, uint64_t itemId) {
  if (!bytes) return 0;
  Pasteboard* pb = GetPasteboard();
  if (int status = pb->clear(); status != 0) return status;
  Bytes data(reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + size);
  int status = pb->put(itemId, flavour ? flavour : kMacPlainText, data, false);
  // Watchers hear nothing after a failed put, although the clipboard has already been emptied.
  if (status == 0) ShowClipboard();
  return status;
}

std::optional<std::string> TextFromClipboard() {
  Pasteboard* pb = GetPasteboard();
  pb->synchronize();
  for (const auto& item : pb->items())
    for (const auto& f : item.flavours)
      if (f.type == kUTF8PlainText || f.type == kMacPlainText)
        return std::string(f.data.begin(), f.data.end());
  return std::nullopt;
}
