/*
 * Builds a modal dialog with one text field and returns what was typed. The constructor lays out
 * the controls and hands the dialog to the base class, run shows it, and saveChanges moves the
 * field's text into name and sets OK. run reads those two members, so they must be filled before
 * runModal returns.
 */
#include "shell/newformat.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>

#include "platform/services.h"
#include "shell/tags.h"

namespace {
constexpr int kNameField = 100;
}

NewFormat::NewFormat() {
  auto* d = new QDialog;
  d->setWindowTitle("New Page Format");
  auto* grid = new QGridLayout(d);
  grid->addWidget(new QLabel("Name of the page format:", d), 0, 0, 1, 3);
  auto* field = new QLineEdit(QString::fromStdString(name), d);
  SetTag(field, kNameField);
  field->selectAll();
  grid->addWidget(field, 1, 0, 1, 3);
  auto* helpButton = new QPushButton("?", d);
  auto* cancel = new QPushButton("Cancel", d);
  auto* ok = new QPushButton("OK", d);
  ok->setDefault(true);
  grid->addWidget(helpButton, 2, 0);
  grid->addWidget(cancel, 2, 1);
  grid->addWidget(ok, 2, 2);
  setDialog(d);
  connectButton(ok, 1);
  connectButton(cancel, 0);
  // Connected directly, without a result code such as OK and Cancel have.
  QObject::connect(helpButton, &QPushButton::clicked, this, [this] { help(); });
}

void NewFormat::saveChanges() {
  if (auto* field = ControlWithTag<QLineEdit>(dialog(), kNameField)) name = field->text().toStdString();
  // An empty field still replaces name, but OK becomes 0 and run returns none.
  OK = !name.empty();
}

void NewFormat::help() { OpenHelpAtPage("task/format.html"); }

std::optional<std::string> NewFormat::run() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) placeAt(screen->availableGeometry().center());
  runModal();  // the controller goes at the end of the event: read it now
  if (!OK) return std::nullopt;
  return name;
}

// Not deleted here, because the controller goes by itself after the modal run.
std::optional<std::string> AskNewFormatName() { return (new NewFormat)->run(); }
