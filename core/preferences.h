// The user's settings: one record reached through `global`, filled with factory values and then
// with what the user defaults hold. Code that uses a setting looks into the record each time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/color.h"
#include "platform/plist.h"

// Flag bits of Preferences::flags. Bits 0-21 are stored, one boolean user-defaults key each.
enum PreferenceFlag : uint32_t {
  kPrefPrintFrame = 1u << 0,
  kPrefPrintTitle = 1u << 1,
  kPrefPrintFileName = 1u << 2,
  kPrefPrintDate = 1u << 3,
  kPrefPrintDashedLines = 1u << 4,
  kPrefFixedSize = 1u << 5,
  kPrefPreferLP = 1u << 6,
  kPrefAutoSaving = 1u << 7,
  kPrefDoBackUp = 1u << 8,
  kPrefShowPlan = 1u << 9,
  kPrefDrawerSinceTheStart = 1u << 10,
  kPrefDocNotesSinceTheStart = 1u << 11,
  kPrefReadProcessedData = 1u << 12,
  kPrefMightyMouseScrolls = 1u << 13,
  kPrefCommaSeparatedValues = 1u << 14,
  kPrefDontSaveOverlays = 1u << 15,
  kPrefDisplayTitle = 1u << 16,
  kPrefMakeThumbnail = 1u << 17,
  kPrefMakePreview = 1u << 18,
  kPrefArrowsCanZoom = 1u << 19,
  kPrefDashboardHorizontal = 1u << 20,
  kPrefRetinaDisplay = 1u << 21,
  // Run-time switches, never stored.
  kPrefAutoexecScript = 1u << 22,
  kPrefUseOpenBabel = 1u << 23,
  kPrefFastSelection = 1u << 24,
  kPrefGlobalCrossHair = 1u << 25,
  kPrefFirstOrderDisplay = 1u << 26,
  kPrefLockEqualLetters = 1u << 27,
};

inline constexpr uint32_t kFactoryPreferenceFlags = 0xA0180;
inline constexpr int kStoredPreferenceFlagCount = 22;
// The user-defaults key of each stored flag bit, by bit number.
extern const char* const kPreferenceFlagKeys[kStoredPreferenceFlagCount];

struct Preferences {
  uint32_t flags = 0;
  uint8_t integralDigits = 0;       // "IntegralDigits"
  uint8_t peakDigits = 0;           // "PeakingDigits"
  uint8_t markDigits = 0;           // "MarksDigits"
  uint8_t pathComponents = 0;       // "iNumDirectories": path components in titles
  uint8_t fastPlot = 0;             // "iFastPlot": colour map of the fast plot
  uint8_t printingResolution = 0;   // "iPrintingResolution"
  uint8_t copyingResolution = 0;    // "iCopyingResolution"
  uint8_t printingLine = 0;         // "iPrintingLine"
  uint8_t copyingLine = 0;          // "iCopyingLine"
  uint8_t leftRightMargin = 0;      // "iLeftRightMargin", points
  uint8_t topMargin = 0;            // "iTopLeftMargin", points
  uint8_t gap = 0;                  // "iGap", points
  uint8_t curvesOffset = 0;         // "iCurvesOffset", points
  uint8_t scaleOffset = 0;          // "iScaleOffset", points
  uint8_t fontSize = 0;             // "iFontSize", points
  uint8_t noteSize = 0;             // "iNoteSize", points
  uint8_t reportStyles[3] = {0, 0, 0};  // kept by the multiplet manager; [2] is 77 until it loads
  std::string fontName;                 // "iFontFace": page font
  std::optional<std::string> noteFont;  // "iNoteFont": none = notes use the page font
  float carrierFrequency = 0;           // "iCarrierFrequency", MHz
  float fillingFactor = 0;              // "iFillingFactor"
  RGBColor colors[6];                   // "iColors"
  PValue scriptFolder;                  // "iLuaFolder": a string, or none
  PValue scriptShortcuts;               // "iLuaShortcuts"

  bool has(uint32_t bit) const { return (flags & bit) != 0; }
};

// The settings record, allocated by SetUpPreferences.
extern Preferences* global;

// Allocates the record into `global`, fills it with factory values, then with the saved ones.
void SetUpPreferences();
// Factory values (the report-style bytes are left alone); with checkDisplay the
// high-resolution display bit is looked up again.
void FactoryDefaults(bool checkDisplay);
// Reads the saved values; nothing is read (false) unless "iPrintFrame" is present.
bool UserDefaults();
// Writes the record to the user defaults and synchronises them.
void StoreDefaults();
// Sets the high-resolution display bit from the screen (IsHighResolutionDisplay).
void CheckForRetinaDisplay();
// Writes one integer or float user-defaults value.
void StoreNum(int64_t value, const char* key);
void StoreFloat(const char* key, double value);
