#include "pemrin/PemrinStrings.h"

CString PemrinString(UINT id)
{
  CString text;
  if (!text.LoadString(id))
    text.Empty();
  return text;
}
