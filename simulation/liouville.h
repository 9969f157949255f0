// The Liouville space of an exchanging simulation: the single-quantum coherences of all its
// spin systems (identical systems without X nuclei, one Hilbert space each).
#pragma once

#include <cstdint>
#include <memory>

struct HilbertSpace;

struct LiouvilleSpace {
  int16_t systems = 0;
  uint8_t ownSolver = 0;  // 1: the program's own complex eigen-solver (a shift was perturbed)
  HilbertSpace* spaces = nullptr;  // the first space of the simulation
};

std::unique_ptr<LiouvilleSpace> CreateLiouville(int systems, HilbertSpace* spaces);
void DisposeLiouville(std::unique_ptr<LiouvilleSpace> space);
