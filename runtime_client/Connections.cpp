#include "runtime_client/Connections.h"

#include "runtime_client/Json.h"
#include "runtime_client/RestClient.h"

#include <algorithm>

namespace McLib {

namespace {

const char* TypeText(ConnectionType type)
{
  switch (type) {
  case ConnectionType::Buffer:
    return "Buffer";
  case ConnectionType::CircularBuffer:
    return "CircularBuffer";
  default:
    return "Data";
  }
}

std::string PeerPath(const PeerConnection& pair)
{
  return "peers/" + pair.first + "-" + pair.second;
}

// Appends one parsed record per element of `all` (an array, or the members of an object); false at
// the first element that is not in the runtime's shape, keeping what was read before it.
template <class Record>
bool ReadTable(const Json::Value& all, std::vector<Record>& table, Record (*parse)(const Json::Value&))
{
  if (!all.isArray() && !all.isObject())
    return true;
  try {
    for (const Json::Value& element : all)
      table.push_back(parse(element));
  } catch (const InvalidFormatError&) {
    return false;
  }
  return true;
}

// Reads a whole table anew from `path`: false for a failed request (the table kept), a reply
// that does not parse (the table emptied) or a malformed element.
template <class Record>
bool RefreshTable(rest::IClient& client, const char* path, std::vector<Record>& table,
                  Record (*parse)(const Json::Value&))
{
  const rest::Response response = client.Get(path);
  if (!rest::IsSuccess(response.status))
    return false;
  table.clear();
  Json::Value all;
  if (!ParseJson(response.body, all))
    return false;
  return ReadTable<Record>(all, table, parse);
}

} // namespace

PeerConnection::PeerConnection(const std::string& a, const std::string& b)
    : first(std::min(a, b)), second(std::max(a, b))
{
}

PortConnection ParsePortConnection(const Json::Value& value)
{
  if (!value.isObject())
    throw InvalidFormatError("Invalid connection format, json object expected");
  PortConnection c;
  std::string type;
  try {
    c.input = value["input"].asString();
    c.output = value["output"].asString();
    c.buffers = value["buffers"].asInt();
    type = value["type"].asString();
  } catch (const Json::Exception&) {
    // A member of another kind (an object for a name, a text for the buffers).
    throw InvalidFormatError("Invalid connection format, json object expected");
  }
  c.type = type == "CircularBuffer" ? ConnectionType::CircularBuffer
           : type == "Buffer"       ? ConnectionType::Buffer
                                    : ConnectionType::Data;
  return c;
}

PortConnection ParsePortConnection(const std::string& text)
{
  Json::Value value;
  if (!ParseJson(text, value))
    throw InvalidFormatError("Invalid connection format, json object expected");
  return ParsePortConnection(value);
}

PeerConnection ParsePeerConnection(const Json::Value& value)
{
  if (!value.isString())
    throw InvalidFormatError("Invalid peer connection format, json string expected");
  const std::string text = value.asString();
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos)
    throw InvalidFormatError("Invalid peer connection format, component1-component2 expected");
  return PeerConnection(text.substr(0, dash), text.substr(dash + 1));
}

bool PortConnections::Connect(const std::string& output, const std::string& input, ConnectionType type,
                              std::int32_t buffers)
{
  Json::Value body;
  body["output"] = output;
  body["input"] = input;
  body["buffers"] = buffers;
  body["type"] = TypeText(type);
  const rest::Response response = m_client->Post("connections", StyledJson(body));
  if (!rest::IsSuccess(response.status))
    return false;
  try {
    m_table.push_back(ParsePortConnection(response.body));
  } catch (const InvalidFormatError&) {
    return false;
  }
  return true;
}

bool PortConnections::Disconnect(const std::string& output, const std::string& input)
{
  const auto found = Find(output, input);
  if (found == m_table.end())
    return false;
  const std::size_t position = static_cast<std::size_t>(found - m_table.begin());
  if (!rest::IsSuccess(m_client->Delete("connections/" + output + "-" + input).status))
    return false;
  m_table.erase(m_table.begin() + static_cast<long>(position));
  return true;
}

bool PortConnections::IsConnected(const std::string& output, const std::string& input) const
{
  return Find(output, input) != m_table.end();
}

IPortConnections::Table::const_iterator PortConnections::Find(const std::string& output,
                                                              const std::string& input) const
{
  return std::find_if(m_table.begin(), m_table.end(),
                      [&](const PortConnection& c) { return c.output == output && c.input == input; });
}

bool PortConnections::Refresh()
{
  return RefreshTable<PortConnection>(*m_client, "all_connections", m_table, &ParsePortConnection);
}

void PortConnections::Clear()
{
  m_table.clear();
  m_client->Delete("connections");
}

bool PeerConnections::Connect(const std::string& a, const std::string& b)
{
  const PeerConnection pair(a, b);
  if (!rest::IsSuccess(m_client->Put(PeerPath(pair), std::string()).status))
    return false;
  if (!IsConnected(a, b))
    m_table.push_back(pair);
  return true;
}

bool PeerConnections::Disconnect(const std::string& a, const std::string& b)
{
  const PeerConnection pair(a, b);
  if (!rest::IsSuccess(m_client->Delete(PeerPath(pair)).status))
    return false;
  const auto found = std::find(m_table.begin(), m_table.end(), pair);
  if (found != m_table.end())
    m_table.erase(found);
  return true;
}

std::set<std::string> PeerConnections::ConnectedPeers(const std::string& name) const
{
  std::set<std::string> peers;
  for (const PeerConnection& pair : m_table) {
    if (pair.first == name)
      peers.insert(pair.second);
    if (pair.second == name)
      peers.insert(pair.first);
  }
  return peers;
}

bool PeerConnections::IsConnected(const std::string& a, const std::string& b) const
{
  return std::find(m_table.begin(), m_table.end(), PeerConnection(a, b)) != m_table.end();
}

bool PeerConnections::Refresh()
{
  return RefreshTable<PeerConnection>(*m_client, "peers", m_table, &ParsePeerConnection);
}

void PeerConnections::Clear()
{
  m_table.clear();
  m_client->Delete("peers");
}

} // namespace McLib
