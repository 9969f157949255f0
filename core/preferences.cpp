/*
 * Keeps one process-wide set of preferences and moves it between memory and the user defaults
 * store. SetUpPreferences must run first: it points global at static storage, fills in the factory
 * values and lets UserDefaults replace them with what was stored. StoreDefaults writes the same
 * settings back, and the tables of keys shared by reading and writing keep both directions in
 * step. StoreNum and StoreFloat bypass the shared state and write single values at once.
 */
#include "core/preferences.h"

#include <cstring>

#include "platform/services.h"
#include "platform/userdefaults.h"

Preferences* global = nullptr;

// The position in this list is the bit number in Preferences::flags: "iPrintFileName" at index 2
// is mask 4. Reordering the keys would change the meaning of settings already stored.
const char* const kPreferenceFlagKeys[kStoredPreferenceFlagCount] = {
    "iPrintFrame",          "iPrintTitle",
    "iPrintFileName",       "iPrintDate",
    "iPrintDashedLines",    "iFixedSize",
    "iPreferLP",            "iAutoSaving",
    "iDoBackUp",            "iShowPlan",
    "iDrawer SinceTheStart", "iDocNotes SinceTheStart",
    "iReadProcessedData",   "iMightyMouseScrolls",
    "iCommaSeparatedValues", "iDontSaveOverlays",
    "iDisplayTitle",        "iMakeThumbnail",
    "iMakePreview",         "iArrowsCanZoom",
    "iDashboard_Horizontal", "RetinaDisplay",
};

namespace {

// The integer settings stored as read (an absent key gives 0).
struct ByteKey {
  const char* key;
  // A pointer to member lets one table drive both the read loop and the write loop.
  uint8_t Preferences::*field;
};

// An absent key overwrites the factory value: without "iFontSize" the size becomes 0, not 10.
const ByteKey kAlwaysReadBytes[] = {
    {"iPrintingResolution", &Preferences::printingResolution},
    {"iCopyingResolution", &Preferences::copyingResolution},
    {"iPrintingLine", &Preferences::printingLine},
    {"iCopyingLine", &Preferences::copyingLine},
    {"iFontSize", &Preferences::fontSize},
    {"IntegralDigits", &Preferences::integralDigits},
    {"PeakingDigits", &Preferences::peakDigits},
    {"iNumDirectories", &Preferences::pathComponents},
    {"iLeftRightMargin", &Preferences::leftRightMargin},
    {"iTopLeftMargin", &Preferences::topMargin},
    {"iGap", &Preferences::gap},
    {"iCurvesOffset", &Preferences::curvesOffset},
    {"iScaleOffset", &Preferences::scaleOffset},
};

// Read only when present.
const ByteKey kReadWhenPresentBytes[] = {
    {"iNoteSize", &Preferences::noteSize},
    {"MarksDigits", &Preferences::markDigits},
    {"iFastPlot", &Preferences::fastPlot},
};

// FactoryDefaults copies this with memcpy by the size of Preferences::colors, so the two arrays
// must match in length and type.
const RGBColor kFactoryColors[6] = {
    {0, 0, 0x5000}, {0xBABA, 0, 0}, {0xDD00, 0x2000, 0}, {0, 0x4000, 0xE000}, {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0},
};

}  // namespace

void CheckForRetinaDisplay() {
  // Unlike the other functions that use global, this one may be called before SetUpPreferences.
  if (!global) return;
  if (IsHighResolutionDisplay())
    global->flags |= kPrefRetinaDisplay;
  else
    global->flags &= ~kPrefRetinaDisplay;
}

void SetUpPreferences() {
  static Preferences storage;
  storage = Preferences{};
  // Has to come before the next two calls, which dereference global without a test.
  global = &storage;
  FactoryDefaults(false);
  UserDefaults();
  global->reportStyles[2] = 77;
  // Set after UserDefaults, which may replace the whole flags word and would lose a bit set
  // earlier.
  global->flags |= kPrefUseOpenBabel;
}

void FactoryDefaults(bool checkDisplay) {
  Preferences& p = *global;
  p.flags = kFactoryPreferenceFlags;
  // Follows the assignment of flags, which would otherwise overwrite the display bit.
  if (checkDisplay) CheckForRetinaDisplay();
  p.integralDigits = 3;
  p.peakDigits = 3;
  p.markDigits = 5;
  p.pathComponents = 3;
  p.fastPlot = 1;
  p.printingResolution = 15;
  p.copyingResolution = 15;
  p.printingLine = 7;
  p.copyingLine = 15;
  p.leftRightMargin = 3;
  p.topMargin = 40;
  p.gap = 2;
  p.curvesOffset = 15;
  p.scaleOffset = 8;
  p.fontSize = 10;
  p.noteSize = 10;
  p.fontName = "Geneva";
  p.noteFont.reset();
  p.carrierFrequency = 400;
  p.fillingFactor = 1.5f;
  std::memcpy(p.colors, kFactoryColors, sizeof p.colors);
  p.scriptFolder = PValue();
  p.scriptShortcuts = PValue();
}

bool UserDefaults() {
  Preferences& p = *global;
  DefaultsStore& d = StandardUserDefaults();
  // StoreDefaults writes this key along with the other flags, so its absence is taken to mean that
  // nothing was stored. The factory values then stay and only the display bit is updated.
  if (!d.hasKey("iPrintFrame")) {
    CheckForRetinaDisplay();
    return false;
  }
  // Rebuilt from zero: an absent key counts as off, and bits beyond the stored ones are cleared.
  uint32_t flags = 0;
  for (int bit = 0; bit < kStoredPreferenceFlagCount; ++bit)
    if (d.boolForKey(kPreferenceFlagKeys[bit]).value_or(false)) flags |= 1u << bit;
  p.flags = flags;

  if (const PValue* colors = d.objectForKey("iColors"); colors && colors->isArray()) {
    // Whole triples only: 7 values give 2 colors, the seventh is ignored and the remaining colors
    // keep their current values.
    size_t triples = colors->size() / 3;
    for (size_t c = 0; c < triples && c < 6; ++c) {
      int64_t rgb[3] = {0, 0, 0};
      for (size_t k = 0; k < 3; ++k) colors->at(3 * c + k).getInteger(rgb[k]);
      p.colors[c] = RGBColor{static_cast<uint16_t>(rgb[0]), static_cast<uint16_t>(rgb[1]),
                             static_cast<uint16_t>(rgb[2])};
    }
  }

  for (const auto& b : kAlwaysReadBytes) p.*b.field = static_cast<uint8_t>(d.integerForKey(b.key).value_or(0));
  for (const auto& b : kReadWhenPresentBytes)
    if (auto v = d.integerForKey(b.key)) p.*b.field = static_cast<uint8_t>(*v);

  const PValue* folder = d.objectForKey("iLuaFolder");
  p.scriptFolder = folder ? *folder : PValue();
  const PValue* shortcuts = d.objectForKey("iLuaShortcuts");
  p.scriptShortcuts = shortcuts ? *shortcuts : PValue();

  if (auto v = d.realForKey("iCarrierFrequency")) p.carrierFrequency = static_cast<float>(*v);
  if (auto v = d.realForKey("iFillingFactor")) p.fillingFactor = static_cast<float>(*v);
  if (const std::string* face = d.stringForKey("iFontFace")) p.fontName = *face;

  // Having no note font is a valid state, so an absent key clears it, whereas an absent
  // "iFontFace" keeps the current font name.
  p.noteFont.reset();
  if (const std::string* note = d.stringForKey("iNoteFont")) p.noteFont = *note;
  return true;
}

void StoreDefaults() {
  const Preferences& p = *global;
  DefaultsStore& d = StandardUserDefaults();
  d.setString("iFontFace", p.fontName);
  // Removing the key when there is no value keeps an old one from coming back at the next
  // UserDefaults. The script settings below follow the same rule.
  if (p.noteFont)
    d.setString("iNoteFont", *p.noteFont);
  else
    d.removeObject("iNoteFont");
  for (int bit = 0; bit < kStoredPreferenceFlagCount; ++bit)
    d.setBool(kPreferenceFlagKeys[bit], (p.flags >> bit) & 1u);
  if (!p.scriptFolder.isNone())
    d.setObject("iLuaFolder", p.scriptFolder);
  else
    d.removeObject("iLuaFolder");
  if (!p.scriptShortcuts.isNone())
    d.setObject("iLuaShortcuts", p.scriptShortcuts);
  else
    d.removeObject("iLuaShortcuts");
  PValue colors = PValue::Array();
  // Flattened as red, green, blue per color, the grouping UserDefaults reads by threes.
  for (const auto& c : p.colors) {
    colors.append(PValue::Integer(c.red));
    colors.append(PValue::Integer(c.green));
    colors.append(PValue::Integer(c.blue));
  }
  d.setObject("iColors", std::move(colors));
  for (const auto& b : kAlwaysReadBytes) {
    if (b.field == &Preferences::gap && p.gap == 0) {
      d.removeObject(b.key);  // a gap of 0 is stored as no key, which reads back as 0
      continue;
    }
    d.setInteger(b.key, p.*b.field);
  }
  for (const auto& b : kReadWhenPresentBytes) d.setInteger(b.key, p.*b.field);
  d.setReal("iCarrierFrequency", p.carrierFrequency);
  d.setReal("iFillingFactor", p.fillingFactor);
  d.synchronize();
}

// Leaves the fields of global unchanged. The value comes first here, while StoreFloat takes the
// key first.
void StoreNum(int64_t value, const char* key) {
  StandardUserDefaults().setInteger(key, value);
  StandardUserDefaults().synchronize();
}

void StoreFloat(const char* key, double value) {
  StandardUserDefaults().setReal(key, value);
  StandardUserDefaults().synchronize();
}
