// CCommsAbstractionLayer: the transport every device driver reaches its device through. The
// driver keeps its link settings in an XMLComms record, asks CreateCommsObject for the transport
// the record's ConnectionType names, opens it from its connect thread, reads on its read thread
// and writes from its command threads; a settings change goes through ChangeCommsObject, which
// updates the transport in place or replaces it.
//
// Transports never throw: each operation returns false and keeps a platform error code
// (GetLastError) and an id of the library's string table (LastErrorStringID).
//
// Calling order: CreateCommsObject, optionally LoginRequired, CommsOpen or CycleComms, reads,
// writes and purges, CommsClose, delete. The owner closes a transport before deleting it.
#pragma once

#include "dovrel/comms/CommsWaits.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <mutex>
#include <string_view>
#include <vector>

struct COMMTIMEOUTS;

// The link kind a transport reports (GetCommsType).
enum CommsType : int {
  SerialModem = 0,
  SerialCable = 1, // also the kind of every transport that reports none of its own
  BluetoothLink = 2,
  TCPLink = 3,
  UDPLink = 4,
  SerialRemote = 5,
  SerialExternal = 6,
  SerialDaisy = 7,
  SerialQuillonModem = 8,
};

// One step of a login script: wait for the prompt, then send the reply.
struct CommsLoginData {
  static constexpr DWORD kMaxText = 1024;

  unsigned char Prompt[kMaxText] = {};
  DWORD PromptLength = 0; // 0: send the reply without waiting
  unsigned char Reply[kMaxText] = {};
  DWORD ReplyLength = 0; // 0: the step does nothing
  int ReadTimeOut = 0;   // ms, passed to every read made while waiting for the prompt
};

// A login step from texts; false (and `step` untouched) when either text exceeds kMaxText bytes.
bool MakeCommsLoginStep(std::string_view prompt, std::string_view reply, int readTimeOut,
                        CommsLoginData& step);

class CCommsAbstractionLayer {
public:
  CCommsAbstractionLayer();
  explicit CCommsAbstractionLayer(const XMLComms& comms);
  // Releases the base's own members; does not close the link.
  virtual ~CCommsAbstractionLayer();
  CCommsAbstractionLayer(const CCommsAbstractionLayer&) = delete;
  CCommsAbstractionLayer& operator=(const CCommsAbstractionLayer&) = delete;

  // Opens the link; true on success, and the open flag is set.
  virtual bool CommsOpen() = 0;
  virtual bool CommsClose() = 0;
  // Re-opens with the next setting of a connection cycle (next rate, or a reconnection);
  // `restart` begins the cycle again; `wrapped` is set when the cycle went through all.
  virtual bool CycleComms(bool& wrapped, bool restart) = 0;
  // Up to `count` bytes; `read` is 0 when nothing arrived; false when the link failed or is closed.
  virtual bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) = 0;
  // Up to `count` bytes of what has arrived, for a reader that takes its stream in blocks: waits
  // for the first byte as a one-byte ReadBytes does, then takes only the bytes already waiting, so
  // a block read never waits for the block to fill. The base reads one byte; a transport whose
  // ReadBytes already returns what is there, or that can tell what is waiting, reads more.
  virtual bool ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut);
  virtual bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) = 0;
  virtual CString Identifier() const = 0;
  virtual void PurgeTXRX() = 0;
  virtual void PurgeTX() = 0;
  virtual void PurgeRX() = 0;
  virtual DWORD GetLastError();
  virtual UINT LastErrorStringID();
  virtual XMLComms GetParameters();
  // Link speed in bits per second.
  virtual DWORD CurrentSpeed() = 0;
  // Replaces the login script by a copy of `script` (called before the link is opened).
  virtual void LoginRequired(const std::vector<CommsLoginData>& script);
  virtual CommsType GetCommsType();
  virtual void SetCommTimeOuts(const COMMTIMEOUTS& timeOuts);
  virtual int NumberOfConnectionAttempts();
  virtual bool AllowAutoBaudRateCycling();
  virtual bool UserCancelled();

  bool CommsIsOpen() const { return m_open.load(); }

  // Makes the transport `comms.ConnectionType` names and stores it in `*transport` (closed,
  // owned by the caller), or null when it cannot be made.
  static void CreateCommsObject(const XMLComms& comms, CCommsAbstractionLayer** transport);
  // Applies new settings: in place when the link kind is unchanged (the transport sets
  // `reopenNeeded` as its kind requires), otherwise closes and deletes the transport, sets
  // `reopenNeeded` and makes a new one. A null `*transport` gets a new one, flag untouched.
  static void ChangeCommsObject(const XMLComms& comms, CCommsAbstractionLayer** transport,
                                bool& reopenNeeded);

  // The fixed waits this transport uses (see CommsWaits).
  void SetWaits(const CommsWaits& waits) { m_waits = waits; }
  const CommsWaits& Waits() const { return m_waits; }

protected:
  // Runs the login script on the opening thread; false after closing the link.
  virtual bool Login();
  // Takes the new settings; sets `reopenNeeded` when the link must be re-opened.
  virtual void ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded) = 0;

  static bool IsBluetoothComPort(const XMLComms& comms);
  static bool IsRadioComPort(const XMLComms& comms);

  std::atomic<DWORD> m_lastError{0};
  std::atomic<bool> m_open{false};
  // Set while the transport re-opens itself in a cycle: reads and writes then succeed with
  // nothing transferred.
  std::atomic<bool> m_cycling{false};
  // Set while Login runs: the network transports accept transfers before the open flag is set.
  std::atomic<bool> m_loggingIn{false};
  std::atomic<UINT> m_lastErrorStringID{0};
  // The settings; changed only by the owner while no other thread uses the transport.
  XMLComms m_comms;
  // The login's steps: set by the opener while a reconnect on the reading thread may be logging
  // in, so both go through the script's own lock (held only to set or copy it).
  std::vector<CommsLoginData> m_loginScript;
  std::mutex m_loginScriptLock;
  // Held by the serial transports around each platform transfer.
  std::mutex m_ioLock;
  // Held for a whole login.
  std::mutex m_loginLock;
  CommsWaits m_waits;

  // Serialises CreateCommsObject and ChangeCommsObject across all threads.
  static std::mutex m_staticlock;

private:
  bool AwaitPrompt(const CommsLoginData& step);
  static CCommsAbstractionLayer* MakeTransport(const XMLComms& comms);
};
