// CSerialComms: the transport of a device on a COM port (receivers, total stations, controllers,
// radios and modems on a serial line). It opens "\\.\COM<n>" through the platform's
// communications calls, applies the line settings of its XMLComms record, and can cycle
// through the record's baud-rate list so a driver finds the rate a device answers at.
//
// The read thread and the command threads share it: every write, purge and close runs under
// the I/O lock; a read waits for its bytes outside it (the platform's port serialises the
// transfers and a close wakes a waiting read), so a read never delays a write, a purge or a
// close, and a read that a close ended fails without recording an error.
// A read waits by the port's time-outs, and never longer than the time-out its caller gives.
// CSerialRemoteComms and CSerialRadioComms differ only in their identifier.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "platform/net/Serial.h"

#include <mutex>

// String-table ids of the serial failures.
constexpr UINT IDS_COMM_PORT_ERROR = 15175;   // "Comm Port Error %d"
constexpr UINT IDS_COMM_PORT_IN_USE = 15176;  // "Comm port is in use !"
constexpr UINT IDS_COMM_PORT_MISSING = 15177; // "Comm port not found !"

class CSerialComms : public CCommsAbstractionLayer {
public:
  explicit CSerialComms(const XMLComms& comms);
  // Does not close the port: the owner closes it first.
  ~CSerialComms() override;

  static CString StaticIdentifier();
  // The serial type of `comms.ConnectionType`; false for a text outside the serial type table.
  static bool RetrieveCommsType(const XMLComms& comms, CommsType& type);

  // The port number of the last open (0 before the first).
  int GetComPortNumber() const { return m_openedPort.load(); }

  bool CommsOpen() override;
  bool CommsClose() override;
  bool CycleComms(bool& wrapped, bool restart) override;
  // Bounded by the port's time-outs and, when `timeOut` is above 0, by `timeOut` milliseconds as
  // well: the read then ends by whichever comes first (a port whose time-outs wait longer, or
  // without end, has its total read time-out cut to `timeOut` for this read). 0 or less: the
  // port's time-outs alone.
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override;
  // Takes what the driver's input queue holds; with nothing there, waits for one byte as
  // ReadBytes does and takes what came behind it. A byte read before a failed second read is
  // handed out; the next read reports the failure.
  bool ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override;
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override;
  CString Identifier() const override;
  void PurgeTXRX() override;
  void PurgeTX() override;
  void PurgeRX() override;
  // The rate the open port runs at; while it is closed, the rate the next open uses.
  DWORD CurrentSpeed() override;
  CommsType GetCommsType() override;
  void SetCommTimeOuts(const COMMTIMEOUTS& timeOuts) override;
  bool AllowAutoBaudRateCycling() override;
  virtual BYTE CurrentComPortNum();

protected:
  void ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded) override;
  // The size of both driver queues.
  virtual DWORD QueueSize();
  static bool CheckBaudRate(DWORD rate);
  // Records the platform's last error and its string id; always false.
  bool CommsError();

private:
  // One platform transfer, retried while a cycle runs; a read that failed because the port was
  // closed or replaced meanwhile records no error, a write (`writing`) always does.
  template <class Call> bool Transfer(DWORD* done, bool writing, Call call);
  // One platform read of `port` under `cut` time-outs, the port's own put back after it.
  bool ReadCut(HANDLE port, unsigned char* buffer, DWORD count, DWORD* read, COMMTIMEOUTS cut);
  void Purge(DWORD flags);
  // Bytes waiting in the driver's input queue (0 when the port is closed or cannot tell).
  DWORD BytesWaiting();
  bool IsBluetoothWithPause() const;
  int RateIndexFor(int index) const;

protected:
  // The port handle, INVALID_HANDLE_VALUE while closed; replaced under the I/O lock.
  std::atomic<HANDLE> m_port{INVALID_HANDLE_VALUE};
  // Written and applied under the I/O lock.
  COMMTIMEOUTS m_timeOuts{};
  // Held by a read that cuts the port's time-outs, so that no other such read applies its own
  // before this one has begun.
  std::mutex m_cutReadLock;
  // Held by a write for its whole transfer, and by a purge and the close (before the I/O lock),
  // which so never discard or close under a write in progress; reads never take it.
  std::mutex m_writeLock;
  std::atomic<CommsType> m_type{SerialCable};
  std::atomic<int> m_openedPort{0};
  // The index in the record's rate list of the rate the next open uses.
  std::atomic<BYTE> m_rateIndex{0};
  // The rate of a port that a change of settings left open (0 otherwise): the rate index names the
  // rate of the next open, which may be another. The next close or open clears it.
  std::atomic<DWORD> m_keptRate{0};
};

class CSerialRemoteComms : public CSerialComms {
public:
  explicit CSerialRemoteComms(const XMLComms& comms);
  static CString StaticIdentifier();
  CString Identifier() const override;
};

class CSerialRadioComms : public CSerialComms {
public:
  explicit CSerialRadioComms(const XMLComms& comms);
  static CString StaticIdentifier();
  CString Identifier() const override;
};
