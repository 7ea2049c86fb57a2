// CCompactorBlade: the levelling blade some compactors carry in front of their drum. It is a
// fixed blade in every respect (identifier, best-fit control, cab menu) but for its picture.
#pragma once

#include "dovrel/implement/FixedBlade.h"

class CCompactorBlade : public CFixedBlade {
public:
  CCompactorBlade(CString name, CXMLMachineFile& file);
};
