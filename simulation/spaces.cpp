// The skeleton string and the Hilbert spaces built from it: for each system one space per total
// magnetic quantum number of its X nuclei, weighted by the multiplicity of that number.
#include <cmath>
#include <cstring>

#include "simulation/liouville.h"
#include "simulation/theoric.h"

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// One system from position `pos`; false when it is malformed.
bool ParseSystem(const unsigned char* s, size_t len, size_t& pos, SkeletonSystem& out) {
  // Taken before the skipping loop, so length also counts characters up to '@' passed over ahead
  // of the kind letter.
  const size_t start = pos;
  while (pos < len && s[pos] <= '@') ++pos;
  if (pos >= len) return false;
  out.kind = char(s[pos++]);
  if (out.kind != 'G' && out.kind != 'A' && out.kind != 'S') return false;
  int sum = 0;
  // Stops at 'X' or at the end of the string; the length test after the loop rejects both a
  // missing 'X' and missing digits. In "1G11X01" the rows are 1 and 1, with 0 X nuclei and twice
  // the spin 1.
  while (pos < len && s[pos] != 'X') {
    if (s[pos] < '1' || s[pos] > '9') return false;
    out.rows.push_back(s[pos] - '0');
    sum += s[pos++] - '0';
  }
  // 'X', the number of X nuclei and twice their spin.
  if (out.rows.empty() || pos + 3 > len || !IsDigit(s[pos + 1]) || !IsDigit(s[pos + 2])) return false;
  out.xNuclei = s[pos + 1] - '0';
  out.twiceXSpin = s[pos + 2] - '0';
  pos += 3;
  out.nuclei = out.kind == 'S' ? 2 * sum : sum;
  out.length = int(pos - start);
  return true;
}

}  // namespace

std::optional<std::vector<SkeletonSystem>> ParseSkeleton(const char* skeleton) {
  // Reads at most 512 bytes, so a result of 512 means too long, even without a terminator.
  const size_t len = strnlen(skeleton, kMaxSkeletonLength + 1);
  if (len == 0 || len > size_t(kMaxSkeletonLength)) return std::nullopt;
  const auto* s = reinterpret_cast<const unsigned char*>(skeleton);
  // One character holds the count, so counts above 9 use the characters after '9': ':' is 10 and
  // 'N' is 30.
  const int systems = s[0] - '0';
  if (systems < 1 || systems > kMaxSystems) return std::nullopt;
  std::vector<SkeletonSystem> out(static_cast<size_t>(systems));
  size_t pos = 1;
  for (SkeletonSystem& system : out)
    if (!ParseSystem(s, len, pos, system)) return std::nullopt;
  if (pos != len) return std::nullopt;
  return out;
}

namespace {

// Coefficients of (1 + x + ... + x^twiceSpin)^n.
std::vector<double> XDistribution(int n, int twiceSpin) {
  // Multiplies by the polynomial once per nucleus. For n = 2 and twiceSpin = 1 the list goes from
  // 1,0,0 to 1,1,0 to 1,2,1. With n = 0 it is the single coefficient 1.
  std::vector<double> c(size_t(n * twiceSpin + 1), 0.0);
  c[0] = 1;
  for (int k = 0; k < n; ++k) {
    std::vector<double> next(c.size(), 0.0);
    for (size_t m = 0; m < c.size(); ++m)
      for (int j = 0; j <= twiceSpin && m + j < c.size(); ++j) next[m + j] += c[m];
    c.swap(next);
  }
  return c;
}

}  // namespace

// The checks up to the memory budget leave the theoric untouched. A later failure leaves it partly
// built, and the caller has to empty it, as RenewTheoric does.
bool CreateSpaces(Theoric& t, bool exchange) {
  std::optional<std::vector<SkeletonSystem>> systems = ParseSkeleton(t.skeleton);
  if (!systems) return false;
  const bool perNucleus = !(t.flags & kTheoGlobalWidth);
  const bool spaceWidths = exchange && perNucleus;
  int total = 0;
  uint64_t bytes = 0;
  for (const SkeletonSystem& s : *systems) {
    if (s.nuclei > kMaxNucleiPerSystem) return false;
    const int count = s.xNuclei * s.twiceXSpin + 1;
    total += count;
    bytes += uint64_t(count) * HilbertSpaceBytes(s.nuclei, spaceWidths);
  }
  if (bytes > kSpaceMemoryBudget) return false;
  t.numberOfSystems = int8_t(systems->size());
  t.widths.clear();
  t.spaces.clear();
  t.spaces.resize(size_t(total));
  int first = 0;
  for (size_t i = 0; i < systems->size(); ++i) {
    const SkeletonSystem& s = (*systems)[i];
    t.firstSpace[i] = int16_t(first);
    // Widths are kept per system only without exchange; with exchange, AllocateHilbertSpace is
    // asked for room in each space instead.
    if (!exchange && perNucleus) {
      t.widths.emplace_back(size_t(s.nuclei) + 1, 0.0f);
      t.widths.back()[0] = float(s.nuclei);
    }
    const std::vector<double> c = XDistribution(s.xNuclei, s.twiceXSpin);
    double C = 0;
    for (double v : c) C += v;
    for (size_t m = 0; m < c.size(); ++m) {
      HilbertSpace& space = t.spaces[size_t(first) + m];
      if (!AllocateHilbertSpace(space, s.nuclei, spaceWidths)) return false;
      // Twice the total magnetic number, which stays an integer for half spins: two X nuclei of
      // spin 1/2 give -2, 0 and 2.
      space.Xnumber = int16_t(-s.xNuclei * s.twiceXSpin + 2 * int(m));
      // The weights of one system add up to 1 / 2^(nuclei - 1). Two nuclei with the coefficients
      // 1,2,1 (C = 4) get 1/8, 2/8 and 1/8.
      space.weight = c[m] / (std::ldexp(1.0, s.nuclei - 1) * C);
    }
    t.populations[i] = 0;
    first += int(c.size());
  }
  // Filling the tail lets the spaces of the last system also be read as the range from
  // firstSpace[i] to firstSpace[i + 1].
  for (size_t i = systems->size(); i <= size_t(kMaxSystems); ++i) t.firstSpace[i] = int16_t(total);
  if (exchange) {
    if (total != t.numberOfSystems) return false;  // exchange needs systems without X nuclei
    t.exchange = CreateLiouville(t.numberOfSystems, t.spaces.data());
    if (!t.exchange) return false;
  } else {
    t.exchange.reset();
  }
  return true;
}
