#include "document/guest.h"

#include "document/nmrdocument.h"

Guest::~Guest() = default;

void DisposeGuests(GuestList& guests, bool owned) {
  while (!guests.empty()) {
    std::unique_ptr<Guest> g = std::move(guests.back());
    guests.pop_back();
    if (g && owned && g->document) DisposeDocument(*g->document);
  }
}

int OwnsGuest(const GuestList& guests, const Dossier& dossier) {
  for (const auto& g : guests)
    if (g && g->document && g->document->fid && SameFile(*g->document->fid, dossier)) return 2;
  return 0;
}

Spectrum* GetFirst1DSpectrum(GuestList& guests, int mode, NMRdocument** document) {
  for (auto& g : guests) {
    if (!g || !g->document || !g->document->spectrum) continue;
    Spectrum* s = g->document->spectrum.get();
    if (s->Yindex != 0) continue;
    if (mode == 1) g->amplification = 1;
    if (document) *document = g->document;
    return s;
  }
  return nullptr;
}
