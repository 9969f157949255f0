// Small Varian, Jeol Delta and Jeol GX data sets written into a temporary folder, with stored
// values that encode their own position so that any wrong layout shows after decoding.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "import/fid.h"

// Appends a number of the given width in big- or little-endian order.
void PutBytes(std::string& out, uint64_t bits, int bytes, bool little);
uint64_t BitsOf(float f);
uint64_t BitsOf(double d);

// "13C", "29Si", "X", "." (index axis), "" (no nucleus).
std::string NucleusText(const NMRFrame& f);

// What format detection does to an importer's descriptor before the decoder sees it.
void FinishForTest(FID& fid, int code);

// ---- Varian: a folder with "fid", "procpar" and "text".
struct VarianSet {
  int32_t blocks = 1, traces = 1, np = 8, elementBytes = 4;
  int16_t status = 0x15;
  int32_t blockHeaders = 1;
  int32_t blockBytes = 0;    // 0: traces x np x elementBytes + 28
  int32_t storedBlocks = -1; // blocks written to the file (-1: all)
  // Block header of block b (scale, status, scan count): by default 0, the file's status, 1.
  std::function<void(int b, int16_t& scale, int16_t& status, int32_t& scans)> blockHeader;
  // Value lines of "procpar", by parameter name: {"sfrq", "1 400.1"}, {"tn", "1 \"H1\""}. Defaults
  // for a 1H 1D are added unless replaced; an empty value line drops the parameter.
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string text = "a title\n";
  bool writeProcpar = true;
};
// Stored sample k of trace t of block b: b * 1000 + t * 100 + k (small enough for 16 bits).
double VarianSample(int b, int t, int k);
// Writes the folder (created) and returns the path of its "fid".
std::string WriteVarianSet(const std::string& folder, const VarianSet& set);
// A value line for a number or a text.
std::string Num(double v);
std::string Txt(const std::string& s);

// ---- Jeol Delta: one ".jdf" file.
struct DeltaSet {
  bool little = true;
  uint8_t format = 1;                   // 1, 2 (32 x 32 tiles) or 12 (4 x 4 tiles)
  uint8_t types[2] = {3, 0};            // axis types
  uint8_t units[2] = {28, 28};          // second byte of each axis's unit pair
  uint32_t offsetStart[2] = {0, 0}, offsetStop[2] = {63, 0};
  double axisStart[2] = {0, 0}, axisStop[2] = {0.0063, 0};
  double base[2] = {400.0, 0}, zero[2] = {0.4, 0};
  std::string title = "delta title", comment = "its comment";
  std::string xDomain = "1H", yDomain;  // empty: the parameter is not written
  std::string filter;                   // "TRUE", "FALSE" or empty (not written)
  bool filterBeyondHeader = false;      // the DIGITAL_FILTER record lies past byte 3000
  std::string filterDescription;        // text put in the parameter section (at byte 3200)
  uint32_t dataStart = 4096;
  // Stored values, in file order; empty: the values of DeltaValues for the frames.
  std::vector<double> values;
  int64_t truncateTo = -1;              // file length (-1: whole)
};
// The file's values for 1D (separate halves) or tiled 2D data: part p (0 real, 1 imaginary),
// row r (0 for 1D), column c holds p * 1e6 + r * 1000 + c. Tiled data are laid out as the
// spectrometer writes them: whole tiles, an axis shorter than its last tile padded with
// kDeltaPadding, and each half of the rows of a phase-sensitive axis tiled on its own.
inline constexpr double kDeltaPadding = -12345;
double DeltaValue(int part, int64_t row, int64_t column);
std::vector<double> DeltaValues(const DeltaSet& set);
std::string WriteDeltaSet(const std::string& path, const DeltaSet& set);
// The filter description of stages with these orders and decimation factors.
std::string FilterDescription(const std::vector<int>& orders, const std::vector<int>& factors);

// ---- Jeol GX: a data file and a parameter file whose names differ in their last letter.
std::string GXParameters(const std::vector<std::pair<std::string, std::string>>& lines);
