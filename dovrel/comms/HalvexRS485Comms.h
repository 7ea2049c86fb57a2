// CHalvexRS485Comms: the transport of the slope sensors' RS-485 bus. The bus has no driver on
// the systems this library serves, so every operation on it fails; it only keeps the port's
// hardware address and interrupt line from its settings.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"

class CHalvexRS485Comms : public CCommsAbstractionLayer {
public:
  explicit CHalvexRS485Comms(const XMLComms& comms);

  static CString StaticIdentifier();

  bool CommsOpen() override;
  bool CommsClose() override;
  bool CycleComms(bool& wrapped, bool restart) override;
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override;
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override;
  CString Identifier() const override;
  void PurgeTXRX() override;
  void PurgeTX() override;
  void PurgeRX() override;
  DWORD CurrentSpeed() override;
  using CCommsAbstractionLayer::LoginRequired;
  // The bus has no login: false.
  virtual bool LoginRequired();

  WORD Address() const { return m_address; }
  WORD Interrupt() const { return m_interrupt; }

protected:
  void ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded) override;

private:
  WORD m_address;
  WORD m_interrupt;
};
