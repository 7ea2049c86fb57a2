// CTCPComms: the transport of a device reached over TCP (a receiver on the network, or a serial
// device behind a network bridge). After each connection it runs the login script; a read or
// write that finds the connection broken reconnects by itself until CommsClose stops it.
//
// Reads wait for data outside every lock and hold the read lock only for the receive, writes
// the write lock for their send, open and close hold both (read lock first); so a read waiting
// for data never blocks a write, a purge or a close, and a close ends a waiting read at once.
// Sends never raise SIGPIPE: a peer that went away is a failed send.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"

#include <netinet/in.h>
#include <optional>
#include <thread>

// String-table ids of the socket failures.
constexpr UINT IDS_SOCKET_TERMINATED = 15832;       // "Socket Comms Terminated"
constexpr UINT IDS_SOCKET_ERROR = 15833;            // "Socket Error %d"
constexpr UINT IDS_RECEIVER_NOT_RESPONDING = 15834; // "Receiver is not responding ..."
constexpr UINT IDS_SERVER_REFUSED = 15836;          // "Server Refused Connection"

class CTCPComms : public CCommsAbstractionLayer {
public:
  explicit CTCPComms(const XMLComms& comms);
  // Closes the connection.
  ~CTCPComms() override;

  static CString StaticIdentifier();
  // A dotted-decimal address in network byte order (INADDR_NONE when it is not one).
  static DWORD StringToIP(const CString& text);

  // Up to five connections, each followed by the login; a connection that fails is not retried.
  bool CommsOpen() override;
  // Also stops a reconnection in progress: it makes no further connection, and one made while
  // the close ran is closed again.
  bool CommsClose() override;
  bool CycleComms(bool& wrapped, bool restart) override;
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override;
  // A read already returns what has arrived.
  bool ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override
  {
    return ReadBytes(buffer, count, read, timeOut);
  }
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override;
  CString Identifier() const override;
  void PurgeTXRX() override;
  void PurgeTX() override;
  void PurgeRX() override;
  DWORD CurrentSpeed() override;
  CommsType GetCommsType() override;
  bool AllowAutoBaudRateCycling() override;

protected:
  bool Login() override;
  void ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded) override;
  void InitSocketIPs(DWORD address, WORD port);
  // Closes without stopping a reconnection.
  void CommsCloseInternal();
  bool ReEstablishConnection();
  // Records `id`, or with 0 the thread's socket error and its text; always false.
  bool CommsError(UINT id);
  // Whether a reconnection has been told to stop.
  bool Aborted() const { return m_abort.load(); }

private:
  bool Connect();
  bool OpenConnection();
  // The answer of a transfer that needs no socket: true while a cycle runs, false when the
  // transport is neither open nor logging in or the request is empty; none otherwise.
  std::optional<bool> ShortCut(const void* buffer, DWORD count) const;

  std::atomic<int> m_socket{-1};
  sockaddr_in m_server{};
  int m_cycleCounter = 0;
  std::atomic<bool> m_abort{false};
  // The thread running the login, whose failure closes the link without stopping the attempts.
  std::atomic<std::thread::id> m_loginThread{};
  std::mutex m_readLock;
  std::mutex m_writeLock;
};
