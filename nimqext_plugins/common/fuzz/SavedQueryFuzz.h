// The body every report's saved-query fuzz target shares: any bytes are a saved query's XML, read
// by the host's document and then by the report's query object. Nothing may fault; values that
// load must save again, and the saved form must load back to the same values into a second
// object set apart from the first beforehand (so that a value the load left alone shows).
//
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
//   {
//     SavedQueryChecks<FenwarQueryObject> checks;
//     checks.setApart = ...;
//     checks.same = ...;
//     return FuzzSavedQuery(data, size, checks);
//   }
#pragma once

#include "nimqext_plugins/common/tests/SavedQueryXml.h"
#include "platform/base/String.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace plugintest {

template <class Object> struct SavedQueryChecks {
  // What must hold of an object whose load failed (nothing by default).
  std::function<bool(const Object& loaded)> failedLoadHolds;
  // What must hold of an object that loaded (nothing by default).
  std::function<bool(const Object& loaded)> loadHolds;
  // Whether the saved form of the loaded object is one a load takes (by default: yes).
  std::function<bool(const Object& loaded)> savedFormLoads;
  // Sets the second object apart from the loaded one before it loads the saved form.
  std::function<void(const Object& loaded, Object& again)> setApart;
  // Whether the second object loaded the same values.
  std::function<bool(const Object& loaded, const Object& again)> same;
};

// A name that converts to nothing or to blanks only is saved without text, which no load takes.
inline bool NameIsSaved(const CString& name)
{
  CString trimmed = name;
  return !trimmed.Trim().IsEmpty();
}

// The outcome of one input: true unless a check failed (the fuzz target then traps).
template <class Object>
bool SavedQueryRoundTrip(const std::uint8_t* data, std::size_t size, const SavedQueryChecks<Object>& checks)
{
  Object loaded;
  if (!LoadQueryXml(loaded, reinterpret_cast<const char*>(data), size))
    return !checks.failedLoadHolds || checks.failedLoadHolds(loaded);
  if (checks.loadHolds && !checks.loadHolds(loaded))
    return false;
  std::string saved;
  if (!SaveQueryXml(loaded, saved))
    return false;
  if (checks.savedFormLoads && !checks.savedFormLoads(loaded))
    return true;
  Object again;
  if (checks.setApart)
    checks.setApart(loaded, again);
  return LoadQueryXml(again, saved) && (!checks.same || checks.same(loaded, again));
}

// The fuzz target's body: traps when a check fails.
template <class Object>
int FuzzSavedQuery(const std::uint8_t* data, std::size_t size, const SavedQueryChecks<Object>& checks)
{
  if (!SavedQueryRoundTrip(data, size, checks))
    __builtin_trap();
  return 0;
}

} // namespace plugintest
