/*
 * Checks the global preferences record against an in-memory defaults store: factory values, the
 * write and read of the stored keys, the rules for absent keys, and the drawing colours derived
 * from the record. Each test calls SetUpPreferences first, then works on the record through
 * `global`; StoreDefaults writes it out, and UserDefaults reads it back or returns false when
 * iPrintFrame is absent. The store, the display probe and the colours cached by Pure outlive a
 * single test, so the fixture resets them.
 */
#include "core/preferences.h"
#include "core/pure.h"
#include "platform/userdefaults.h"
#include "tests/support/testsupport.h"

namespace {

// Each test starts from an empty in-memory store and a fresh record.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallStandardUserDefaults(std::make_unique<DefaultsStore>());
    SetHighResolutionDisplayProbe(nullptr);
  }
  void TearDown() override {
    InstallStandardUserDefaults(nullptr);
    SetHighResolutionDisplayProbe(nullptr);
    // Pure keeps the colours it has built until code 8 releases them; without this a later test
    // could draw with colours taken from this test's record.
    Pure(8);
  }
  DefaultsStore& store() { return StandardUserDefaults(); }
};

}  // namespace

TEST_F(PreferencesTest, FirstLaunchHasFactoryValues) {
  SetHighResolutionDisplayProbe([] { return true; });
  SetUpPreferences();
  const Preferences& p = *global;
  EXPECT_EQ(p.flags, kFactoryPreferenceFlags | kPrefRetinaDisplay | kPrefUseOpenBabel);
  EXPECT_EQ(p.integralDigits, 3);
  EXPECT_EQ(p.peakDigits, 3);
  EXPECT_EQ(p.markDigits, 5);
  EXPECT_EQ(p.pathComponents, 3);
  EXPECT_EQ(p.fastPlot, 1);
  EXPECT_EQ(p.printingResolution, 15);
  EXPECT_EQ(p.copyingResolution, 15);
  EXPECT_EQ(p.printingLine, 7);
  EXPECT_EQ(p.copyingLine, 15);
  EXPECT_EQ(p.leftRightMargin, 3);
  EXPECT_EQ(p.topMargin, 40);
  EXPECT_EQ(p.gap, 2);
  EXPECT_EQ(p.curvesOffset, 15);
  EXPECT_EQ(p.scaleOffset, 8);
  EXPECT_EQ(p.fontSize, 10);
  EXPECT_EQ(p.noteSize, 10);
  EXPECT_EQ(p.reportStyles[2], 77);
  EXPECT_EQ(p.fontName, "Geneva");
  EXPECT_FALSE(p.noteFont);
  EXPECT_EQ(p.carrierFrequency, 400.0f);
  EXPECT_EQ(p.fillingFactor, 1.5f);
  EXPECT_EQ(p.colors[0], (RGBColor{0, 0, 0x5000}));
  EXPECT_EQ(p.colors[1], (RGBColor{0xBABA, 0, 0}));
  EXPECT_EQ(p.colors[4], (RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
  EXPECT_TRUE(p.scriptFolder.isNone());

  // The store is still empty, so the second setup starts from factory values again; the display
  // flag must follow the probe of the moment and not survive from the first setup.
  SetHighResolutionDisplayProbe(nullptr);
  SetUpPreferences();
  EXPECT_FALSE(global->has(kPrefRetinaDisplay));
}

TEST_F(PreferencesTest, EveryKeyRoundTripsThroughTheUserDefaults) {
  SetUpPreferences();
  Preferences& p = *global;
  p.flags = 0x3FFFFF & ~kPrefPrintTitle;  // every stored bit but one
  p.integralDigits = 1;
  p.peakDigits = 2;
  p.markDigits = 4;
  p.pathComponents = 6;
  p.fastPlot = 7;
  p.printingResolution = 8;
  p.copyingResolution = 9;
  p.printingLine = 10;
  p.copyingLine = 11;
  p.leftRightMargin = 12;
  p.topMargin = 13;
  p.gap = 14;
  p.curvesOffset = 16;
  p.scaleOffset = 17;
  p.fontSize = 18;
  p.noteSize = 19;
  p.fontName = "DejaVu Sans";
  p.noteFont = "DejaVu Serif";
  p.carrierFrequency = 600.13f;
  p.fillingFactor = 2.5f;
  // Components differ between channels and entries, so a swap would show: entry 5 is {5, 1005,
  // 65530}. The last channel also lies above 32767, which a signed 16-bit path would spoil.
  for (int i = 0; i < 6; ++i) p.colors[i] = RGBColor{uint16_t(i), uint16_t(1000 + i), uint16_t(65535 - i)};
  p.scriptFolder = PValue::String("/home/user/scripts");
  PValue shortcuts = PValue::Dict();
  shortcuts.set("k", PValue::String("phase.lua"));
  p.scriptShortcuts = shortcuts;
  // p refers to the global record that FactoryDefaults is about to overwrite, so the expected
  // values need their own copy.
  Preferences saved = p;
  StoreDefaults();

  EXPECT_EQ(store().objectForKey("iPrintFrame")->kind(), PValue::Kind::Boolean);
  EXPECT_EQ(store().objectForKey("iFontSize")->kind(), PValue::Kind::Integer);
  EXPECT_EQ(store().objectForKey("iFillingFactor")->kind(), PValue::Kind::Real);
  // The six colours are stored as one flat array of three components each, 6 * 3 = 18.
  EXPECT_EQ(store().objectForKey("iColors")->size(), 18u);

  // Back to factory values first, so that a key the read misses shows up: fontSize would stay 10
  // instead of returning to 18.
  FactoryDefaults(false);
  ASSERT_TRUE(UserDefaults());
  EXPECT_EQ(p.flags, saved.flags);
  EXPECT_EQ(p.integralDigits, 1);
  EXPECT_EQ(p.peakDigits, 2);
  EXPECT_EQ(p.markDigits, 4);
  EXPECT_EQ(p.pathComponents, 6);
  EXPECT_EQ(p.fastPlot, 7);
  EXPECT_EQ(p.printingResolution, 8);
  EXPECT_EQ(p.copyingResolution, 9);
  EXPECT_EQ(p.printingLine, 10);
  EXPECT_EQ(p.copyingLine, 11);
  EXPECT_EQ(p.leftRightMargin, 12);
  EXPECT_EQ(p.topMargin, 13);
  EXPECT_EQ(p.gap, 14);
  EXPECT_EQ(p.curvesOffset, 16);
  EXPECT_EQ(p.scaleOffset, 17);
  EXPECT_EQ(p.fontSize, 18);
  EXPECT_EQ(p.noteSize, 19);
  EXPECT_EQ(p.fontName, "DejaVu Sans");
  EXPECT_EQ(p.noteFont, "DejaVu Serif");
  EXPECT_EQ(p.carrierFrequency, 600.13f);
  EXPECT_EQ(p.fillingFactor, 2.5f);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.colors[i], saved.colors[i]) << i;
  EXPECT_EQ(p.scriptFolder, saved.scriptFolder);
  EXPECT_EQ(p.scriptShortcuts, saved.scriptShortcuts);

  // Removing the note font and the script folder removes their keys.
  p.noteFont.reset();
  p.scriptFolder = PValue();
  // The store still holds both keys from the earlier write, so StoreDefaults has to delete them;
  // merely skipping an unset value would bring the old one back at the next read.
  StoreDefaults();
  EXPECT_FALSE(store().hasKey("iNoteFont"));
  EXPECT_FALSE(store().hasKey("iLuaFolder"));
}

TEST_F(PreferencesTest, NothingIsReadWithoutPrintFrame) {
  // A valid value that must still be ignored: iPrintFrame decides whether the store is read at
  // all, so the size stays at 10.
  store().setInteger("iFontSize", 24);
  store().setBool("iShowPlan", true);
  SetUpPreferences();
  EXPECT_EQ(global->fontSize, 10);
  EXPECT_FALSE(global->has(kPrefShowPlan));
  EXPECT_FALSE(UserDefaults());
}

TEST_F(PreferencesTest, MissingKeysFollowTheirRules) {
  store().setBool("iPrintFrame", false);  // present, even though false
  store().setInteger("iFontSize", 12);
  store().setObject("iColors", [] {
    PValue a = PValue::Array();
    for (int v : {1, 2, 3, 4, 5, 6, 7}) a.append(PValue::Integer(v));  // two whole triples
    return a;
  }());
  SetUpPreferences();
  const Preferences& p = *global;
  EXPECT_EQ(p.fontSize, 12);
  EXPECT_EQ(p.noteSize, 10) << "absent iNoteSize keeps the factory size";
  EXPECT_EQ(p.markDigits, 5);
  EXPECT_EQ(p.fastPlot, 1);
  // Absent integers do not share one rule: markDigits and fastPlot above keep 5 and 1, while
  // copyingLine and gap drop from their factory 15 and 2 to 0.
  EXPECT_EQ(p.copyingLine, 0) << "absent iCopyingLine reads as 0";
  EXPECT_EQ(p.gap, 0);
  EXPECT_EQ(p.fillingFactor, 1.5f) << "absent floats keep the current value";
  EXPECT_EQ(p.fontName, "Geneva");
  EXPECT_EQ(p.colors[0], (RGBColor{1, 2, 3}));
  EXPECT_EQ(p.colors[1], (RGBColor{4, 5, 6}));
  // The seventh number starts a triple that is never completed, so it is dropped and this entry
  // keeps its factory colour.
  EXPECT_EQ(p.colors[2], (RGBColor{0xDD00, 0x2000, 0}));
  EXPECT_EQ(p.flags & 0x3FFFFF, 0u) << "absent booleans are false";
  // This flag lies outside the 22 bits masked above, so reading absent booleans as false does not
  // clear it.
  EXPECT_TRUE(p.has(kPrefUseOpenBabel));
}

TEST_F(PreferencesTest, GapZeroIsStoredAsNoKey) {
  SetUpPreferences();
  StoreDefaults();
  EXPECT_TRUE(store().hasKey("iGap"));
  // Zero can be stored as a missing key because an absent iGap reads as 0, so the value still
  // survives a write and a read.
  global->gap = 0;
  StoreDefaults();
  EXPECT_FALSE(store().hasKey("iGap"));
  // A nonzero value in the record proves that the read really assigns 0 and does not just leave
  // the field alone.
  global->gap = 9;
  ASSERT_TRUE(UserDefaults());
  EXPECT_EQ(global->gap, 0);
}

TEST_F(PreferencesTest, FactoryRestoreClearsRunTimeSwitches) {
  SetUpPreferences();
  global->flags |= kPrefAutoexecScript | kPrefFastSelection | kPrefGlobalCrossHair | kPrefLockEqualLetters;
  global->noteFont = "Courier";
  global->reportStyles[0] = 4;
  // The flag word ends up exactly equal to the factory mask, so switches set while running are
  // lost; reportStyles is left as it was.
  FactoryDefaults(true);
  EXPECT_EQ(global->flags, kFactoryPreferenceFlags);
  EXPECT_FALSE(global->noteFont);
  EXPECT_EQ(global->reportStyles[0], 4) << "report styles belong to the multiplet manager";
}

TEST_F(PreferencesTest, PureColoursFollowThePreferences) {
  SetUpPreferences();
  Pure(8);
  EXPECT_EQ(Pure(0), (Color{1, 1, 1, 1}));
  EXPECT_EQ(Pure(1), (Color{0, 0, 0, 1}));
  EXPECT_EQ(Pure(2), (Color{0.5, 0.5, 0.5, 0.33}));
  EXPECT_EQ(Pure(5), (Color{0.25, 0.5, 0, 1}));
  EXPECT_EQ(Pure(7), (Color{1, 1, 1, 0.66}));
  EXPECT_DOUBLE_EQ(Pure(3).red, 0xDD00 / 65535.0);
  // Code 9 exchanges colours 0 and 1: white and black above become black and white.
  Pure(9);
  EXPECT_EQ(Pure(0), (Color{0, 0, 0, 1}));
  global->colors[4] = RGBColor{0, 65535, 0};
  // Colour 1 holds the former page white after the exchange, and the new green in colors[4] has no
  // effect on it yet.
  EXPECT_EQ(Pure(1), (Color{1, 1, 1, 1})) << "cached until released";
  Pure(8);
  // The release also undoes the exchange: colour 0 is built from colors[4] again, with 65535
  // scaled to 1.
  EXPECT_EQ(Pure(0), (Color{0, 1, 0, 1}));

  // The restore order of the preferences: release, install the new preferences, then draw.
  Pure(8);
  // Nothing may ask for a colour between the release and these assignments, or the old green would
  // be cached again and the new page colour would not appear.
  global->colors[4] = RGBColor{65535, 0, 0};
  global->colors[5] = RGBColor{0, 0, 65535};
  EXPECT_EQ(Pure(0), (Color{1, 0, 0, 1})) << "the page background of the new preferences";
  EXPECT_EQ(Pure(1), (Color{0, 0, 1, 1}));
}
