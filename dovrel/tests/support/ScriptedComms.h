// A transport whose device is a script: each read takes the next scripted answer (bytes, or a
// failure; nothing once the script is used up), each write is recorded. It lets tests drive the
// base's login and the factory's in-place change without a link.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

// A default entry is a successful read of no bytes, the same result an exhausted script gives;
// only ok = false makes ReadBytes fail.
struct ScriptedRead {
  bool ok = true;
  std::string bytes;
};

class ScriptedComms : public CCommsAbstractionLayer {
public:
  explicit ScriptedComms(CString identifier = L"Scripted", XMLComms comms = {})
      : CCommsAbstractionLayer(comms), identifier_(identifier)
  {
  }
  ~ScriptedComms() override
  {
    // The watched flag is written during destruction, so it must outlive this object.
    if (deleted_ != nullptr)
      *deleted_ = true;
  }

  bool CommsOpen() override { return m_open = true; }
  bool CommsClose() override
  {
    ++closes;
    m_open = false;
    return true;
  }
  bool CycleComms(bool&, bool) override { return true; }
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override
  {
    *read = 0;
    timeOuts.push_back(timeOut);
    // This latches: one read made while m_loggingIn is false clears it for good. It also stays
    // true when no read happened, so it proves something only alongside a non-empty timeOuts.
    loggingInDuringRead = loggingInDuringRead && m_loggingIn.load();
    if (reads.empty())
      return true;
    ScriptedRead next = reads.front();
    // The entry is consumed before its outcome is looked at, so a scripted failure is used up too
    // and the next read moves on.
    reads.pop_front();
    if (!next.ok)
      return false;
    *read = static_cast<DWORD>(std::min<size_t>(count, next.bytes.size()));
    // What exceeds count is dropped, not kept for the next read: "ABCDEF" read with count 4 gives
    // "ABCD", and "EF" never arrives.
    std::copy_n(next.bytes.begin(), *read, buffer);
    return true;
  }
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override
  {
    // The whole buffer is recorded even when shortWrites makes the reported count one less.
    writes.emplace_back(reinterpret_cast<const char*>(buffer), count);
    *written = shortWrites ? count - 1 : count;
    return true;
  }
  CString Identifier() const override { return identifier_; }
  void PurgeTXRX() override { ++purges; }
  void PurgeTX() override {}
  void PurgeRX() override {}
  DWORD CurrentSpeed() override { return 0; }

  bool RunLogin() { return Login(); }
  bool LoggingIn() const { return m_loggingIn.load(); }
  void WatchDeletion(bool* deleted) { deleted_ = deleted; }
  static bool BluetoothPort(const XMLComms& comms) { return IsBluetoothComPort(comms); }

  std::deque<ScriptedRead> reads;
  std::vector<std::string> writes;
  std::vector<int> timeOuts;
  bool shortWrites = false;
  bool loggingInDuringRead = true;
  int closes = 0;
  int purges = 0;
  int parameterChanges = 0;

protected:
  void ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded) override
  {
    ++parameterChanges;
    m_comms = comms;
    reopenNeeded = false;
  }

private:
  CString identifier_;
  bool* deleted_ = nullptr;
};
