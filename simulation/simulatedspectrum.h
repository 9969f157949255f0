// The simulated spectrum of a simulation: its frame (axis) from the outermost lines, its points
// from the lines (or, with exchange, the line shape), and the calls that announce a change.
#pragma once

#include "simulation/theoric.h"

struct NMRFrame;

// The most points a simulated spectrum gets; a wider frame is sampled more coarsely.
inline constexpr int kMostSimulatedPoints = 1 << 22;

// The lines of every space and, unless the axis is kept, the frame of the spectrum (a frame of
// its own when no spectrum is attached); returns the number of lines (0 with exchange).
int MakeLines(Theoric& t);
// Fills the buffer (the frame's number of points).
void TheoricPlot(Theoric& t, std::vector<float>& buffer);
// The frame MakeLines keeps for the simulation: the attached spectrum's x dimension, or the
// theoric's own.
NMRFrame& SimulationFrame(Theoric& t);
// Frequency (Hz) of point 0 and the step (Hz per point, positive toward lower frequencies).
double FirstPointHz(Theoric& t);
double HzPerPoint(Theoric& t);

// The simulation takes the document (none headless) and the spectrum that show it.
void LivingTheory(Theoric& t, NMRdocument* doc, Spectrum& spectrum);
// Plots the points and hands them to the spectrum's display buffer.
const std::vector<float>& TheoricDataPoints(Theoric& t, Spectrum& spectrum);
// Steps one parameter by arrow keys or the wheel; returns its new value.
float IncrementValue(Theoric& t, int row, int steps);
// The 4-character label of an equivalent rate to the rate matrix element it names, times its
// user constant: the s x s matrix handed to the exchange engine.
std::vector<float> RateMatrix(const Theoric& t);
