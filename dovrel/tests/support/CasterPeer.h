// A corrections server on loopback TCP for the radio tests: as an NTRIP caster it reads a
// request up to its blank line, keeps it, and answers "ICY 200 OK" for its mount point (its
// source table for any other) before streaming its correction bytes; as a plain TCP server it
// streams them as soon as a client connects, without waiting for a request.
#pragma once

#include "dovrel/tests/support/TcpPeer.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace dovreltest {

class CasterPeer {
public:
  enum class Mode { NTRIP, PlainTCP };

  CasterPeer(Mode mode, std::string mountPoint, std::string corrections)
      : mode_(mode), mountPoint_(std::move(mountPoint)), corrections_(std::move(corrections)),
        peer_([this](TcpPeer::Link& link) { Serve(link); })
  {
  }

  ~CasterPeer() { ending_.store(true); }
  CasterPeer(const CasterPeer&) = delete;
  CasterPeer& operator=(const CasterPeer&) = delete;

  std::uint16_t Port() const { return peer_.Port(); }
  int Connections() const { return peer_.Connections(); }
  std::vector<std::string> Requests()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_;
  }

private:
  void Serve(TcpPeer::Link& link)
  {
    if (mode_ == Mode::NTRIP) {
      std::string request;
      if (!link.ReadUntil("\r\n\r\n", &request))
        return;
      {
        std::lock_guard<std::mutex> hold(lock_);
        requests_.push_back(request);
      }
      if (request.rfind("GET /" + mountPoint_ + " ", 0) != 0) {
        link.Write("SOURCETABLE 200 OK\r\nSTR;" + mountPoint_ + ";\r\nENDSOURCETABLE\r\n");
        link.Close();
        return;
      }
      link.Write("ICY 200 OK\r\n");
    }
    // One block of corrections per streaming interval, as a caster sends its epochs, until the
    // peer ends; a client that reads the approval and the first block together still gets
    // the next.
    while (!ending_.load()) {
      link.Write(corrections_);
      std::this_thread::sleep_for(kInterval);
    }
  }

  static constexpr std::chrono::milliseconds kInterval{20};
  const Mode mode_;
  std::atomic<bool> ending_{false};
  const std::string mountPoint_;
  const std::string corrections_;
  std::mutex lock_;
  std::vector<std::string> requests_;
  TcpPeer peer_;
};

} // namespace dovreltest
