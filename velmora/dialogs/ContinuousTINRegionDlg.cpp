/*
 * Gives CSingleValueDlg its template and an unset starting value, and exchanges the number through
 * a grade edit.
 */
#include "velmora/dialogs/ContinuousTINRegionDlg.h"

#include "velmora/resources/PointDialogsResource.h"
#include "zentha/GeoTypes.h"

CContinuousTINRegionDlg::CContinuousTINRegionDlg() : CSingleValueDlg(IDD_CONTINUOUS_TIN_REGION, GEO_UNSET, false) {}

void CContinuousTINRegionDlg::ExchangeValue(CDataExchange* pDX)
{
  DDX_GradeControl(pDX, IDC_PD_MAXIMUM_GRADE, m_edit);
}
