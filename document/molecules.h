// Pictures and molecule files opened by the user do not become documents of their own: each
// goes, as a note, into the front document through a private pasteboard and the paste of the
// clipboard formats. Structures get their formula and SMILES, and their hydrogens added or
// removed, through Open Babel's programs (document/openbabel.h).
#pragma once

#include <memory>
#include <string>

#include "platform/pasteboard.h"

struct Note;
struct NMRdocument;

// The front document, with a new, empty private pasteboard for what goes into it. Without a
// front document the alert "Open an NMR spectrum first" and none.
NMRdocument* FrontDocument(std::unique_ptr<MemoryPasteboard>& pasteboard);

// A picture file (by its extension, in any case: pdf, jpg, jpeg, png, tif, tiff; any other image
// the platform decodes becomes a one-page PDF of its size) pasted into the front document as a
// picture note. 1 when the picture was taken (or the user was told to open a spectrum first), 0
// when the file is no picture.
int ReadImageFile(const std::string& path);
// A molecule file: a molfile ("mol" or "MOL") as it is, any other format Open Babel reads
// converted to a molfile, pasted into the front document as a structure note. 1 when taken (or
// the user was told to open a spectrum first), 0 otherwise.
int ReadMolFile(const std::string& path);

// The formula and canonical SMILES of a structure file (path) or of molfile bytes (data), from
// Open Babel's property program; with a document they replace its "ASCII formula" and "SMILES
// string". True when at least one was reported.
bool FillChemicals(NMRdocument* doc, const std::string* path, const std::string* data);

// Adds (option "h") or removes ("d") the hydrogens of a structure note through Open Babel; the
// molfile is replaced only by a readable result. True when it was.
bool Babelize(Note& note, const std::string& option);

// Installs ReadImageFile and ReadMolFile as format detection's picture and molecule hooks, and
// Babelize as the hydrogen commands of structure notes.
void InstallPictureAndMoleculeHooks();
