// The walk through a MestReNova document: a tree of length-prefixed blocks (32-bit big-endian
// lengths) read by position only, every length and skip checked against what the file holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// An open MestReNova file and the tools of the walk. Once a read or skip fails the walker stays
// failed and every later read gives 0.
class MnovaWalker {
 public:
  explicit MnovaWalker(const std::string& path);
  ~MnovaWalker();
  MnovaWalker(const MnovaWalker&) = delete;
  MnovaWalker& operator=(const MnovaWalker&) = delete;

  bool ok() const { return ok_; }
  uint64_t position() const { return pos_; }
  void seek(uint64_t position);
  int32_t readInt();     // 32-bit big-endian
  float readReal();      // 32-bit big-endian IEEE
  int8_t readByte();
  void skipBytes(int64_t n);  // n may be negative
  void skipDataBlock();       // a length and that many bytes
  // A wide text (byte count, -1 meaning 0, then UTF-16 big-endian) into a zeroed buffer of 256
  // bytes: its first 255 bytes at most, each whole pair swapped to little-endian order.
  void readWStr(uint8_t (&buffer)[256]);

 private:
  bool read(void* out, size_t n);
  bool spend();  // one more step of the walk; false when the walk has gone on too long

  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
  uint64_t steps_ = 0;
  bool ok_ = false;
};

// The three tools of the walk.
inline void mnovaSkipBytes(MnovaWalker& file, int64_t n) { file.skipBytes(n); }
inline void mnovaSkipDataBlock(MnovaWalker& file) { file.skipDataBlock(); }
inline void mnovaReadWStr(MnovaWalker& file, uint8_t (&buffer)[256]) { file.readWStr(buffer); }
