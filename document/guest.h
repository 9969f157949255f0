// A link from one document to another open document shown inside it: an overlay drawn in the
// host's insets, or a replica box of the other document's page. Guests point to documents they
// do not own, except when the host owns its overlays (document flag 0x20): those documents were
// opened for the host, have no window and go with it. A guest opened for its host from a saved
// document is held by its entry (adopted) whatever that flag says.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/spectrum.h"
#include "platform/plist.h"

struct NMRdocument;
struct Dossier;
struct Layout;
class DrawContext;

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

// ---- the list ----
// A replica box of another document that has a window and is not a container, at the head of
// the list (offsets 40, 40): 1; 0 when it has no window, is a container, is the host or is
// already a guest.
int AddGuest(NMRdocument& host, NMRdocument& other);
// An overlay of a window-less document opened for the host, which takes it over (flag 0x20).
// Nothing when other is the host.
void AdoptGuest(NMRdocument& host, std::unique_ptr<NMRdocument> other);
// 1 when the entry of doc was removed and freed.
int ForgetGuest(GuestList& guests, const NMRdocument* doc);
// Every open document forgets doc as a guest; those that showed it redraw.
void ForgetGuestEverywhere(const NMRdocument& doc);
// Frees every entry, from the last; with owned each guest document is disposed first (saved
// before when the preference "iAutoSaving" is set).
void DisposeGuests(GuestList& guests, bool owned);
// 2 when a guest shows the dossier's file, else 0.
int OwnsGuest(const GuestList& guests, const Dossier& dossier);
// The spectrum of the first guest whose spectrum is 1D, or none; mode 1 also resets that guest's
// amplification to 1; mode 2 gives the guest document (through document) as well.
Spectrum* GetFirst1DSpectrum(GuestList& guests, int mode, NMRdocument** document = nullptr);
// Vertical offset of the last entry; 0 for an empty list.
int FirstOffset(const GuestList& guests);
// Stacks the overlays: from the last entry to the first, offsets step, 2 step, 3 step ...
void SetProgressiveOffset(GuestList& guests, int step);
// On the first entry: horizontal offset += dx; with factor other than 1 a replica box is resized
// by 65/64 (factor > 1) or 63/64, an overlay's amplification multiplied by factor.
void ModifyGuest(GuestList& guests, float factor, int dx);

// ---- saved links ("links") ----
// The guests of the saved links of host: each link's path is resolved below the host's data
// path and opened through ProcessFile; a link that cannot be resolved or opened is dropped
// (counted in dropped). owned: in, the saved "owns its overlays"; out, whether the guests are
// owned overlays (more than 20 links, and at least one opened).
GuestList GuestFromProperty(const PValue& links, NMRdocument& host, bool& owned, int* dropped = nullptr);
PValue GuestsToProperty(const GuestList& guests, const std::string& hostPath);
// The guest path of a link: the host path less levelsUp trailing components, then subPath.
// None unless 1 <= levelsUp < the number of "/" in the host path and subPath is "/" followed by
// plain names (no "", ".", ".." or NUL).
std::optional<std::string> GuestPath(const std::string& hostPath, int64_t levelsUp, const std::string& subPath);
// The link to guestPath from hostPath: levels up and sub-path; none when the two share no folder.
std::optional<std::pair<int, std::string>> GuestLink(const std::string& hostPath, const std::string& guestPath);
// The document core's own opening of a guest's file: an open document that shows it, else a new
// window-less document (made for the caller).
struct OpenedDocument;
OpenedDocument OpenGuestDocument(const std::string& path, int mode, NMRdocument* host);

// ---- axes ----
// Same isotope, frequencies within 1 % and widths within 5 % of b's; shift = difference of the
// centres (ppm).
bool MatchingFrame(const NMRFrame& a, const NMRFrame& b, double& shift);
// Any of frames 3, 2, 1 of the document's spectrum matches frame.
bool MatchingWindow(const NMRdocument& doc, const NMRFrame& frame, double& shift);
// Whether a 1D guest belongs to the host's vertical axis.
bool BetterVertical(const NMRFrame& hostX, const NMRFrame& hostY, const Spectrum& guest);
// The last path component of the document title (without "/pdata/1"), at most 31 bytes.
std::string NameOfSpectrum(const NMRdocument& doc);
// The host, then its guests from the last to the first, of the wanted dimensionality (with oneD:
// 1D spectra of the host's X nucleus and of 0.5 to 2 times its ppm per point); the count.
int GetNamedSpectra(NMRdocument& doc, bool oneD, std::vector<Spectrum*>& spectra, std::vector<std::string>& names,
                    std::vector<double>& amplifications);
// The amplification that gives a guest's intensities the inset's scale; 1 for a 2D guest on a
// 1D inset or when the guest's scale comes out 0. host is the host's spectrum (its axes decide
// whether a 1D guest on a 2D inset is a vertical or a horizontal projection).
double NormalizedAmplification(const Guest& guest, const Layout& layout, const Spectrum& host);
// Guests whose frames match the host's follow an extraction: recipe 0 re-extracts a guest
// extract from its parent, 1 gives the guest its old page back, a recipe list extracts the same
// rows, columns or planes.
using ExtractRecipe = std::variant<int, std::vector<uint8_t>>;
void ParallelExtract(GuestList& guests, const ExtractRecipe& recipe, const NMRFrame hostFrames[4]);

// ---- replica boxes (on a container document) ----
// The replica box under a page point: 7 (resize sideways), 6 (resize up or down), 9 (move) or
// 0; the box is remembered as the hit replica and the resize edge (2 top, 3 left, 4 bottom,
// 5 right) is kept in the document's selection Zmin.
int HitUfo(NMRdocument& doc, double x, double y);
// After a drag step: resizes the hit replica by the edge in selection Zmin, the pointer being the
// main layout's auxscale (x) and mainscale (y).
void DraggedUfo(NMRdocument& doc);
// Moves the hit replica by (dx, dy) points.
void MoveUfo(NMRdocument& doc, double dx, double dy);
// The page area of a replica's document becomes width x height (64-2000 by 64-1000 points);
// width 0 scales the current area by height / 64.
void ResizeUfo(NMRdocument& doc, int width, int height);
// A dashed rectangle around every replica box.
void HiliteUfo(NMRdocument& doc, DrawContext& ctx);
// Brings the hit replica's document window to the front.
void OpenUfo();
// The replica hit last, or none; forgotten when its document goes.
NMRdocument* HitReplica();
void ForgetHitReplica(const NMRdocument& doc);

// ---- hooks ----
// The keys ("*", "/" and the arrows on the first guest), extraction, the overlay's outline of the
// replica boxes and the tools' drags of boxes and stacking offsets reach the guests (at launch).
void InstallGuestHooks();

// ---- drawing ----
// Draws the guests into the page being drawn: overlays in every inset, and with withReplicas the
// replica boxes. resolution as for DrawSpectrum.
void DrawAllGuests(NMRdocument& host, DrawContext& ctx, double resolution, bool withReplicas);
