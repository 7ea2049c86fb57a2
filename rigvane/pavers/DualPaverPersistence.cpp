// The dual paver's machine-file records: what it writes (BuildXML) and what it derives from the
// file when it changed (UpdateParametersFromXML).
#include "rigvane/pavers/DualPaver.h"

#include "pemrin/XMLMachineFile.h"

void CDualPaver::BuildXML(CXMLMachineFile& file) { CMachine::BuildXML(file); }

void CDualPaver::UpdateParametersFromXML(CXMLMachineFile& file) { CMachine::UpdateParametersFromXML(file); }
