// What the radio tests share: a receiver that records what the radios send it and answers the
// position questions of the network callbacks from values the test sets.
#pragma once

#include "dovrel/gnss/GPS.h"
#include "dovrel/tests/support/CommsTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace radiotest {

inline std::unique_ptr<CXMLMachineFile> EmptyMachineFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  file->CreateHeader(XMLMachine{});
  return file;
}

// The receiver's command and pipe waits cut short: the tests' receivers have no link.
inline GPSWaits QuickReceiverWaits()
{
  GPSWaits waits;
  waits.ModemTextPause = 0;
  waits.PipeClosePause = 0;
  waits.CommandTimeout = 5;
  waits.ConfigureTimeout = 5;
  waits.SlowSetTimeout = 5;
  waits.SendRetryPause = 0;
  waits.StringPause = 0;
  waits.PipeEchoPause = 0;
  waits.PipeDrain = 0;
  waits.PipeDrainRead = 0;
  return waits;
}

class RecordingReceiver : public CGPS {
public:
  explicit RecordingReceiver(CXMLMachineFile& file) : RecordingReceiver(file, QuickReceiverWaits()) {}
  RecordingReceiver(CXMLMachineFile& file, const GPSWaits& waits) : CGPS(L"Body", file, nullptr)
  {
    SetWaits(waits);
    ShortenLinkWaits(Comms());
  }

  bool SendString(const char* text) override
  {
    std::lock_guard<std::mutex> hold(lock_);
    sent_.emplace_back(text);
    return sendResult_;
  }
  void NotifyAll(UINT message, WPARAM, LPARAM) override
  {
    std::lock_guard<std::mutex> hold(lock_);
    posted_.push_back(message);
  }
  bool CommsConnected() override { return connected_; }
  WORD PosFix() override { return fix_; }
  void GetWGS84(geo_llh& out) override { out = position_; }
  bool GetUTCTime(SYSTEMTIME& out) override
  {
    out = utc_;
    return hasTime_;
  }
  int PosNumberOfSVs() override { return satellites_; }
  // The tunnel as a receiver with a link gives it: accepted, and the bytes kept.
  bool EnableCorrectionDataTunnelling(int port, int, int) override
  {
    std::lock_guard<std::mutex> hold(lock_);
    tunnels_.push_back(port);
    return tunnelResult_;
  }
  bool DisableDataTunnelling(int port) override
  {
    std::lock_guard<std::mutex> hold(lock_);
    tunnels_.push_back(-100 - port);
    return true;
  }
  bool SendCorrectionDataThroughTunnel(const std::uint8_t* bytes, int length) override
  {
    std::lock_guard<std::mutex> hold(lock_);
    tunnelled_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return true;
  }
  std::string Tunnelled()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return tunnelled_;
  }
  // Ports whose tunnel was enabled, and -100 - port for each disabled.
  std::vector<int> Tunnels()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return tunnels_;
  }
  double PosPDOP() override { return pdop_; }
  // Counted, not sent: the engine resets a correction source asks for.
  bool ResetRTKEngine() override
  {
    ++rtkResets_;
    return true;
  }
  int RTKResets() const { return rtkResets_.load(); }

  std::vector<std::string> Sent()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return sent_;
  }
  std::vector<UINT> Posted()
  {
    std::lock_guard<std::mutex> hold(lock_);
    return posted_;
  }

  bool sendResult_ = true;
  bool tunnelResult_ = true;
  bool connected_ = true;
  WORD fix_ = 0;
  geo_llh position_{0.8, 0.2, 100.0};
  SYSTEMTIME utc_{2026, 12, 6, 19, 14, 30, 15, 0};
  bool hasTime_ = true;
  int satellites_ = 12;
  double pdop_ = 1.5;

private:
  std::atomic<int> rtkResets_{0};
  std::mutex lock_;
  std::vector<std::string> sent_;
  std::vector<UINT> posted_;
  std::string tunnelled_;
  std::vector<int> tunnels_;
};

} // namespace radiotest
