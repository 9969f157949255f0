// Extracts (rows, columns, planes, sums and skylines derived from 2D and 3D data), re-referencing
// of one dimension across everything that carries ppm values, new pages and the sizes of page and
// window. Leaving an extract (LetExtractDie) and sizing the window (AdjustWindow) are declared
// with the document hooks, where their callers find them.
#pragma once

struct NMRdocument;

// Derives a spectrum: mode 0 the rows of the y marks (when there are any) or the columns of the x
// marks; 1 the sum of every row (y marks present) or column, 2 their skyline. Without marks the
// plane selector is asked instead. The child gets a new page with the colours of the old one.
void Extract(NMRdocument& doc, int mode);
// Re-references dimension d (1-3) by shift ppm: the frames of the whole spectrum chain (the
// width in Hz stays), every page, the integrals, notes and 1D peaks on the axis that shows it,
// the marks, and the suppression frequencies of d. Returns the number of frequencies moved.
int ShiftEverything(NMRdocument& doc, int d, double shift);
// A copy of the current page joins the list and becomes current. Nothing while an extract is
// shown.
void MakeAnotherPage(NMRdocument& doc);
// After the window was resized to width x height view points: a free-size document takes it as
// its page area, another one zooms. Nothing for a zero side.
void DoResize(NMRdocument& doc, double width, double height);
