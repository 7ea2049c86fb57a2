#include "velmora/dialogs/GridSurfaceDisplayPictureDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/LN3File.h"
#include "rigvane/views/PlanWnd.h"
#include "tessam/GeoZGrid.h"
#include "velmora/resources/GridPagesResource.h"

BEGIN_MESSAGE_MAP(CGridSurfaceDisplayPictureDlg, VU21TabDialog)
END_MESSAGE_MAP()

CGridSurfaceDisplayPictureDlg::CGridSurfaceDisplayPictureDlg(VU21GenericDlg* owner, CWnd* parent)
    : VU21TabDialog(IDD_GRID_DISPLAY_PICTURE, owner, parent), m_pUnits(CQuantityUnits::Instance())
{
}

CGridSurfaceDisplayPictureDlg::~CGridSurfaceDisplayPictureDlg() = default;

std::wstring CGridSurfaceDisplayPictureDlg::TabName()
{
  return L"Picture";
}

void CGridSurfaceDisplayPictureDlg::ShowGrid(CGeoZGrid*, CWnd*, bool) {}

BOOL CGridSurfaceDisplayPictureDlg::OnInitDialog()
{
  return VU21TabDialog::OnInitDialog();
}

void CGridSurfaceDisplayPictureDlg::OnDestroy() {}

void CGridSurfaceDisplayPictureDlg::PostNcDestroy()
{
  VU21TabDialog::PostNcDestroy();
}
