/*
 * Walks and merges JSON trees and maps C++ types onto the JSON library's conversions. Reading and
 * creating by path share one splitter and so agree on what a path means; they differ in that the
 * first leaves the tree untouched while the second adds what is missing. The merge recurses
 * through objects present on both sides.
 */
#include "runtime_client/JsonPath.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <vector>

namespace McLib {

namespace {

std::vector<std::string> Segments(const std::string& path)
{
  std::vector<std::string> parts;
  boost::algorithm::split(parts, path, boost::algorithm::is_any_of("/"));
  // The split yields an empty text at each end and between doubled slashes: "/a//b/" becomes "",
  // "a", "", "b", "" and leaves "a", "b".
  std::erase(parts, std::string());
  return parts;
}

} // namespace

const Json::Value& FindJsonPath(const Json::Value& value, const std::string& path, bool& found)
{
  const Json::Value* current = &value;
  for (const std::string& segment : Segments(path)) {
    current = current->find(segment.data(), segment.data() + segment.size());
    // A null pointer means the member is absent; a member present with the JSON value null is
    // found.
    if (!current) {
      found = false;
      return Json::Value::nullSingleton();
    }
  }
  found = true;
  return *current;
}

Json::Value& MakeJsonPath(Json::Value& value, const std::string& path)
{
  Json::Value* current = &value;
  // The non-const lookup turns a null parent into an object and adds a null member: "a/b" on a
  // null value makes {"a":{"b":null}}.
  for (const std::string& segment : Segments(path))
    current = &(*current)[segment];
  return *current;
}

void MergeJson(Json::Value& target, const Json::Value& source)
{
  if (!source.isObject()) {
    target = source;
    return;
  }
  for (auto member = source.begin(); member != source.end(); ++member) {
    // A missing member appears here as null, which is no object, and so receives a whole copy.
    // Merging {"a":{"y":3}} over {"a":{"x":1,"y":2}} gives {"a":{"x":1,"y":3}}.
    Json::Value& into = target[member.name()];
    if (into.isObject())
      MergeJson(into, *member);
    else
      into = *member;
  }
}

template <> int FromJson<int>(const Json::Value& v)
{
  return v.asInt();
}
template <> unsigned FromJson<unsigned>(const Json::Value& v)
{
  return v.asUInt();
}
template <> std::int64_t FromJson<std::int64_t>(const Json::Value& v)
{
  return v.asInt64();
}
template <> std::uint64_t FromJson<std::uint64_t>(const Json::Value& v)
{
  return v.asUInt64();
}
template <> float FromJson<float>(const Json::Value& v)
{
  return v.asFloat();
}
template <> double FromJson<double>(const Json::Value& v)
{
  return v.asDouble();
}
template <> bool FromJson<bool>(const Json::Value& v)
{
  return v.asBool();
}
template <> std::string FromJson<std::string>(const Json::Value& v)
{
  return v.asString();
}

template <> Json::Value ToJson<int>(const int& v)
{
  return Json::Value(v);
}
template <> Json::Value ToJson<unsigned>(const unsigned& v)
{
  return Json::Value(v);
}
template <> Json::Value ToJson<std::int64_t>(const std::int64_t& v)
{
  return Json::Value(static_cast<Json::Int64>(v));
}
template <> Json::Value ToJson<std::uint64_t>(const std::uint64_t& v)
{
  return Json::Value(static_cast<Json::UInt64>(v));
}
template <> Json::Value ToJson<float>(const float& v)
{
  // Widening is exact, so reading the value back as float gives the same number.
  return Json::Value(static_cast<double>(v));
}
template <> Json::Value ToJson<double>(const double& v)
{
  return Json::Value(v);
}
template <> Json::Value ToJson<bool>(const bool& v)
{
  return Json::Value(v);
}
template <> Json::Value ToJson<std::string>(const std::string& v)
{
  return Json::Value(v);
}

} // namespace McLib
