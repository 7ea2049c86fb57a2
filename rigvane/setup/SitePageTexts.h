// Small helpers the site-side setup pages share: texts from the string table, labels set from
// it, controls shown or hidden by id, and the stop-icon message a page shows when it must not be
// left.
#pragma once

#include "pemrin/V21MessageBox.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "platform/mfc/Afx.h"

namespace site_pages {

using gnss_page::Text;

// Control `id` of `page` shows string `textId`.
inline void SetLabel(CWnd& page, UINT id, UINT textId)
{
  page.SetDlgItemText(static_cast<int>(id), Text(textId));
}

// Shows or hides `item` when it is given and has its window.
inline void ShowItem(CWnd* item, bool show)
{
  if (item && item->GetSafeHwnd())
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Shows or hides control `id` of `page` when it exists.
inline void ShowItem(CWnd& page, UINT id, bool show)
{
  ShowItem(page.GetDlgItem(static_cast<int>(id)), show);
}

// The stop-icon message of string `textId`; the page then answers -1 and stays.
inline LRESULT Stop(UINT textId)
{
  V21MessageBoxB(0, textId, MB_OK | MB_ICONSTOP);
  return -1;
}

} // namespace site_pages
