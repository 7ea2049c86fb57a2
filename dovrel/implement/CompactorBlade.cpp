/*
 * Constructs a fixed blade and gives it its own picture.
 */
#include "dovrel/implement/CompactorBlade.h"

CCompactorBlade::CCompactorBlade(CString name, CXMLMachineFile& file) : CFixedBlade(name, file)
{
  m_bitmapId = 15010;
}
