// One logged event: a reference-counted byte string (the record), filled once by the operation
// that posts it and read as opaque bytes by the publishers and the event queue store.
#pragma once

#include "MultiStream/RefCount.h"

#include <string>

namespace data_logger::core {

// The intrusive, thread-safe reference count of the tunnel and RPC objects.
using RefCount = multi_stream::RefCount;

class Event : public RefCount {
public:
  Event() = default;
  explicit Event(std::string payload) : m_payload(std::move(payload)) {}

  const std::string& Payload() const { return m_payload; }
  std::string& Payload() { return m_payload; }

private:
  std::string m_payload;
};

using EventPtr = boost::intrusive_ptr<Event>;

} // namespace data_logger::core
