// Commands on the document's pages and their single-step undo: the full window, turning pages,
// the undo copy of the current page kept in the undo slot (element 0 of the page list), and the
// undo that chooses between processing and the last mouse edit.
#pragma once

struct NMRdocument;

// The whole spectral window on X (and on Y when it is transformed), after an undo copy.
void DoFull(NMRdocument& doc);
// Shows page n of the list (unless an extract is shown); the page takes the page area and is
// fitted to the spectrum.
void TurnPage(NMRdocument& doc, int n);
// Called before a command changes the layout of the current page: keeps a copy of the page in
// the undo slot and cancels the processing undo.
void MakeUndoable(NMRdocument& doc);
// Undoes the last integral edit (integral tool) or the last layout change.
void UndoMouse(NMRdocument& doc);
// The undo of the document view: a processing undo when the previous word differs from the
// performed one (a second undo redoes), nothing right after a transform, else UndoMouse.
// False when the data could not be read again (nothing changed).
bool UndoLastChange(NMRdocument& doc);
