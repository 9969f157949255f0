// Launchers the document window reaches but does not build: the sheets, panels and tools of later
// shell pieces, the analysis tools, the spin simulation and the vendor parameter viewer. Each is
// installed by the piece that builds it; an empty launcher leaves its menu items disabled.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/planstep.h"
#include "platform/plist.h"

struct NMRdocument;
struct Page;
struct Spectrum;

struct WrapperHooks {
  // The spectra shown on the page (the document's and its guests') with their names and
  // amplifications; none: the document's own spectrum alone.
  std::function<void(NMRdocument&, std::vector<Spectrum*>&, std::vector<std::string>&, std::vector<double>&)>
      getNamedSpectra;
  // ---- the window ----
  // The usable screen space for a document window, screen pixels (x, y, width, height); none:
  // the primary screen's available geometry.
  std::function<std::vector<int>()> availableSpace;
  // ---- monitor window ----
  std::function<bool(NMRdocument&)> fixableSelection;
  std::function<void()> fixSelection;
  std::function<void(bool single)> doubleView;
  std::function<void(NMRdocument&, int how, int flags)> processSelection;
  // ---- sheets and panels of the shell ----
  std::function<void(NMRdocument&)> smoothInteractive;
  std::function<void(NMRdocument&, double centrePpm, double widthPpm)> showRefDecDialog;
  std::function<void(NMRdocument&, int mode)> doScales;
  // The contour levels and colours sheet on the main plot and the page colours.
  std::function<void(NMRdocument&)> levelsAndColorsSheet;
  std::function<void(NMRdocument&, bool binned)> launchPlanning;
  // Page miniatures drawer: open, remove count miniatures from the first (1-based), refill, redraw one.
  std::function<bool(NMRdocument&)> drawerOpen;
  std::function<void(NMRdocument&, int first, int count)> removeMiniatures;
  std::function<void(NMRdocument&)> fillMiniatures;
  std::function<void(NMRdocument&, int page)> updateMiniature;
  // Saved page formats of the application.
  std::function<void(const PValue& format)> addNewFormat;
  // ---- saving and opening (own document format, opening files) ----
  // Writes the document beside its data; false when it failed (the writer has alerted).
  std::function<bool(NMRdocument&)> saveDocument;
  // The property list saving would write now; none when there is nothing to save.
  std::function<std::optional<PValue>(NMRdocument&)> documentProperty;
  // Where saving writes; empty when the data set has no file.
  std::function<std::string(const NMRdocument&)> savedDocumentPath;
  // Opens a data set again (mode 0: the recent files are not touched).
  std::function<void(const std::string& path)> processFile;
  // ---- analysis tools ----
  std::function<void(NMRdocument&, int row, const PlanStep& ft, int32_t size, double leftPpm, double rightPpm)>
      fourierMultiplet;
  std::function<void(NMRdocument&)> newDeconvolution;
  std::function<void(NMRdocument&)> newJManager;
  std::function<void(NMRdocument&)> newRelaxManager;
  std::function<void()> overlayManager;
  std::function<void(NMRdocument&)> qrDosy;
  std::function<void(NMRdocument&)> diffusionCoeffDialog;
  std::function<void(NMRdocument&)> monoExponentialDosy;
  std::function<void(NMRdocument&)> startInadequate;
  std::function<void(NMRdocument&)> originalParameters;
  // ---- spin simulation (documents without a plan) ----
  std::function<bool(NMRdocument&)> theoricHasSelection;
  std::function<bool(NMRdocument&, bool& isOn)> canExchange;
  std::function<void(NMRdocument&)> setUserConstants;
  std::function<void(NMRdocument&)> dynamicOnOff;
  std::function<void(NMRdocument&, int mode)> launchFit;
  std::function<void(NMRdocument&)> openLaocoon;
  std::function<void(NMRdocument&)> theoricListing;
  std::function<void(NMRdocument&)> goForChange;
};

// The installed launchers.
WrapperHooks& ShellHooks();
// Installs a set and returns the previous one.
WrapperHooks InstallWrapperHooks(WrapperHooks hooks);
