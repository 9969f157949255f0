// Printing through Qt: the sheets of a print job drawn on a QPrinter (a real printer or a PDF
// file), each at its own size in points with no margins. Qt prints on the GUI thread.
#pragma once

#include <QPrinter>

#include "platform/pagedoutput.h"

// Prints pageCount sheets on the printer: before each one sizer(i) gives its size (the printer's
// page layout becomes that size, full page, no margins), then draw(ctx, i) draws it. False when
// the printer cannot be painted on, refuses a page size or a new page, or ends in error; an
// aborted job is a failure too.
bool PaintPages(QPrinter& printer, int pageCount, const PageSizer& sizer, const PageDrawer& draw);

// The printer as a paged device for the document's print routine (the printer must outlive it).
PagedDevice PrinterDevice(QPrinter& printer);
