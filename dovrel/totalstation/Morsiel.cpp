#include "dovrel/totalstation/Morsiel.h"

CMorsielExtLink::CMorsielExtLink(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CSeriesExtLinkModel(name, file, wakeEvent)
{
}

CMorsielExtLink::~CMorsielExtLink() = default;

UINT CMorsielExtLink::GetSurveyMenuFlags()
{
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
