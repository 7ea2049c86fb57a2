/*
 * Supplies the single-value dialog base with its template and start value, and ties its
 * vertical-distance edit to the control.
 */
#include "velmora/dialogs/AdjustElevationsDlg.h"

#include "velmora/resources/PointDialogsResource.h"
#include "zentha/GeoTypes.h"

CAdjustElevationsDlg::CAdjustElevationsDlg() : CSingleValueDlg(IDD_ADJUST_ELEVATIONS, 0.0, true) {}

void CAdjustElevationsDlg::ExchangeValue(CDataExchange* pDX)
{
  DDX_VerticalDistanceControl(pDX, IDC_PD_ADJUST_ELEVATION, m_edit);
}
