// The site server's data_logger service for tests, written from its protocol: over a server-role
// multiplexer (the tunnel fixture's peer) it accepts every publish stream, answers the call with a
// parameter text carrying "status", inflates each event message with one zlib inflater per stream
// and answers each event with the status text "200", or withholds acknowledgements, or answers a
// failure once a budget of acknowledgements is spent. Everything runs on the peer's I/O thread;
// the test reads what arrived through the locked accessors.
#pragma once

#include "MultiStream/tests/TunnelFixture.h"
#include "RPC/Endpoint.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace qelv_vesk::test {

class DataLoggerService {
public:
  explicit DataLoggerService(multi_stream_test::PeerSide& peer);
  ~DataLoggerService();

  // Set before the streams they concern arrive.
  void SetReply(const std::string& text);
  // -1: acknowledge every event; n >= 0: acknowledge n more, then answer failureStatus once (on
  // that stream, which then gets no more answers) and acknowledge every event after it.
  void SetAckBudget(int budget, const std::string& failureStatus = "503");
  // Closes every open publish stream (the publishers then call again).
  void CloseStreams();
  // The server goes away: its listening socket and its connection close, so every stream ends
  // and the client's tunnel finds the port refusing. Restart listens on the same port again;
  // the publishers' calls queued meanwhile are then accepted.
  void Stop();
  void Restart();
  // Every event is answered with this many "200" texts (1 unless set): more than one
  // acknowledges events that were never sent.
  void SetAcknowledgementsPerEvent(int count) { m_perEvent = count; }
  // Withheld acknowledgements are never sent.
  void Withhold(bool withhold) { m_withhold = withhold; }

  std::vector<std::string> Calls() const;
  std::vector<std::string> Events() const;
  // Events of the streams whose call named channel.
  std::vector<std::string> EventsOf(const std::string& channel) const;
  std::size_t Acknowledged() const { return m_acknowledged.load(); }
  // Inflation failures (a broken zlib stream).
  std::size_t Broken() const { return m_broken.load(); }
  std::size_t Streams() const { return m_streams.load(); }

private:
  struct Connection;
  void AcceptNext();
  void OnEvent(Connection& connection, const std::string& payload);
  void SendAnswers(Connection& connection);

  multi_stream_test::PeerSide& m_peer;
  rpc::Ptr<rpc::Endpoint> m_endpoint;
  mutable std::mutex m_mutex;
  std::string m_reply = "status=200";
  int m_budget = -1;
  std::string m_failure = "503";
  std::vector<std::string> m_calls;
  std::vector<std::pair<std::string, std::string>> m_events; // channel call, payload
  std::vector<std::shared_ptr<Connection>> m_connections;
  std::atomic<bool> m_withhold{false};
  std::atomic<int> m_perEvent{1};
  std::atomic<std::size_t> m_acknowledged{0};
  std::atomic<std::size_t> m_broken{0};
  std::atomic<std::size_t> m_streams{0};
};

} // namespace qelv_vesk::test
