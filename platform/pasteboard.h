// The clipboard as typed items: each item has an identifier and one or more flavours (a type
// name such as "public.utf8-plain-text" or "net.vosk.page" with its bytes). A sender-only flavour
// never leaves the process. The general clipboard is an installed backend (the Qt clipboard in
// the program) or, until one is installed, an in-memory pasteboard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct PasteboardFlavour {
  std::string type;
  Bytes data;
  bool senderOnly = false;
};

struct PasteboardItem {
  uint64_t id = 0;
  std::vector<PasteboardFlavour> flavours;
  const PasteboardFlavour* find(const std::string& type) const;
};

// Plain-text flavour names.
inline constexpr const char* kUTF8PlainText = "public.utf8-plain-text";
inline constexpr const char* kMacPlainText = "com.apple.traditional-mac-plain-text";
inline constexpr const char* kUTF16PlainText = "public.utf16-plain-text";

class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  // Empties the clipboard; 0 on success, else a status.
  virtual int clear() = 0;
  // Adds a flavour to the item with that identifier (creating the item); 0 on success.
  virtual int put(uint64_t itemId, const std::string& type, const Bytes& data, bool senderOnly = false) = 0;
  // Brings the local view up to date with changes made by other programs.
  virtual void synchronize() = 0;
  virtual std::vector<PasteboardItem> items() const = 0;
};

// Keeps everything in memory: the default clipboard and the double used by tests.
class MemoryPasteboard : public Pasteboard {
 public:
  int clear() override;
  int put(uint64_t itemId, const std::string& type, const Bytes& data, bool senderOnly) override;
  void synchronize() override { ++synchronizations; }
  std::vector<PasteboardItem> items() const override { return items_; }

  int clears = 0;
  int synchronizations = 0;

 private:
  std::vector<PasteboardItem> items_;
};

// The general clipboard, made once and kept.
Pasteboard* GetPasteboard();
void InstallPasteboard(std::unique_ptr<Pasteboard> pasteboard);

// Windows that reflect the clipboard (the multiplet manager) register here; each is told after
// every successful CopyThisText. The returned token removes the watcher.
int AddClipboardWatcher(std::function<void()> watcher);
void RemoveClipboardWatcher(int token);
void ShowClipboard();

// Clears the clipboard and puts the bytes as one flavour of the given item (no flavour: the
// 8-bit Mac text flavour). Null bytes do nothing and return 0. 0 on success, else the status.
int CopyThisText(const char* bytes, size_t size, const char* flavour = nullptr, uint64_t itemId = 1);
inline int CopyThisText(const std::string& text, const char* flavour = nullptr, uint64_t itemId = 1) {
  return CopyThisText(text.data(), text.size(), flavour, itemId);
}

// The clipboard's plain text: the first flavour of an item, items in order, that is UTF-8 or
// 8-bit Mac text; none when there is no such flavour (an image alone gives none).
std::optional<std::string> TextFromClipboard();
