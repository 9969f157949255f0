// Property-list values: the typed tree every saved state of the program is made of
// (documents, plans, user defaults, page formats), read and written as Apple XML property lists.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class PValue {
 public:
  enum class Kind { None, Dict, Array, String, Integer, Real, Boolean, Data, Date };
  using DictItems = std::vector<std::pair<std::string, PValue>>;
  using ArrayItems = std::vector<PValue>;
  using Bytes = std::vector<uint8_t>;

  PValue() = default;  // None
  static PValue Dict();
  static PValue Array();
  static PValue String(std::string s);
  static PValue Integer(int64_t v);
  static PValue Real(double v);
  static PValue Boolean(bool v);
  static PValue Data(Bytes bytes);
  // Seconds since 2001-01-01 00:00:00 UTC, as property-list dates count.
  static PValue Date(double seconds);

  Kind kind() const;
  bool isNone() const { return kind() == Kind::None; }
  bool isDict() const { return kind() == Kind::Dict; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isString() const { return kind() == Kind::String; }
  bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Real; }

  // Dictionaries keep the order their keys were set in.
  const PValue* find(std::string_view key) const;
  PValue* find(std::string_view key);
  PValue& set(std::string key, PValue value);  // replaces an existing key in place
  bool remove(std::string_view key);
  const DictItems& items() const;  // empty for a non-dictionary

  // Arrays.
  size_t size() const;  // elements of an array, keys of a dictionary, else 0
  const PValue& at(size_t i) const;  // a None value when out of range or not an array
  PValue& append(PValue value);
  const ArrayItems& elements() const;  // empty for a non-array
  ArrayItems& elements();

  // Typed reads: false when the value has another kind. An integer reads as a real and a real
  // as an integer (truncated toward zero), as saved documents need.
  bool getInteger(int64_t& out) const;
  bool getReal(double& out) const;
  bool getBool(bool& out) const;
  bool getDate(double& out) const;
  const std::string* string() const;
  const Bytes* data() const;

  // Convenience reads of a dictionary entry.
  std::optional<int64_t> integerFor(std::string_view key) const;
  std::optional<double> realFor(std::string_view key) const;
  std::optional<bool> boolFor(std::string_view key) const;
  const std::string* stringFor(std::string_view key) const;

  bool operator==(const PValue& other) const;

 private:
  struct DateValue {
    double seconds;
    bool operator==(const DateValue&) const = default;
  };
  using Storage = std::variant<std::monostate, DictItems, ArrayItems, std::string, int64_t, double, bool, Bytes,
                               DateValue>;
  Storage v_;
};

// XML property-list text (Apple's DTD) to a value; none when the text is not a property list.
std::optional<PValue> PlistFromXML(std::string_view xml);
// A value to XML property-list text; a None value gives an empty string.
std::string PlistToXML(const PValue& value);

// Whole files: read (none when missing or not a property list), and written atomically.
std::optional<PValue> ReadPlistFile(const std::string& path);
bool WritePlistFile(const std::string& path, const PValue& value);
