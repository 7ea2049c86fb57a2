// A field of an output port's latest record read as the runtime receivers read them: a field the
// record's layout cannot give (an element beyond its array, a layout whose offsets overflow)
// reads as T's zero instead of throwing on the port-data thread. Layouts and records come from
// the network.
#pragma once

#include "runtime_client/DataPorts.h"

#include <exception>
#include <string>

namespace mc {

template <class T> T PortField(McLib::OutputPort& port, const std::string& field, int index = 0)
{
  try {
    return port.GetField<T>(field, index);
  } catch (const std::exception&) {
    return T{};
  }
}

// Whether element `index` of an array field can be read at all.
inline bool PortElementReadable(McLib::OutputPort& port, const std::string& field, int index)
{
  try {
    (void)port.GetField<unsigned char>(field, index);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

} // namespace mc
