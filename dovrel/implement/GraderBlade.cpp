/*
 * Replaces the rotating blade's bitmap number once the base constructor is done.
 */
#include "dovrel/implement/GraderBlade.h"

CGraderBlade::CGraderBlade(CString name, CXMLMachineFile& file) : CRotatingBlade(name, file)
{
  m_bitmapId = 15045;
}
