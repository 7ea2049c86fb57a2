/*
 * Gives the single-value base dialog a horizontal distance edit that starts unset and is exchanged
 * through the ExchangeValue hook.
 */
#include "velmora/dialogs/DeleteLongTrianglesDlg.h"

#include "velmora/resources/PointDialogsResource.h"
#include "zentha/GeoTypes.h"

CDeleteLongTrianglesDlg::CDeleteLongTrianglesDlg() : CSingleValueDlg(IDD_DELETE_LONG_TRIANGLES, GEO_UNSET, false) {}

void CDeleteLongTrianglesDlg::ExchangeValue(CDataExchange* pDX)
{
  DDX_HorizontalDistanceControl(pDX, IDC_PD_MAXIMUM_EDGE, m_edit);
}
