// The base of the station tests' fake transports, which hold a station thread inside a read, a
// search or a close: a port with no device behind it that opens and closes at once, reads
// nothing, takes every write whole, and purges nothing. A test's transport overrides only the
// operations it holds.
#pragma once

#include "dovrel/comms/CommsAbstractionLayer.h"

namespace tstest {

class HeldTransport : public CCommsAbstractionLayer {
public:
  explicit HeldTransport(CString identifier) : m_identifier(identifier) {}

  bool CommsOpen() override { return m_open = true; }
  bool CommsClose() override
  {
    m_open = false;
    return true;
  }
  bool CycleComms(bool& wrapped, bool) override
  {
    wrapped = false;
    return CommsOpen();
  }
  bool ReadBytes(unsigned char*, DWORD, DWORD* read, int) override
  {
    *read = 0;
    return false;
  }
  bool WriteBytes(const unsigned char*, DWORD count, DWORD* written) override
  {
    *written = count;
    return true;
  }
  CString Identifier() const override { return m_identifier; }
  void PurgeTXRX() override {}
  void PurgeTX() override {}
  void PurgeRX() override {}
  DWORD CurrentSpeed() override { return 9600; }

protected:
  void ChangeCommsParameters(const XMLComms&, bool&) override {}

private:
  CString m_identifier;
};

} // namespace tstest
