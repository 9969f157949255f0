/*
 * Runs every transform through a per-size set-up held in one process-wide cache. FFTSplit and
 * FFTSplitMany hold the cache's lock for the whole call, because they copy the caller's data
 * through the set-up's shared scratch buffer. FFTWorkArea takes the lock only to fetch a plan and
 * then runs that plan on its own memory. Planner measurements go through a wisdom file, read
 * before the first plan and rewritten after each measured set-up.
 */
#include "platform/fft.h"

#include <fftw3.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/atomicfile.h"

namespace {

struct SetUp {
  float* scratch = nullptr;  // 2n floats: re, im of each point side by side
  fftwf_plan forward = nullptr;
  fftwf_plan inverse = nullptr;
};

// A relative or empty XDG_CACHE_HOME falls back to HOME. With neither usable the path is empty,
// which turns both loading and saving off.
std::string WisdomPath() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
    base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.cache";
  else
    return {};
  return base + "/vosk/fftw-wisdom";
}

class SetUpCache {
 public:
  ~SetUpCache() { clear(); }

  // With the lock held by the caller.
  const SetUp* get(size_t n) {
    auto it = setUps_.find(n);
    if (it != setUps_.end()) return &it->second;
    SetUp s;
    if (!make(n, s)) return nullptr;
    // Map nodes do not move when other sizes are added, so the returned pointer holds until
    // clear().
    return &setUps_.emplace(n, s).first->second;
  }

  // Takes the lock itself, so a caller already holding it would deadlock: std::mutex is not
  // recursive.
  void clear() {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& [n, s] : setUps_) {
      fftwf_destroy_plan(s.forward);
      fftwf_destroy_plan(s.inverse);
      fftwf_free(s.scratch);
    }
    setUps_.clear();
  }

  std::mutex mutex;
  FFTPlanning planning = FFTPlanning::Measure;

 private:
  bool make(size_t n, SetUp& s) {
    // The size goes into an int field of fftwf_iodim; 2^30 still fits.
    if (n > size_t(1) << 30) return false;
    s.scratch = static_cast<float*>(fftwf_malloc(sizeof(float) * 2 * n));
    if (!s.scratch) return false;
    loadWisdom();
    // Measuring overwrites the arrays it plans on, so planning must come before any data is copied
    // into the scratch buffer.
    unsigned flags = planning == FFTPlanning::Measure ? FFTW_MEASURE : FFTW_ESTIMATE;
    // Both strides are 2 floats: point 3 has its real part at index 6 and its imaginary part at 7.
    fftwf_iodim dim{static_cast<int>(n), 2, 2};
    float* re = s.scratch;
    float* im = s.scratch + 1;
    // The split interface has no sign: the inverse transform exchanges the two parts.
    s.forward = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, flags);
    s.inverse = fftwf_plan_guru_split_dft(1, &dim, 0, nullptr, im, re, im, re, flags);
    // A failed set-up is released whole and not cached, so the next call for this size tries
    // again.
    if (!s.forward || !s.inverse) {
      if (s.forward) fftwf_destroy_plan(s.forward);
      if (s.inverse) fftwf_destroy_plan(s.inverse);
      fftwf_free(s.scratch);
      return false;
    }
    if (planning == FFTPlanning::Measure) saveWisdom();
    return true;
  }

  void loadWisdom() {
    if (wisdomLoaded_) return;
    // Set before reading, so a missing file is not looked for again.
    wisdomLoaded_ = true;
    std::string path = WisdomPath(), text;
    if (!path.empty() && ReadWholeFile(path, text, 1 << 24)) fftwf_import_wisdom_from_string(text.c_str());
  }

  void saveWisdom() {
    std::string path = WisdomPath();
    if (path.empty()) return;
    char* text = fftwf_export_wisdom_to_string();
    if (!text) return;
    MakeFolderPath(path.substr(0, path.rfind('/')));
    WriteFileAtomically(path, text);
    // FFTW allocates the exported string with malloc and leaves freeing it to the caller.
    std::free(text);
  }

  std::map<size_t, SetUp> setUps_;
  bool wisdomLoaded_ = false;
};

SetUpCache& Cache() {
  static SetUpCache cache;
  return cache;
}

}  // namespace

bool FFTSplit(float* re, float* im, size_t n, FFTDirection direction) {
  return FFTSplitMany(re, im, n, 1, n, direction);
}

bool FFTSplitMany(float* re, float* im, size_t n, size_t count, size_t distance, FFTDirection direction) {
  if (n == 0 || !re || !im) return false;
  // A one-point transform is the identity, so it needs no plan.
  if (n == 1 || count == 0) return true;
  SetUpCache& cache = Cache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  const SetUp* s = cache.get(n);
  if (!s) return false;
  float* buf = s->scratch;
  fftwf_plan plan = direction == FFTDirection::Forward ? s->forward : s->inverse;
  for (size_t k = 0; k < count; ++k) {
    float* r = re + k * distance;
    float* m = im + k * distance;
    for (size_t j = 0; j < n; ++j) {
      buf[2 * j] = r[j];
      buf[2 * j + 1] = m[j];
    }
    fftwf_execute(plan);
    for (size_t j = 0; j < n; ++j) {
      r[j] = buf[2 * j];
      m[j] = buf[2 * j + 1];
    }
  }
  return true;
}

namespace {

// The area a thread's last work area had, kept for its next one, so that repeated transforms do
// not fault in fresh memory each time. The largest one wins.
struct SpareArea {
  ~SpareArea() { fftwf_free(data); }
  float* data = nullptr;
  size_t floats = 0;
};
thread_local SpareArea tSpare;

}  // namespace

FFTWorkArea::FFTWorkArea(size_t n, FFTDirection direction) {
  if (n == 0) return;
  if (n > 1) {
    SetUpCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    const SetUp* s = cache.get(n);
    if (!s) return;
    plan_ = direction == FFTDirection::Forward ? s->forward : s->inverse;
    inverse_ = direction == FFTDirection::Inverse;
  }
  // The same alignment as the set-up's scratch buffer, which the plan was made on.
  if (tSpare.data && tSpare.floats >= 2 * n) {
    data_ = std::exchange(tSpare.data, nullptr);
    // Keeps the area's real capacity, which may exceed 2n. tSpare.floats is now stale, so the
    // destructor checks tSpare.data before trusting it.
    floats_ = tSpare.floats;
    return;
  }
  data_ = static_cast<float*>(fftwf_malloc(sizeof(float) * 2 * n));
  floats_ = 2 * n;
}

FFTWorkArea::~FFTWorkArea() {
  // The larger area stays as the spare and the other one is freed.
  if (data_ && floats_ > (tSpare.data ? tSpare.floats : 0)) {
    std::swap(data_, tSpare.data);
    std::swap(floats_, tSpare.floats);
  }
  fftwf_free(data_);
}

void FFTWorkArea::Transform() {
  // There is no plan for n = 1, where the data is already its own transform.
  if (!plan_) return;
  // The inverse plan was made with the two parts exchanged.
  float* re = inverse_ ? data_ + 1 : data_;
  float* im = inverse_ ? data_ : data_ + 1;
  fftwf_execute_split_dft(plan_, re, im, re, im);
}

// Affects set-ups made from now on; sizes already cached keep their plans until FFTForgetPlans.
void SetFFTPlanning(FFTPlanning planning) {
  std::lock_guard<std::mutex> lock(Cache().mutex);
  Cache().planning = planning;
}

void FFTForgetPlans() { Cache().clear(); }
