/*
 * Checks both directions of the font panel: a selection declared by the program fills the panel
 * without calling the target, while a font set on the panel reaches the target once.
 */
#include "shell/fontpanel.h"

#include <gtest/gtest.h>

#include "tests/shell/shelltest.h"

namespace {

TEST(FontPanel, DeclaredSelectionShownUserChoiceSent) {
  EnsureApplication();
  std::vector<QFont> chosen;
  SetFontPanelTarget([&](const QFont& f) { chosen.push_back(f); });
  SetFontPanelSelection("Helvetica-Bold", 14);
  EXPECT_TRUE(chosen.empty()) << "a declared selection is not a choice";
  EXPECT_DOUBLE_EQ(FontPanel()->currentFont().pointSizeF(), 14);
  EXPECT_FALSE(FontPanel()->isModal());
  QFont other("Courier");
  other.setPointSize(9);
  FontPanel()->setCurrentFont(other);  // as the user's choice arrives
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].pointSize(), 9);
  // The target holds a reference to the local vector, so it is cleared before that vector goes.
  SetFontPanelTarget({});
}

}  // namespace
