// A component runtime of a control box, in memory, for the tests of the runtime client and of the
// drivers built on it: its REST interface over HTTP/1.1 on 127.0.0.1 (components and their
// descriptions, properties, states, statuses and operations; deployments and templates; port
// connections and peers; component types; data type specifications; the UDP data and UDP client
// streams), and its UDP side: it frames records of stream ports to the destination a stream set
// and receives input packets on a UDP port of its own, checking their frame and CRC.
//
// Every request is recorded; any method and path can be scripted to answer otherwise (a status
// and body, silence, a reset connection) for a number of requests or for good.
#pragma once

#include "runtime_client/tests/support/HttpPeer.h"

#include <json/value.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rctest {

class FakeRuntime {
public:
  using Bytes = std::vector<unsigned char>;

  FakeRuntime();
  ~FakeRuntime();
  FakeRuntime(const FakeRuntime&) = delete;
  FakeRuntime& operator=(const FakeRuntime&) = delete;

  int HttpPort() const { return m_http.Port(); }
  // The UDP port on which input packets are received.
  int UdpPort() const { return m_udpPort; }

  // Requests of `method` to `path` (relative, as the client names it) get `reply`, `times` times
  // (0: until cleared); then the runtime answers them itself again.
  void Script(const std::string& method, const std::string& path, HttpReply reply, int times = 0);
  void ClearScripts();
  std::vector<HttpRequest> Requests() const { return m_http.Requests(); }
  // The requests of one method, with their paths relative to the base URL.
  std::vector<HttpRequest> RequestsOf(const std::string& method) const;
  void ClearRequests() { m_http.ClearRequests(); }
  int InFlight() const { return m_http.InFlight(); }

  // The model.
  struct PortInfo {
    std::string type;
    bool input = false;
  };
  void AddComponent(const std::string& name, const std::string& type, const std::string& connection,
                    const std::map<std::string, PortInfo>& ports = {}, const std::string& state = "Running");
  // The ports every component of a type gets when a deployment or a request creates it.
  void DeclarePorts(const std::string& type, const std::map<std::string, PortInfo>& ports);
  void SetComponentStatus(const std::string& name, const Json::Value& status);
  Json::Value ComponentProperties(const std::string& name) const;
  bool HasComponent(const std::string& name) const;
  void SetDataSpec(const std::string& type, const std::string& text);
  void SetTemplate(const std::string& name, const Json::Value& deployment);
  void SetComponentTypes(const Json::Value& types);
  Json::Value Deployment() const;
  // Forgets every component, deployment, connection, peer and stream, as a restarted runtime.
  void Restart();

  // The UDP side. Sends one record of a stream port (its data id written at record byte 8) to the
  // stream's destination on 127.0.0.1; false when the stream does not carry the port.
  bool SendRecord(const std::string& stream, const std::string& port, Bytes record);
  // Stream ports with their data ids and down-sampling.
  std::map<std::string, Json::Value> StreamPorts(const std::string& stream) const;
  // The records of well-framed input packets received so far, by data id.
  std::map<int, std::vector<Bytes>> ReceivedRecords() const;
  int BadPackets() const { return m_badPackets.load(); }
  int ReceivedPackets() const { return m_goodPackets.load(); }

private:
  HttpReply Handle(const HttpRequest& request);
  HttpReply Route(const std::string& method, const std::vector<std::string>& path, const std::string& body);
  HttpReply Components(const std::string& method, const std::vector<std::string>& path,
                       const Json::Value& body);
  HttpReply Deployments(const std::string& method, const std::vector<std::string>& path,
                        const Json::Value& body);
  HttpReply Connections(const std::string& method, const std::vector<std::string>& path,
                        const Json::Value& body);
  HttpReply Peers(const std::string& method, const std::vector<std::string>& path);
  HttpReply UdpData(const std::string& method, const std::vector<std::string>& path, const Json::Value& body);
  HttpReply UdpClient(const std::string& method, const std::vector<std::string>& path,
                      const Json::Value& body);
  Json::Value Description(const std::string& name) const;
  void Deploy(const Json::Value& deployment);
  std::string PortType(const std::string& port) const;
  void Receive();

  struct Scripted {
    HttpReply reply;
    int remaining;
  };
  struct ComponentModel {
    std::string type;
    std::string connection;
    std::string state;
    Json::Value properties;
    Json::Value status;
    std::map<std::string, PortInfo> ports;
  };
  struct UdpStream {
    int destination = 0;
    std::map<std::string, Json::Value> ports; // port name to {"type", "data_id", "downsampled_by"}
  };

  mutable std::mutex m_lock;
  std::map<std::pair<std::string, std::string>, Scripted> m_scripts;
  std::map<std::string, ComponentModel> m_components;
  std::map<std::string, std::map<std::string, PortInfo>> m_typePorts;
  Json::Value m_deployment;
  std::map<std::string, Json::Value> m_templates;
  Json::Value m_componentTypes{Json::arrayValue};
  std::vector<Json::Value> m_connections;
  std::vector<std::string> m_peers;
  std::map<std::string, std::string> m_dataSpecs;
  std::map<std::string, UdpStream> m_udpStreams;
  std::map<std::string, Json::Value> m_udpClients;
  int m_nextDataId = 1;
  std::map<int, std::vector<Bytes>> m_received;

  int m_udp = -1;
  int m_udpPort = 0;
  int m_wake[2] = {-1, -1};
  std::atomic<int> m_badPackets{0};
  std::atomic<int> m_goodPackets{0};
  std::thread m_receiver;
  HttpPeer m_http; // last: its threads stop first
};

} // namespace rctest
