/*
 * Small services that other parts of the program call on a document: they answer questions about
 * its data, pages and marks, carry axis information between frames, and pass requests on to its
 * window. Most tolerate a missing spectrum, data set or window and then return a neutral value or
 * do nothing, so a document can be used without a window. Axis loops run over frames 1 to 3, and
 * an axis with 1 point or fewer counts as unused where frames are copied.
 */
#include <algorithm>

#include "document/documentwindow.h"
#include "document/nmrdocument.h"

int Dimensionality(const NMRdocument& doc) {
  if (!doc.spectrum) return 1;
  return doc.spectrum->Zindex ? 3 : doc.spectrum->Yindex ? 2 : 1;
}

bool FolderBased(const NMRdocument& doc) { return !doc.fid || !(doc.fid->flags & kFIDLooseNativeFile); }

// Hands the phases and the start of each used axis back to the data set, so they outlast the
// spectrum. Computed, simulated and DOSY spectra are left out.
void ByeByeSpectrum(NMRdocument& doc) {
  if (!doc.spectrum || !doc.fid) return;
  const Spectrum& s = *doc.spectrum;
  if (s.flags & (kSpecComputed | kSpecSimulated | kSpecDOSY)) return;
  for (int d = 1; d <= 3; ++d) {
    if (s.frame[d].pts <= 1) continue;
    doc.fid->frame[d].ph[0] = s.frame[d].ph[0];
    doc.fid->frame[d].ph[1] = s.frame[d].ph[1];
    doc.fid->frame[d].start = s.frame[d].start;
  }
}

// Copies the axis description for the axes that dst uses. The point counts follow only if the
// total size is equal: 1024 x 512 takes over 2048 x 256, since both make 524288 points, but keeps
// its own counts against 1024 x 256.
void MoveNMRinfo(NMRFrame dst[4], const NMRFrame src[4]) {
  int64_t dstSize = 1, srcSize = 1;
  for (int d = 1; d <= 3; ++d)
    if (dst[d].pts > 1) {
      dstSize *= dst[d].pts;
      srcSize *= src[d].pts;
    }
  const bool samePoints = dstSize == srcSize;
  for (int d = 1; d <= 3; ++d) {
    if (dst[d].pts <= 1) continue;
    dst[d].mass = src[d].mass;
    dst[d].atom = src[d].atom;
    dst[d].lower = src[d].lower;
    dst[d].MHz = src[d].MHz;
    dst[d].range = src[d].range;
    if (samePoints) dst[d].pts = src[d].pts;
  }
}

void SelectAll(NMRdocument& doc) {
  if (!doc.spectrum) return;
  const Spectrum& s = *doc.spectrum;
  auto whole = [&s](int d, float& high, float& low) {
    if (d < 1 || d > 3) return;
    low = s.frame[d].start;
    high = s.frame[d].start + s.frame[d].range;
  };
  // Left takes the high end, as ppm axes run downwards to the right: start -0.5 and range 12 give
  // left 11.5 and right -0.5. In the same way bottom takes the high end of Y.
  whole(s.Xindex, doc.selection.left, doc.selection.right);
  if (s.Yindex) whole(s.Yindex, doc.selection.bottom, doc.selection.top);
  if (s.Zindex) whole(s.Zindex, doc.selection.Zmax, doc.selection.Zmin);
  doc.selectionState = 1;
}

// Mode 2 fills in the guest document and its MHz; other modes give the host's main layout instead.
// The output pointers may be null, and one that does not apply is left untouched.
Spectrum* Hidden1DGuest(NMRdocument& doc, int mode, Layout** layout, NMRdocument** guest, double* MHz) {
  if (!doc.guests) return nullptr;
  NMRdocument* other = nullptr;
  Spectrum* s = GetFirst1DSpectrum(*doc.guests, mode, &other);
  if (!s) return nullptr;
  if (mode == 2) {
    if (guest) *guest = other;
    if (MHz && s->Xindex >= 1 && s->Xindex <= 3) *MHz = s->frame[s->Xindex].MHz;
  } else if (layout && doc.page && !doc.page->layouts.empty()) {
    *layout = &doc.page->layouts.front();
  }
  return s;
}

// Gives 0 for a disposed document, 128 while the matching one is still being built and 1 once it
// is open; failing a match, the guests decide.
int IsDocumentOpen(const NMRdocument& doc, const Dossier& dossier) {
  if (doc.flags & kDocDisposed) return 0;
  if (doc.fid && SameFile(*doc.fid, dossier)) return (doc.flags & kDocBeingBuilt) ? 128 : 1;
  return doc.guests ? OwnsGuest(*doc.guests, dossier) : 0;
}

// The entry at index 0 is not counted: 3 entries are 2 pages, and an empty list gives 0.
int NumberOfPages(const NMRdocument& doc) { return std::max<int>(static_cast<int>(doc.pages.size()) - 1, 0); }

// The fraction runs from the high ppm end: with start 0 and range 10, a mark at 7.5 gives 0.25. It
// is also 0 when there is no mark or no usable axis.
double GetFirstMarkAsFraction(const NMRdocument& doc, bool vertical) {
  const std::vector<double>& marks = vertical ? doc.yMarks : doc.xMarks;
  if (marks.empty() || !doc.spectrum) return 0;
  int d = vertical ? doc.spectrum->Yindex : doc.spectrum->Xindex;
  if (d < 1 || d > 3) return 0;
  const NMRFrame& f = doc.spectrum->frame[d];
  if (f.range == 0) return 0;
  return 1 - (marks.front() - f.start) / f.range;
}

// A path of 1024 bytes or more is treated like no path at all.
std::string DocumentPath(const NMRdocument& doc) {
  if (!doc.fid || doc.fid->file.size() >= 1024) return {};
  return doc.fid->file;
}

std::string CopyDocumentTitle(const NMRdocument& doc) {
  if (doc.window) return doc.window->title();
  return doc.fid ? CreateTitle(*doc.fid, 0) : std::string();
}

void CloseWindow(DocumentWindow* window) {
  if (window) window->close();
}

void SetWindowTitle(NMRdocument& doc, const std::string& title) {
  if (doc.window) doc.window->setTitle(title);
}

PageRect GetWindowContentRect(const DocumentWindow* window) { return window ? window->contentRect() : PageRect{}; }

void SetWindowContentRect(DocumentWindow* window, const PageRect& rect) {
  if (window) window->setContentRect(rect);
}

void Refresh(NMRdocument& doc, int mask) {
  if (doc.window) RequestRedraw(doc.window, mask);
}

// A spectrum with a father records nothing. Otherwise previous is the word without this bit: 0x5
// with bit 0x2 gives performed 0x7 and previous 0x5.
void RecordPerformed(NMRdocument& doc, uint32_t bit) {
  if (!doc.spectrum || doc.spectrum->father) return;
  doc.performed |= bit;
  doc.previous = doc.performed & ~bit;
}
