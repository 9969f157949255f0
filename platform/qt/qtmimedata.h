// Pasteboard items in QMimeData, for the clipboard and for drags ("Vosk drag"): every flavour
// under a MIME type of our own ("application/x-vosk.<item>.<flavour>"), texts also as plain
// text, pictures, PDF and CDX drawings under their standard MIME types and file URLs as URLs,
// so that other programs can read them; and back, from our own types or, for another program's
// data, from the standard ones.
#pragma once

#include <vector>

#include "platform/pasteboard.h"

class QMimeData;

// A new QMimeData of the items; sender-only flavours only with withSenderOnly (an in-process
// drag).
QMimeData* MimeDataFromItems(const std::vector<PasteboardItem>& items, bool withSenderOnly);
// The items of MIME data: ours item by item, or one item of the standard types another program
// offers.
std::vector<PasteboardItem> ItemsFromMimeData(const QMimeData& mime);

// The pasteboard of drags, "Vosk drag": the view puts what it drags here, then hands the items
// to QDrag through MimeDataFromItems; a drop is read through DropPasteboard.
MemoryPasteboard& DragPasteboard();
// A pasteboard holding the items of a drop's MIME data.
std::unique_ptr<MemoryPasteboard> DropPasteboard(const QMimeData& mime);
