/*
 * Builds decaying complex exponentials in memory, writes them to disk as raw floats and returns a
 * descriptor that matches the file. OneD and TwoD share that path: sum the lines, apply the phase
 * errors, call Write, then fill in the frames of a fresh Descriptor. The point order in the file
 * and the frame sizes must agree, so a change to one needs the other.
 */
#include "tests/document/docfixture.h"

#include <cmath>
#include <cstring>
#include <fstream>

namespace docfixture {

namespace {

using cd = std::complex<double>;

// The carrier sits mid-range: 4000 Hz at 400 MHz around 5 ppm gives range 10 and start 0. pts is
// passed in because TwoD stores two rows per indirect point.
NMRFrame FrameOf(const Axis& a, int32_t pts) {
  NMRFrame f;
  f.pts = pts;
  f.MHz = static_cast<float>(a.MHz);
  f.range = static_cast<float>(a.swHz / a.MHz);
  f.start = static_cast<float>(a.carrierPpm - a.swHz / a.MHz / 2);
  f.mass = a.mass;
  f.atom = static_cast<uint8_t>(a.atom);
  return f;
}

void Write(const std::string& file, const std::vector<cd>& points) {
  std::ofstream out(file, std::ios::binary);
  for (const cd& z : points)
    for (double v : {z.real(), z.imag()}) {
      float f = static_cast<float>(v);
      uint32_t u;
      std::memcpy(&u, &f, 4);
      // Shifting puts the low byte first on any host, as kFIDLittleEndian promises: 1.0f is
      // written as 00 00 80 3F.
      const char b[4] = {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16),
                         static_cast<char>(u >> 24)};
      out.write(b, 4);
    }
}

std::unique_ptr<FID> Descriptor(const std::string& file) {
  auto fid = std::make_unique<FID>();
  fid->file = file;
  fid->label = "synthetic";
  fid->numberType = kFloat32;
  fid->flags = kFIDLittleEndian | kFIDLooseNativeFile | kFIDByteOrderKnown;
  for (auto& f : fid->frame) f.pts = 1;
  return fid;
}

}  // namespace

double PpmOf(const Axis& a, double hz) { return a.carrierPpm + hz / a.MHz; }

std::unique_ptr<FID> OneD(const std::string& file, const Axis& axis, const std::vector<Line>& lines, double phase0,
                          double phase1) {
  std::vector<cd> z(static_cast<size_t>(axis.points));
  for (int k = 0; k < axis.points; ++k) {
    const double t = k / axis.swHz;
    for (const Line& l : lines) z[k] += l.amplitude * std::exp(cd(-t / axis.T2, 2 * M_PI * l.hz * t));
  }
  // A first-order error across the spectrum is a time shift of phase1 / 2 pi points.
  if (phase1 != 0) {
    std::vector<cd> shifted(z.size());
    for (size_t k = 0; k < z.size(); ++k) {
      // Evaluating the formula again, not interpolating, keeps fractional shifts exact. With
      // phase1 = 2 pi, point 0 falls at t < 0 and is zero, and point 1 takes the old point 0.
      const double t = (k - phase1 / (2 * M_PI)) / axis.swHz;
      for (const Line& l : lines)
        shifted[k] += t < 0 ? 0.0 : l.amplitude * std::exp(cd(-t / axis.T2, 2 * M_PI * l.hz * t));
    }
    z.swap(shifted);
  }
  for (cd& v : z) v *= std::exp(cd(0, phase0));
  Write(file, z);
  auto fid = Descriptor(file);
  fid->frame[1] = FrameOf(axis, axis.points);
  fid->FTpref[1] = 1;
  fid->tIndex = 1;
  fid->Xindex = 1;
  return fid;
}

std::unique_ptr<FID> TwoD(const std::string& file, const Axis& direct, const Axis& indirect,
                          const std::vector<std::pair<Line, Line>>& lines, double phase0) {
  const int n2 = direct.points, n1 = indirect.points;
  std::vector<cd> z(static_cast<size_t>(2 * n1) * n2);
  for (int k1 = 0; k1 < n1; ++k1) {
    const double t1 = k1 / indirect.swHz;
    for (const auto& [l2, l1] : lines) {
      const cd e1 = l1.amplitude * std::exp(cd(-t1 / indirect.T2, 2 * M_PI * l1.hz * t1));
      for (int k2 = 0; k2 < n2; ++k2) {
        const double t2 = k2 / direct.swHz;
        const cd e2 = l2.amplitude * std::exp(cd(-t2 / direct.T2, 2 * M_PI * l2.hz * t2)) * std::exp(cd(0, phase0));
        // Cosine and sine rows alternate, with the direct dimension running fastest: for n2 = 4,
        // k1 = 1 fills the rows starting at 8 and 12. A line's strength is the product of its two
        // amplitudes.
        z[static_cast<size_t>(2 * k1) * n2 + k2] += e1.real() * e2;
        z[static_cast<size_t>(2 * k1 + 1) * n2 + k2] += e1.imag() * e2;
      }
    }
  }
  Write(file, z);
  auto fid = Descriptor(file);
  fid->frame[2] = FrameOf(direct, n2);
  fid->frame[1] = FrameOf(indirect, 2 * n1);
  fid->FTpref[2] = 1;
  fid->FTpref[1] = 4;  // States
  fid->tIndex = 2;
  fid->Xindex = 2;
  fid->Yindex = 1;
  return fid;
}

}  // namespace docfixture
