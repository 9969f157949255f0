// What the application delegate reaches but does not build: the windows and panels of other
// pieces (phase panel, metadata search, update check, preferences, cross peaks manager, page
// format manager, tile-and-link dialog), the linked windows, the spin simulation's default system
// and the synthetic spectrum. Each is installed by the piece that builds it; until then the menu
// item that needs it is disabled. The last hooks are where a person answers; tests answer there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/plist.h"

struct FID;
struct FIDAttachment;
struct NMRdocument;

struct DelegateHooks {
  // ---- forwarded commands ----
  std::function<void()> phaseCorrection;  // the phase panel
  std::function<void()> search;           // the metadata search window
  std::function<void()> checkForUpdates;
  std::function<void()> tempPref;         // the temporary preferences
  std::function<void()> preferences;
  std::function<void()> crossPeaksManager;  // a new, empty manager
  std::function<bool()> crossPeaksManagerOpen;
  std::function<void()> tileAndSynchDialog;
  // Runs the page format manager on the names and pages; true when confirmed (the arrays hold
  // the result), false when cancelled.
  std::function<bool(std::vector<std::string>& names, std::vector<PValue>& pages)> formatManager;
  // ---- new documents ----
  std::function<std::unique_ptr<FIDAttachment>()> dummyTheory;  // the default spin system
  std::function<std::unique_ptr<FID>()> volatileSpectrum;       // a spectrum from a pasted list
  // ---- linked windows ----
  std::function<int()> isMarriagePossible;   // 2 fully, 1 for marks, 0 not
  std::function<bool(int mode)> married;     // linked in that mode
  std::function<void(NMRdocument&, NMRdocument&)> fallInLove;
  std::function<void(int mode)> celebrate;
  std::function<void()> divorce;
  // ---- answers of a person (none: the standard dialogs) ----
  // The Open Babel offer: 0 "Download", 1 "No", 2 "Never Ask Me Again".
  std::function<int()> answerBabelOffer;
  // Opens a web or mail address in the user's programs.
  std::function<bool(const std::string& url)> openURL;
};

DelegateHooks& TheDelegateHooks();
// Installs a set and returns the previous one.
DelegateHooks InstallDelegateHooks(DelegateHooks hooks);
