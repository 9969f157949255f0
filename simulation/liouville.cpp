#include "simulation/liouville.h"

std::unique_ptr<LiouvilleSpace> CreateLiouville(int systems, HilbertSpace* spaces) {
  auto space = std::make_unique<LiouvilleSpace>();
  space->systems = int16_t(systems);
  space->spaces = spaces;
  return space;
}

void DisposeLiouville(std::unique_ptr<LiouvilleSpace>) {}
