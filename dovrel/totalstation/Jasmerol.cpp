/*
 * Constructs the two station forms and supplies their baud rates: the cable or radio form passes
 * its connection state to the shared rate picker, the external-link form passes a fixed flag to
 * its base.
 */
#include "dovrel/totalstation/Jasmerol.h"

CJasmerol::CJasmerol(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CSeriesModel(name, file, wakeEvent)
{
}

CJasmerol::~CJasmerol() = default;

int CJasmerol::AllowableBaudRates(unsigned long rates[], int& count)
{
  return seriesmodel::Rates(IsRadioConnection(), IsFervoConnection(), {38400}, {1200, 2400, 4800, 9600},
                            rates, count);
}

CJasmerolExtLink::CJasmerolExtLink(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CSeriesExtLinkModel(name, file, wakeEvent)
{
}

CJasmerolExtLink::~CJasmerolExtLink() = default;

int CJasmerolExtLink::AllowableBaudRates(unsigned long rates[], int& count)
{
  // The list stops at 9600, so 19200 and 38400 are not in it.
  return LinkRates(false, {1200, 2400, 4800, 9600}, rates, count);
}
