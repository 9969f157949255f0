/*
 * Moves property lists between XML text and PValue trees. Reading lets libplist parse the XML,
 * copies its nodes into PValues and frees the library's tree; writing builds a node tree and
 * serialises it, so no library pointer reaches the caller. A PValue holds one kind at a time: the
 * get methods report a mismatch by their result, while set, append and the mutable elements turn
 * the value into the container they need and drop what it held.
 */
#include "platform/plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>

#include "platform/atomicfile.h"
#include "platform/numtext.h"

namespace {

// Shared empties that the const accessors return by reference when there is nothing to give; a
// temporary would dangle.
const PValue kNone;
const PValue::DictItems kNoItems;
const PValue::ArrayItems kNoElements;

// Frees the tree on every way out of a function. It is meant for roots: a child belongs to its
// parent node and is freed with it.
struct PlistNode {
  plist_t node = nullptr;
  ~PlistNode() {
    if (node) plist_free(node);
  }
};

// Builds a tree that the caller must free or attach to a parent. None gives null, which the
// containers leave out: a dictionary loses that key, and an array closes up, so [1, None, 2]
// becomes two elements.
plist_t ToNode(const PValue& v) {
  switch (v.kind()) {
    case PValue::Kind::None:
      return nullptr;
    case PValue::Kind::Dict: {
      plist_t d = plist_new_dict();
      for (const auto& [key, item] : v.items()) {
        plist_t child = ToNode(item);
        if (child) plist_dict_set_item(d, key.c_str(), child);
      }
      return d;
    }
    case PValue::Kind::Array: {
      plist_t a = plist_new_array();
      for (const auto& item : v.elements()) {
        plist_t child = ToNode(item);
        if (child) plist_array_append_item(a, child);
      }
      return a;
    }
    case PValue::Kind::String:
      return plist_new_string(v.string()->c_str());
    case PValue::Kind::Integer: {
      int64_t i = 0;
      v.getInteger(i);
      return plist_new_uint(static_cast<uint64_t>(i));
    }
    case PValue::Kind::Real: {
      double r = 0;
      v.getReal(r);
      return plist_new_real(r);
    }
    case PValue::Kind::Boolean: {
      bool b = false;
      v.getBool(b);
      return plist_new_bool(b ? 1 : 0);
    }
    case PValue::Kind::Data: {
      const auto* bytes = v.data();
      return plist_new_data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    }
    case PValue::Kind::Date: {
      double s = 0;
      v.getDate(s);
      // Rounding down keeps the microseconds from going negative: -1.25 splits into -2 and 750000,
      // which FromNode adds up to -1.25 again.
      double whole = std::floor(s);
      return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>((s - whole) * 1e6));
    }
  }
  return nullptr;
}

// Copies a node and everything below it, leaving the library's tree untouched. The root has depth
// 0; a node deeper than 256 becomes None, which bounds the recursion on heavily nested input.
PValue FromNode(plist_t node, int depth) {
  if (!node || depth > 256) return PValue();
  switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
      PValue d = PValue::Dict();
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t val = nullptr;
        plist_dict_next_item(node, it, &key, &val);
        // A null value marks the end. The key is a copy to be freed on each turn, while the value
        // still belongs to the dictionary.
        if (!val) {
          std::free(key);
          break;
        }
        d.set(key ? key : "", FromNode(val, depth + 1));
        std::free(key);
      }
      std::free(it);
      return d;
    }
    case PLIST_ARRAY: {
      PValue a = PValue::Array();
      uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) a.append(FromNode(plist_array_get_item(node, i), depth + 1));
      return a;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      PValue v = PValue::String(s ? s : "");
      std::free(s);
      return v;
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return PValue::Integer(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
      double r = 0;
      plist_get_real_val(node, &r);
      return PValue::Real(r);
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return PValue::Boolean(b != 0);
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      uint64_t n = 0;
      plist_get_data_val(node, &bytes, &n);
      PValue::Bytes out(reinterpret_cast<uint8_t*>(bytes), reinterpret_cast<uint8_t*>(bytes) + n);
      std::free(bytes);
      return PValue::Data(std::move(out));
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      return PValue::Date(sec + usec / 1e6);
    }
    default:
      return PValue();
  }
}

}  // namespace

PValue PValue::Dict() {
  PValue v;
  v.v_ = DictItems{};
  return v;
}
PValue PValue::Array() {
  PValue v;
  v.v_ = ArrayItems{};
  return v;
}
PValue PValue::String(std::string s) {
  PValue v;
  v.v_ = std::move(s);
  return v;
}
PValue PValue::Integer(int64_t i) {
  PValue v;
  v.v_ = i;
  return v;
}
PValue PValue::Real(double r) {
  PValue v;
  v.v_ = r;
  return v;
}
PValue PValue::Boolean(bool b) {
  PValue v;
  v.v_ = b;
  return v;
}
PValue PValue::Data(Bytes bytes) {
  PValue v;
  v.v_ = std::move(bytes);
  return v;
}
PValue PValue::Date(double seconds) {
  PValue v;
  v.v_ = DateValue{seconds};
  return v;
}

PValue::Kind PValue::kind() const {
  // The numbers are positions in the variant v_, so reordering its alternatives means changing
  // this table too.
  switch (v_.index()) {
    case 1: return Kind::Dict;
    case 2: return Kind::Array;
    case 3: return Kind::String;
    case 4: return Kind::Integer;
    case 5: return Kind::Real;
    case 6: return Kind::Boolean;
    case 7: return Kind::Data;
    case 8: return Kind::Date;
    default: return Kind::None;
  }
}

// Searches in order, so the cost grows with the number of entries. The pointer refers into this
// value; null means either no such key or not a dictionary.
const PValue* PValue::find(std::string_view key) const {
  const auto* d = std::get_if<DictItems>(&v_);
  if (!d) return nullptr;
  for (const auto& [k, item] : *d)
    if (k == key) return &item;
  return nullptr;
}

// as_const selects the const overload; without it this function would call itself forever.
PValue* PValue::find(std::string_view key) { return const_cast<PValue*>(std::as_const(*this).find(key)); }

// Replacing an existing key keeps its place in the order; a new key goes to the end. The reference
// returned is to the stored value, so nested dictionaries can be filled through it.
PValue& PValue::set(std::string key, PValue value) {
  if (!std::holds_alternative<DictItems>(v_)) v_ = DictItems{};
  auto& d = std::get<DictItems>(v_);
  for (auto& [k, item] : d)
    if (k == key) {
      item = std::move(value);
      return item;
    }
  d.emplace_back(std::move(key), std::move(value));
  return d.back().second;
}

bool PValue::remove(std::string_view key) {
  auto* d = std::get_if<DictItems>(&v_);
  if (!d) return false;
  for (auto it = d->begin(); it != d->end(); ++it)
    if (it->first == key) {
      d->erase(it);
      return true;
    }
  return false;
}

const PValue::DictItems& PValue::items() const {
  const auto* d = std::get_if<DictItems>(&v_);
  return d ? *d : kNoItems;
}

size_t PValue::size() const {
  if (const auto* a = std::get_if<ArrayItems>(&v_)) return a->size();
  if (const auto* d = std::get_if<DictItems>(&v_)) return d->size();
  return 0;
}

// An index out of range, or a value that is not an array, gives the shared None.
const PValue& PValue::at(size_t i) const {
  const auto* a = std::get_if<ArrayItems>(&v_);
  if (!a || i >= a->size()) return kNone;
  return (*a)[i];
}

PValue& PValue::append(PValue value) {
  if (!std::holds_alternative<ArrayItems>(v_)) v_ = ArrayItems{};
  auto& a = std::get<ArrayItems>(v_);
  a.push_back(std::move(value));
  return a.back();
}

const PValue::ArrayItems& PValue::elements() const {
  const auto* a = std::get_if<ArrayItems>(&v_);
  return a ? *a : kNoElements;
}

// Even a call meant only for reading turns a value that is not an array into an empty one; the
// const overload leaves it alone.
PValue::ArrayItems& PValue::elements() {
  if (!std::holds_alternative<ArrayItems>(v_)) v_ = ArrayItems{};
  return std::get<ArrayItems>(v_);
}

// Reals are accepted and cut towards zero, so -2.7 gives -2; infinities and NaN are refused. On
// failure out keeps its old value.
bool PValue::getInteger(int64_t& out) const {
  if (const auto* i = std::get_if<int64_t>(&v_)) {
    out = *i;
    return true;
  }
  if (const auto* r = std::get_if<double>(&v_)) {
    if (!std::isfinite(*r)) return false;
    // Casting a double outside the int64_t range is undefined. The limit lies a little inside that
    // range, so 9.21e18 already gives INT64_MAX.
    if (*r >= 9.2e18) out = INT64_MAX;
    else if (*r <= -9.2e18) out = INT64_MIN;
    else out = static_cast<int64_t>(*r);
    return true;
  }
  return false;
}

// Integers are accepted too, but beyond 2^53 they may be rounded to the nearest double.
bool PValue::getReal(double& out) const {
  if (const auto* r = std::get_if<double>(&v_)) {
    out = *r;
    return true;
  }
  if (const auto* i = std::get_if<int64_t>(&v_)) {
    out = static_cast<double>(*i);
    return true;
  }
  return false;
}

bool PValue::getBool(bool& out) const {
  if (const auto* b = std::get_if<bool>(&v_)) {
    out = *b;
    return true;
  }
  return false;
}

bool PValue::getDate(double& out) const {
  if (const auto* d = std::get_if<DateValue>(&v_)) {
    out = d->seconds;
    return true;
  }
  return false;
}

const std::string* PValue::string() const { return std::get_if<std::string>(&v_); }

const PValue::Bytes* PValue::data() const { return std::get_if<Bytes>(&v_); }

// A missing key and a value of an unsuitable kind both give nullopt. The conversions of getInteger
// apply, so a stored real 3.9 reads as 3.
std::optional<int64_t> PValue::integerFor(std::string_view key) const {
  const PValue* v = find(key);
  int64_t i = 0;
  if (v && v->getInteger(i)) return i;
  return std::nullopt;
}

std::optional<double> PValue::realFor(std::string_view key) const {
  const PValue* v = find(key);
  double r = 0;
  if (v && v->getReal(r)) return r;
  return std::nullopt;
}

std::optional<bool> PValue::boolFor(std::string_view key) const {
  const PValue* v = find(key);
  bool b = false;
  if (v && v->getBool(b)) return b;
  return std::nullopt;
}

const std::string* PValue::stringFor(std::string_view key) const {
  const PValue* v = find(key);
  return v ? v->string() : nullptr;
}

// The kind counts as well as the content: Integer 1 and Real 1.0 differ.
bool PValue::operator==(const PValue& other) const { return v_ == other.v_; }

std::optional<PValue> PlistFromXML(std::string_view xml) {
  // The library takes a 32-bit length, so longer text is refused before the cast could cut it
  // short.
  if (xml.empty() || xml.size() > UINT32_MAX) return std::nullopt;
  // The library parses reals with the C library, which follows the thread's locale.
  ScopedCNumericLocale c;
  PlistNode root;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root.node);
  if (!root.node) return std::nullopt;
  return FromNode(root.node, 0);
}

// Gives an empty string when the value is None, since there is then no root node to write.
std::string PlistToXML(const PValue& value) {
  ScopedCNumericLocale c;
  PlistNode root;
  root.node = ToNode(value);
  if (!root.node) return {};
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root.node, &xml, &length);
  // Copied by length before the library's buffer is released.
  std::string out(xml ? xml : "", xml ? length : 0);
  plist_to_xml_free(xml);
  return out;
}

std::optional<PValue> ReadPlistFile(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) return std::nullopt;
  return PlistFromXML(text);
}

bool WritePlistFile(const std::string& path, const PValue& value) {
  std::string xml = PlistToXML(value);
  // Stops before the file is touched, so a value that cannot be written leaves an existing file as
  // it was.
  if (xml.empty()) return false;
  return WriteFileAtomically(path, xml);
}
