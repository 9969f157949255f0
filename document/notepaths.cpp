/*
 * Appends outlines to a path supplied by the caller without stroking or filling, so one path can
 * collect several shapes, as the two heads of a double arrow do.
 */
#include "document/notepaths.h"

#include <algorithm>
#include <cmath>

void DrawArrowPoint(DrawPath& path, double x0, double y0, double x1, double y1, double length) {
  double dx = x1 - x0, dy = y1 - y0, d = std::hypot(dx, dy);
  // Coinciding points give no direction, and NaN or infinite distances are refused as well.
  if (!(d > 0) || !std::isfinite(d)) return;
  // The shaft's direction from the point, turned by 45 degrees each way.
  double ux = dx / d, uy = dy / d, k = std::sqrt(0.5) * length;
  // The sum of the direction and its perpendicular is the square root of 2 long, which k cancels.
  // A point at (0, 0) aimed away from (10, 0) with length 10 gets barbs ending near (7.07, 7.07)
  // and (7.07, -7.07).
  path.moveTo(x0 + k * (ux - uy), y0 + k * (uy + ux));
  path.lineTo(x0, y0);
  path.lineTo(x0 + k * (ux + uy), y0 + k * (uy - ux));
}

void RoundRectPath(DrawPath& path, const DRect& r) {
  constexpr double kHalfPi = 1.5707963267948966;
  double shorter = std::min(r.width, r.height);
  // For 100 by 20 the radius is 4 raised to 6; for a shorter side of 8 it is cut to 4 so that
  // opposite corners do not overlap.
  double radius = std::min(std::clamp(0.2 * shorter, 6.0, 32.0), shorter / 2);
  if (!(radius > 0)) {
    path.addRect(r);
    return;
  }
  double x0 = r.x + radius, x1 = r.maxX() - radius, y0 = r.y + radius, y1 = r.maxY() - radius;
  // The corners run counterclockwise from the bottom right, and the straight sides are the joins
  // between one arc's end and the next one's start.
  path.moveTo(x0, r.y);
  path.addArc(x1, y0, radius, -kHalfPi, 0, false);
  path.addArc(x1, y1, radius, 0, kHalfPi, false);
  path.addArc(x0, y1, radius, kHalfPi, 2 * kHalfPi, false);
  path.addArc(x0, y0, radius, 2 * kHalfPi, 3 * kHalfPi, false);
  path.closeSubpath();
}

void BracketPath(DrawPath& path, const DRect& r, BracketOpening open) {
  // The tick lies outside r, so a bracket covers 8 points more than its box on that side.
  constexpr double kTick = 8;
  double l = r.x, b = r.y, rt = r.maxX(), t = r.maxY();
  double mx = (l + rt) / 2, my = (b + t) / 2;
  switch (open) {
    case BracketOpening::Left:
      path.moveTo(l, t), path.lineTo(rt, t), path.lineTo(rt, b), path.lineTo(l, b);
      path.moveTo(rt, my), path.lineTo(rt + kTick, my);
      break;
    case BracketOpening::Top:
      path.moveTo(l, t), path.lineTo(l, b), path.lineTo(rt, b), path.lineTo(rt, t);
      path.moveTo(mx, b), path.lineTo(mx, b - kTick);
      break;
    case BracketOpening::Right:
      path.moveTo(rt, t), path.lineTo(l, t), path.lineTo(l, b), path.lineTo(rt, b);
      path.moveTo(l, my), path.lineTo(l - kTick, my);
      break;
    case BracketOpening::Bottom:
      path.moveTo(l, b), path.lineTo(l, t), path.lineTo(rt, t), path.lineTo(rt, b);
      path.moveTo(mx, t), path.lineTo(mx, t + kTick);
      break;
  }
}

void EllipsePath(DrawPath& path, const DRect& r) {
  // A unit circle is stretched to the half sides and then moved to the centre: a box of 40 by 20
  // at the origin gives radii 20 and 10 about (20, 10).
  DrawPath circle;
  circle.addArc(0, 0, 1, 0, 6.283185307179586, false);
  circle.closeSubpath();
  path.addPath(circle, AffineTransform::Translation(r.x + r.width / 2, r.y + r.height / 2)
                           .scaled(r.width / 2, r.height / 2));
}
