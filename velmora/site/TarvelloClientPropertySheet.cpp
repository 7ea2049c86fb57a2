/*
 * Builds a sheet with two pages for one client and manages its own lifetime. OnDestroy saves the
 * active page, then PostNcDestroy reports to the callback and deletes the object, so it must be
 * created with new.
 */
#include "velmora/site/TarvelloClientPropertySheet.h"

BEGIN_MESSAGE_MAP(CTarvelloClientPropertySheet, CPropertySheet)
ON_WM_DESTROY()
END_MESSAGE_MAP()

int& CTarvelloClientPropertySheet::LastPage()
{
  static int last = 0;
  return last;
}

CTarvelloClientPropertySheet::CTarvelloClientPropertySheet(std::uint32_t clientId, const CString& clientName,
                                                           int startPage)
    : CPropertySheet(clientName.GetString(), nullptr, static_cast<UINT>(startPage < 0 ? LastPage() : startPage)),
      m_clientId(clientId), m_transfer(std::make_unique<CTarvelloFileTransferDlg>(clientId)),
      m_messaging(std::make_unique<CTarvelloMessagingDlg>(clientId))
{
  // Set before the window exists, since the flags are read when the sheet is created.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(m_transfer.get());
  AddPage(m_messaging.get());
}

CTarvelloClientPropertySheet::~CTarvelloClientPropertySheet() = default;

BOOL CTarvelloClientPropertySheet::OnInitDialog()
{
  const BOOL result = CPropertySheet::OnInitDialog();
  // OK and Cancel stay, as in a modal sheet; the sheet can be minimised.
  for (int id : {IDOK, IDCANCEL})
    if (CWnd* button = GetDlgItem(id))
      button->ShowWindow(SW_SHOW);
  ModifyStyle(0, WS_MINIMIZEBOX);
  return result;
}

void CTarvelloClientPropertySheet::OnDestroy()
{
  // Must come before the base call, while the sheet's controls still exist to be asked.
  LastPage() = GetActiveIndex();
  CPropertySheet::OnDestroy();
}

void CTarvelloClientPropertySheet::PostNcDestroy()
{
  CPropertySheet::PostNcDestroy();
  // Runs while the object is still whole; the target gets only the id and must drop its pointer to
  // the sheet, which is deleted next.
  if (m_callback)
    m_callback->Invoke(m_clientId);
  delete this;
}
