// The notes an old-format document brought, handed from its importer to the new document through
// the descriptor's oldNotes (flag 0x4). The document appends them to its notes (TakeOldNotes).
#pragma once

#include "core/noterecord.h"
#include "import/fid.h"

struct OldNotes : FIDAttachment {
  NoteList notes;
};
