// A multiplet of the multiplet manager: name, shift, range, couplings, class and protons. The
// document holds its list ("multiplets"), absent until first used; the manager fills the record.
#pragma once

#include <memory>
#include <vector>

struct Multiplet {};

using MultipletList = std::vector<std::unique_ptr<Multiplet>>;
