// Result codes of the site protocol library: 32-bit values, 0 for success, failures in the
// 0xE0540000 family.
#pragma once

#include <cstdint>

namespace qelv_vesk {

constexpr std::uint32_t VESK_S_OK = 0;
// The protocol engine.
constexpr std::uint32_t VESK_E_NO_PEER = 0xE0540008;       // no peer record for the destination
constexpr std::uint32_t VESK_E_QUEUE_LIMIT = 0xE054000A;   // the peer's reliable queue is full
constexpr std::uint32_t VESK_E_NO_MEMORY = 0xE0540011;     // no memory for a peer record
constexpr std::uint32_t VESK_E_ITEM_TOO_LONG = 0xE0540012; // the payload does not fit one datagram item
// The metrics registry.
constexpr std::uint32_t VESK_E_NO_SUCH_METRIC = 0xE054000B;
constexpr std::uint32_t VESK_E_METRIC_EXISTS = 0xE054000C;
constexpr std::uint32_t VESK_E_METRIC_NOT_WRITABLE = 0xE054000D;
constexpr std::uint32_t VESK_E_METRIC_NOT_READABLE = 0xE054000E;
constexpr std::uint32_t VESK_E_METRIC_TYPE = 0xE054000F;

} // namespace qelv_vesk
