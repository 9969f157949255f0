// Small helpers shared by the tool code.
#pragma once

#include "document/page.h"

struct NMRdocument;

// v within [low, high]; bounds that cross leave v as it is.
double SafeClamp(double v, double low, double high);
// The document's zoom, 1 when it is not a usable number.
double DocZoom(const NMRdocument& doc);
// The main layout of the current page, or none.
Layout* MainLayout(NMRdocument& doc);
// Whether the layout is 2D and its vertical dimension is transformed.
bool Transformed2D(const NMRdocument& doc, const Layout& layout);
