#include "document/note.h"

#include "import/fid.h"

// Notes without anchors follow nothing.
void TransposeNotes(NoteList&, const int8_t[3], const int8_t[3]) {}

// No importer makes old-format notes yet: there is nothing to take over.
void TakeOldNotes(NoteList&, std::unique_ptr<FIDAttachment>) {}
