/*
 * Loads string resources by id, giving empty text when loading fails.
 */
#include "pemvis/PemvisStrings.h"

CString PemvisString(UINT id)
{
  CString text;
  if (id == 0 || !text.LoadString(id))
    text.Empty();
  return text;
}
