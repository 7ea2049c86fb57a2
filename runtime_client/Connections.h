// The runtime's wiring mirrored in two tables: port connections (an output port of one component
// feeding an input port of another) and peer connections (two components linked as peers), read
// back from the runtime and changed through its REST interface. No locks: one thread (the
// deployment manager's control thread) uses a table at a time.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace rest {
class IClient;
}

namespace McLib {

enum class ConnectionType : std::int32_t { Data = 0, Buffer = 1, CircularBuffer = 2 };

struct PortConnection {
  std::string output; // component "." port
  std::string input;
  ConnectionType type = ConnectionType::Data;
  std::int32_t buffers = 0;
  bool operator==(const PortConnection&) const = default;
};

// Two component names, `first` never greater than `second` (byte-wise).
struct PeerConnection {
  PeerConnection() = default;
  PeerConnection(const std::string& a, const std::string& b);
  std::string first;
  std::string second;
  bool operator==(const PeerConnection&) const = default;
};

// A reply or element that is not a port connection object or a peer text.
class InvalidFormatError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Parsers of the runtime's shapes; both throw InvalidFormatError.
PortConnection ParsePortConnection(const Json::Value& value);
PortConnection ParsePortConnection(const std::string& text);
PeerConnection ParsePeerConnection(const Json::Value& value);

class IPortConnections {
public:
  using Table = std::vector<PortConnection>;
  virtual ~IPortConnections() = default;
  virtual bool Connect(const std::string& output, const std::string& input, ConnectionType type,
                       std::int32_t buffers) = 0;
  virtual bool Disconnect(const std::string& output, const std::string& input) = 0;
  virtual const Table& Connections() const = 0;
  virtual bool IsConnected(const std::string& output, const std::string& input) const = 0;
  virtual Table::const_iterator Find(const std::string& output, const std::string& input) const = 0;
};

class IPeerConnections {
public:
  using Table = std::vector<PeerConnection>;
  virtual ~IPeerConnections() = default;
  virtual bool Connect(const std::string& a, const std::string& b) = 0;
  virtual bool Disconnect(const std::string& a, const std::string& b) = 0;
  virtual const Table& Connections() const = 0;
  virtual std::set<std::string> ConnectedPeers(const std::string& name) const = 0;
  virtual bool IsConnected(const std::string& a, const std::string& b) const = 0;
};

class PortConnections : public IPortConnections {
public:
  explicit PortConnections(rest::IClient* client) : m_client(client) {}
  bool Connect(const std::string& output, const std::string& input, ConnectionType type,
               std::int32_t buffers) override;
  bool Disconnect(const std::string& output, const std::string& input) override;
  const Table& Connections() const override { return m_table; }
  bool IsConnected(const std::string& output, const std::string& input) const override;
  Table::const_iterator Find(const std::string& output, const std::string& input) const override;
  // Reads "all_connections" anew.
  bool Refresh();
  // Empties the table and deletes every port connection on the runtime.
  void Clear();

private:
  rest::IClient* m_client;
  Table m_table;
};

class PeerConnections : public IPeerConnections {
public:
  explicit PeerConnections(rest::IClient* client) : m_client(client) {}
  bool Connect(const std::string& a, const std::string& b) override;
  bool Disconnect(const std::string& a, const std::string& b) override;
  const Table& Connections() const override { return m_table; }
  std::set<std::string> ConnectedPeers(const std::string& name) const override;
  bool IsConnected(const std::string& a, const std::string& b) const override;
  // Reads "peers" anew.
  bool Refresh();
  // Empties the table and deletes every peer connection on the runtime.
  void Clear();

private:
  rest::IClient* m_client;
  Table m_table;
};

} // namespace McLib
