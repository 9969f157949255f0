// The record of a copied note never leaves the process as bytes: its "net.vosk.label" flavour
// holds a token (this process's random key and a serial number), and the note's stored form
// waits in a table of this process. A token of another process, or one that has left the table,
// is no record.
#pragma once

#include <cstdint>
#include <optional>

#include "core/noterecord.h"
#include "platform/pasteboard.h"
#include "platform/plist.h"

struct CopiedLabel {
  PValue dict;         // LabelToProperty of the note
  uint32_t base = 0;   // kNote1D when the note belonged to a 1D plot
};

// Keeps the note's stored form and gives the token for its label flavour.
Bytes LabelToken(const Note& note);
// The stored form a token names; none for a foreign or forgotten token.
std::optional<CopiedLabel> FindCopiedLabel(const Bytes& token);
