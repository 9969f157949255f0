// Small readers shared by the vendor importers: numbers at fixed offsets of a header read into
// memory, text keys found by a plain substring search, the index axis of an arrayed series, and
// the check that a data file holds what a descriptor promises.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/fid.h"

// Numbers at byte offset at of a header; none when they do not lie within it.
std::optional<uint32_t> HeaderU32(std::string_view header, size_t at, bool little);
std::optional<float> HeaderF32(std::string_view header, size_t at, bool little);
std::optional<double> HeaderF64(std::string_view header, size_t at, bool little);

// The position just after the first occurrence of key in text at or after from; none when absent.
std::optional<size_t> KeyEnd(std::string_view text, std::string_view key, size_t from = 0);
// The decimal number written just after key (blanks allowed before it), searched from from; none
// when the key is absent or no finite number follows it. end, when given, receives the position
// after the number.
std::optional<double> RealAfterKey(std::string_view text, std::string_view key, size_t from = 0, size_t* end = nullptr);
std::optional<int64_t> IntegerAfterKey(std::string_view text, std::string_view key, size_t from = 0,
                                       size_t* end = nullptr);

// A count read as a float or an integer that must be a whole number from lowest to highest.
std::optional<int32_t> WholeCount(double value, int32_t lowest, int32_t highest);

// An index axis of n rows: an arrayed series shown by row number.
void MakeIndexAxis(NMRFrame& frame, int32_t n);

// Bytes the descriptor's points take on disk (header included), from its frames, sample format
// and real-only flag; none when the count overflows.
std::optional<uint64_t> PromisedBytes(const FID& fid);
// Whether the data file holds at least the bytes the descriptor promises.
bool DataFileHoldsPoints(const FID& fid);
