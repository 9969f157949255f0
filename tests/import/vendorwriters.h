// Test-only writers of small NMRPipe, MestReNova, ParaVision, Spinsight, Tecmag, Nuts, Siemens,
// Philips and SIMPSON data sets, and the road a user's file takes: format detection, then the
// point decoder.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/spectrum.h"
#include "import/detect.h"

// A file opened the user's way: FillDossier, ReadXFile (alerting), then ReadFID when a descriptor
// came back (status -1 when none did).
struct OpenedFile {
  XFileResult result;
  Spectrum spectrum;
  int status = -1;
};
OpenedFile OpenAsUser(const std::string& path);

// Big-endian writer of the block tree of a MestReNova document.
class BigEndianBytes {
 public:
  BigEndianBytes& Int(int32_t v);
  BigEndianBytes& Real(float v);
  BigEndianBytes& Byte(int8_t v);
  BigEndianBytes& Raw(const std::string& bytes);
  BigEndianBytes& Fill(size_t n, char c = 'z');
  // A length and its content.
  BigEndianBytes& Block(const std::string& content = "");
  // A byte count and UTF-16 big-endian text (ASCII letters), or a given count of such bytes.
  BigEndianBytes& WideText(const std::string& ascii, int32_t byteCount = -2);
  const std::string& str() const { return b_; }

 private:
  std::string b_;
};

// ---- NMRPipe: a 2048-byte header of floats (words by number) and float points.
std::string PipeFileBytes(const std::map<int, float>& words, const std::vector<float>& points, bool little);

// ---- MestReNova.
struct MnovaSlot {
  std::string nucleus;         // empty: no nucleus text
  int32_t nucleusBytes = -2;   // the wide text's byte count (-2: twice the letters)
  float lowest = 0, MHz = 0, width = 0, time = 0;  // Hz, MHz, Hz, time value
  int32_t points = 0;
};
struct MnovaRecord {
  int32_t dimensions = 1;
  int8_t realOnly = 0;
  int32_t tIndex = -1;         // -1: not stated in the record
  std::array<MnovaSlot, 7> slots{};
  bool hasPoints = true;
  int8_t dataFlags = 1;        // 1: little-endian points
  std::vector<float> points;
};
struct MnovaDocument {
  std::vector<std::vector<int32_t>> pages = {{109}};  // item types per page
  MnovaRecord processed, timeDomain;
  int32_t processedTIndex = 0;  // written after the two records
};
std::string MnovaBytes(const MnovaDocument& doc);

// ---- Tecmag NT-NMR.
struct TecmagSet {
  int32_t points[3] = {8, 1, 1};
  double channels[4] = {400.13, 0, 0, 0};  // MHz
  double reference = 0;                     // Hz
  double widths[3] = {2000, 0, 0};          // Hz (half the spectral width)
  std::string names[3] = {"H1", "", ""};
  int32_t processedMarker = 0;
};
// Complex point k of the file: (k, -k).
std::string TecmagBytes(const TecmagSet& set);

// ---- Siemens: the header keys given in order (empty value: key left out), then points.
std::string SiemensBytes(const std::vector<std::pair<std::string, std::string>>& keys, int64_t complexPoints);

// ---- Philips: the SPAR text for samples and rows; the SDAT of VAX floats 1.0, -2.0 repeated.
std::string PhilipsParameters(int samples, int rows, double synthesizerHz, double sampleHz);
std::string PhilipsPoints(int64_t complexPoints);

// ---- Nuts: the 4096-byte header and complex points (k, k + 0.5).
std::string NutsBytes(int32_t points, int32_t domain, float widthHz, float MHz, float offsetHz);

// ---- SIMPSON: the header lines and pairs (k, -k).
std::string SimpsonText(const std::string& headerLines, int64_t pairs);

// ---- Spinsight: a folder with "data" (floats (k, -k), real and imaginary halves), "proc", "acq".
void WriteSpinsightFolder(const std::string& folder, int al, int al2, int datatype);

// ---- ParaVision: an experiment folder with "acqp" (acquisition size first) and a 32-bit "fid".
std::string ParaVisionAcqp(int td, int secondSize = 0);
void WriteParaVisionFolder(const std::string& folder, const std::string& acqp, int complexPoints);
