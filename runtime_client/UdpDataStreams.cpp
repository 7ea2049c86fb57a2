/*
 * Sets up UDP record streams over REST and routes what arrives. For output ports, the runtime's
 * replies name each port's data id and type; registration stores these as routes, and a received
 * datagram is then led by its id to the port object. For input ports, changes are collected
 * locally and sent as one list by Apply, whose reply supplies the types. Names of wanted ports are
 * kept apart from those the runtime has confirmed, which lets Reconnect restore the difference.
 */
#include "runtime_client/UdpDataStreams.h"

#include "runtime_client/ComponentFactory.h"
#include "runtime_client/DataTypeSpecLoader.h"
#include "runtime_client/Json.h"
#include "runtime_client/PortPacket.h"
#include "runtime_client/RestClient.h"

#include <boost/format.hpp>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace McLib {

template <class Port> Port* ComponentFactoryPortResolver<Port>::Resolve(const std::string& name)
{
  const std::size_t dot = name.find('.');
  // Without a dot the length is npos and the whole name is taken. The split is at the first dot:
  // "arm.pose.x" gives component "arm" and port "pose.x".
  const std::string component = name.substr(0, dot);
  const std::string port = dot == std::string::npos ? name : name.substr(dot + 1);
  const std::shared_ptr<Component> proxy = m_factory->GetComponent(component);
  // Decided at compile time, because the two calls return different pointer types and just one
  // fits each instantiation.
  if constexpr (std::is_same_v<Port, OutputPort>)
    return proxy->OutputPort(port);
  else
    return proxy->InputPort(port);
}

// The member's body is visible in this source file alone, so both instantiations are made here for
// other files to link to.
template class ComponentFactoryPortResolver<OutputPort>;
template class ComponentFactoryPortResolver<InputPort>;

UdpDataStreams::UdpDataStreams(const std::string& stream, rest::IClient* client, IDataTypeSpecLoader* loader,
                               IOutputPortResolver* resolver)
    : m_stream(stream), m_client(client), m_resolver(resolver), m_loader(loader)
{
}

UdpDataStreams::UdpDataStreams(const std::string& stream, rest::IClient* client, IDataTypeSpecLoader* loader,
                               ComponentFactory* factory)
    : m_stream(stream), m_client(client),
      m_ownedResolver(std::make_unique<ComponentFactoryPortResolver<OutputPort>>(factory)),
      m_resolver(m_ownedResolver.get()), m_loader(loader)
{
}

UdpDataStreams::~UdpDataStreams() = default;

// Enters one port from a runtime reply. {"type":"Pose","data_id":7} loads the description of
// "Pose" and routes id 7 to the port in both tables. Without a usable id the port is filed under
// -1, which no datagram byte can carry. A second port with the same id replaces the first.
void UdpDataStreams::RegisterPort(const std::string& name, const Json::Value& port)
{
  OutputPort* target = m_resolver->Resolve(name);
  const Json::Value& type = JsonMember(port, "type");
  const Json::Value& id = JsonMember(port, "data_id");
  const std::string typeName = type.isString() ? type.asString() : std::string("Unknown");
  const int dataId = id.isInt() ? id.asInt() : -1;
  if (target) {
    // The type is set before the route is published, so the receiver thread does not reach the
    // port through this new route while its type is still missing.
    target->SetTypeName(typeName);
    target->SetDataType(m_loader->Load(typeName));
    std::lock_guard<std::mutex> hold(m_lock);
    m_routes[dataId] = target;
    if (dataId >= 0 && dataId < static_cast<int>(m_byteRoutes.size()))
      m_byteRoutes[static_cast<std::size_t>(dataId)].store(target, std::memory_order_release);
  }
  m_configured.insert(name);
}

bool UdpDataStreams::SetDestination(int udpPort)
{
  m_destination = udpPort;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Old routes go before the runtime is asked anything. If a request below fails, the stream
    // stays inactive and Dispatch drops records until a later call succeeds.
    m_active = false;
    m_routes.clear();
    for (auto& route : m_byteRoutes)
      route.store(nullptr, std::memory_order_release);
  }
  m_configured.clear();
  const std::string base = "udp_data/" + m_stream;
  if (!rest::IsSuccess(
          m_client->Post(base + "/destination", (boost::format("{\"port\": %d}") % udpPort).str()).status))
    return false;
  const rest::Response listing = m_client->Get(base + "/ports");
  Json::Value ports;
  if (!rest::IsSuccess(listing.status) || !ParseJson(listing.body, ports))
    return false;
  // A reply that parses but is no object registers no ports and still counts as success.
  if (ports.isObject())
    for (const std::string& name : ports.getMemberNames())
      RegisterPort(name, ports[name]);
  std::lock_guard<std::mutex> hold(m_lock);
  // Set last, so that no record is handed on before all listed ports have their routes.
  m_active = true;
  return true;
}

bool UdpDataStreams::AddPort(const std::string& port, int downSampling)
{
  // Noted before the request is sent, so a port whose request fails is tried again by Reconnect.
  m_requested.insert(port);
  m_downSampling[port] = downSampling;
  // A factor below 2 means every record and is left out: 4 sends {"downsampled_by": 4}, while 0
  // and 1 send {}.
  const std::string body = downSampling >= 2
                               ? (boost::format("{\"downsampled_by\": %d}") % downSampling).str()
                               : std::string("{}");
  const rest::Response response = m_client->Post("udp_data/" + m_stream + "/ports/" + port, body);
  Json::Value reply;
  if (!rest::IsSuccess(response.status) || !ParseJson(response.body, reply))
    return false;
  RegisterPort(port, reply);
  return true;
}

bool UdpDataStreams::RemovePort(const std::string& port)
{
  // Forgotten even if the request fails, so Reconnect will not ask for the port again.
  m_requested.erase(port);
  if (!rest::IsSuccess(m_client->Delete("udp_data/" + m_stream + "/ports/" + port).status))
    return false;
  if (m_configured.erase(port) == 0)
    return true;
  // The runtime no longer sends the port: a record still arriving under its id goes nowhere.
  const OutputPort* removed = m_resolver->Resolve(port);
  std::lock_guard<std::mutex> hold(m_lock);
  // Routes are keyed by id, not by name, so the whole table is searched for the port; one
  // registered again under a new id can occupy several entries.
  for (auto route = m_routes.begin(); route != m_routes.end();) {
    if (route->second != removed) {
      ++route;
      continue;
    }
    // Ids outside 0 to 255 live in the map alone and have no entry in the array to clear.
    if (route->first >= 0 && route->first < static_cast<int>(m_byteRoutes.size()))
      m_byteRoutes[static_cast<std::size_t>(route->first)].store(nullptr, std::memory_order_release);
    route = m_routes.erase(route);
  }
  return true;
}

void UdpDataStreams::RemoveAllPorts()
{
  m_requested.clear();
  // On failure the routes and configured names stay, as the runtime may still be sending.
  if (!rest::IsSuccess(m_client->Delete("udp_data/" + m_stream + "/ports").status))
    return;
  m_configured.clear();
  std::lock_guard<std::mutex> hold(m_lock);
  m_routes.clear();
  for (auto& route : m_byteRoutes)
    route.store(nullptr, std::memory_order_release);
}

bool UdpDataStreams::Reconnect()
{
  if (!SetDestination(m_destination))
    return false;
  std::vector<std::string> missing;
  // The algorithm needs sorted ranges, which std::set provides. With a, b and c requested and b
  // listed by the runtime, a and c are added again.
  std::set_difference(m_requested.begin(), m_requested.end(), m_configured.begin(), m_configured.end(),
                      std::back_inserter(missing));
  bool all = true;
  for (const std::string& port : missing) {
    const auto stored = m_downSampling.find(port);
    // AddPort stands left of the && so that the remaining ports are still tried after one has
    // failed.
    all = AddPort(port, stored == m_downSampling.end() ? 0 : stored->second) && all;
  }
  return all;
}

// Ids of one byte take the path without the lock, through the atomic array; other ids are looked
// up in the map under the lock. Records for an inactive stream or an unknown id are dropped
// silently.
void UdpDataStreams::Dispatch(int dataId, const Record& record)
{
  OutputPort* port = nullptr;
  if (dataId >= 0 && dataId < static_cast<int>(m_byteRoutes.size())) {
    if (!m_active.load(std::memory_order_acquire))
      return;
    // Pairs with the release store in RegisterPort: whoever sees the pointer also sees the type
    // set before it.
    port = m_byteRoutes[static_cast<std::size_t>(dataId)].load(std::memory_order_acquire);
  } else {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_active)
      return;
    const auto route = m_routes.find(dataId);
    if (route != m_routes.end())
      port = route->second;
  }
  // The lock's block has ended by now, so the port's own work does not hold up changes to the
  // routes.
  if (port)
    port->PushData(record);
}

bool UdpDataStreams::HandleDatagram(const std::uint8_t* datagram, std::size_t size)
{
  // The size is tested first, since the id at byte 14 and both sync bytes must exist before they
  // are read.
  if (size <= kDataIdByte || datagram[0] != kPacketSync || datagram[1] != kPacketSync)
    return false;
  CopyRecord(m_datagramRecord, datagram + kPacketHeaderSize, size - kPacketHeaderSize);
  Dispatch(datagram[kDataIdByte], m_datagramRecord);
  // True means the frame was recognised, not that some port took the record.
  return true;
}

int UdpDataStreams::DownSampling(const std::string& port) const
{
  const auto stored = m_downSampling.find(port);
  // Unknown ports report 1, no down-sampling; the 0 that Reconnect passes has the same effect in
  // AddPort.
  return stored == m_downSampling.end() ? 1 : stored->second;
}

bool UdpDataStreams::IsActive() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_active;
}

UdpInputStreams::UdpInputStreams(const std::string& stream, rest::IClient* client,
                                 IDataTypeSpecLoader* loader, IInputPortResolver* resolver)
    : m_stream(stream), m_client(client), m_resolver(resolver), m_loader(loader)
{
}

UdpInputStreams::UdpInputStreams(const std::string& stream, rest::IClient* client,
                                 IDataTypeSpecLoader* loader, ComponentFactory* factory)
    : m_stream(stream), m_client(client),
      m_ownedResolver(std::make_unique<ComponentFactoryPortResolver<InputPort>>(factory)),
      m_resolver(m_ownedResolver.get()), m_loader(loader)
{
}

UdpInputStreams::~UdpInputStreams() = default;

void UdpInputStreams::SetPort(const std::string& port, int dataId)
{
  // Replaces an earlier id of the same port. Nothing is sent until Apply, and setting the same id
  // again still marks a change.
  m_ports[port] = dataId;
  m_changed = true;
}

void UdpInputStreams::RemovePort(const std::string& port)
{
  m_ports.erase(port);
  m_changed = true;
}

void UdpInputStreams::RemoveAllPorts()
{
  m_ports.clear();
  m_changed = true;
}

bool UdpInputStreams::Apply(bool force)
{
  if (!force && !m_changed)
    return true;
  const std::string path = "udp_client/" + m_stream;
  // With no ports left the whole client entry is deleted at the runtime, rather than posted with
  // an empty list.
  if (m_ports.empty()) {
    m_changed = !rest::IsSuccess(m_client->Delete(path).status);
    return !m_changed;
  }
  Json::Value body;
  body["udp_port"] = m_udpPort;
  Json::Value& ports = body["ports"];
  // Port names are plain keys, dots included. Port "arm.goal" with id 3 gives
  // {"udp_port":4001,"ports":{"arm.goal":{"data_id":3}}} at the default UDP port.
  for (const auto& [name, id] : m_ports)
    ports[name]["data_id"] = id;
  const rest::Response response = m_client->Post(path, StyledJson(body));
  if (rest::IsSuccess(response.status)) {
    Json::Value reply;
    if (!ParseJson(response.body, reply))
      return false;
    for (const auto& [name, id] : m_ports) {
      InputPort* port = m_resolver->Resolve(name);
      if (!port)
        continue;
      // Each lookup passes null on to the next, so a reply lacking the port or its type ends in an
      // empty type name instead of an exception.
      const Json::Value& type = JsonMember(JsonMember(JsonMember(reply, "ports"), name.c_str()), "type");
      const std::string typeName = type.isString() ? type.asString() : std::string();
      port->SetTypeName(typeName);
      port->SetDataId(id);
      port->SetDataType(m_loader->Load(typeName));
    }
  }
  // A refused request leaves the mark set, and the next call sends the complete list again.
  m_changed = !rest::IsSuccess(response.status);
  return !m_changed;
}

} // namespace McLib
