/*
 * Loads string-table text by id, emptying the result on failure.
 */
#include "tessam/TessamStrings.h"

CString TessamString(UINT id)
{
  CString text;
  if (!text.LoadString(id))
    text.Empty();
  return text;
}
