// The notification of a virtual list (LVS_OWNERDATA) whose items from iFrom to iTo changed state
// at once (LVN_ODSTATECHANGED, declared with the other list view codes in CommCtrl.h).
#pragma once

#include "platform/gui/CommCtrl.h"

struct NMLVODSTATECHANGE {
  NMHDR hdr;
  int iFrom;
  int iTo;
  UINT uNewState;
  UINT uOldState;
};
using LPNMLVODSTATECHANGE = NMLVODSTATECHANGE*;
