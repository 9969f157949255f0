// What the tools reach above the document core: the note editors, the monitor window, the
// tooltip window and the platform drag (application shell), and the mouse hooks of the cross
// peaks manager for the documents it manages. Until a subsystem installs them they do nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "document/page.h"
#include "platform/drawcontext.h"

struct NMRdocument;
struct Note;

class Pasteboard;

// What a drag out of the window carries: the drag pasteboard ("Vosk drag") with the items, the
// picture that follows the pointer and its bottom-left corner in view points.
struct DragOut {
  std::string name;
  Pasteboard* pasteboard = nullptr;
  std::optional<PixelImage> image;
  PagePoint origin;
};

struct ToolHooks {
  // ---- application shell ----
  std::function<void(NMRdocument&, Note&)> launchEditor;
  // The monitor window shows the document's selection.
  std::function<void(NMRdocument&)> monitorSelection;
  // The tooltip window: a text at a view point; hidden; a number line during an edge drag.
  std::function<void(NMRdocument&, const std::string& text, PagePoint viewPoint)> createTooltip;
  std::function<void(NMRdocument&)> hideTooltip;
  std::function<void(NMRdocument&, const std::string& text)> tooltipWithNumber;
  // Starts the platform drag; it runs its own loop, so no mouse tracking is on when it is called.
  std::function<void(NMRdocument&, const DragOut&)> startDrag;
  // The pasteboard of drags; none: one kept in memory.
  std::function<Pasteboard*()> dragPasteboard;

  // ---- cross peaks manager (documents with flag 0x2000); points in ppm ----
  std::function<void(NMRdocument&, PagePoint ppm)> crossHairClick;
  // Whether the manager follows the rubber band that starts here.
  std::function<bool(NMRdocument&, PagePoint ppm)> mouseDown;
  std::function<void(NMRdocument&, PagePoint ppm)> mouseTracking;
  std::function<void(NMRdocument&, PagePoint ppm)> mouseUp;
  std::function<void(NMRdocument&)> mouseSelection;
  // The cursor read-out of a managed document; none: the document's own.
  std::function<std::optional<std::string>(NMRdocument&, PagePoint ppm)> infoString;

  // ---- replica boxes and drag contents, reached here until their modules are in ----
  std::function<int(NMRdocument&, double x, double y)> hitUfo;   // page point: 6, 7, 9 or 0
  std::function<void(NMRdocument&)> draggedUfo;
  std::function<void(NMRdocument&, double dx, double dy)> moveUfo;
  std::function<void()> openUfo;
  std::function<void(NMRdocument&, int step)> setProgressiveOffset;
};

ToolHooks& TheToolHooks();
// Installs a set and returns the previous one.
ToolHooks InstallToolHooks(ToolHooks hooks);

// Calls through the hooks; nothing when a hook is missing.
void LaunchEditor(NMRdocument& doc, Note& note);
void MonitorSelection(NMRdocument& doc);
void CreateTooltip(NMRdocument& doc, const std::string& text, PagePoint viewPoint);
void HideTooltip(NMRdocument& doc);
void TooltipWithNumber(NMRdocument& doc, const std::string& text);
void StartDrag(NMRdocument& doc, const DragOut& drag);
// The pasteboard of drags, "Vosk drag".
Pasteboard& DragPasteboardOfTools();
void CPMCrossHairClick(NMRdocument& doc, PagePoint ppm);
bool CPMouseDown(NMRdocument& doc, PagePoint ppm);
void CPMouseTracking(NMRdocument& doc, PagePoint ppm);
void CPMouseUp(NMRdocument& doc, PagePoint ppm);
void CPMouseSelection(NMRdocument& doc);
std::optional<std::string> CPM_InfoString(NMRdocument& doc, PagePoint ppm);
