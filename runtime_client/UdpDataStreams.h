// The UDP transfers of port records, set up over REST and routed here:
//   UdpDataStreams ("udp_data/<stream>"): the runtime sends the records of chosen output ports,
//     each tagged with a data id, to this program's UDP port; each received record is routed by
//     its id to its output port, which keeps it and signals its listeners.
//   UdpInputStreams ("udp_client/<stream>"): the runtime fills chosen input ports from the
//     packets this program sends to its UDP port, tagged by data id.
// Port names ("component.port") become port objects of component proxies through a resolver.
//
// Threads: the receiver thread calls Dispatch/HandleDatagram; the control thread everything
// else. The stream lock guards only the routes and the active flag and is never held while a
// port's lock is taken or a request runs.
#pragma once

#include "runtime_client/DataFieldLoader.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Json {
class Value;
}

namespace rest {
class IClient;
}

namespace McLib {

class ComponentFactory;
class IDataTypeSpecLoader;
class InputPort;
class OutputPort;

template <class Port> class IPortResolver {
public:
  virtual ~IPortResolver() = default;
  // The port named "component.port".
  virtual Port* Resolve(const std::string& name) = 0;
};
using IOutputPortResolver = IPortResolver<OutputPort>;
using IInputPortResolver = IPortResolver<InputPort>;

// Resolves "component.port" to the port of the factory's proxy, both made when missing (never
// null). A name without "." names a component and port of the same name.
template <class Port> class ComponentFactoryPortResolver : public IPortResolver<Port> {
public:
  explicit ComponentFactoryPortResolver(ComponentFactory* factory) : m_factory(factory) {}
  Port* Resolve(const std::string& name) override;

private:
  ComponentFactory* m_factory;
};

class UdpDataStreams {
public:
  UdpDataStreams(const std::string& stream, rest::IClient* client, IDataTypeSpecLoader* loader,
                 IOutputPortResolver* resolver);
  UdpDataStreams(const std::string& stream, rest::IClient* client, IDataTypeSpecLoader* loader,
                 ComponentFactory* factory);
  ~UdpDataStreams();
  UdpDataStreams(const UdpDataStreams&) = delete;
  UdpDataStreams& operator=(const UdpDataStreams&) = delete;

  // Points the stream at this program's UDP port and registers the ports the runtime lists.
  bool SetDestination(int udpPort);
  bool AddPort(const std::string& port, int downSampling);
  bool RemovePort(const std::string& port);
  void RemoveAllPorts();
  // SetDestination again, then adds every requested port the runtime no longer has.
  bool Reconnect();
  // Hands a record to the port routed under its data id (receiver thread).
  void Dispatch(int dataId, const Record& record);
  // A whole datagram: false when it is shorter than 15 bytes or lacks the sync bytes.
  bool HandleDatagram(const std::uint8_t* datagram, std::size_t size);

  int DestinationPort() const { return m_destination; }
  int DownSampling(const std::string& port) const;
  bool IsConfigured(const std::string& port) const { return m_configured.count(port) > 0; }
  bool IsActive() const;

private:
  void RegisterPort(const std::string& name, const Json::Value& port);

  const std::string m_stream;
  rest::IClient* m_client;
  std::unique_ptr<IOutputPortResolver> m_ownedResolver;
  IOutputPortResolver* m_resolver;
  IDataTypeSpecLoader* m_loader;
  int m_destination = 3001;
  // Guards the changes of m_active and the routes; Dispatch reads the routes of the data ids a
  // datagram can carry (one byte) without it.
  mutable std::mutex m_lock;
  std::atomic<bool> m_active{false};
  std::map<int, OutputPort*> m_routes;
  std::array<std::atomic<OutputPort*>, 256> m_byteRoutes{};
  // The record of the datagram being handed on (the receiver thread's), kept from one datagram
  // to the next so that a record costs no allocation.
  Record m_datagramRecord;
  std::set<std::string> m_configured;
  std::set<std::string> m_requested;
  std::map<std::string, int> m_downSampling;
};

class UdpInputStreams {
public:
  UdpInputStreams(const std::string& stream, rest::IClient* client, IDataTypeSpecLoader* loader,
                  IInputPortResolver* resolver);
  UdpInputStreams(const std::string& stream, rest::IClient* client, IDataTypeSpecLoader* loader,
                  ComponentFactory* factory);
  ~UdpInputStreams();
  UdpInputStreams(const UdpInputStreams&) = delete;
  UdpInputStreams& operator=(const UdpInputStreams&) = delete;

  void SetUdpPort(int port) { m_udpPort = port; }
  int UdpPort() const { return m_udpPort; }
  void SetPort(const std::string& port, int dataId);
  void RemovePort(const std::string& port);
  void RemoveAllPorts();
  // Sends the input ports to the runtime when they changed (or when forced); a failure is retried
  // by the next call.
  bool Apply(bool force);

private:
  const std::string m_stream;
  rest::IClient* m_client;
  int m_udpPort = 4001;
  std::map<std::string, int> m_ports;
  std::unique_ptr<IInputPortResolver> m_ownedResolver;
  IInputPortResolver* m_resolver;
  IDataTypeSpecLoader* m_loader;
  bool m_changed = false;
};

} // namespace McLib
