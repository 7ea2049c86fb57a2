// CDOTS: the TCP link between one machine and an outside machine simulator. The simulator is the
// client; it streams the simulated pose of the implement and the body with the auto, raise and
// lower buttons (packet 0x0003) and sends surface grids (packet 0x0001). The link feeds the pose
// into the machine's sensors and implement as real sensors would, keeps the last packet of each
// kind for diagnostics and consumers, and sends control output back (packet 0x0004).
// CDOTSObserver is told on the link's thread when a new surface grid has arrived.
//
// Wire format: every packet starts with a 6-byte header (type u16, payload length u32), all
// little-endian; floats and doubles are IEEE 754 little-endian.
//
// The link drives sensors and the machine's auto mode without any check of its peer, so it
// listens on the loopback address unless its settings name another one.
//
// Threads: the listener thread accepts one simulator at a time, reads it and makes every machine
// and sensor call of a pose packet itself, without the link's lock. The lock guards only the
// stored packet data; the readers of that data (GetSurfaceData, Get0x0001Data, Get0x0003Data)
// take it on any thread. Observers are called on the listener thread outside that lock, under
// the observer lock, so RemoveObserver returns only once no call into that observer is running.
// SetControlOutputData runs on the caller's thread. The raise-and-lower hold state is shared by
// every link of the process.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

class CDOTS;
class CMachine;
class CRotationSensor;
class CSensorClock;
class CSlopeSensor;
class CWinThread;

// Where the link listens, and its waits and bounds; the defaults are the system's.
struct DOTSSettings {
  // The IPv4 address the link listens on (dotted form); loopback unless the simulator runs on
  // another machine.
  CString ListenAddress = L"127.0.0.1";
  // 0 lets the system choose a free port (ListeningPort tells which).
  unsigned short Port = 3362;
  // Longest wait for the simulator's next bytes, or for a connection, before the thread looks
  // at its running flag again.
  DWORD PollMs = 100;
  // A partial packet is dropped after silence of more than this many poll periods.
  int IdlePolls = 50;
  // Raise and lower held together for longer than this survey the controlled elevation.
  DWORD HoldMs = 1000;
  // How long the destructor waits for the listener before it says so in the log.
  DWORD StopWaitMs = 5000;
  // A surface packet announcing a longer payload is dropped like a bad header, so the receive
  // buffer stays bounded (the default holds a grid of 8 million points).
  std::uint32_t MaxSurfacePayload = 64u * 1024u * 1024u;
  // The tick count of the hold and the silence; null: the system's clock.
  const CSensorClock* Clock = nullptr;
  // False: no listener thread is started (a link that only parses, for the fuzz target).
  bool Listen = true;
};

// What a consumer of the surface grids implements.
class CDOTSObserver {
public:
  CDOTSObserver() = default;
  CDOTSObserver(const CDOTSObserver& other) : m_pDOTS(other.m_pDOTS.load()) {}
  CDOTSObserver& operator=(const CDOTSObserver& other)
  {
    m_pDOTS.store(other.m_pDOTS.load());
    return *this;
  }
  // Does not unregister: the owner removes the observer from its link first.
  virtual ~CDOTSObserver() {}
  // A new surface grid has been stored; called on the link's thread, outside the link's lock.
  virtual void SurfaceDataReceived() = 0;
  // The link's stored surface values (see CDOTS::GetSurfaceData); false without a link.
  virtual bool GetSurfaceData(CString& text1, CString& text2, bool& flag, float& value1, float& value2,
                              float& value3, float& value4, float& value5, float& value6,
                              unsigned long& dimension1, unsigned long& dimension2, float& further1,
                              float& further2, std::vector<float>& grid1, std::vector<float>& grid2);

  void SetCDOTSObject(CDOTS* link) { m_pDOTS.store(link); }
  CDOTS* Link() const { return m_pDOTS.load(); }

protected:
  std::atomic<CDOTS*> m_pDOTS{nullptr};
};

class CDOTS {
public:
  // Starts listening at once on the default settings (loopback, port 3362).
  explicit CDOTS(CMachine* machine);
  CDOTS(CMachine* machine, const DOTSSettings& settings);
  CDOTS(const CDOTS&) = delete;
  CDOTS& operator=(const CDOTS&) = delete;
  // Stops the listener (it ends within one poll period) and frees the sensors. Observers are not
  // told.
  virtual ~CDOTS();

  void AddObserver(CDOTSObserver* observer);
  void RemoveObserver(CDOTSObserver* observer);

  bool IsRunning() const { return m_running.load(); }
  int Packet0x0001Count() const { return m_count0x0001.load(); }
  // The port the link listens on once it does (0 before and after it gave up).
  unsigned short ListeningPort() const { return m_listeningPort.load(); }
  // True while a simulator is connected.
  bool Connected() const { return m_connected.load(); }
  // Packets that parsed but held values no sensor can take (NaN or infinite pose values or
  // surface values); they are consumed and not stored.
  int RejectedPackets() const { return m_rejected.load(); }
  // Times a partial packet was dropped after the simulator fell silent.
  int IdleFlushes() const { return m_idleFlushes.load(); }
  // Connections accepted since construction.
  int Connections() const { return m_connections.load(); }
  // Bytes received from simulators since construction.
  unsigned long long BytesReceived() const { return m_bytesReceived.load(); }

  // Copies of the values of the last stored 0x0001 packet; the two grids replace the vectors.
  void GetSurfaceData(CString& text1, CString& text2, bool& flag, float& value1, float& value2, float& value3,
                      float& value4, float& value5, float& value6, unsigned long& dimension1,
                      unsigned long& dimension2, float& further1, float& further2, std::vector<float>& grid1,
                      std::vector<float>& grid2);
  // The 0x0001 count and values; the raw bytes and the grids are appended to the vectors.
  void Get0x0001Data(int& count, std::vector<unsigned char>& raw, CString& text1, CString& text2, bool& flag,
                     float& value1, float& value2, float& value3, float& value4, float& value5, float& value6,
                     unsigned long& dimension1, unsigned long& dimension2, float& further1, float& further2,
                     std::vector<float>& grid1, std::vector<float>& grid2);
  // The 0x0003 count, raw bytes (appended), the twelve pose doubles in wire order and the three
  // buttons.
  void Get0x0003Data(int& count, std::vector<unsigned char>& raw, double& implementEasting,
                     double& implementNorthing, double& implementElevation, double& implementHeading,
                     double& implementMainSlope, double& implementCrossSlope, double& bodyEasting,
                     double& bodyNorthing, double& bodyElevation, double& bodyHeading, double& bodyMainSlope,
                     double& bodyCrossSlope, bool& autoOn, bool& raise, bool& lower);
  // Empties both surface grids; everything else stays.
  void ClearSurfaceData();
  // Sends one 0x0004 packet (64 bytes) to the connected simulator; nothing without one.
  void SetControlOutputData(unsigned char byte1, unsigned char byte2, double value1, double elevationSetPoint,
                            double elevationError, double value4, double value5, double value6,
                            unsigned char trailing1, unsigned char trailing2, unsigned char trailing3,
                            unsigned char trailing4);

  // Sizes of the fixed packets.
  static constexpr std::size_t kHeaderSize = 6;
  static constexpr std::size_t kPosePacketSize = 112;
  static constexpr std::size_t kControlPacketSize = 64;
  static constexpr unsigned long kMaxGridDimension = 10000;

protected:
  // How many bytes to drop from the front of the receive buffer; 0: wait for more bytes.
  int ParsePacket(const std::deque<unsigned char>& buffer);

private:
  static UINT ListenerProc(void* link);
  void Listen();
  // One accepted simulator, read until it goes, the link stops or a wait fails.
  void Serve(int connection);
  // Parses what the buffer holds; a pass that throws drops one byte and goes on.
  void ParseBuffer(std::deque<unsigned char>& buffer);
  int ParseSurface(const std::deque<unsigned char>& buffer, std::uint32_t length);
  int ParsePose(const std::deque<unsigned char>& buffer);
  void ApplyButtons(bool raise, bool lower);
  void Bump(int step);
  void CloseConnection(int connection);
  DWORD Now() const;

  const DOTSSettings m_settings;
  CSlopeSensor* m_bodyMainSlopeSensor = nullptr;
  CSlopeSensor* m_bodyCrossSlopeSensor = nullptr;
  CSlopeSensor* m_implementMainSlopeSensor = nullptr;
  CSlopeSensor* m_implementCrossSlopeSensor = nullptr;
  CRotationSensor* m_rotationSensor = nullptr;
  CWinThread* m_listener = nullptr;
  CMachine* m_machine;
  std::set<CDOTSObserver*> m_observers; // under m_observerLock
  std::recursive_mutex m_observerLock;

  // ---- Stored packet data, under m_lock ----
  std::vector<float> m_grid1;
  std::vector<float> m_grid2;
  CString m_text1;
  CString m_text2;
  bool m_surfaceFlag = false;
  float m_surfaceValues[6] = {};
  unsigned long m_dimension1 = 0;
  unsigned long m_dimension2 = 0;
  float m_further[2] = {};
  std::vector<unsigned char> m_last0x0001;
  std::vector<unsigned char> m_last0x0003;
  std::atomic<int> m_count0x0001{0};
  int m_count0x0003 = 0;
  double m_pose[12] = {};
  bool m_auto = false;
  bool m_raise = false;
  bool m_lower = false;
  CCriticalSection m_lock;

  std::atomic<bool> m_running{true};
  std::atomic<bool> m_connected{false};
  std::atomic<unsigned short> m_listeningPort{0};
  std::atomic<int> m_rejected{0};
  std::atomic<int> m_idleFlushes{0};
  std::atomic<int> m_connections{0};
  std::atomic<unsigned long long> m_bytesReceived{0};
  // The accepted connection (-1 without one); the send lock keeps a send from meeting its close.
  int m_connection = -1; // under m_sendLock
  std::mutex m_sendLock;
};
