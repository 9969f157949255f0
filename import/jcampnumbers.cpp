#include "import/jcampnumbers.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/numtext.h"

size_t NextParameter(std::string_view text, size_t pos, std::string& name) {
  while (pos < text.size()) {
    size_t at = text.find("##", pos);
    if (at == std::string_view::npos) return std::string_view::npos;
    pos = at + 2;
    if (at != 0 && text[at - 1] != '\n' && text[at - 1] != '\r') continue;  // labels begin lines
    size_t eq = text.find('=', pos);
    size_t eol = text.find('\n', pos);
    if (eq == std::string_view::npos || (eol != std::string_view::npos && eq > eol)) continue;
    name.clear();
    for (size_t i = pos; i < eq; ++i) {
      char c = text[i];
      if (c == ' ' || c == '\t' || c == '-' || c == '/' || c == '_') continue;
      name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    if (!name.empty() && name[0] == '$') continue;
    return eq + 1;
  }
  return std::string_view::npos;
}

namespace {

enum class Form { None, Affn, Sqz, Dif, Dup };

int SqzDigit(char c) {
  if (c == '@') return 0;
  if (c >= 'A' && c <= 'I') return c - 'A' + 1;
  if (c >= 'a' && c <= 'i') return -(c - 'a' + 1);
  return 99;
}
int DifDigit(char c) {
  if (c == '%') return 0;
  if (c >= 'J' && c <= 'R') return c - 'J' + 1;
  if (c >= 'j' && c <= 'r') return -(c - 'j' + 1);
  return 99;
}
int DupDigit(char c) {
  if (c >= 'S' && c <= 'Z') return c - 'S' + 1;
  if (c == 's') return 9;
  return 99;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One token of a data line.
struct Token {
  Form form = Form::None;
  double value = 0;      // the number (for DUP: the repeat count)
  double halfUnit = 0.5;  // half a unit of its last written digit (how finely it was written)
};

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r'; }

// Whether t is exactly one plain decimal number with an optional exponent ("-12", "0.0012",
// "1.5E3", "+2e-4").
bool IsPlainNumber(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digits = false;
  while (i < t.size() && IsDigit(t[i])) ++i, digits = true;
  if (i < t.size() && t[i] == '.')
    for (++i; i < t.size() && IsDigit(t[i]); ++i) digits = true;
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    if (i >= t.size() || !IsDigit(t[i])) return false;
    while (i < t.size() && IsDigit(t[i])) ++i;
  }
  return i == t.size();
}

// Whether the line holding position at is written in plain numbers only (AFFN), none of them in a
// compressed form: only there is an unsigned exponent ("1.5E3") an exponent, since in compressed
// lines "E3" is the SQZ form of 53 and "e3" of -53.
bool LineIsPlain(std::string_view t, size_t at) {
  size_t begin = t.rfind('\n', at);
  begin = begin == std::string_view::npos ? 0 : begin + 1;
  size_t end = t.find('\n', at);
  std::string_view line = t.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
  size_t comment = line.find("$$");
  if (comment != std::string_view::npos) line = line.substr(0, comment);
  size_t i = 0;
  while (i < line.size()) {
    if (IsSeparator(line[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < line.size() && !IsSeparator(line[j])) ++j;
    if (!IsPlainNumber(line.substr(i, j - i))) return false;
    i = j;
  }
  return true;
}

// Reads the digits that follow a compressed leading character (first digit given).
size_t Digits(std::string_view t, size_t i, int lead, double& value) {
  double v = std::abs(lead);
  bool negative = lead < 0;
  while (i < t.size() && IsDigit(t[i])) v = v * 10 + (t[i++] - '0');
  if (i < t.size() && t[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < t.size() && IsDigit(t[i])) {
      v += (t[i++] - '0') * scale;
      scale /= 10;
    }
  }
  value = negative ? -v : v;
  return i;
}

class Lexer {
 public:
  explicit Lexer(std::string_view t) : t_(t) {}

  // Skips separators and comments on the current line. False at a line end (consumed),
  // the end of the text or a label.
  bool skipBlanks() {
    while (i_ < t_.size()) {
      char c = t_[i_];
      if (IsSeparator(c)) {
        ++i_;
      } else if (c == '$' && i_ + 1 < t_.size() && t_[i_ + 1] == '$') {
        while (i_ < t_.size() && t_[i_] != '\n') ++i_;
      } else {
        return c != '\n' && c != '#';
      }
    }
    return false;
  }

  bool atLineEnd() const { return i_ < t_.size() && t_[i_] == '\n'; }
  bool atLabelOrEnd() const { return i_ >= t_.size() || t_[i_] == '#'; }
  void nextLine() {
    if (i_ < t_.size() && t_[i_] == '\n') ++i_;
  }
  size_t position() const { return i_; }

  // The token at the cursor (after skipBlanks returned true); false when it is broken.
  bool token(Token& tok) {
    char c = t_[i_];
    int d;
    if ((d = SqzDigit(c)) != 99) {
      tok.form = Form::Sqz;
      i_ = Digits(t_, i_ + 1, d, tok.value);
      return true;
    }
    if ((d = DifDigit(c)) != 99) {
      tok.form = Form::Dif;
      i_ = Digits(t_, i_ + 1, d, tok.value);
      return true;
    }
    if ((d = DupDigit(c)) != 99) {
      tok.form = Form::Dup;
      i_ = Digits(t_, i_ + 1, d, tok.value);
      return tok.value >= 1;
    }
    if (IsDigit(c) || c == '-' || c == '+' || c == '.') return plainNumber(tok);
    return false;
  }

 private:
  // A plain number at the cursor. An exponent is read when it is signed ("1.5E-3"), or unsigned
  // after a decimal point in a line of plain numbers only; a bare "E" or "e" after digits is
  // otherwise the SQZ form of the next value.
  bool plainNumber(Token& tok) {
    size_t j = i_;
    if (t_[j] == '-' || t_[j] == '+') ++j;
    bool digits = false, point = false;
    int decimals = 0;
    while (j < t_.size() && (IsDigit(t_[j]) || (t_[j] == '.' && !point))) {
      if (t_[j] == '.') {
        point = true;
      } else {
        digits = true;
        if (point) ++decimals;
      }
      ++j;
    }
    if (!digits) return false;
    if (j + 1 < t_.size() && (t_[j] == 'E' || t_[j] == 'e')) {
      size_t k = j + 1;
      bool sign = t_[k] == '+' || t_[k] == '-';
      if (sign) ++k;
      bool exponent = k < t_.size() && IsDigit(t_[k]) && (sign || (point && LineIsPlain(t_, i_)));
      if (exponent) {
        int e = 0;
        for (; k < t_.size() && IsDigit(t_[k]); ++k) e = std::min(e * 10 + (t_[k] - '0'), 999);
        decimals += t_[j + 1] == '-' ? e : -e;
        j = k;
      }
    }
    double v = 0;
    if (ParseDoublePrefix(t_.substr(i_, j - i_), v) != j - i_) return false;
    tok.form = Form::Affn;
    tok.value = v;
    tok.halfUnit = 0.5 * std::pow(10.0, -std::clamp(decimals, -300, 300));
    i_ = j;
    return true;
  }

  std::string_view t_;
  size_t i_ = 0;
};

// The abscissa of a line whose first ordinate is point k.
bool AbscissaAgrees(const AbscissaCheck& check, const Token& tok, int64_t k) {
  double expected = check.first + static_cast<double>(k) * check.perPoint;
  double tolerance = 0.5 * std::fabs(check.perPoint) + (check.counters ? 0 : tok.halfUnit) +
                     1e-9 * std::max(1.0, std::fabs(expected));
  return std::fabs(tok.value - expected) <= tolerance;
}

bool SameValue(double a, double b) { return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b)); }

}  // namespace

SqueezeResult SqueezedNumbers(std::string_view text, float* dest, int64_t count, int64_t step, bool skipAbscissa,
                              double factor, bool checkOverflow, const AbscissaCheck* xcheck) {
  Lexer lx(text);
  double last = 0;     // the last ordinate (before the factor)
  double lastDif = 0;  // the last difference, repeated by DUP
  Form lastForm = Form::None;
  bool lineEndedInDif = false;
  bool any = false;
  int64_t stored = 0;
  const int64_t mag = step < 0 ? -step : step;
  bool checking = false;  // past count: only looking for more ordinates
  bool overflow = false;

  auto finish = [&](SqueezeStatus status) {
    SqueezeResult r;
    r.status = status;
    r.stop = lx.position();
    r.stored = stored;
    r.overflow = overflow;
    return r;
  };
  // Stores one ordinate; true when decoding is over (count reached and no overflow check).
  auto store = [&](double v) {
    if (checking) {
      overflow = true;
      return false;
    }
    if (dest) {
      int64_t k = step >= 0 ? stored * mag : (count - 1 - stored) * mag;
      dest[k] = static_cast<float>(v * factor);
    }
    if (++stored < count) return false;
    checking = true;
    return !checkOverflow;
  };

  while (!lx.atLabelOrEnd()) {
    bool firstOrdinate = true;
    bool abscissaPending = skipAbscissa;
    Form lineLast = Form::None;
    while (lx.skipBlanks()) {
      Token tok;
      if (!lx.token(tok)) return finish(SqueezeStatus::Broken);
      if (abscissaPending) {
        abscissaPending = false;
        if (tok.form == Form::Dup || tok.form == Form::Dif) return finish(SqueezeStatus::Broken);
        if (xcheck && !AbscissaAgrees(*xcheck, tok, lineEndedInDif ? stored - 1 : stored))
          return finish(SqueezeStatus::AbscissaFailed);
        continue;
      }
      // A difference or a repeat needs a value before it.
      if ((tok.form == Form::Dif || tok.form == Form::Dup) && !any) return finish(SqueezeStatus::Broken);
      if (tok.form == Form::Dup) {
        int64_t repeats = tok.value > 1e15 ? int64_t(1e15) : static_cast<int64_t>(tok.value) - 1;
        // Never more repeats than points left (and one past them tells an overflow).
        repeats = checking ? std::min<int64_t>(repeats, 1)
                           : std::min<int64_t>(repeats, count - stored + (checkOverflow ? 1 : 0));
        for (int64_t k = 0; k < repeats; ++k) {
          if (lastForm == Form::Dif) last += lastDif;
          if (store(last)) return finish(SqueezeStatus::Complete);
        }
        lineLast = lastForm;
        firstOrdinate = false;
        continue;
      }
      double value = tok.value;
      if (tok.form == Form::Dif) {
        lastDif = tok.value;
        value = last + tok.value;
      }
      if (!std::isfinite(value) || std::fabs(value) > 3e38) return finish(SqueezeStatus::Broken);
      lastForm = tok.form;
      lineLast = tok.form;
      if (firstOrdinate && lineEndedInDif) {
        // The Y-check: the first ordinate repeats the last one of the previous line.
        firstOrdinate = false;
        if (!SameValue(value, last)) return finish(SqueezeStatus::CheckFailed);
        continue;
      }
      firstOrdinate = false;
      last = value;
      any = true;
      if (store(value)) return finish(SqueezeStatus::Complete);
    }
    lineEndedInDif = lineLast == Form::Dif;
    if (lx.atLabelOrEnd()) break;
    lx.nextLine();
  }
  return finish(checking ? SqueezeStatus::Complete : SqueezeStatus::Ended);
}

bool ReadFirstLines(std::string_view text, FirstLines& out) {
  Lexer lx(text);
  out = FirstLines{};
  for (int line = 0; line < 2; ++line) {
    if (lx.atLabelOrEnd()) return line > 0;
    bool first = true;
    int64_t values = 0;
    Form lastForm = Form::None;
    while (lx.skipBlanks()) {
      Token tok;
      if (!lx.token(tok)) return false;
      if (first) {
        (line == 0 ? out.x0 : out.x1) = tok.value;
        if (line == 1) out.twoLines = true;
        first = false;
        if (line == 1) return true;
        continue;
      }
      values += tok.form == Form::Dup ? static_cast<int64_t>(tok.value) - 1 : 1;
      if (tok.form != Form::Dup) lastForm = tok.form;
    }
    if (first && line == 0) {  // an empty line: look at the next one
      if (lx.atLabelOrEnd()) return false;
      lx.nextLine();
      --line;
      continue;
    }
    out.ordinates0 = values;
    out.endsInDif = lastForm == Form::Dif;
    if (lx.atLabelOrEnd()) return true;
    lx.nextLine();
  }
  return true;
}
