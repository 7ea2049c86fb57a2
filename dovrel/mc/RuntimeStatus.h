// Readers of a control-box component's status reply, as the runtime sends it: any JSON value,
// an object only when the component answered as documented.
#pragma once

namespace Json {
class Value;
}

namespace mc {

// The status's "online" member, read as the receivers and the elevation sensor read it: a member
// that converts to a boolean (a number, a boolean, null) and is true. A status that is no object,
// or a member of another kind (a text, an array), reads as offline.
bool StatusReportsOnline(const Json::Value& status);

} // namespace mc
