// The application delegate's commands that are not about files, formats or windows: new
// documents, Quit, the Open Babel offer, the about panel, the support mail, the guides and the
// desktop registration from the Help menu.
#pragma once

#include <string>

class QWidget;

// newContainer: a blank data set; newSpectrum: a simulated spectrum of the default spin system;
// synthesize: a spectrum from a pasted peak list. Each opens in its window; none when it failed.
struct NMRdocument;
NMRdocument* NewContainer();
NMRdocument* NewSpectrum();
NMRdocument* Synthesize();

// The open panel over the window (none: the front window).
void OpenCommand(QWidget* window);

// Quit: each document window is asked in turn (changed documents through their save question);
// false, and nothing more closed, when one of them stays open. Otherwise the event loop ends.
bool QuitVosk();
// Quit with nobody to answer (SIGTERM): no question and no alert waits, and nothing is written
// beside the data (a signal is no time to replace files); the windows close as with "Don't Save".
// Always ends the loop.
void QuitUnattended();
// True once a quit has been decided.
bool Quitting();

// The scripts folder of the preferences when it exists, else empty.
std::string ScriptsFolder();

// The offer to install Open Babel, shown 1.0 s after the first look for the converter found
// nothing, once per run and never after "Never Ask Me Again".
void InstallOpenBabelOffer();
void BabelOffer();

void AboutPanel(QWidget* parent);
void EmailSupport();
void VisualGuides();
bool OpenURL(const std::string& url);
// Writes the desktop entry and the file types again (Help menu).
bool RegisterWithDesktopNow();

// The addresses the Help items and the offer open.
inline constexpr const char* kSupportMail = "mailto:support@vosk.net?subject=I_need_Vosk_support";
inline constexpr const char* kGuidesPage = "https://www.vosk.net/articles/index.html";
inline constexpr const char* kOpenBabelDownload = "https://openbabel.org/docs/Installation/install.html";
