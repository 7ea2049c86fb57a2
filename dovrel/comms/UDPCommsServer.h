// CUDPCommsServer: the one socket and read thread of a local UDP port, shared by every UDP
// transport that listens on that port. The read thread sorts the arriving datagrams into one
// byte queue per sender address; each transport reads and purges the queue of its own peer.
// A sender is heard from the first read or purge of its queue on; datagrams from a sender
// without a queue are dropped, unless a user listens to any sender (a service answering
// requesters it cannot know beforehand): then a queue is made for a new sender, up to
// kAnySenderQueues of them at once, and such a queue goes again once read empty. A queue keeps
// the newest 65536 bytes, and where each datagram of them ends: a transport reads its peer's
// queue as one stream of bytes, a reader of any sender takes one datagram at a time.
//
// The read thread waits for the socket with poll (no descriptor-number limit) for at most
// 100 ms at a time; a close clears its run flag and shuts the socket down, which ends that wait
// at once, then joins it. A reader that waits for bytes is woken as soon as a datagram reaches a
// queue, or when the transport it reads for is closed.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

class CUDPCommsServer {
public:
  // String-table ids of the socket failures.
  static constexpr UINT kAddressNotLocal = 15837; // the local address is not the machine network's
  static constexpr UINT kCommsTerminated = 15832; // "Socket Comms Terminated"
  static constexpr UINT kSocketError = 15833;     // "Socket Error %d"
  static constexpr UINT kNotResponding = 15834;   // the receiver does not respond
  static constexpr UINT kNotFound = 15835;        // the same text, for error 2
  static constexpr UINT kRefused = 15836;         // "Server Refused Connection"

  // The most bytes a sender's queue keeps.
  static constexpr size_t kQueueLimit = 65536;
  // The most queues made for senders nobody asked for, while a user listens to any sender.
  static constexpr size_t kAnySenderQueues = 64;

  // `address` in network byte order, `port` in host order.
  CUDPCommsServer(DWORD address, WORD port);
  // Closes the socket and joins the read thread when open.
  ~CUDPCommsServer();
  CUDPCommsServer(const CUDPCommsServer&) = delete;
  CUDPCommsServer& operator=(const CUDPCommsServer&) = delete;

  // Binds the socket and starts the read thread; true at once when already open (shared).
  bool CommsOpen();
  // Stops and joins the read thread and closes the socket; false while an open is under way.
  bool CommsClose();
  // Closes and opens again, up to five times, while writes report success with nothing sent.
  bool ReEstablishConnection();
  // One wait for a datagram and its sorting into its sender's queue; false when not open.
  bool ReadSocket();
  // Records a failure (`stringId` 0: the socket's last error, by the socket error table).
  bool CommsError(UINT stringId);

  bool WriteBytesTo(DWORD address, WORD port, const unsigned char* buffer, DWORD count, DWORD* written);
  void AddUser();
  // True when no user is left.
  bool RemoveUser();
  // Moves up to `count` bytes from the front of `address`'s queue (made when missing), waiting
  // up to `waitMs` for the first of them; the wait ends early once `*closed` holds (the reading
  // transport's flag: WakeReaders after it is set).
  DWORD ReadBytesFrom(DWORD address, unsigned char* buffer, DWORD count, int waitMs = 0,
                      const std::atomic<bool>* closed = nullptr);
  // The oldest datagram (what is left of it) of the first non-empty queue in ascending address
  // order, up to `count` bytes (the rest of a longer one is dropped, as a datagram socket's
  // receive drops it); 0 when every queue stayed empty for `waitMs` (or until `*closed` held).
  DWORD ReadAnyBytes(unsigned char* buffer, DWORD count, DWORD* address, int waitMs = 0,
                     const std::atomic<bool>* closed = nullptr);
  // Makes the waiting readers look at their closed flags again.
  void WakeReaders();
  // Empties `address`'s queue (made when missing).
  void PurgeFrom(DWORD address);
  // A user starts (true) or stops (false) listening to any sender; counted per call.
  void HearAnySender(bool on);

  DWORD GetLastError() const { return m_lastError.load(); }
  UINT LastErrorStringID() const { return m_lastErrorStringID.load(); }
  bool IsOpen() const { return m_commsOpened.load(); }

private:
  // Addresses in network byte order, ordered as numbers (127.0.0.3 before 127.0.1.2).
  struct AddressOrder {
    bool operator()(DWORD a, DWORD b) const;
  };
  // A sender's bytes, and the length of each datagram they hold, oldest first (the first one's
  // what is left of it); the lengths add up to the bytes.
  struct Queue {
    std::deque<unsigned char> Bytes;
    std::deque<size_t> Datagrams;
    bool Empty() const { return Bytes.empty(); }
    // Drops the oldest `count` bytes.
    void Drop(size_t count);
  };

  bool OpenSocket();
  void Shut();
  void ReadThread();
  void Enqueue(DWORD address, const unsigned char* bytes, size_t count);
  // Up to `count` bytes from the front; `datagram`: of the oldest datagram only, whose rest is
  // dropped.
  static DWORD MoveOut(Queue& queue, unsigned char* buffer, DWORD count, bool datagram = false);
  // Holding `lock`, waits up to `waitMs` until `look()` moves bytes or `*closed` holds.
  template <class Look>
  DWORD WaitAndMove(std::unique_lock<std::mutex>& lock, int waitMs, const std::atomic<bool>* closed,
                    Look look);

  std::atomic<int> m_socket;
  const DWORD m_address;
  const WORD m_port;
  std::atomic<bool> m_commsCycling{false};
  std::atomic<bool> m_commsOpened{false};
  std::atomic<bool> m_commsOpening{false};
  std::atomic<bool> m_readThreadRunning{false};
  std::atomic<int> m_users{0};
  std::atomic<UINT> m_lastErrorStringID{0};
  std::atomic<DWORD> m_lastError{0};
  std::map<DWORD, Queue, AddressOrder> m_queues;
  std::atomic<int> m_anySenderUsers{0};
  // Senders whose queue was made only because a user listens to any sender (under m_queueLock).
  std::set<DWORD> m_unaskedSenders;
  std::thread m_readThread;
  // Guards the receive queues; signalled when bytes reach one, or a reader is woken.
  std::mutex m_queueLock;
  std::condition_variable m_queued;
  // Serialises opens, closes and re-establishing, and the socket's close against a send.
  std::mutex m_stateLock;
};
