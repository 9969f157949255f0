// Replay of the performed-processing word on freshly read data, and the re-reading itself. The
// document stores the raw-data descriptor and the plan, never processed points: opening a saved
// document, undoing a processing command and reprocessing after the weighting sheet read the raw
// points again and replay a word through the processing commands in their replay modes.
#pragma once

#include <cstdint>

struct NMRdocument;

// Replays the operations whose bits are set in word. Does not redraw.
void ReplayPlan(NMRdocument& doc, uint32_t word);
// Reads the raw data into a new spectrum; on success the old chain goes, performed becomes 0 and
// the auxiliary window closes. Returns 0, or the read's status (alerted) with the document as it
// was.
int ReloadSpectrum(NMRdocument& doc);
