/*
 * Keeps named page layouts in two parallel arrays, where one index means the same format in both.
 * The arrays travel to and from the user defaults as a pair, and a mismatch drops both. Applying a
 * format looks it up by name, compares its dimensions with the spectrum's and pastes a copy of the
 * page. Organizing saves first, so that the defaults can restore the arrays if the manager is
 * cancelled.
 */
#include "shell/pageformats.h"

#include "document/nmrdocument.h"
#include "document/pageplist.h"
#include "platform/services.h"
#include "platform/userdefaults.h"
#include "shell/delegatehooks.h"
#include "shell/newformat.h"

namespace {

// A missing array counts as an empty one and succeeds; a wrong type fails and may leave out partly
// filled, which load clears.
bool ReadStrings(const PValue* array, std::vector<std::string>& out) {
  out.clear();
  if (!array) return true;
  if (!array->isArray()) return false;
  for (const PValue& v : array->elements()) {
    if (!v.string()) return false;
    out.push_back(*v.string());
  }
  return true;
}

bool ReadPages(const PValue* array, std::vector<PValue>& out) {
  out.clear();
  if (!array) return true;
  if (!array->isArray()) return false;
  for (const PValue& v : array->elements()) {
    if (!v.isDict()) return false;
    out.push_back(v);
  }
  return true;
}

}  // namespace

void PageFormats::load(const DefaultsStore& defaults) {
  // If the names fail, && skips the pages and leaves their earlier contents, so the failure branch
  // clears both arrays. A single missing key is caught by the size comparison, unless the other
  // array is empty too.
  const bool ok = ReadStrings(defaults.objectForKey("iFormatNames"), names) &&
                  ReadPages(defaults.objectForKey("iFormats"), pages);
  if (!ok || names.size() != pages.size()) {
    names.clear();
    pages.clear();
  }
}

void PageFormats::save(DefaultsStore& defaults) const {
  if (names.empty()) {
    defaults.removeObject("iFormats");
    defaults.removeObject("iFormatNames");
    return;
  }
  PValue n = PValue::Array(), p = PValue::Array();
  for (const std::string& name : names) n.append(PValue::String(name));
  for (const PValue& page : pages) p.append(page);
  defaults.setObject("iFormats", std::move(p));
  defaults.setObject("iFormatNames", std::move(n));
}

int PageFormats::find(const std::string& name) const {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

// Replacing keeps the format's position; appending extends both arrays together, so their indices
// stay matched.
bool PageFormats::add(const std::string& name, const PValue& page) {
  const int i = find(name);
  if (i >= 0) {
    pages[static_cast<size_t>(i)] = page;
    return false;
  }
  names.push_back(name);
  pages.push_back(page);
  return true;
}

// An index out of range, a missing key or a value that is not a boolean all read as not 2D.
bool PageFormats::bidimensional(size_t index) const {
  if (index >= pages.size()) return false;
  bool b = false;
  const PValue* v = pages[index].find("bidimensional");
  return v && v->getBool(b) && b;
}

// Starts empty on first use; load or add fills it.
PageFormats& ThePageFormats() {
  static PageFormats formats;
  return formats;
}

bool ApplyFormatWithName(NMRdocument& doc, const std::string& name) {
  PageFormats& f = ThePageFormats();
  const int i = f.find(name);
  if (i < 0 || !doc.spectrum) return false;
  // Both sides are booleans: a 2D format needs Yindex above 0, any other format needs it at 0 or
  // below.
  if (f.bidimensional(static_cast<size_t>(i)) != (doc.spectrum->Yindex > 0)) {
    RunSimpleAlert("Incompatible Format", "the format and the spectrum don't have the same number of dimensions");
    return false;
  }
  const PValue page = f.pages[static_cast<size_t>(i)];  // pasting may reach the menus
  if (!CommonPastePage(doc, page)) return false;
  Refresh(doc, 3);
  return true;
}

void AddNewFormat(const PValue& page) {
  std::optional<std::string> name = AskNewFormatName();
  if (!name) return;
  ThePageFormats().add(*name, page);
}

void OrganizeFormats() {
  PageFormats& f = ThePageFormats();
  DefaultsStore& defaults = StandardUserDefaults();
  f.save(defaults);
  const auto& manager = TheDelegateHooks().formatManager;
  if (!manager) return;
  // The manager works on copies, so the live arrays change only after it confirms with lists of
  // equal length.
  std::vector<std::string> names = f.names;
  std::vector<PValue> pages = f.pages;
  if (manager(names, pages) && names.size() == pages.size()) {
    f.names = std::move(names);
    f.pages = std::move(pages);
  } else {
    f.load(defaults);
  }
}
