// Guests following an extraction of their host.
#include "document/guest.h"
#include "document/nmrdocument.h"

namespace {

bool FramesMatch(const Spectrum& s, const NMRFrame host[4]) {
  for (int f = 1; f <= 3; ++f) {
    double shift = 0;
    if (s.frame[f].pts != host[f].pts || !MatchingFrame(s.frame[f], host[f], shift)) return false;
  }
  return true;
}

// Leaves the guest's extract: with again, the parent is extracted anew with the recipe it kept.
void LeaveExtract(NMRdocument& d, bool again) {
  d.spectrum = DisposeSpectrum(std::move(d.spectrum));
  if (!d.spectrum) return;
  if (again) {
    if (auto child = SonOf(d.spectrum, nullptr, nullptr, false)) {
      d.spectrum = std::move(child);  // the child owns the parent
      return;
    }
  }
  TakeYourOldFace(d);
}

bool ExtractLike(NMRdocument& d, const std::vector<uint8_t>& recipe) {
  Page* old = d.page;
  std::unique_ptr<Spectrum> child = SonOf(d.spectrum, &recipe, old, false);
  if (!child) return false;
  d.spectrum = std::move(child);  // the child owns the parent
  std::unique_ptr<Page> page = CreateGenericPage(d.spectrum->Yindex != 0, d.pageWidth, d.pageHeight, 2);
  if (page) {
    if (old) {
      page->color1 = old->color1;
      page->color2 = old->color2;
    }
    d.page = page.get();
    d.extractPages.push_back(std::move(page));
  }
  return true;
}

}  // namespace

void ParallelExtract(GuestList& guests, const ExtractRecipe& recipe, const NMRFrame hostFrames[4]) {
  for (auto& g : guests) {
    if (!g || !g->document || (g->document->flags & kDocDisposed) || !g->document->spectrum) continue;
    NMRdocument& d = *g->document;
    const Spectrum& s = *d.spectrum;
    if (const int* mode = std::get_if<int>(&recipe)) {
      // The guest's own extract, when it has one, follows the host's leaving its extract.
      if (!s.father || !FramesMatch(*s.father, hostFrames)) continue;
      LeaveExtract(d, *mode == 0);
    } else {
      if (!FramesMatch(s, hostFrames) || !ExtractLike(d, std::get<std::vector<uint8_t>>(recipe))) continue;
    }
    HelloSpectrum(d, true);
  }
}
