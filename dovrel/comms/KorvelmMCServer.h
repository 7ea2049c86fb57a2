// CKorvelmMCServer: the radio modem of the machine-control total station, on a serial port that
// several users share. It initialises the modem, runs one read thread that splits the modem's
// lines by channel into byte queues, and writes commands, collecting the modem's reply to each
// ("P0" acknowledges, "P1" says more is to come) into the writer's channel queue.
//
// Modem lines end with CR LF. A line "RXT" + two characters + a channel digit + payload carries
// data for that channel: the payload (line feed included) joins the channel's queue when the
// queue exists and is dropped otherwise. Every other line, a channel that is not a digit
// included, joins the general queue (the command replies). A queue keeps its newest 16384 bytes.
//
// Locks: the write-call lock serialises whole write exchanges, so the reply collected after a
// write belongs to it; the port, the channel map and the general queue each have their own; the
// close lock serialises opens and closes. A channel read looks at its queue, then pauses (a
// setting) before looking again.
#pragma once

#include "dovrel/comms/CommsWaits.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/base/WinTypes.h"
#include "platform/net/Serial.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>

class CKorvelmMCServer {
public:
  // The most bytes a queue keeps.
  static constexpr size_t kQueueLimit = 0x4000;
  // The longest modem line.
  static constexpr size_t kLineLimit = 1500;
  // The most bytes one read of the port takes: what is waiting, up to this.
  static constexpr size_t kReadBlock = 512;

  // Closed, with the COM port number of `settings`.
  explicit CKorvelmMCServer(const XMLComms& settings);
  // Closes the port when open.
  ~CKorvelmMCServer();
  CKorvelmMCServer(const CKorvelmMCServer&) = delete;
  CKorvelmMCServer& operator=(const CKorvelmMCServer&) = delete;

  // Opens the port, initialises the modem and starts the read thread; `resetDone` is left true
  // when the modem did not acknowledge its reset. True when open.
  bool CommsOpen(bool& resetDone);
  // Stops and joins the read thread and closes the port.
  bool CommsClose();

  // Waits up to `timeOut` ms for bytes in `channel`'s queue and moves up to `size` of them out,
  // oldest first; 0 when none came.
  DWORD ReadChannel(int channel, unsigned char* buffer, DWORD size, int timeOut);
  // From the first non-empty queue in channel order; 0 when every queue is empty.
  DWORD ReadAnyChannel(unsigned char* buffer, DWORD size, int& channel);
  // Empties `channel`'s queue, making it when absent.
  void ClearChannel(int channel);
  // Writes `data` and collects the modem's reply into `channel`'s queue; false when the port is
  // not open or the write fails.
  bool Write(const unsigned char* data, DWORD length, DWORD* written, int channel);
  // Empties every channel queue and the port's input.
  void PurgeRX();
  // Purges the port's queues named by `flags` (PURGE_TXCLEAR, PURGE_RXCLEAR).
  void PurgePort(DWORD flags);

  // How many of the `count` bytes at `from` go on a line that holds `length` bytes so far, `last`
  // being its last byte: up to and including its CR LF (`ended` then set), or up to the line
  // limit. The read thread cuts its blocks into lines with it.
  static size_t LineSpan(const unsigned char* from, size_t count, size_t length, unsigned char last, bool& ended);
  // Sorts one modem line into its queue.
  void DispatchLine(std::string_view line);
  // Bytes waiting in the general queue.
  size_t GeneralQueueSize();

  void AddRef() { ++m_refs; }
  // True when the count dropped below 1.
  bool Release() { return --m_refs < 1; }

  bool IsOpen() const { return m_open.load(); }
  DWORD GetLastError() const { return m_lastError.load(); }
  UINT LastErrorStringID() const { return m_lastErrorStringID.load(); }

  void SetWaits(const CommsWaits& waits) { m_waits = waits; }

  // Reads of the port the read thread made.
  unsigned ReadThreadReads() const { return m_readThreadReads.load(std::memory_order_relaxed); }

private:
  using Queue = std::deque<unsigned char>;

  bool OpenPort();
  bool Initialise(bool& resetDone);
  bool SendAcknowledged(std::string_view text);
  bool AwaitAcknowledgement();
  bool WritePort(std::string_view text);
  bool ReadPort(unsigned char* buffer, DWORD size, DWORD* read);
  void ReadThread();
  bool ReadLine();
  bool FillBlock(HANDLE port);
  bool CollectReply(int channel);
  // What a silent read of `size` bytes stands for in the reply limits: its total time-out, which
  // it waited out (less on a test's line, whose clock runs on once its device is silent).
  DWORD SilentReadTime(DWORD size) const;
  void RecordError();
  void Shut();
  static void Append(Queue& queue, const unsigned char* bytes, size_t count);
  static DWORD MoveOut(Queue& queue, unsigned char* buffer, DWORD size);

  std::atomic<HANDLE> m_port{INVALID_HANDLE_VALUE};
  COMMTIMEOUTS m_timeOuts{10, 20, 20, 50, 50};
  const int m_comPort;
  std::atomic<bool> m_open{false};
  std::atomic<bool> m_opening{false};
  std::atomic<bool> m_readThreadRunning{false};
  std::atomic<int> m_refs{0};
  std::atomic<UINT> m_lastErrorStringID{0};
  std::atomic<DWORD> m_lastError{0};
  // The silent read time of the read thread's reads that brought nothing, summed: a reply's
  // wait ends once its limit of it has passed, or the limit on the clock.
  std::atomic<unsigned long long> m_silentMs{0};
  std::atomic<unsigned> m_readThreadReads{0};
  // The read thread's block: bytes read from the port and not cut into lines yet (the read
  // thread's own).
  unsigned char m_block[kReadBlock] = {};
  size_t m_blockAt = 0;
  size_t m_blockEnd = 0;
  std::map<int, Queue> m_channels;
  Queue m_general;
  std::thread m_readThread;
  std::mutex m_writeCallLock;
  std::mutex m_portLock;
  std::mutex m_channelLock;
  std::mutex m_generalLock;
  std::mutex m_closeLock;
  CommsWaits m_waits;
};
