// Property paths into JSON objects ("connection/baud": segments separated by "/", empty segments
// skipped, no segment at all the whole value), the deep merge of changes over loaded values, and
// the typed conversions of component properties. JSON type errors (a path running into a
// scalar, a conversion the JSON library refuses) are the JSON library's exceptions.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace McLib {

// The value at `path`, with `found` telling whether it exists (a null reference when not).
const Json::Value& FindJsonPath(const Json::Value& value, const std::string& path, bool& found);
// The value at `path`, created as null (and its parents as objects) when missing.
Json::Value& MakeJsonPath(Json::Value& value, const std::string& path);
// Objects merge member by member at every depth; anything else in `source` replaces the target.
void MergeJson(Json::Value& target, const Json::Value& source);

template <class T> T FromJson(const Json::Value& value);
template <class T> Json::Value ToJson(const T& value);

} // namespace McLib
