/*
 * Holds one answerer for the whole process and turns its reply into nucleus codes and axis
 * centres. AskTheUser works out the defaults first, since they serve both when nothing is
 * installed and when a row's code is out of range.
 */
#include "import/varianaxes.h"

#include <cmath>
#include <utility>

namespace {

VarianAxisAnswerer& Installed() {
  static VarianAxisAnswerer answerer;
  return answerer;
}

}  // namespace

VarianAxisAnswerer SetVarianAxisAnswerer(VarianAxisAnswerer answerer) {
  return std::exchange(Installed(), std::move(answerer));
}

VarianAxisAnswer DefaultVarianAxisAnswer(const VarianAxisQuestion& question) {
  VarianAxisAnswer answer;
  int first = kVarianObserve;
  for (int i = 0; i < 3; ++i)
    if (!question.nuclei[i].empty()) {
      first = i;
      break;
    }
  // With "tn" empty and "dn" set, all three rows get 1; with every text empty they get 0.
  answer.codes.fill(first);
  return answer;
}

void AskTheUser(int n, int codes[3], float centres[3], const std::array<std::string, 3>& nuclei) {
  VarianAxisQuestion question;
  question.n = n;
  question.nuclei = nuclei;
  const VarianAxisAnswer fallback = DefaultVarianAxisAnswer(question);
  VarianAxisAnswer answer = Installed() ? Installed()(question) : fallback;
  for (int i = 0; i < n && i < 3; ++i) {
    int c = answer.codes[i];
    codes[i] = c >= kVarianObserve && c <= kVarianSecondDecoupler ? c : fallback.codes[i];
    float centre = answer.centres[i];
    centres[i] = std::isfinite(centre) ? centre : 0.0f;
  }
}
