/*
 * Keeps a host's list of guest entries: adds them, drops them, frees them and changes their
 * offsets and scale. New entries go in at the head, so the front is the newest guest, the one
 * ModifyGuest changes, while stacking counts from the back. An entry refers to its document by a
 * plain pointer, so a document that goes away must first pass through ForgetGuestEverywhere, or
 * other hosts keep a dangling pointer.
 */
#include "document/guest.h"

#include <algorithm>

#include "core/preferences.h"
#include "document/nmrdocument.h"
#include "document/saveddocument.h"

// Defined here and not in the header, where NMRdocument is only declared: destroying the adopted
// pointer needs the complete type.
Guest::~Guest() = default;

int AddGuest(NMRdocument& host, NMRdocument& other) {
  if (&other == &host || !other.window || (other.flags & kDocReplicaContainer)) return 0;
  if (!host.guests) host.guests.emplace();
  for (const auto& g : *host.guests)
    if (g && g->document == &other) return 0;
  auto g = std::make_unique<Guest>();
  g->document = &other;
  g->verticalOffset = g->horizontalOffset = 40;
  g->amplification = 1;
  g->replica = 1;
  host.guests->insert(host.guests->begin(), std::move(g));
  Refresh(host, 3);
  return 1;
}

void AdoptGuest(NMRdocument& host, std::unique_ptr<NMRdocument> other) {
  if (!other || other.get() == &host) return;
  if (!host.guests) host.guests.emplace();
  auto g = std::make_unique<Guest>();
  // The plain pointer is taken before the move, which leaves other empty.
  g->document = other.get();
  g->adopted = std::move(other);
  g->amplification = 1;
  host.guests->insert(host.guests->begin(), std::move(g));
  host.flags |= kDocOwnsOverlays;
}

int ForgetGuest(GuestList& guests, const NMRdocument* doc) {
  auto it = std::find_if(guests.begin(), guests.end(), [doc](const auto& g) { return g && g->document == doc; });
  if (it == guests.end()) return 0;
  // Erasing the entry also destroys the document when the entry holds it in adopted, so doc must
  // not be dereferenced after this.
  guests.erase(it);
  return 1;
}

void ForgetGuestEverywhere(const NMRdocument& doc) {
  ForgetHitReplica(doc);
  for (NMRdocument* other : gDocuments) {
    if (!other || other == &doc || !other->guests) continue;
    // AddGuest refuses duplicates but GuestFromProperty does not look for them, so removal repeats
    // until no entry is left, with one redraw at the end.
    bool forgot = false;
    while (ForgetGuest(*other->guests, &doc)) forgot = true;
    if (forgot) Refresh(*other, 1);
  }
}

void DisposeGuests(GuestList& guests, bool owned) {
  while (!guests.empty()) {
    // The entry leaves the list before its document is saved or disposed, so code reached from
    // those calls no longer finds it here. An adopted document is freed when g goes out of scope,
    // even without owned.
    std::unique_ptr<Guest> g = std::move(guests.back());
    guests.pop_back();
    if (!g || !owned || !g->document || (g->document->flags & kDocDisposed)) continue;
    if (global && global->has(kPrefAutoSaving)) SaveDocument(*g->document);
    DisposeDocument(*g->document);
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

// SetProgressiveOffset gives the last entry exactly one step, so after stacking this reads the
// step back.
int FirstOffset(const GuestList& guests) { return guests.empty() || !guests.back() ? 0 : guests.back()->verticalOffset; }

void SetProgressiveOffset(GuestList& guests, int step) {
  int k = 0;
  // With step 10 and three guests, the last gets 10, the middle one 20 and the first 30. A null
  // entry uses up no step.
  for (auto it = guests.rbegin(); it != guests.rend(); ++it)
    if (*it) (*it)->verticalOffset = static_cast<int16_t>(std::clamp(++k * step, -32768, 32767));
}

void ModifyGuest(GuestList& guests, float factor, int dx) {
  if (guests.empty() || !guests.front()) return;
  Guest& g = *guests.front();
  g.horizontalOffset = static_cast<int16_t>(std::clamp(g.horizontalOffset + dx, -32768, 32767));
  if (factor == 1) return;
  if (g.replica) {
    if (g.document) ResizeUfo(*g.document, 0, factor > 1 ? 65 : 63);
  } else {
    g.amplification *= factor;
  }
}
