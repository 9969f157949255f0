// The loaders of the text formats: they fill the decoder's buffer of n 32-bit floats from the
// open data file, positioned after the descriptor's header. 0 on success, else an error code.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct FID;

int LoadJCAMPPoints(FID& fid, std::FILE* file, float* dest, int64_t n);

// The rest of an open text file (at most limit bytes); false when it is longer or unreadable.
bool ReadRestOfFile(std::FILE* file, std::string& content, size_t limit = size_t(1) << 31);
int LoadASCIIPoints(FID& fid, std::FILE* file, float* dest, int64_t n);
