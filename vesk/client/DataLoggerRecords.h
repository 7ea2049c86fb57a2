// The event records the site client posts to the data logger while it is on: a work-item record
// (the site-protocol item the operation would otherwise send, behind a little-endian header) and
// the host-object record (header, MD5 and length, then the bytes deflated up to a sync flush).
#pragma once

#include "vesk/DataLoggerCore/Event.h"

#include <cstdint>
#include <string>

namespace qelv_vesk {

class CProtoWorkItem;

// The record: version (2), client id (4), time stamp in ms since 1970 UTC (8), the item's type id
// (2) and payload length n (2), then its n payload bytes as the item holds them; 18 + n bytes.
data_logger::core::EventPtr MakeWorkItemEvent(std::uint16_t version, std::uint32_t clientId, std::uint64_t time,
                                              const CProtoWorkItem& item);

// The largest record the data logger takes.
constexpr std::uint32_t kMaxHostObjectRecord = 32768;

// The record: version 13 (2), client id (4), now (8), MD5 of the bytes (16), their length (4),
// then the bytes deflated as a zlib stream ended by a sync flush.
std::string HostObjectRecord(std::uint32_t clientId, std::uint64_t now, const std::uint8_t md5[16],
                             const std::uint8_t* bytes, std::uint32_t length);
// That record as an event; null when it is longer than kMaxHostObjectRecord.
data_logger::core::EventPtr MakeHostObjectEvent(std::uint32_t clientId, std::uint64_t now, const std::uint8_t md5[16],
                                                const std::uint8_t* bytes, std::uint32_t length);

} // namespace qelv_vesk
