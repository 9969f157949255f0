// Pages and their layouts. A Page is one printable sheet; its first Layout is the main plot and
// the others are insets drawn on the same sheet. Each layout holds the box in which one view of
// the spectrum is drawn, its scales and plot mode, and one LayoutAxis per displayed dimension.
//
// Page coordinates are typographic points with the origin at the bottom-left corner of the sheet
// and y growing upward (only note boxes count from the top-left corner, y downward). On a page ppm
// grows from right to left; on the vertical axis of a 2D plot the lowest visible ppm is at the top.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/integralregion.h"
#include "core/layoutaxis.h"
#include "platform/color.h"

struct Spectrum;
struct IntegralRegion;

// A point and a rectangle in page points.
struct PagePoint {
  double x = 0, y = 0;
};
struct PageRect {
  double x = 0, y = 0;           // origin (bottom-left corner)
  double width = 0, height = 0;
};

// Bits of Layout::mode. The plot mode (mode & kPlotModeMask) is used by 2D layouts only.
enum LayoutMode : uint32_t {
  kPlotModeMask = 0x7,
  kModeXAxis = 0x8,                 // draw the horizontal scale
  kModeYAxis = 0x10,                // draw the vertical scale
  kModeScaleOnTop = 0x20,           // horizontal scale above the box
  kModeScaleOnLeft = 0x40,          // vertical scale at the left of the box
  kModeGrid = 0x80,                 // grid lines at the scale ticks
  kModeClip = 0x100,                // clip the spectrum to its box
  kModeSameMmPerPpm = 0x200,        // both axes get the same points per ppm
  kModeHideScaleUnit = 0x400,       // no unit name at the scale
  kModeMoreScaleLabels = 0x800,     // denser scale labels
  kModeIntegralValues = 0x1000,     // integral values under the spectrum
  kModeIntegralCurves = 0x2000,     // running-integral curves
  kModeFrequencies = 0x4000,        // peak labels
  kModeLabels = 0x8000,             // notes anchored to the spectrum
  kModeNotes = 0x10000,             // free notes
  kModeHzLabels = 0x20000,          // peak labels in Hz
  kModeShowWidths = 0x40000,        // peak widths in labels and peak lists
  // Run-time bits, never stored.
  kModeAutoScalePending = 0x80000,  // the next drawing sets the threshold from the data
  kModeIntegralValuesHidden = 0x100000,
  kModeIntegralsOneRow = 0x200000,
  kModeMiniature = 0x400000,        // page thumbnail: no room for integral values
};

enum PlotMode : uint32_t {
  kFastPlot = 0,
  kContourMap = 1,
  kGradientContours = 2,
  kStackedPlot = 3,
  kWhiteWashed = 4,
  kArrayedPlot = 5,
  kMosaic = 6,
};

struct Layout {
  PageRect box;          // plotting box in page points; 1D: box.y is the zero-intensity baseline
  float mainscale = 0;   // y of the horizontal scale line
  float auxscale = 0;    // 2D: x of the vertical scale; 1D: y of the row of integral values
  float threshold = 0;   // 1D: intensity per point; 2D contours and images: lowest level;
                         // 2D stacked and arrayed: vertical amplification of each trace
  float ratio = 0;       // 2D: ratio of successive contour levels; 1D: integral amplification
  float hproj = 0;       // amplification of the horizontal projection or trace
  float vproj = 0;       // amplification of the vertical projection or trace
  float Z = 0;           // 2D/3D: ppm of the displayed plane; 1D: integral curve height, points
  uint32_t mode = 0;     // LayoutMode bits
  int8_t ContourLev[2] = {0, 0};  // positive and negative contour levels
  LayoutAxis X;          // horizontal axis
  LayoutAxis Y;          // vertical axis; no fragments in a 1D layout

  bool is2D() const { return !Y.values.empty(); }
  uint32_t plotMode() const { return mode & kPlotModeMask; }
};

struct Page {
  uint16_t width = 0, height = 0;  // sheet size, points
  std::string font;                // PostScript name of the page font
  uint8_t fontSize = 0;            // points
  uint8_t insetCount = 0;          // layouts.size() - 1
  uint8_t scaleUnit = 0;           // 0 points, 1 Hz, 2 ppm
  uint8_t integralDigits = 0;
  float normalization = 0;         // factor applied to integral values
  RGBColor color1;                 // 1D trace, positive contours
  RGBColor color2;                 // negative contours, integrals, second traces
  std::vector<Layout> layouts;     // insetCount + 1 records; element 0 is the main plot. They
                                   // move when insets are added, removed or rotated.
  uint8_t insetMode = 0;           // 1 while the user edits insets; never stored
};

inline constexpr int kMaxInsetCount = 255;

// A new page with one main layout, laid out for the sheet. dimensionality is that of the raw data
// (1 with is2D: an arrayed 1D experiment, shown stacked). None when memory runs out.
std::unique_ptr<Page> CreateGenericPage(bool is2D, int width, int height, int dimensionality);
// Page font and size from the preferences.
void GenericFont(Page& page);
// A deep copy; with mainOnly the main plot alone, showing its first fragment on each axis.
// None when memory runs out.
std::unique_ptr<Page> PageClone(const Page& page, bool mainOnly);
// Destroys a page (none is accepted).
void DisposePage(std::unique_ptr<Page> page);
// Frees the fragment lists of a layout.
void DisposeLayout(Layout& layout);

// Lays the box and scales of a layout out on a W x H sheet for a page font of fontSize points;
// a negative fontSize asks for a full reset for the size |fontSize|. Returns the font size
// actually used (smaller on sheets too small for it).
int ResizeLayout(Layout& layout, int W, int H, int fontSize);
// Scales an inset by sx horizontally and sy vertically, keeping the look of its trace.
void ResizeInset(Layout& layout, double sx, double sy);
// The page takes a new sheet size: the main plot follows the size change, insets scale.
void UpdatePageSize(Page& page, int W, int H);
void ResetContourLevels(Layout& layout);
// Splits the main plot: how 1 two rows, 2 two columns, 3 three columns. False (page unchanged)
// for another how, when the page would pass 255 insets, or when memory runs out.
bool SplitPlot(Page& page, int how);
// Keys '7' and '9' rotate which layout is first (forward, backward); any other key toggles the
// inset mode.
void RotateInsets(Page& page, char key);
// In inset mode removes the first layout, otherwise every inset.
void RemoveInsets(Page& page);

// Re-referencing: adds delta ppm to the axis that shows dimension (or to Z of a 2D layout).
void ShiftLimits(Layout& layout, int dimension, double delta);
void ShiftPageValues(Page& page, int dimension, double delta);
// Horizontal shift in points of the trace drawn at height y of a stacked or white-washed plot.
double Skewness(const Layout& layout, double y);

// Fits every layout's axes to the spectrum's windows, sets the displayed plane of a 3D spectrum
// and the spectrum's drawing colours. 0, or -108 when memory runs out.
int FitPageToSpectrum(Page& page, Spectrum& spectrum);
