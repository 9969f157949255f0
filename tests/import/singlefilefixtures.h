// Small Alice, Aspect, GE, MacFID, MacNMR, XEASY and Orle-MR files written for the tests, with
// stored points that encode their own position, and the Mac sidecars (AppleDouble files with
// Finder info and a resource fork) some of them need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/detect.h"
#include "import/fid.h"
#include "core/spectrum.h"

// A header buffer of a fixed size with fields put at byte offsets.
struct HeaderBytes {
  std::string b;
  bool little = false;
  explicit HeaderBytes(size_t size, bool littleEndian = false) : b(size, '\0'), little(littleEndian) {}
  void put(size_t at, uint64_t bits, int bytes);
  void f32(size_t at, float v);
  void f64(size_t at, double v);
  void text(size_t at, const std::string& s);
};

// What opening a file the program's way gives: detection and the importer, then the decoder.
struct Opened {
  int format = kFormatUnknown;
  std::unique_ptr<FID> fid;
  Spectrum spectrum;
  int decoded = -1;  // ReadFID's status, -1 when there was no descriptor
};
Opened OpenThroughDetection(const std::string& path);

// ---- Alice: little-endian, points at `header` (real half, then imaginary half).
struct AliceSet {
  uint8_t first = 0;
  int32_t header = 1536, points = 64, refIndex = 0;
  float refPpm = 10, celsius = 25, dwell = 100;  // dwell in microseconds
  float mhz[3] = {400, 130, 0};                   // 400.13 MHz
  std::string solvent = "CDCl3", nucleus = "13C", pulse = "zg30_with_a_long";
  int16_t domain = 0;                             // 0: time domain
};
// Point k of part p (0 real, 1 imaginary).
float AliceValue(int part, int k);
std::string WriteAlice(const std::string& path, const AliceSet& set);

// ---- Aspect: 768-byte header, rows of 24-bit samples.
struct AspectSet {
  bool little = false;
  uint32_t c = 32;   // values per row
  int rows = 1;
  float width = 5000, carrier = 400.13f, start = -400;  // Hz, MHz, Hz
  std::string title = "aspect title";
  uint32_t temperature = 300;
  uint16_t word166 = 0, word238 = 0;
  int extraBytes = 0;  // bytes after the rows (fewer than a row)
};
// The six bytes of an Aspect real (the little-endian flag exchanges bytes 0/2 and 3/5).
std::string AspectBytes(double v, bool little);
int32_t AspectSample(int row, int value);
std::string WriteAspect(const std::string& path, const AspectSet& set);

// ---- GE: 876-byte header (bytes 41..43 "NMR"), points at the end.
struct GESet {
  bool big = false;
  uint16_t f = 1, points = 16, bytesPerValue = 4;
  int16_t x = 0;
  uint16_t s1 = 0, s2 = 0;
  float width = 4000;
  int32_t carrier = 1277000000;  // 0.1 Hz: 127.7 MHz
  int padding = 100;             // bytes between the header and the points
  int64_t dataValues = -1;       // -1: what the header promises
};
int32_t GEValue(int64_t k);
std::string WriteGE(const std::string& path, const GESet& set);

// ---- MacFID: a file of S bytes, Finder type "MDAT" in its "._name" sidecar.
struct MacFIDSet {
  uint64_t size = 4796 + 8192;
  double carrier = 400.13, halfWidth = 2500;
  std::string nucleus = "H1";
  uint32_t word1032 = 0;
  bool sidecar = true;
};
std::string WriteMacFID(const std::string& path, const MacFIDSet& set);

// ---- MacNMR: 2048-byte header, the points, a trailer at 8n + 2478.
struct MacNMRSet {
  uint16_t version = 9100;
  std::string title = "macnmr title";
  int32_t n = 64;
  std::string nucleus = "C13";
  double carrier = 100.6, halfWidth = 10000;
  int32_t m = 64;
  double o = 0;
};
std::string WriteMacNMR(const std::string& path, const MacNMRSet& set);

// ---- XEASY: "name.param" and "name.16".
std::string XEasyParameters(const std::vector<std::string>& lines);
std::string XEasyLine(const std::string& key, const std::string& value);  // value at column 32

// ---- Mac sidecars.
struct ResourceEntry {
  std::string type;  // four characters
  int16_t id = 0;
  std::string name;
  std::string data;
};
std::string ResourceFork(const std::vector<ResourceEntry>& resources);
// An AppleDouble file with a Finder type (when not empty) and a resource fork (when not empty).
std::string AppleDouble(const std::string& finderType, const std::string& fork);

// ---- Orle-MR: 512-byte header, points, integral table at 512 + O.
struct OrleDimension {
  int32_t points = 1, processed = 1;
  float width = 0, lowest = 0, carrier = 0;
  uint16_t quadrature = 0, mode = 0;
};
struct OrleSet {
  int32_t magic = 32;
  OrleDimension dims[3];
  uint16_t magnitude = 0, realOnly = 0;
  uint8_t tIndex = 0, baseline = 0;
  float coefficients[6] = {0, 0, 0, 0, 0, 0};
  float timeShift = 0;
  std::vector<std::pair<uint16_t, uint16_t>> integrals;
  int32_t O = -1, L = -1;  // -1: right after the points, 8 per integral
};
// A 1D spectrum of 256 points (processed size 1024), 2000 Hz wide from -400 Hz at 400 MHz.
OrleSet Orle1D();
std::string WriteOrle(const std::string& path, const OrleSet& set);
// A "Comm" note resource: content, then the 24-byte tail.
std::string OrleComment(const std::string& content, int16_t fontSizeLess3, float x, float y,
                        const int16_t box[4]);
std::string OrleArrowContent(double x, double y);
std::string OrlePhase(float zero, float first);
