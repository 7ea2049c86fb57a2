// CUDPComms: the transport of a device reached by UDP datagrams (the control box's data ports,
// machine controllers on the machine network, the local geo-service program). Several
// transports may listen on one local port: the first one made for a port makes its
// CUDPCommsServer, which owns the socket and the read thread, and the last one destroyed deletes
// it. Each transport reads the queue of its own peer (DestinationIPAddress) and sends to that
// peer's DestinationPort.
//
// The servers are found by local port in a class-wide map under its own lock, so transports may
// be made and destroyed on different threads. A close ends this transport's read under way (at
// once, not at its time-out) and, until the next open, its reads take what is queued without
// waiting; the server stays open for the other users until the last transport goes, and reads
// and writes keep working.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"

#include <atomic>
#include <map>
#include <mutex>

class CUDPCommsServer;

class CUDPComms : public CCommsAbstractionLayer {
public:
  explicit CUDPComms(const XMLComms& comms);
  // Leaves the port's server; the last user deletes it, which closes the socket and joins its
  // read thread.
  ~CUDPComms() override;

  static CString StaticIdentifier();

  // Opens (or shares) the port's server, up to ten attempts.
  bool CommsOpen() override;
  // Ends a read of this transport under way; reads (without waiting, until the next open) and
  // writes keep working until the transport is destroyed.
  bool CommsClose() override;
  bool CycleComms(bool& wrapped, bool restart) override;
  // Waits up to the time-out for the peer's bytes, returning as soon as they come; true with 0
  // bytes when nothing came (or the transport was closed meanwhile).
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override;
  // A read already returns one datagram's bytes.
  bool ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override
  {
    return ReadBytes(buffer, count, read, timeOut);
  }
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override;
  CString Identifier() const override;
  void PurgeTXRX() override;
  void PurgeTX() override;
  void PurgeRX() override;
  DWORD GetLastError() override;
  UINT LastErrorStringID() override;
  DWORD CurrentSpeed() override;
  CommsType GetCommsType() override;
  bool AllowAutoBaudRateCycling() override;
  // Bytes of any sender, the lowest address first: the sender's address (network byte order),
  // or 0 when nothing came within the time-out.
  virtual DWORD ReadAnyBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut);
  // One datagram to any address (network byte order) and port (host order).
  virtual bool WriteBytesTo(DWORD address, WORD port, const unsigned char* buffer, DWORD count,
                            DWORD* written);
  // Lets this transport's ReadAnyBytes hear senders nobody on the port read from before (a
  // service whose requesters are not known beforehand); until the transport is destroyed.
  void HearAnySender();

protected:
  // The reopen-needed flag is set when an address or port changed; the new ones take effect in
  // a new transport.
  void ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded) override;

private:
  const DWORD m_peerAddress;
  const WORD m_peerPort;
  const WORD m_localPort;
  int m_cycleCounter = 0;
  bool m_hearsAnySender = false;
  // Set by a close, cleared by an open: while set, reads take what is queued without waiting.
  std::atomic<bool> m_closed{false};
  CUDPCommsServer* m_server = nullptr;

  // The server of each local port, while a transport uses it.
  static std::map<WORD, CUDPCommsServer*> m_servers;
  static std::mutex m_serversLock;
};
