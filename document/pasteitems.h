// What the paste reads of one pasteboard item: its best flavour by rank, and the flavours that
// come with it (the record token, an 8-bit text, a TIFF picture).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document/labeltokens.h"
#include "document/page.h"
#include "platform/pasteboard.h"

struct NMRdocument;

enum PasteRank : int {
  kRankNone = 0,
  kRankText8 = 1,  // "public.utf8-plain-text", "com.apple.traditional-mac-plain-text"
  kRankUnicode = 2,
  kRankArrow = 3,
  kRankTiff = 5,
  kRankJpeg = 6,
  kRankPdf = 7,
  kRankPng = 8,
  kRankCDX = 9,  // only with Open Babel
  kRankMol = 10,
  kRankPage = 11,
  kRankRegions = 12,
  kRankFileURL = 13,
};

struct ItemSummary {
  const PasteboardFlavour* best = nullptr;
  int rank = kRankNone;
  std::optional<CopiedLabel> raw;           // the copied note's record, when the token is ours
  const PasteboardFlavour* text8 = nullptr;  // the first 8-bit text flavour
  const PasteboardFlavour* tiff = nullptr;
};

// The rank of a flavour; CDX drawings only when cdx is allowed (Open Babel is there).
int FlavourRank(const std::string& type, bool cdx);
ItemSummary SummarizeItem(const PasteboardItem& item, bool cdx);

// The path of a "file:" URL of this machine (no host, or "localhost"), percent-decoded; none for
// any other URL.
std::optional<std::string> LocalFilePath(std::string_view url);
// Whether a path can be opened as a guest: a file, or a folder holding "plist.vosk" or the
// parameter files of a data set.
bool CanBeGuest(const std::string& path);
// Opens the file of the URL (with the document's paste flag set) and adds it as a guest.
bool PasteFileURL(NMRdocument& doc, const PageRect* drop, const PasteboardFlavour& f);

// Makes a note of the flavour (read at that rank) in the document (mode 0 paste, 2 drop), or
// moves the dragged note (mode 1). True when a note was added or moved.
bool PasteNote(NMRdocument& doc, int mode, const PageRect* drop, const PasteboardFlavour& flavour, int rank,
               const ItemSummary& s);
