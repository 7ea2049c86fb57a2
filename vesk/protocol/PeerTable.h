// The transport's peer table: which address and port each peer id stands for, and the server
// endpoints that received datagrams from the site server are recognised by.
//
// Peer entries are kept sorted by id, each stamped with the generation it was last added or
// updated in (0 = invalid). Address texts are "a.b.c.d:port"; a text longer than 63
// characters, without a colon, or whose address or port cannot be read, is ignored.
// Every operation takes the table's lock.
#pragma once

#include "vesk/protocol/PosixSync.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qelv_vesk {

class CPeerTable {
public:
  CPeerTable();

  // The first valid entry with that address and port gives its id; else a server endpoint
  // with them gives -2; else 0.
  std::int32_t AddressToId(std::uint32_t address, std::uint16_t port);
  // -2: the first server endpoint; another id: its valid entry. False when there is none.
  bool IdToAddress(std::int32_t peerId, std::uint32_t& address, std::uint16_t& port);
  // "a.b.c.d:port" of the id; "0.0.0.0:0" when it has no address.
  std::string GetPeerText(std::int32_t peerId);

  // -2 appends the first server endpoint or overwrites it; another id updates its entry (or
  // inserts one in id order) with the current generation.
  void AddUpdatePeer(std::int32_t peerId, const char* addressText);
  // Appends an endpoint unless one with the same address and port exists.
  void AddEndpoint(const char* addressText);
  // Removes the first endpoint with that address and port.
  void RemoveEndpoint(const char* addressText);
  // Invalidates the id's entry.
  void RemovePeer(std::int32_t peerId);
  void BeginGeneration();
  // Invalidates every entry not stamped with the current generation.
  void PurgeStale();

  // Reads "a.b.c.d:port" under the rules above.
  static bool ParseAddressText(const char* text, std::uint32_t& address, std::uint16_t& port);
  static std::string FormatAddressText(std::uint32_t address, std::uint16_t port);

private:
  struct Entry {
    std::int32_t peerId;
    std::uint32_t address;
    std::uint16_t port;
    std::uint32_t generation; // 0: invalid
  };
  struct Endpoint {
    std::uint32_t address;
    std::uint16_t port;
  };

  qelv_util::cPosixMutex m_lock{qelv_util::cPosixMutex::Recursive};
  std::vector<Entry> m_entries; // sorted by id
  std::vector<Endpoint> m_endpoints;
  std::uint32_t m_generation = 1;
};

} // namespace qelv_vesk
