// A link from one document to another open document shown inside it: an overlay drawn in the
// host's insets, or a replica box of the other document's page. Guests point to documents they
// do not own, except when the host owns its overlays (document flag 0x20): those documents were
// opened for the host, have no window and go with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct NMRdocument;
struct Spectrum;
struct Dossier;

struct Guest {
  NMRdocument* document = nullptr;
  int16_t verticalOffset = 0;    // page points
  int16_t horizontalOffset = 0;  // page points
  float amplification = 1;
  uint8_t replica = 0;  // 1 a replica box, 0 an overlay
  uint8_t hidden = 0;
  std::unique_ptr<NMRdocument> adopted;  // the guest document when the host owns it
  ~Guest();
};

using GuestList = std::vector<std::unique_ptr<Guest>>;

// Frees every entry, from the last; with owned each guest document is disposed first.
void DisposeGuests(GuestList& guests, bool owned);
// 2 when a guest shows the dossier's file, else 0.
int OwnsGuest(const GuestList& guests, const Dossier& dossier);
// The spectrum of the first guest whose spectrum is 1D, or none; mode 1 also resets that guest's
// amplification to 1; mode 2 gives the guest document (through document) as well.
Spectrum* GetFirst1DSpectrum(GuestList& guests, int mode, NMRdocument** document = nullptr);
