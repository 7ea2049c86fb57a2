// CNetworkCorrectionsClient: brings RTK correction data from the network to a GNSS receiver.
//
// NTRIP mode logs in to a caster with a mount point (NTRIP 1.0 request, "ICY" answer), then keeps
// the connection, hands every block of correction data to its owner and sends the receiver's
// position as a GGA sentence at most every GGA interval; raw TCP mode connects to a server that
// streams corrections without a request. Each connection runs on a worker thread of its own that
// reconnects by itself until the owner closes it. The client can also fetch a caster's source
// table.
//
// Threads: the callbacks run on the worker. The open operations stop a running worker before
// they store the new texts and callbacks, so the worker never reads texts being replaced, and
// the closing report (state 0) goes to the new state callback. A close wakes the worker's waits
// and its read, waits for it (the stop wait), joins it, and only then deletes the transport.
#pragma once

#include "dovrel/comms/CommsWaits.h"
#include "dovrel/comms/ConnectionToInternet.h"
#include "dovrel/comms/GPSNTRIPMountPoint.h"
#include "platform/base/WinTime.h"
#include "zentha/GeoTypes.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CGPS;
class CLogFile;
class CTCPComms;

// Asks the receiver to reset its RTK engine (CGPS::ResetRTKEngine); false for none. Defined with
// the receiver driver (dovrel/gnss/), which this floor does not include.
bool ResetReceiverRTKEngine(CGPS* receiver);

// The states the client reports through its state callback.
enum netrtk_State {
  netrtk_Closed = 0,   // the connection was closed (also at every open and source-table fetch)
  netrtk_Refused = 1,  // the caster refused the request (an error status, an answer of no NTRIP kind)
  netrtk_NoSocket = 2, // no socket to the caster or server; tried again after a pause
  netrtk_NoAnswer = 3, // the caster did not answer the request
  netrtk_MountPointRefused = 5, // the caster answered with its source table
  netrtk_Connected = 6,         // the caster accepted the mount point, or the raw socket is open
};

// Fills the WGS84 position (radians, ellipsoidal height in metres), the UTC time of the fix, a
// dilution of precision, the satellites and the GGA fix quality; true when the fix is valid.
using NetRTKPositionCallback = bool (*)(geo_llh& position, SYSTEMTIME& utc, float& dop, int& satellites,
                                        int& fix, void* context);
// One block of correction bytes as read, at most 2047, not terminated.
using NetRTKDataCallback = bool (*)(const unsigned char* bytes, int count, void* context);
using NetRTKStateCallback = bool (*)(netrtk_State state, void* context);

class CNetworkCorrectionsClient {
public:
  // The size of each text field, terminator included; longer texts are refused.
  static constexpr size_t kTextSize = 256;
  // The largest request a caster is sent.
  static constexpr size_t kMaxRequest = 255;

  CNetworkCorrectionsClient();
  ~CNetworkCorrectionsClient();
  CNetworkCorrectionsClient(const CNetworkCorrectionsClient&) = delete;
  CNetworkCorrectionsClient& operator=(const CNetworkCorrectionsClient&) = delete;

  // Starts the NTRIP worker after closing the previous connection and resetting the receiver's
  // RTK engine (when a receiver is given), so corrections of a new source start afresh; false
  // (and nothing started, stored or reset) when a text does not fit its field or the request it
  // makes would exceed kMaxRequest bytes.
  bool OpenNTRIPConnection(const char* host, int port, const char* user, const char* password,
                           const char* mountPoint, NetRTKPositionCallback position, NetRTKDataCallback data,
                           NetRTKStateCallback state, CGPS* receiver);
  // Starts the raw TCP worker; false when the host does not fit its field.
  bool OpenTCPIPConnection(const char* host, int port, NetRTKPositionCallback position,
                           NetRTKDataCallback data, NetRTKStateCallback state, void* context);
  void CloseConnection();
  bool IsConnected();
  // Fetches the caster's source table (user and password are not sent); true when its end came.
  // False as well past the time limits (checked on every read) or past the table's bounds in bytes
  // and mount points (kMaxSourceTableBytes, kMaxSourceTableEntries).
  bool GetNTRIPMountpoints(const char* host, int port, const char* user, const char* password,
                           std::vector<CGPSNTRIPMountPoint>& mountPoints);

  // The position log the client writes to (null: the process-wide one when there is one).
  void SetLog(CLogFile* log) { m_log = log; }
  // The fixed waits (see CommsWaits); set before opening.
  void SetWaits(const CommsWaits& waits) { m_waits = waits; }
  // Where the time limits and the position reports' interval read the time (milliseconds on the
  // tick counter; the system's when empty); set before opening.
  void SetTicks(std::function<DWORD()> ticks) { m_ticks = std::move(ticks); }

  // The request for a mount point: with an authorization line when the user name is not empty.
  // `forLog` puts asterisks in place of the credentials.
  static std::string BuildRequest(const char* mountPoint, const char* user, const char* password,
                                  bool forLog);
  // The GGA sentence of a position (degrees and minutes of latitude and longitude unsigned,
  // with their hemisphere), with its checksum and CR LF.
  static std::string BuildGGASentence(const geo_llh& position, double altitude, double separation,
                                      const SYSTEMTIME& utc, float dop, int satellites, int fix);

protected:
  bool OpenSocket(const char* host, int port);
  bool CloseSocket();
  bool SendData(const char* bytes, int count);
  // The bytes read within the receive time-out (0 for none), or -1 without an open transport
  // or when the read failed.
  int ReceiveData(char* buffer, int size);
  bool SendGGAData();
  void NTRIPThreadProc();
  void TCPThreadProc();

private:
  template <class Proc> void StartWorker(Proc proc);
  void StopWorker();
  void Rebind(const char* host, int port, NetRTKPositionCallback position, NetRTKDataCallback data,
              NetRTKStateCallback state, void* context);
  // Waits `ms` or until a close; false when the close came.
  bool Pause(DWORD ms);
  void Report(netrtk_State state);
  void Log(const char* text);
  void LogBytes(const char* bytes, int count);
  // Re-opens the current transport; false when there is none or it does not open.
  bool ReopenTransport();
  bool TransportOpen();
  // Reads the source table after its request (sent at `start`); true when its end came.
  bool ReadSourceTable(DWORD start, std::vector<CGPSNTRIPMountPoint>& mountPoints);
  DWORD Now() const { return m_ticks ? m_ticks() : GetTickCount(); }
  // The data loop: the reason it ended, or null when a close ended it.
  const char* StreamCorrections();

  CConnectionToInternet m_Internet;
  CTCPComms* m_transport = nullptr; // replaced by the worker, under m_lock
  std::thread m_thread;
  std::atomic<bool> m_running{false};
  std::atomic<DWORD> m_lastGGATime{0};
  void* m_context = nullptr;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::condition_variable m_changed;
  char m_host[kTextSize] = {};
  char m_user[kTextSize] = {};
  char m_password[kTextSize] = {};
  char m_mountPoint[kTextSize] = {};
  int m_port = 0;
  NetRTKPositionCallback m_positionCallback = nullptr;
  NetRTKDataCallback m_dataCallback = nullptr;
  NetRTKStateCallback m_stateCallback = nullptr;
  CLogFile* m_log = nullptr;
  CommsWaits m_waits;
  std::function<DWORD()> m_ticks;
};
