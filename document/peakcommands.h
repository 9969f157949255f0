// Peak picking on the document's current spectrum: 1D over the visible fragments of the X axis,
// 2D and 3D by the actions of the peak tool and its dialog.
#pragma once

struct NMRdocument;

// 1D picking inside the selection: one peak with single, else all above the threshold (0: the
// first y mark, at least the floor of the inset's scale). Returns whether the count changed.
bool DoPeakPicking(NMRdocument& doc, bool single, double threshold);

// Actions of 2D picking: 0 everything anew, 1 clear all, 2 nothing, 3 remove inside the box, 4
// pick the box again, 5 double click (dialog), 6 add inside the box, 7 click (add the largest
// point, or remove the peak there).
void Do2dPeakPicking(NMRdocument& doc, int action);
// Forgets the peak the last click added, when it belongs to the document.
void ForgetClickedPeak(const NMRdocument& doc);
