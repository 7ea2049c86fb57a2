// CGraderBlade: the grader's moldboard, a rotating blade with the grader's own illustration.
#pragma once

#include "dovrel/implement/RotatingBlade.h"

class CGraderBlade : public CRotatingBlade {
public:
  CGraderBlade(CString name, CXMLMachineFile& file);
};
