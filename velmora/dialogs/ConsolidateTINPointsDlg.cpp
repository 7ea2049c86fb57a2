/*
 * Gives CSingleValueDlg its template and an unset starting value, and exchanges the number through
 * a horizontal distance edit.
 */
#include "velmora/dialogs/ConsolidateTINPointsDlg.h"

#include "velmora/resources/PointDialogsResource.h"
#include "zentha/GeoTypes.h"

CConsolidateTINPointsDlg::CConsolidateTINPointsDlg() : CSingleValueDlg(IDD_CONSOLIDATE_TIN_POINTS, GEO_UNSET, false) {}

void CConsolidateTINPointsDlg::ExchangeValue(CDataExchange* pDX)
{
  DDX_HorizontalDistanceControl(pDX, IDC_PD_DUPLICATE_TOLERANCE, m_edit);
}
