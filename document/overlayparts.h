// The pieces of the overlay drawing, and what they share: the main layout with the frames and
// units of its axes.
#pragma once

#include "core/spectrum.h"
#include "document/page.h"
#include "platform/drawcontext.h"

struct NMRdocument;

struct OverlayFrame {
  explicit OverlayFrame(NMRdocument& doc);
  Spectrum& s;
  const Page& page;
  const Layout& L;
  const NMRFrame& xFrame;
  const NMRFrame& yFrame;  // the X frame for a 1D layout (its vertical axis is an intensity)
  bool xTime, yTime;       // the axis is still in the time domain (always yTime in 1D)
  int unit;                // the page's scale unit
};

void MultipletLabels(NMRdocument& doc, DrawContext& ctx, const OverlayFrame& o);
void CrossHair(NMRdocument& doc, DrawContext& ctx, const OverlayFrame& o);
