/*
 * Reads a file through one stdio stream whose offset is mirrored in pos_. Integer, real, byte and
 * text readers all go through read(), and skips end in seek(); both spend a step and check bounds
 * first. Any failure clears ok_, which nothing sets again, so callers may chain calls and test
 * ok() at the end.
 */
#include "import/mnovawalk.h"

#include <cstring>

#include "import/filepaths.h"

namespace {
// Reads and skips a walk may make: far more than any document needs, few enough that a file
// whose counts loop back on themselves is refused at once.
constexpr uint64_t kMostSteps = uint64_t(1) << 20;
}  // namespace

MnovaWalker::MnovaWalker(const std::string& path) {
  auto size = FileSize(path);
  if (!size) return;
  file_ = std::fopen(path.c_str(), "rb");
  size_ = *size;
  ok_ = file_ != nullptr;
}

MnovaWalker::~MnovaWalker() {
  if (file_) std::fclose(file_);
}

bool MnovaWalker::spend() {
  // Also returns false when the file never opened, which keeps the null file_ from reaching stdio.
  if (++steps_ > kMostSteps) ok_ = false;
  return ok_;
}

void MnovaWalker::seek(uint64_t position) {
  if (!spend()) return;
  if (position > size_ || std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) {
    ok_ = false;
    return;
  }
  pos_ = position;
}

bool MnovaWalker::read(void* out, size_t n) {
  // pos_ never exceeds size_, so the subtraction cannot wrap.
  if (!spend() || n > size_ - pos_ || std::fread(out, 1, n, file_) != n) {
    ok_ = false;
    std::memset(out, 0, n);
    return false;
  }
  pos_ += n;
  return true;
}

int32_t MnovaWalker::readInt() {
  uint8_t b[4];
  if (!read(b, 4)) return 0;
  return static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
}

float MnovaWalker::readReal() {
  auto bits = static_cast<uint32_t>(readInt());
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

int8_t MnovaWalker::readByte() {
  int8_t b = 0;
  read(&b, 1);
  return b;
}

void MnovaWalker::skipBytes(int64_t n) {
  if (!ok_) return;
  if (n < 0 ? static_cast<uint64_t>(-n) > pos_ : static_cast<uint64_t>(n) > size_ - pos_) {
    ok_ = false;
    return;
  }
  // A negative n works by unsigned wraparound: at 100, -8 gives 92.
  seek(pos_ + static_cast<uint64_t>(n));
}

void MnovaWalker::skipDataBlock() {
  int32_t n = readInt();
  if (n < 0) ok_ = false;
  skipBytes(n);
}

void MnovaWalker::readWStr(uint8_t (&buffer)[256]) {
  std::memset(buffer, 0, sizeof buffer);
  int32_t n = readInt();
  if (n == -1) n = 0;
  if (n < 0) {
    ok_ = false;
    return;
  }
  // With n = 300, 255 bytes are kept and 45 skipped, leaving buffer[255] zero.
  const int32_t kept = n < 255 ? n : 255;
  if (!read(buffer, static_cast<size_t>(kept))) return;
  skipBytes(n - kept);
  for (int32_t i = 0; i + 1 < kept; i += 2) std::swap(buffer[i], buffer[i + 1]);
}
