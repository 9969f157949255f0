// The small user-interface services every subsystem calls: the one alert, sounds, cursors,
// help pages, opening a file with its default application, the date, whole-file text, and the
// coalesced redraw request. Each goes through an installed backend: the Qt one in the program,
// a recording one (the default) in tests and headless tools.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ServiceBackend {
 public:
  virtual ~ServiceBackend() = default;
  virtual void runSimpleAlert(const std::string& title, const std::string& message) = 0;
  // Application-modal question with two buttons; true when the default button was pressed.
  virtual bool runQuestion(const std::string& message, const std::string& informative,
                           const std::string& defaultButton, const std::string& alternateButton) = 0;
  virtual void playSound(const std::string& name) = 0;  // empty name: the system beep
  virtual void setCursor(int code) = 0;
  virtual bool openWithDefaultApplication(const std::string& path) = 0;
  // Runs fn on the next turn of the event loop (the recording backend keeps it until
  // runPosted()).
  virtual void post(std::function<void()> fn) = 0;
  // Tells the shared font chooser which font (PostScript name) and size are selected; nothing
  // until a font chooser exists.
  virtual void declareFontSelection(const std::string& font, double size) {
    (void)font;
    (void)size;
  }
};

// Records every call; alerts return at once as if OK was pressed.
class RecordingServices : public ServiceBackend {
 public:
  struct Alert {
    std::string title, message;
  };
  void runSimpleAlert(const std::string& title, const std::string& message) override {
    alerts.push_back({title, message});
  }
  struct Question {
    std::string message, informative, defaultButton, alternateButton;
  };
  // Answers the next question with the front of answers (true: the default button), or with the
  // default button when none is queued.
  bool runQuestion(const std::string& message, const std::string& informative, const std::string& defaultButton,
                   const std::string& alternateButton) override {
    questions.push_back({message, informative, defaultButton, alternateButton});
    if (answers.empty()) return true;
    bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  void playSound(const std::string& name) override { sounds.push_back(name); }
  void setCursor(int code) override { cursors.push_back(code); }
  bool openWithDefaultApplication(const std::string& path) override {
    opened.push_back(path);
    return true;
  }
  void post(std::function<void()> fn) override { posted.push_back(std::move(fn)); }
  void declareFontSelection(const std::string& font, double size) override { fonts.push_back({font, size}); }
  // Runs what was posted, as the event loop would.
  void runPosted();

  std::vector<Alert> alerts;
  std::vector<Question> questions;
  std::vector<bool> answers;  // queued answers to the coming questions
  std::vector<std::string> sounds;  // "" for a beep
  std::vector<int> cursors;
  std::vector<std::string> opened;
  std::vector<std::function<void()>> posted;
  struct FontSelection {
    std::string font;
    double size;
  };
  std::vector<FontSelection> fonts;
};

ServiceBackend& Services();
// Installs a backend and returns the previous one.
std::unique_ptr<ServiceBackend> InstallServices(std::unique_ptr<ServiceBackend> backend);
// The installed backend when it is a recording one (tests), else null.
RecordingServices* RecordedServices();

// Application-modal alert with a title, an explanatory line and one OK button.
void RunSimpleAlert(std::string_view title, std::string_view message);
// Application-modal question: a message, an informative line, a default and an alternate
// button; true when the user chose the default one.
bool RunQuestionAlert(std::string_view message, std::string_view informative, std::string_view defaultButton,
                      std::string_view alternateButton);
// A named sound ("Glass", "Hero", "Ping", ...); without a name, the beep.
void PlaySound(const char* name = nullptr);
// The font chooser shows this font and size as the selection.
void DeclareFontSelection(const std::string& font, double size);
// Cursor by code: tool cursors 1-11, 30 busy, 101-122 system shapes, anything else the arrow.
void SetCursor(int code);

// The program's resource folder (cursors, sounds, help): $VOSK_RESOURCES, else the folder the
// build was configured with.
std::string ResourceFolder();
// Opens a page of the help folder by its relative path ("task/phase.html"); a missing page
// gives an alert naming it. True when the page was handed to the browser.
bool OpenHelpAtPage(const std::string& page);
// Opens the help index page.
void Safari();

// Whether the main screen is a high-resolution one. The GUI installs a probe that reads the
// screen's pixel ratio; without one the answer is false.
bool IsHighResolutionDisplay();
void SetHighResolutionDisplayProbe(std::function<bool()> probe);

// The current date and time, long date and short time, in the user's locale.
std::string TodayDate();
// A moment as the locale of the C library's dates (LC_TIME) writes it in long date and short
// time style ("December 19, 2026 at 10:35 AM", "19. Dezember 2026 um 10:35"), UTF-8, in the
// named time zone (empty: the local one).
std::string LongDateShortTime(std::time_t when, const std::string& zone = {});
// The whole file as text with trailing CR and LF characters removed; none when it cannot be
// read. An empty file gives an empty string.
std::optional<std::string> HugeString(const std::string& path);

// A window that can be asked to redraw parts of itself by bit mask (1 page view, 2 overlay,
// 4 monitor). Requests made before the next event-loop turn are merged into one call.
class RedrawTarget {
 public:
  virtual ~RedrawTarget();
  virtual void redraw(int mask) = 0;

 private:
  friend void RequestRedraw(RedrawTarget*, int);
  friend void CancelRedraw(RedrawTarget*);

 public:
  int pendingMaskForFlush();  // takes the merged mask and clears it

 private:
  int pending_ = 0;
};
// Merges mask into the target's pending redraw; nothing for a null target or a zero mask.
void RequestRedraw(RedrawTarget* target, int mask);
// Forgets a pending redraw (a window going away).
void CancelRedraw(RedrawTarget* target);
