/*
 * Forwards calls from the tools to a replaceable set of callbacks held in one function-local
 * static that all documents share. Each wrapper looks up its slot at the moment of the call, so a
 * newly installed set takes effect with the next call. An empty slot means no action, false, no
 * text or, for drags, a pasteboard kept in memory.
 */
#include "document/toolhooks.h"

#include "platform/pasteboard.h"

namespace {
ToolHooks& Installed() {
  static ToolHooks hooks;
  return hooks;
}
}  // namespace

ToolHooks& TheToolHooks() { return Installed(); }

ToolHooks InstallToolHooks(ToolHooks hooks) {
  // The by-value parameter holds the old set after the swap, so a caller can restore it with a
  // second call.
  std::swap(Installed(), hooks);
  return hooks;
}

void LaunchEditor(NMRdocument& doc, Note& note) {
  if (Installed().launchEditor) Installed().launchEditor(doc, note);
}
void MonitorSelection(NMRdocument& doc) {
  if (Installed().monitorSelection) Installed().monitorSelection(doc);
}
void CreateTooltip(NMRdocument& doc, const std::string& text, PagePoint viewPoint) {
  if (Installed().createTooltip) Installed().createTooltip(doc, text, viewPoint);
}
void HideTooltip(NMRdocument& doc) {
  if (Installed().hideTooltip) Installed().hideTooltip(doc);
}
void TooltipWithNumber(NMRdocument& doc, const std::string& text) {
  if (Installed().tooltipWithNumber) Installed().tooltipWithNumber(doc, text);
}
void StartDrag(NMRdocument& doc, const DragOut& drag) {
  if (Installed().startDrag) Installed().startDrag(doc, drag);
}
Pasteboard& DragPasteboardOfTools() {
  // A hook that returns null falls through to the memory pasteboard as well. That one is created
  // on first need and keeps its contents between calls.
  if (Installed().dragPasteboard)
    if (Pasteboard* p = Installed().dragPasteboard()) return *p;
  static MemoryPasteboard drag;
  return drag;
}
void CPMCrossHairClick(NMRdocument& doc, PagePoint ppm) {
  if (Installed().crossHairClick) Installed().crossHairClick(doc, ppm);
}
bool CPMouseDown(NMRdocument& doc, PagePoint ppm) {
  return Installed().mouseDown ? Installed().mouseDown(doc, ppm) : false;
}
void CPMouseTracking(NMRdocument& doc, PagePoint ppm) {
  if (Installed().mouseTracking) Installed().mouseTracking(doc, ppm);
}
void CPMouseUp(NMRdocument& doc, PagePoint ppm) {
  if (Installed().mouseUp) Installed().mouseUp(doc, ppm);
}
void CPMouseSelection(NMRdocument& doc) {
  if (Installed().mouseSelection) Installed().mouseSelection(doc);
}
std::optional<std::string> CPM_InfoString(NMRdocument& doc, PagePoint ppm) {
  if (Installed().infoString) return Installed().infoString(doc, ppm);
  return std::nullopt;
}
