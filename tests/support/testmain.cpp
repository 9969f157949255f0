// The main of every test executable: headless Qt, sanitizer options, resources of the checkout.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fft.h"
#include "tests/support/shareddataguard.h"

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:detect_leaks=1"; }
// Font configuration keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VOSK_RESOURCES", VOSK_RESOURCE_DIR_FOR_TESTS, 0);
  // Keep tests away from the user's own settings.
  setenv("XDG_CONFIG_HOME", "/tmp/vosk-test-config", 1);
  setenv("XDG_CACHE_HOME", "/tmp/vosk-test-cache", 1);
  // Tests time nothing: estimated FFT plans are made at once (the FFT tests measure their own).
  SetFFTPlanning(FFTPlanning::Estimate);
  ::testing::InitGoogleTest(&argc, argv);
  AddSharedDataGuard();
  return RUN_ALL_TESTS();
}
