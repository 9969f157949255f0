/*
 * Asks which nucleus each axis belongs to and where its centre lies, in a modal dialog of three
 * rows. The rows are built once and found again by tag: 100, 200 or 400 plus the row number.
 * InstallVarianDialog registers the function that answers an axis question: it starts from the
 * default answer, lets doit overwrite the axes in use and copies the arrays back.
 */
#include "shell/variandialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <optional>

#include "platform/numtext.h"
#include "shell/boundfields.h"
#include "shell/tags.h"

Varian::Varian() { build(); }

void Varian::build() {
  auto* d = new QDialog;
  d->setWindowTitle("Varian");
  auto* grid = new QGridLayout(d);
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(d);
    auto* popup = new QComboBox(d);
    auto* centre = new QLineEdit("0", d);
    SetTag(label, 100 + i);
    SetTag(popup, 200 + i);
    SetTag(centre, 400 + i);
    grid->addWidget(label, i, 0);
    grid->addWidget(popup, i, 1);
    grid->addWidget(new QLabel("centre (ppm):", d), i, 2);
    grid->addWidget(centre, i, 3);
  }
  // The third row's extra label carries its own tag so that the whole row hides at once.
  SetTag(grid->itemAtPosition(2, 2)->widget(), 302);
  auto* ok = new QPushButton("OK", d);
  ok->setDefault(true);
  grid->addWidget(ok, 3, 3);
  setDialog(d);
  connectButton(ok, 1);
}

void Varian::doit(int n, int codes[3], float centres[3], const std::array<std::string, 3>& nuclei) {
  QDialog* d = dialog();
  // Which nucleus index each pop-up entry stands for (empty nucleus texts are left out).
  std::array<std::array<int, 3>, 3> entryCodes{};
  for (int i = 0; i < 3; ++i) {
    // With n = 2 the rows read f-2 and f-1, so the highest dimension comes first.
    ControlWithTag<QLabel>(d, 100 + i)->setText(QString::fromStdString(FormatC("f-%d is the axis of", n - i)));
    auto* popup = ControlWithTag<QComboBox>(d, 200 + i);
    int entries = 0;
    for (int k = 0; k < 3; ++k)
      if (!nuclei[k].empty()) {
        popup->addItem(QString::fromStdString(nuclei[k]));
        // If only the second of three texts is empty, entries 0 and 1 stand for nuclei 0 and 2, so
        // the pop-up's index alone would be wrong.
        entryCodes[i][entries++] = k;
      }
    bool shown = i < n;
    // The -1 of the first two rows matches no tag set here, so the lookup finds nothing and is
    // passed over.
    for (int tag : {100 + i, 200 + i, 400 + i, i == 2 ? 302 : -1})
      if (QWidget* w = ViewWithTag(d, tag)) w->setVisible(shown);
  }
  d->adjustSize();
  // runModal closes the window but deletes it only at the end of the event: read it back now.
  runModal();
  {
    for (int i = 0; i < n && i < 3; ++i) {
      int entry = ControlWithTag<QComboBox>(d, 200 + i)->currentIndex();
      // A pop-up without entries has index -1, which happens when all nucleus texts are empty.
      codes[i] = entry >= 0 ? entryCodes[i][entry] : kVarianObserve;
      std::optional<double> c = ParseDouble(ControlWithTag<QLineEdit>(d, 400 + i)->text().toStdString());
      // Text that is no number, or not a finite one, counts as a centre of 0.
      centres[i] = c && std::isfinite(*c) ? float(*c) : 0.0f;
    }
  }
}

void InstallVarianDialog() {
  SetVarianAxisAnswerer([](const VarianAxisQuestion& q) {
    VarianAxisAnswer answer = DefaultVarianAxisAnswer(q);
    // Only the first n entries are written by doit: with n = 2 the third code stays the default
    // one and the third centre is 0.
    int codes[3] = {answer.codes[0], answer.codes[1], answer.codes[2]};
    float centres[3] = {0, 0, 0};
    (new Varian)->doit(q.n, codes, centres, q.nuclei);
    for (int i = 0; i < 3; ++i) {
      answer.codes[i] = codes[i];
      answer.centres[i] = centres[i];
    }
    return answer;
  });
}
