// The default machine: the placeholder outline, an empty page and button list, and an event
// thread that stops before the machine's own answers go.
#include "rigvane/machine/DefaultMachine.h"

CDefaultMachine::CDefaultMachine(const CString& name, CXMLMachineFile& file) : CMachine(name, file)
{
  SetPlaceholderOutline();
}

CDefaultMachine::~CDefaultMachine()
{
  // The event thread calls this class's control-data answer: it stops before that goes.
  ShutDownEventThread(false);
}

void CDefaultMachine::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint, CMachineOptionsDlg*) { pages.clear(); }

void CDefaultMachine::GetSensorButtons(std::vector<CSensorButton*>& out) { out.clear(); }
