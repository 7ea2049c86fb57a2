/*
 * Supplies what differs between the two station forms: set-up menu flags, baud rates and, for the
 * cable or radio form, the wait for the lock.
 */
#include "dovrel/totalstation/Korvelm.h"

#include "dovrel/comms/CommsAbstractionLayer.h"

CKorvelm::CKorvelm(CString name, CXMLMachineFile& file, void* wakeEvent) : CSeriesModel(name, file, wakeEvent)
{
}

CKorvelm::~CKorvelm() = default;

UINT CKorvelm::GetSetupMenuFlags()
{
  const UINT flags = CHalvexRoboticTS::GetSetupMenuFlags();
  // The radio entry is added to the base's flags, never replacing them, and follows the port
  // number current at the call.
  return CanConnectViaRadio() ? flags | seriesmodel::kRadioSetupFlag : flags;
}

bool CKorvelm::CanConnectViaRadio()
{
  return seriesmodel::OnHandheldRadioPort(GetComPortNumber());
}

int CKorvelm::AllowableBaudRates(unsigned long rates[], int& count)
{
  return seriesmodel::Rates(IsRadioConnection(), IsFervoConnection(), {38400},
                            {1200, 2400, 4800, 9600, 19200, 38400}, rates, count);
}

int CKorvelm::LockWait()
{
  // Only a serial cable waits, 3000 by default; every other connection type gets 0.
  return GetCommsType() == SerialCable ? m_cableLockWait : 0;
}

CKorvelmExtLink::CKorvelmExtLink(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CSeriesExtLinkModel(name, file, wakeEvent)
{
}

CKorvelmExtLink::~CKorvelmExtLink() = default;

UINT CKorvelmExtLink::GetSetupMenuFlags()
{
  // Set whatever the port, unlike the cable form, which tests it first.
  return CHalvexExtLinkTS::GetSetupMenuFlags() | seriesmodel::kRadioSetupFlag;
}

int CKorvelmExtLink::AllowableBaudRates(unsigned long rates[], int& count)
{
  return LinkRates(true, {1200, 2400, 4800, 9600, 19200, 38400}, rates, count);
}
