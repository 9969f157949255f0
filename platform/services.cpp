/*
 * Routes the program's user-interface requests to one installed backend and merges redraw
 * requests. The free functions go through Services(), which creates a recording backend if none is
 * installed. RequestRedraw gathers bits in the target and posts FlushRedraws once; the flush later
 * takes each mask and calls redraw. The backend and the pending list are shared without a lock, so
 * keep these calls on one thread.
 */
#include "platform/services.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <set>

#include "platform/atomicfile.h"

#ifndef VOSK_RESOURCE_DIR
#define VOSK_RESOURCE_DIR "resources"
#endif

namespace {

std::unique_ptr<ServiceBackend>& Backend() {
  static std::unique_ptr<ServiceBackend> b;
  return b;
}

// Targets with a pending redraw; a flush is posted once per batch.
struct PendingRedraws {
  std::vector<RedrawTarget*> targets;
  bool flushPosted = false;
};

PendingRedraws& Pending() {
  static PendingRedraws p;
  return p;
}

void FlushRedraws() {
  auto& p = Pending();
  // Cleared before the redraws run, so that a request made from inside redraw can post a new
  // flush.
  p.flushPosted = false;
  std::vector<RedrawTarget*> targets;
  targets.swap(p.targets);
  for (RedrawTarget* t : targets) {
    // Taking the mask zeroes it before redraw, so a target that asks again from its own redraw is
    // queued for the next flush.
    int mask = t->pendingMaskForFlush();
    if (mask) t->redraw(mask);
  }
}

}  // namespace

void RecordingServices::runPosted() {
  while (!posted.empty()) {
    // The batch is moved out first because a function may post more; those run in the next round,
    // until nothing is left.
    auto batch = std::move(posted);
    posted.clear();
    for (auto& fn : batch) fn();
  }
}

ServiceBackend& Services() {
  auto& b = Backend();
  if (!b) b = std::make_unique<RecordingServices>();
  return *b;
}

// A null backend leaves the slot empty, and the next Services() call makes a recording one.
std::unique_ptr<ServiceBackend> InstallServices(std::unique_ptr<ServiceBackend> backend) {
  std::unique_ptr<ServiceBackend> old = std::move(Backend());
  Backend() = std::move(backend);
  // A flush posted to the old backend will not run: post it again to the new one.
  auto& p = Pending();
  p.flushPosted = false;
  if (!p.targets.empty()) {
    p.flushPosted = true;
    Services().post(FlushRedraws);
  }
  return old;
}

RecordingServices* RecordedServices() { return dynamic_cast<RecordingServices*>(&Services()); }

void RunSimpleAlert(std::string_view title, std::string_view message) {
  Services().runSimpleAlert(std::string(title), std::string(message));
}

bool RunQuestionAlert(std::string_view message, std::string_view informative, std::string_view defaultButton,
                      std::string_view alternateButton) {
  return Services().runQuestion(std::string(message), std::string(informative), std::string(defaultButton),
                                std::string(alternateButton));
}

void PlaySound(const char* name) { Services().playSound(name ? name : ""); }

void SetCursor(int code) { Services().setCursor(code); }

void DeclareFontSelection(const std::string& font, double size) { Services().declareFontSelection(font, size); }

std::string ResourceFolder() {
  // An empty variable counts as unset.
  if (const char* env = std::getenv("VOSK_RESOURCES"); env && *env) return env;
  return VOSK_RESOURCE_DIR;
}

bool OpenHelpAtPage(const std::string& page) {
  // Only pages inside the help folder: no absolute paths and no way up out of it.
  bool safe = !page.empty() && page.front() != '/' && page.find("..") == std::string::npos;
  std::string path = ResourceFolder() + "/help/" + page;
  struct stat st {};
  // The path must be a regular file, so the name of a folder fails too.
  if (!safe || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    RunSimpleAlert("Help Page Not Found", "The help page \"" + page + "\" is missing from the help folder");
    return false;
  }
  return Services().openWithDefaultApplication(path);
}

void Safari() {
  std::string path = ResourceFolder() + "/help/index.html";
  struct stat st {};
  // A missing index is passed over without an alert, unlike in OpenHelpAtPage.
  if (::stat(path.c_str(), &st) == 0) Services().openWithDefaultApplication(path);
}

namespace {
std::function<bool()>& DisplayProbe() {
  static std::function<bool()> probe;
  return probe;
}
}  // namespace

bool IsHighResolutionDisplay() {
  auto& probe = DisplayProbe();
  return probe && probe();
}

void SetHighResolutionDisplayProbe(std::function<bool()> probe) { DisplayProbe() = std::move(probe); }

std::optional<std::string> HugeString(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) return std::nullopt;
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  return text;
}

// The pending list holds raw pointers, so a target has to leave it before its memory goes.
RedrawTarget::~RedrawTarget() { CancelRedraw(this); }

int RedrawTarget::pendingMaskForFlush() {
  int m = pending_;
  pending_ = 0;
  return m;
}

void RequestRedraw(RedrawTarget* target, int mask) {
  if (!target || mask == 0) return;
  auto& p = Pending();
  // A zero mask means the target is not queued yet, so it is listed once: requests 1 and 4 leave
  // one entry with mask 5.
  if (target->pending_ == 0) p.targets.push_back(target);
  target->pending_ |= mask;
  if (!p.flushPosted) {
    p.flushPosted = true;
    Services().post(FlushRedraws);
  }
}

// target must not be null. A flush already posted still runs and finds one target fewer.
void CancelRedraw(RedrawTarget* target) {
  auto& p = Pending();
  target->pending_ = 0;
  p.targets.erase(std::remove(p.targets.begin(), p.targets.end(), target), p.targets.end());
}
