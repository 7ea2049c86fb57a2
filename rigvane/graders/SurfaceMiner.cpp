// CSurfaceMiner: the type's own answers.
#include "rigvane/graders/SurfaceMiner.h"

CSurfaceMiner::CSurfaceMiner(const CString& name, CXMLMachineFile& file) : CMachine(name, file) {}

CSurfaceMiner::~CSurfaceMiner() = default;
