/*
 * Routes two notifications of the control IDC_LIST and five V21LM messages to the handlers that
 * CListOwnerDlg declares; whatever has no entry here goes on to the map of VU21GenericDlg.
 */
#include "pemrin/tests/ListOwnerDlg.h"

namespace listtest {

BEGIN_MESSAGE_MAP(CListOwnerDlg, VU21GenericDlg)
ON_NOTIFY(LVN_GETDISPINFOW, IDC_LIST, &CListOwnerDlg::OnGetDispInfo)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_LIST, &CListOwnerDlg::OnColumnClick)
ON_MESSAGE(V21LM_ENDEDIT, &CListOwnerDlg::OnEndEdit)
ON_MESSAGE(V21LM_GETCOMBOLIST, &CListOwnerDlg::OnGetComboList)
ON_MESSAGE(V21LM_SELECTRANGE, &CListOwnerDlg::OnSelectRange)
ON_MESSAGE(V21LM_SHIFTSELECT, &CListOwnerDlg::OnShiftSelect)
ON_MESSAGE(V21LM_CELLCLICKED, &CListOwnerDlg::OnCellClicked)
END_MESSAGE_MAP()

} // namespace listtest
