// The user-defaults store: typed settings kept as an XML property list in the user's
// configuration folder ($XDG_CONFIG_HOME/vosk/defaults.plist). Values keep their types
// (booleans stay booleans, numbers numbers, arrays arrays). synchronize() writes the file
// atomically. A store without a file path lives only in memory (tests, headless tools).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/plist.h"

class DefaultsStore {
 public:
  DefaultsStore() = default;                   // in memory only
  explicit DefaultsStore(std::string path);    // reads the file when it exists
  DefaultsStore(const DefaultsStore&) = delete;
  DefaultsStore& operator=(const DefaultsStore&) = delete;

  const PValue* objectForKey(std::string_view key) const { return values_.find(key); }
  bool hasKey(std::string_view key) const { return objectForKey(key) != nullptr; }
  void setObject(std::string key, PValue value);
  void removeObject(std::string_view key);

  void setBool(std::string key, bool v) { setObject(std::move(key), PValue::Boolean(v)); }
  void setInteger(std::string key, int64_t v) { setObject(std::move(key), PValue::Integer(v)); }
  void setReal(std::string key, double v) { setObject(std::move(key), PValue::Real(v)); }
  void setString(std::string key, std::string v) { setObject(std::move(key), PValue::String(std::move(v))); }

  // Absent key or another type: nullopt (a boolean key that is absent reads as false at the caller).
  std::optional<bool> boolForKey(std::string_view key) const { return values_.boolFor(key); }
  std::optional<int64_t> integerForKey(std::string_view key) const { return values_.integerFor(key); }
  std::optional<double> realForKey(std::string_view key) const { return values_.realFor(key); }
  const std::string* stringForKey(std::string_view key) const { return values_.stringFor(key); }

  // Writes the store to its file (nothing to do for a store in memory). False on failure.
  bool synchronize();
  const std::string& path() const { return path_; }
  const PValue& all() const { return values_; }

 private:
  std::string path_;
  PValue values_ = PValue::Dict();
  bool dirty_ = false;
};

// The process's store. Until one is installed it is an in-memory store.
DefaultsStore& StandardUserDefaults();
void InstallStandardUserDefaults(std::unique_ptr<DefaultsStore> store);

// $XDG_CONFIG_HOME/vosk/defaults.plist, or ~/.config/vosk/defaults.plist; creates the folder.
std::string DefaultUserDefaultsPath();
