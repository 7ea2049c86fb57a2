// Linked into the test program only while rigvane/machine/MachinePersistence.cpp has not landed in
// this checkout (see rigvane/CMakeLists.txt): the machine's persistence is written there, and the
// machine's virtual table needs its operations to link. Until then each does nothing and reports
// failure; nothing here is used once the real file is present.
#include "rigvane/machine/Machine.h"

void CMachine::BuildXML(CXMLMachineFile&) {}
void CMachine::PrepareXMLForTarvello(CXMLMachineFile&) {}
void CMachine::UpdateParametersFromXML(CXMLMachineFile&) {}
bool CMachine::SaveXML(bool) { return false; }
bool CMachine::SaveXML(const CString&, bool) { return false; }
bool CMachine::GetNameFromFile(CString, CString&) { return false; }
