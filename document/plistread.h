// Checked reads of the dictionaries of saved pages, page formats and notes. Those come from
// files, the user defaults and a clipboard any process can write: every required key must be
// there with its type, numbers finite and in range, or the reader fails and the caller makes
// nothing. Integer and real nodes both read for a number key.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/plist.h"

class DictReader {
 public:
  explicit DictReader(const PValue& dict) : d_(dict), ok_(dict.isDict()) {}

  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  bool has(std::string_view key) const { return d_.find(key) != nullptr; }

  // A finite number that fits a float (single) or a double.
  float single(std::string_view key) { return static_cast<float>(number(key, true)); }
  double real(std::string_view key) { return number(key, false); }
  // An integral number within [lo, hi]; a real is truncated toward zero.
  int64_t integer(std::string_view key, int64_t lo, int64_t hi) {
    const PValue* v = d_.find(key);
    int64_t i = 0;
    if (!v || !v->isNumber() || !v->getInteger(i) || i < lo || i > hi) {
      ok_ = false;
      return lo < 0 && hi > 0 ? 0 : lo;
    }
    return i;
  }
  bool boolean(std::string_view key) {
    bool b = false;
    const PValue* v = d_.find(key);
    if (!v || !v->getBool(b)) ok_ = false;
    return b;
  }
  // Absent: false; present: a boolean.
  bool optionalBoolean(std::string_view key) { return has(key) && boolean(key); }
  const std::string& string(std::string_view key) {
    static const std::string kEmpty;
    const std::string* s = d_.stringFor(key);
    if (!s) ok_ = false;
    return s ? *s : kEmpty;
  }
  const PValue& array(std::string_view key) {
    static const PValue kNone;
    const PValue* v = d_.find(key);
    if (!v || !v->isArray()) {
      ok_ = false;
      return kNone;
    }
    return *v;
  }

  // An element of an array as a finite number.
  static bool Element(const PValue& array, size_t i, double& out, bool single) {
    const PValue& v = array.at(i);
    if (!v.isNumber() || !v.getReal(out)) return false;
    return single ? std::isfinite(static_cast<float>(out)) : std::isfinite(out);
  }

 private:
  double number(std::string_view key, bool single) {
    const PValue* v = d_.find(key);
    double r = 0;
    if (!v || !v->isNumber() || !v->getReal(r) || !(single ? std::isfinite(static_cast<float>(r)) : std::isfinite(r))) {
      ok_ = false;
      return 0;
    }
    return r;
  }

  const PValue& d_;
  bool ok_;
};
