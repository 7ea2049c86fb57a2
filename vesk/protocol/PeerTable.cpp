/*
 * Translates between peer ids and IPv4 endpoints in both directions. Peers live in a vector sorted
 * by id and are invalidated by setting their generation to 0, while server endpoints sit in a
 * separate list that shares the id -2. To refresh the peers, call BeginGeneration, then
 * AddUpdatePeer for each one to keep, then PurgeStale.
 */
#include "vesk/protocol/PeerTable.h"

#include "platform/net/Adapters.h"

#include <algorithm>
#include <cstring>

namespace qelv_vesk {

using qelv_util::cPosixLock;

CPeerTable::CPeerTable() = default;

bool CPeerTable::ParseAddressText(const char* text, std::uint32_t& address, std::uint16_t& port)
{
  if (!text)
    return false;
  const std::size_t length = std::strlen(text);
  if (length > 63)
    return false;
  const char* colon = std::strchr(text, ':');
  if (!colon)
    return false;
  const std::string host(text, colon);
  const char* digits = colon + 1;
  // The digit test keeps out the signs and spaces that strtoul would accept, and five digits
  // cannot overflow it. A port such as 99999 passes here and is refused by the range check below.
  if (!*digits || std::strlen(digits) > 5 || !std::all_of(digits, digits + std::strlen(digits), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return false;
  const unsigned long value = std::strtoul(digits, nullptr, 10);
  if (value > 0xFFFF)
    return false;
  if (!platform::net::ParseIPv4(host.c_str(), address))
    return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

std::string CPeerTable::FormatAddressText(std::uint32_t address, std::uint16_t port)
{
  return platform::net::FormatIPv4(address) + ":" + std::to_string(port);
}

std::int32_t CPeerTable::AddressToId(std::uint32_t address, std::uint16_t port)
{
  cPosixLock lock(&m_lock);
  // Peers are searched before endpoints, so an address found in both gives the peer's id, not -2.
  for (const Entry& e : m_entries)
    if (e.generation != 0 && e.address == address && e.port == port)
      return e.peerId;
  for (const Endpoint& e : m_endpoints)
    if (e.address == address && e.port == port)
      return -2;
  return 0;
}

bool CPeerTable::IdToAddress(std::int32_t peerId, std::uint32_t& address, std::uint16_t& port)
{
  cPosixLock lock(&m_lock);
  if (peerId == -2) {
    // Endpoints after the first serve only to recognise senders; this lookup does not return them.
    if (m_endpoints.empty())
      return false;
    address = m_endpoints.front().address;
    port = m_endpoints.front().port;
    return true;
  }
  for (const Entry& e : m_entries)
    if (e.peerId == peerId && e.generation != 0) {
      address = e.address;
      port = e.port;
      return true;
    }
  return false;
}

std::string CPeerTable::GetPeerText(std::int32_t peerId)
{
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  if (!IdToAddress(peerId, address, port))
    address = port = 0;
  return FormatAddressText(address, port);
}

void CPeerTable::AddUpdatePeer(std::int32_t peerId, const char* addressText)
{
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  // Unreadable text leaves an existing entry with its old generation, so a refresh that supplies
  // only such text lets PurgeStale invalidate it.
  if (!ParseAddressText(addressText, address, port))
    return;
  cPosixLock lock(&m_lock);
  if (peerId == -2) {
    if (m_endpoints.empty())
      m_endpoints.push_back({address, port});
    else
      m_endpoints.front() = {address, port};
    return;
  }
  // The search relies on the id order, and inserting at the position found keeps it: with ids 3
  // and 7, id 5 goes in before 7. An invalidated entry still holds its place, so adding its id
  // again revives it instead of making a duplicate.
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), peerId,
                             [](const Entry& e, std::int32_t id) { return e.peerId < id; });
  if (it != m_entries.end() && it->peerId == peerId)
    *it = {peerId, address, port, m_generation};
  else
    m_entries.insert(it, {peerId, address, port, m_generation});
}

void CPeerTable::AddEndpoint(const char* addressText)
{
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  if (!ParseAddressText(addressText, address, port))
    return;
  cPosixLock lock(&m_lock);
  for (const Endpoint& e : m_endpoints)
    if (e.address == address && e.port == port)
      return;
  m_endpoints.push_back({address, port});
}

void CPeerTable::RemoveEndpoint(const char* addressText)
{
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  if (!ParseAddressText(addressText, address, port))
    return;
  cPosixLock lock(&m_lock);
  for (auto it = m_endpoints.begin(); it != m_endpoints.end(); ++it)
    if (it->address == address && it->port == port) {
      // Erasing the first endpoint makes the next one the address of id -2. The loop must end here
      // because the erase invalidates the iterator.
      m_endpoints.erase(it);
      return;
    }
}

void CPeerTable::RemovePeer(std::int32_t peerId)
{
  cPosixLock lock(&m_lock);
  for (Entry& e : m_entries)
    if (e.peerId == peerId)
      e.generation = 0;
}

void CPeerTable::BeginGeneration()
{
  cPosixLock lock(&m_lock);
  // With ids 3 and 7 stamped 1, this moves to generation 2; if only 3 is then updated, PurgeStale
  // invalidates 7.
  ++m_generation;
  if (m_generation == 0) // 0 marks an invalid entry
    m_generation = 1;
}

void CPeerTable::PurgeStale()
{
  cPosixLock lock(&m_lock);
  // Endpoints carry no generation, so a purge leaves them in place.
  for (Entry& e : m_entries)
    if (e.generation != m_generation)
      e.generation = 0;
}

} // namespace qelv_vesk
