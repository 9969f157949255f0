// The paths of arrows and frames: arrow heads, rounded rectangles and brackets, in page
// coordinates (y up).
#pragma once

#include "platform/drawcontext.h"

// Adds the two barbs of an arrow head with its point at (x0, y0), aimed away from (x1, y1): each
// barb runs length points back from the point, 45 degrees off the shaft. The path goes from one
// barb's end through the point to the other's (a wedge when closed). Nothing when the two points
// coincide.
void DrawArrowPoint(DrawPath& path, double x0, double y0, double x1, double y1, double length);

// A rectangle with rounded corners: radius 20 % of the shorter side, between 6 and 32 points (and
// never more than half the shorter side).
void RoundRectPath(DrawPath& path, const DRect& r);

// Which side of a bracket is open.
enum class BracketOpening { Left, Top, Right, Bottom };
// Three sides of the box, open on one, and an 8-point tick from the middle of the side opposite
// the opening, pointing outward.
void BracketPath(DrawPath& path, const DRect& r, BracketOpening open);

// The ellipse inscribed in a rectangle.
void EllipsePath(DrawPath& path, const DRect& r);
