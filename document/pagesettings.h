// The preferences that page layout reads: margins, page font and default colours. They come from
// `global`, or from the factory values when no preferences record exists (headless tools).
#pragma once

#include <string>

#include "platform/color.h"

struct PageSettings {
  int leftRightMargin = 3;  // "iLeftRightMargin", points
  int topMargin = 40;       // "iTopLeftMargin", points
  int scaleOffset = 8;      // "iScaleOffset", points
  int curvesOffset = 15;    // "iCurvesOffset", points
  int fontSize = 10;        // "iFontSize", points
  int integralDigits = 3;   // "IntegralDigits"
  bool notesFromStart = false;  // "iDocNotes SinceTheStart"
  const std::string* fontName = nullptr;  // "iFontFace"; none: "Geneva"
  RGBColor color1{0, 0, 0x5000};
  RGBColor color2{0xBABA, 0, 0};
};

PageSettings CurrentPageSettings();
