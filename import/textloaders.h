// The loaders of the text formats: they fill the decoder's buffer of n 32-bit floats from the
// open data file, positioned after the descriptor's header. 0 on success, else an error code.
#pragma once

#include <cstdint>
#include <cstdio>

struct FID;

int LoadJCAMPPoints(FID& fid, std::FILE* file, float* dest, int64_t n);
int LoadASCIIPoints(FID& fid, std::FILE* file, float* dest, int64_t n);
