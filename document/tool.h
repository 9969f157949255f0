// The current tool, one for the whole program and shared by all documents: what a click or a
// drag in a document view does. Tool numbers are also the cursor codes of the tools.
#pragma once

enum ToolNumber : int {
  kToolArrow = 0,
  kToolZoom = 1,
  kToolScissors = 2,
  kToolMonitor = 3,
  kToolPeaks = 4,
  kToolDistance = 5,
  kToolIntegral = 6,
  kToolTruck = 7,
  kToolBracket = 8,
  kToolLine = 9,      // arrows
  kToolWriter = 10,   // text notes
  kToolCrossHair = 11,
  kToolCrossPeaks = 12,
};

extern int gTool;
