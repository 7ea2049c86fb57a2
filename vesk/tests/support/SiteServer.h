// A scripted site server for tests, built from the library's own engine and transport on
// 127.0.0.1 (a port the OS offers). It plays the server's side of the site protocol:
// - connect requests get a connect response with the next client id (from 100), the site
//   identifier of the server (a knob: a new one starts "another site") and the server's
//   protocol version; every client joins the server's client list and leaves it when its
//   disconnect arrives (or the engine gives it up), the others told the list changed;
// - list versions, client, machine, camera and generic list requests are answered from the
//   server's lists (deleting all, then adding every entry, then completing), with the knob to answer
//   one request "incomplete";
// - positions, material selections and project settings are relayed to every other client
//   with the sender's id, and the items of a task's details are relayed as they are;
// - files: uploaded blocks are collected per client, a transfer request advises every
//   destination, a receiver's status brings it the blocks from its offset, and its verified
//   confirmation reports progress 100 to the sender;
// - text messages are relayed to their recipient; site authentication checks the digest of
//   the server's password; data-log items are acknowledged unless told not to;
// - an IP-proxy request for a target (protocol, address, port) set with SetIpProxy is answered
//   with that proxy; other targets get no answer.
// Knobs: drop everything from clients (silence), ignore connect requests, a hook that sees each
// received item first and may answer it itself. Everything received is also recorded.
#pragma once

#include "vesk/protocol/ProtocolEngine.h"
#include "vesk/protocol/UdpIpv4.h"
#include "vesk/tests/support/EngineHarness.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vesk_test {

class SiteServer {
public:
  // A received item: return true when the hook answered it and the server's own handling is
  // to be skipped.
  using Hook =
      std::function<bool(std::uint16_t type, std::int32_t peer, const std::vector<std::uint8_t>& payload)>;

  explicit SiteServer(const std::function<std::uint64_t()>& clock = qelv_vesk::SteadyMilliseconds);
  ~SiteServer();

  // The port the clients use as the server's.
  std::uint16_t Port() { return m_transport->GetBoundPort(); }
  qelv_vesk::CProtocolEngine& Engine() { return *m_engine; }
  // What the server received and the reports on what it sent.
  RecordingBehavior& Recorder() { return m_behavior; }

  // Knobs.
  void SetSite(std::uint8_t firstByte);
  void SetProtocolVersion(std::uint16_t version);
  void SetSilent(bool silent);
  void SetIgnoreConnects(bool ignore);
  void SetAcknowledgeDataLog(bool acknowledge);
  void SetPassword(const std::string& utf8, std::uint64_t divisor);
  // The proxy the server answers for a target; addresses in host order.
  void SetIpProxy(std::uint8_t protocol, std::uint32_t address, std::uint16_t port, std::uint32_t proxyAddress,
                  std::uint16_t proxyPort);
  // The next list request of this list id is completed as incomplete, once.
  void FailNextListRequest(std::uint16_t listId);
  void SetHook(Hook hook);

  // The server's lists. Generic lists: 2 activities, 3 delays, 4 operators, 7 materials.
  void SetGenericEntry(std::uint16_t listId, std::uint32_t id, const std::string& name);
  void RemoveGenericEntry(std::uint16_t listId, std::uint32_t id);
  void SetMachine(std::uint32_t id, const std::string& name);
  // The camera list (list 6): a camera of a client (0: none) at an address text "a.b.c.d:port".
  // A camera of a client that has an address is reached at that client's address (the client
  // library's rule); tests that serve a camera themselves give client 0.
  void SetCamera(std::uint32_t id, const std::string& name, std::uint32_t clientId, const std::string& address);
  void RemoveCamera(std::uint32_t id);
  // Offers a file to a client as if another client (id `sender`) had sent it: an advice with
  // the name and size given (size: the bytes' count unless stated), then the bytes on its
  // status.
  void OfferFile(std::int32_t peer, std::uint32_t sender, const std::string& name,
                 const std::vector<std::uint8_t>& bytes, std::int64_t advisedSize = -1);
  // Waits until the client has handled everything sent to it before and has run at least one
  // tick since: an item of a type the client does not know (200), sent reliably, is
  // acknowledged only after the engine cycle that took it, and that cycle ends with a tick.
  bool Ping(std::int32_t peer);
  // Sends an item to a client (or -1: every client).
  void SendTo(std::int32_t peer, std::uint16_t type, const std::vector<std::uint8_t>& payload);
  // The ids of the connected clients, in order of connection.
  std::vector<std::uint32_t> ClientIds();

private:
  class Behavior;
  std::unique_ptr<qelv_vesk::CUdpIpv4> m_transport;
  RecordingBehavior m_behavior;
  std::unique_ptr<Behavior> m_answering;
  std::unique_ptr<qelv_vesk::CProtocolEngine> m_engine;
};

// Payload builders of the server's items (big-endian, texts with a length byte counting the NUL).
struct Payload {
  std::vector<std::uint8_t> bytes;
  Payload& U8(std::uint8_t v);
  Payload& U16(std::uint16_t v);
  Payload& U32(std::uint32_t v);
  Payload& U64(std::uint64_t v);
  Payload& Raw(const std::vector<std::uint8_t>& v);
  Payload& Raw(const std::uint8_t* p, std::size_t n);
};

} // namespace vesk_test
