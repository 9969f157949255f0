// The saved page formats of the application: a name and a page property list each, kept in the
// user defaults ("iFormatNames", "iFormats"), listed in the Formats menu and pasted into the front
// document on demand.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/plist.h"

class DefaultsStore;
struct NMRdocument;

struct PageFormats {
  std::vector<std::string> names;  // formatNames
  std::vector<PValue> pages;       // formatPages, same length and order

  // Both arrays from the defaults; arrays of unequal length (or with a wrong-typed entry) are
  // both dropped.
  void load(const DefaultsStore& defaults);
  // Both arrays written, or both keys removed when there is no format.
  void save(DefaultsStore& defaults) const;
  int find(const std::string& name) const;
  // A new name is appended; an existing one gets the new page. True when a name was appended.
  bool add(const std::string& name, const PValue& page);
  // The format was saved from a 2D page ("bidimensional").
  bool bidimensional(size_t index) const;
};

PageFormats& ThePageFormats();

// Pastes the named format into the document: "Incompatible Format" when it has another number
// of dimensions than the document's spectrum. False when nothing was pasted.
bool ApplyFormatWithName(NMRdocument& doc, const std::string& name);
// The window's "Save Page Format": a name is asked (NewFormat); a new name lists the format, an
// existing one replaces its page.
void AddNewFormat(const PValue& page);
// The format manager on the formats, after they were written to the defaults: confirmed, the
// menus follow the new arrays; cancelled, both are read back from the defaults.
void OrganizeFormats();
