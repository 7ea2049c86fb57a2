/*
 * Adapts two station base classes to one series: menus, baud rates and connection defaults follow
 * the kind of link, and a failed base call gets a fallback. The rate list feeds the connection
 * defaults, so both agree on the proposed rate. Base menu flags are taken first, then single bits
 * are added or masked out.
 */
#include "dovrel/totalstation/Morsiel.h"

CMorsiel::CMorsiel(CString name, CXMLMachineFile& file, void* wakeEvent) : CMireloRoboticTS(name, file, wakeEvent) {}

CMorsiel::~CMorsiel() = default;

UINT CMorsiel::GetSetupMenuFlags()
{
  const UINT flags = CTotalStation::GetSetupMenuFlags();
  return CanConnectViaRadio() ? flags | seriesmodel::kRadioSetupFlag : flags;
}

bool CMorsiel::CanConnectViaRadio()
{
  return seriesmodel::OnHandheldRadioPort(GetComPortNumber());
}

int CMorsiel::AllowableBaudRates(unsigned long rates[], int& count)
{
  if (IsRadioConnection())
    return seriesmodel::FillRates({38400}, 0, rates, count);
  // The second argument is a zero-based index into the list: 3 picks 9600.
  return seriesmodel::FillRates({1200, 2400, 4800, 9600, 19200, 38400}, 3, rates, count);
}

void CMorsiel::GetDefaultConnectionSettings(unsigned long* rates, int& count, unsigned char* defaultIndex,
                                            unsigned char* dataBits, unsigned char* parity, unsigned char* stopBits)
{
  // The rates and the count are filled unconditionally; only the four byte outputs may be null.
  const int index = AllowableBaudRates(rates, count);
  if (defaultIndex)
    *defaultIndex = static_cast<unsigned char>(index);
  if (dataBits)
    *dataBits = 8;
  if (parity)
    *parity = 0;
  if (stopBits)
    *stopBits = 0;
}

bool CMorsiel::PingConnection()
{
  // The wake-up command goes out only after the base ping has failed.
  if (CMireloRoboticTS::PingConnection())
    return true;
  ClearCancelUnlessConnecting();
  return Exchange("*PON", false);
}

CMorsielExtLink::CMorsielExtLink(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CSeriesExtLinkModel(name, file, wakeEvent)
{
}

CMorsielExtLink::~CMorsielExtLink() = default;

UINT CMorsielExtLink::GetSurveyMenuFlags()
{
  // Only the one bit is cleared, so the other base entries survive.
  const UINT flags = CHalvexExtLinkTS::GetSurveyMenuFlags();
  return RCChannel() == TS_INT_UNSET ? flags & ~seriesmodel::kRemoteUnitSurveyFlag : flags;
}

UINT CMorsielExtLink::GetSetupMenuFlags()
{
  return CHalvexExtLinkTS::GetSetupMenuFlags() | seriesmodel::kRadioSetupFlag;
}

int CMorsielExtLink::AllowableBaudRates(unsigned long rates[], int& count)
{
  return LinkRates(true, {1200, 2400, 4800, 9600, 19200, 38400}, rates, count);
}

bool CMorsielExtLink::GetReflectorType()
{
  if (CHalvexExtLinkTS::GetReflectorType())
    return true;
  m_bReflectorTypeKnown.store(false);
  return false;
}
