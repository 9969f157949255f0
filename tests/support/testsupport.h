// Helpers shared by the tests: where the data are, temporary folders, and recording services.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

// The public vendor data sets (read-only); empty when the folder is absent.
std::string SharedDataDir();
// Small fixtures made for these tests.
std::string TestDataDir();

// Skips the current test, saying why, when the shared data folder (or a path in it) is absent.
#define REQUIRE_SHARED_DATA(relative)                                                         \
  do {                                                                                         \
    if (!SharedDataExists(relative))                                                           \
      GTEST_SKIP() << "shared data not found: " << SharedDataDir() << "/" << (relative)        \
                   << " (the real-data checks need ../shared/data beside the checkout)";      \
  } while (0)
bool SharedDataExists(const std::string& relative);
std::string SharedDataPath(const std::string& relative);

// A fresh temporary folder, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Installs recording services for the scope and restores the previous backend after.
class ScopedRecordingServices {
 public:
  ScopedRecordingServices();
  ~ScopedRecordingServices();
  RecordingServices& operator*() { return *recording_; }
  RecordingServices* operator->() { return recording_; }

 private:
  RecordingServices* recording_;
  std::unique_ptr<ServiceBackend> previous_;
};

// Pearson correlation of two series over their common length (real-data comparisons).
template <class T>
double Correlation(const std::vector<T>& a, const std::vector<T>& b) {
  const size_t n = std::min(a.size(), b.size());
  if (n == 0) return 0;
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) {
    ma += a[i];
    mb += b[i];
  }
  ma /= static_cast<double>(n);
  mb /= static_cast<double>(n);
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

// Writes bytes to a file (test fixtures); fails the test when it cannot.
void WriteTestFile(const std::string& path, const std::string& bytes);
std::string ReadTestFile(const std::string& path);
