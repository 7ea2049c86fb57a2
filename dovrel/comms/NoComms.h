// CNoComms: the transport of a device with no link ("Undefined", or a connection type that names
// no transport). It never opens, so the driver reports a connection failure.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"

class CNoComms : public CCommsAbstractionLayer {
public:
  explicit CNoComms(const XMLComms& comms);

  static CString StaticIdentifier();

  bool CommsOpen() override;
  bool CommsClose() override;
  // True; the wrapped flag stays as it was.
  bool CycleComms(bool& wrapped, bool restart) override;
  bool ReadBytes(unsigned char* buffer, DWORD count, DWORD* read, int timeOut) override;
  bool WriteBytes(const unsigned char* buffer, DWORD count, DWORD* written) override;
  CString Identifier() const override;
  void PurgeTXRX() override;
  void PurgeTX() override;
  void PurgeRX() override;
  DWORD CurrentSpeed() override;

protected:
  // Nothing changes; the reopen-needed flag is untouched.
  void ChangeCommsParameters(const XMLComms& comms, bool& reopenNeeded) override;
};
