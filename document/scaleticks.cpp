// Helpers shared by the horizontal and vertical scales.
#include "document/scaleticks.h"

#include "core/pure.h"
#include "platform/numtext.h"

namespace scaleticks {

std::string FormatLabel(const std::string& format, double value) { return FormatC(format.c_str(), value); }

const Color& GridColor(int options) {
  const bool alone = (options & (kScaleTicks | kScaleLineOnly)) == 0;
  return Pure(alone ? 6 : 2);
}

}  // namespace scaleticks
