// CMiningDozer: the type's own answers.
#include "rigvane/graders/MiningDozer.h"

CMiningDozer::CMiningDozer(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CMiningDozer::~CMiningDozer() = default;
