// Paged outputs of the drawing layer: a PDF document made in memory and a print job on a paged
// device (a printer, a PDF file), both drawn page by page into drawing contexts whose base is the
// page in points. The program installs the PDF maker of its drawing backend; without one the
// pages are drawn into recording contexts and no PDF comes out, which keeps the drawing itself
// testable headless.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/drawcontext.h"

// A sheet size in points.
struct PageSize {
  double width = 0, height = 0;
};

// Draws page `page` (counted from 0) into the context.
using PageDrawer = std::function<void(DrawContext& ctx, int page)>;

// A PDF of pageCount pages of width x height points; empty when it cannot be made.
using PDFMaker = std::function<std::vector<uint8_t>(double width, double height, int pageCount, const PageDrawer& draw)>;
// Installs a maker (none: the recording default) and returns the previous one.
PDFMaker InstallPDFMaker(PDFMaker maker);
std::vector<uint8_t> MakePDF(double width, double height, int pageCount, const PageDrawer& draw);

// Called before sheet `page` is begun: makes it ready and gives its size.
using PageSizer = std::function<PageSize(int page)>;
// Prints pageCount sheets, each begun at the size sizer gives and then drawn; false when the
// device could not be painted on, failed on the way or the job was cancelled.
using PagedDevice = std::function<bool(int pageCount, const PageSizer& sizer, const PageDrawer& draw)>;
