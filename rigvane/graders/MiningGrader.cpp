// CMiningGrader: the type's own answers.
#include "rigvane/graders/MiningGrader.h"

CMiningGrader::CMiningGrader(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CMiningGrader::~CMiningGrader() = default;
