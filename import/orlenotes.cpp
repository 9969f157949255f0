// The notes of an Orle-MR document, kept as "Comm" resources.
#include "import/orle.h"

// Notes are taken once the note record is available to importers.
void TakeOrleNotes(FID&, const std::vector<Resource>&, const OrleAxes&) {}
