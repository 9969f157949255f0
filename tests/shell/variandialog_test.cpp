/*
 * Runs the importer's axis question with a callback in place of the person. The callback reads the
 * labels and fills the controls of the dialog, and the codes and centres that AskTheUser writes
 * back are checked afterwards.
 */
#include "shell/variandialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "shell/tags.h"
#include "tests/shell/shelltest.h"

namespace {

TEST(VarianDialog, AnsweredThroughTheImporterQuestion) {
  EnsureApplication();
  InstallVarianDialog();
  std::vector<QString> labels;
  bool thirdRowShown = true;
  SetModalAnswerer([&](DialogController& d) {
    QDialog* w = d.dialog();
    for (int i = 0; i < 2; ++i) labels.push_back(ControlWithTag<QLabel>(w, 100 + i)->text());
    // isHidden tells whether the row itself was hidden; isVisible would also be false for a shown
    // row in a dialog not on screen.
    thirdRowShown = !ControlWithTag<QComboBox>(w, 202)->isHidden();
    // "dn" is empty: the pop-up of row 1 holds "H1" and "N15"; choosing the second entry means
    // the second decoupler.
    auto* popup = ControlWithTag<QComboBox>(w, 201);
    EXPECT_EQ(popup->count(), 2);
    popup->setCurrentIndex(1);
    ControlWithTag<QLineEdit>(w, 401)->setText("118.5");
    ControlWithTag<QLineEdit>(w, 400)->setText("garbage");
    return 1;
  });
  // The -1 values make an entry that was never written distinguishable from an answer.
  int codes[3] = {-1, -1, -1};
  float centres[3] = {-1, -1, -1};
  AskTheUser(2, codes, centres, {"H1", "", "N15"});
  // The answerer captures locals by reference, so it must be removed before they go out of scope.
  SetModalAnswerer({});
  SetVarianAxisAnswerer({});
  EndOfEvent();
  EXPECT_EQ(labels, (std::vector<QString>{"f-2 is the axis of", "f-1 is the axis of"}));
  EXPECT_FALSE(thirdRowShown);
  EXPECT_EQ(codes[0], kVarianObserve);
  EXPECT_EQ(codes[1], kVarianSecondDecoupler);
  EXPECT_EQ(centres[0], 0.0f);  // an unreadable centre means none
  EXPECT_EQ(centres[1], 118.5f);
}

}  // namespace
