// What several benchmarks set up alike: the offscreen widget application with the preferences,
// and a 2048 x 2048 contour map on a 1200 x 900 point page.
#pragma once

#include <memory>
#include <vector>

#include "document/nmrdocument.h"

// Makes the offscreen application (widgets included) and the preferences once.
void EnsureBenchApp();

// A 2048 x 2048 real 1H map: unit noise and 200 Gaussian cross peaks of height 500 (random
// places from seed), shown as contours (12 levels from 6, ratio 1.4) with both scales on a
// 1200 x 900 point page at zoom 1.
std::unique_ptr<NMRdocument> BenchContourMap(unsigned seed);

// A real 1H map of n x n points (plane, row after row) shown as a contour map with both scales
// on a width x height point page at zoom 1; levels, threshold and other bits are the caller's.
std::unique_ptr<NMRdocument> BenchMapDocument(std::vector<float> plane, int n, int width, int height);
