#include "orbisk/ieObjects/IEParcel.h"

void CIEParcel::SetHAlignment(CIEHorizontalAlignment* boundary)
{
  if (boundary)
    m_boundary = boundary;
}
