// The sorted lists of marks: vertical (x) and horizontal (y) marks of a document, ppm values in
// ascending order.
#pragma once

#include <vector>

// -1 when a < b, 1 when b < a, else 0.
int PPMCompare(double a, double b);
// Inserts the value at its sorted place (before equal ones) and returns its index.
int InsertFloatItem(std::vector<double>& list, double value);
double GetFloatItem(const std::vector<double>& list, int index);
// The index of a mark within tolerance of ppm, or -1: the first mark not below ppm - tolerance,
// when it (rounded to single precision) lies below ppm + tolerance.
int MarkIndex(const std::vector<double>& list, double ppm, double tolerance);
