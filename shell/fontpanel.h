// The one font chooser of the program: a non-modal QFontDialog that shows the font the front
// document declares (DeclareFontSelection) and hands every choice to the document view in front.
#pragma once

#include <QFont>
#include <QFontDialog>

#include <functional>
#include <string>

// The panel, made on first use.
QFontDialog* FontPanel();
void ShowFontPanel();
// Shows this font (a PostScript-style name such as "Helvetica-Bold") and size as the selection,
// without sending it back as a choice.
void SetFontPanelSelection(const std::string& font, double size);
// Makes DeclareFontSelection reach the panel (with the Qt services installed).
void InstallFontPanel();
// What runs on each choice of the user; none: nothing.
void SetFontPanelTarget(std::function<void(const QFont&)> target);
