// What vosk-render does to the document before drawing it: the page it is drawn on, the page
// format, notes, marks, title and peaks it is given, and the processing it is asked for.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/nmrdocument.h"

struct RenderRequest {
  std::string input;                    // a data set, or "fixture:NAME"
  std::string pageFile, notesFile;      // property lists: a page dictionary, an array of notes
                                        // ("fixture:every-kind": one note of every kind)
  std::string font = "DejaVu Sans";     // the page font
  std::string title;                    // the optional title
  std::vector<std::string> integrate;   // "auto", or "FROM:TO" (ppm)
  std::vector<double> xMarks, yMarks;   // ppm
  std::optional<double> peaks;          // picking threshold, a fraction of the largest value shown
  bool baseline = false;
  int mode = -1;                        // plot mode of a 2D main layout
  double width = 600, height = 400;     // page area, points
};

// FROM:TO in ppm, as (high, low); none when it is not two different finite numbers.
std::optional<std::pair<double, double>> ParseRange(const std::string& text);

// Opens the input as a window-less document (a data set through the opening road, a fixture as
// a document); none after the opening road's alerts, or with a message on stderr.
std::unique_ptr<NMRdocument> OpenRenderDocument(const RenderRequest& request);

// Lays the document's page out as asked. False, with a message on stderr, when a page or notes
// file cannot be used.
bool PrepareRenderPage(NMRdocument& doc, const RenderRequest& request);
