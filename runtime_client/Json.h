// The runtime client's JSON reading and writing: replies, specifications and deployments are read
// with comments allowed and trailing commas refused (a deployment template with a comma before a
// closing brace must fail to load); bodies are written styled (indented), deployments compact.
#pragma once

#include <json/value.h>

#include <string>

namespace McLib {

// Parses `text` into `value`; false when it does not parse, nesting too deep included (`value` then
// holds what was read).
bool ParseJson(const std::string& text, Json::Value& value);
bool ParseJson(const char* begin, const char* end, Json::Value& value);
// The indented, multi-line form.
std::string StyledJson(const Json::Value& value);
// The compact form, without indentation or line ends.
std::string CompactJson(const Json::Value& value);

// Member `key` of a value from the network, null when the value is no object or lacks it (the
// JSON library throws for a member of an array or a text).
const Json::Value& JsonMember(const Json::Value& value, const char* key);
// The text of a string value, empty for a value of any other kind.
std::string JsonText(const Json::Value& value);

} // namespace McLib
