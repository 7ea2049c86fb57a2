// CKorvelmMCServerComms: the transport through which one user of the total station's modem
// server reads its channel's queue and writes through the server ("Zodivo Server"). It owns no
// port: it works only once its owner has attached a server with SetServer, and it opens when
// that server is open. Without a server every operation fails or does nothing.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"

#include <atomic>

class CKorvelmMCServer;

class CKorvelmMCServerComms : public CCommsAbstractionLayer {
public:
  explicit CKorvelmMCServerComms(const XMLComms& comms);

  static CString StaticIdentifier();

  // Attaches `server` (not owned) and the channel this transport reads; `flag` is kept.
  void SetServer(CKorvelmMCServer* server, int channel, bool flag);

  // Looks for the server's open flag up to 100 times; the server is not opened here.
  bool CommsOpen() override;
  // Clears the transport's flags; the server stays open.
  bool CommsClose() override;
  // True; the wrapped flag stays as it was.
  bool CycleComms(bool& wrapped, bool restart) override;
  // The channel's bytes; true when any came within the time-out.
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override;
  // A read already returns what the channel holds.
  bool ReadAvailable(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override
  {
    return ReadBytes(buffer, count, read, timeOut);
  }
  // Through the server, on channel 0.
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override;
  CString Identifier() const override;
  void PurgeTXRX() override;
  void PurgeTX() override;
  void PurgeRX() override;
  DWORD CurrentSpeed() override;

protected:
  void ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded) override;

private:
  std::atomic<CKorvelmMCServer*> m_server{nullptr};
  std::atomic<bool> m_flag{false};
  std::atomic<int> m_channel{0};
};
