/*
 * Reads texts from the string resources, so callers need no failure check.
 */
#include "project/ProjectStrings.h"

CString ProjectString(UINT id)
{
  CString text;
  if (!text.LoadString(id))
    text.Empty();
  return text;
}
