// Generated Bruker experiment folders for the importer and detection tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Parameter-file keys by name (without "##$" and "="), written in the sorted order Bruker uses.
using BrukerKeys = std::map<std::string, std::string>;

// A JCAMP-style parameter file: a header, the keys, "##END="; lines end with eol.
std::string ParameterText(const BrukerKeys& keys, const std::string& eol = "\n");

// The keys of a plausible direct dimension (1H, 400 MHz, TD as given, DSPFVS 20), with a few
// neighbouring keys that sort around the ones the importer reads.
BrukerKeys DirectKeys(int td);
// The keys of an indirect dimension (13C unless changed).
BrukerKeys IndirectKeys(int td);

// 32-bit integer samples in the given byte order.
std::string Int32Bytes(const std::vector<int32_t>& values, bool bigEndian);
std::string Float64Bytes(const std::vector<double>& values, bool bigEndian);

// Small, FID-like samples (mostly below 2^15 in magnitude): a decaying oscillation.
std::vector<int32_t> SmallSamples(size_t count, int seed = 1);
