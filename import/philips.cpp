// The Philips spectroscopy importer: a parameter text ".SPAR" beside the points ".SDAT",
// complex VAX F-floating numbers.
#include <cmath>
#include <new>

#include "import/filepaths.h"
#include "import/importers.h"
#include "import/vendorfields.h"
#include "platform/atomicfile.h"

namespace {

constexpr uint64_t kLargestParameters = uint64_t(4) << 20;  // bytes
constexpr int32_t kMostPoints = INT32_MAX / 8;

std::unique_ptr<FID> Import(const std::string& path) {
  auto data = WithExtension(path, "SDAT");
  // Both names are derived from the given path, and both files must exist before the text is read.
  auto parameters = WithExtension(path, "SPAR");
  std::string text;
  if (!data || !parameters || !IsFile(*data) || !IsFile(*parameters) ||
      !ReadWholeFile(*parameters, text, kLargestParameters))
    return nullptr;

  auto samples = IntegerAfterKey(text, "samples :");
  // The rows value lies 7 characters after the start of its key.
  auto rowsKey = KeyEnd(text, "rows :");
  // The searches are chained: the synthesizer frequency is looked for from the end of the rows
  // value, and the sample frequency from the end of the synthesizer value. The keys must therefore
  // stand in that order.
  if (!samples || !rowsKey) return nullptr;
  size_t rowsEnd = 0;
  // The key has 6 characters, so its end less 6 is its start. A key starting at 100 ends at 106,
  // and reading begins at 107.
  auto rows = IntegerAfterKey(text, "", *rowsKey - 6 + 7, &rowsEnd);
  if (!rows) return nullptr;
  size_t synthesizerEnd = 0;
  auto synthesizer = RealAfterKey(text, "synthesizer_frequency :", rowsEnd, &synthesizerEnd);  // Hz
  if (!synthesizer) return nullptr;
  auto sampleFrequency = RealAfterKey(text, "sample_frequency :", synthesizerEnd);  // Hz
  if (!sampleFrequency) return nullptr;
  if (*samples < 2 || *samples > kMostPoints || *rows < 1 || *rows > kMostPoints || !(*synthesizer > 0)) return nullptr;

  auto fid = std::make_unique<FID>();
  fid->file = *data;
  fid->version = 261;
  fid->numberType = kFloat32;
  fid->flags = kFIDVaxFloats | kFIDLittleEndian;
  // Several rows make a 2D set with the row index in frame 1 and the samples in frame 2. A single
  // row puts the samples in frame 1.
  const int d = *rows > 1 ? 2 : 1;
  if (d == 2) MakeIndexAxis(fid->frame[1], static_cast<int32_t>(*rows));
  NMRFrame& frame = fid->frame[d];
  fid->tIndex = static_cast<int8_t>(d);
  fid->FTpref[d] = 1;
  frame.pts = static_cast<int32_t>(*samples);
  frame.MHz = static_cast<float>(*synthesizer * 1e-6);
  // Hz divided by MHz gives ppm: a synthesizer at 64000000 Hz is 64 MHz, and a sample frequency of
  // 2000 Hz then spans 31.25 ppm.
  frame.range = static_cast<float>(*sampleFrequency / (*synthesizer * 1e-6));
  // A tiny positive frequency can become 0 when narrowed to float, and the quotient can overflow,
  // so the stored values are tested again.
  if (!(frame.MHz > 0) || !std::isfinite(frame.range)) return nullptr;
  if (!DataFileHoldsPoints(*fid)) return nullptr;
  return fid;
}

}  // namespace

std::unique_ptr<FID> PhilipsFile(const std::string& path) {
  try {
    return Import(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
