#include "velmora/dialogs/GridSurfaceDisplayPropertiesDlg.h"

#include "pemrin/QuantityUnits.h"
#include "tessam/GeoZGrid.h"
#include "velmora/SettingsRecords.h"
#include "velmora/resources/GridPagesResource.h"

const std::array<UINT, CGridSurfaceDisplayPropertiesDlg::kLegendEntries> CGridSurfaceDisplayPropertiesDlg::kLegendIds{
    IDC_GD_LEGEND_0, IDC_GD_LEGEND_1, IDC_GD_LEGEND_2, IDC_GD_LEGEND_3,  IDC_GD_LEGEND_4,
    IDC_GD_LEGEND_5, IDC_GD_LEGEND_6, IDC_GD_LEGEND_7, IDC_GD_LEGEND_8,  IDC_GD_LEGEND_9,
    IDC_GD_LEGEND_10, IDC_GD_LEGEND_11, IDC_GD_LEGEND_12};

BEGIN_MESSAGE_MAP(CGridSurfaceDisplayPropertiesDlg, VU21TabDialog)
END_MESSAGE_MAP()

CGridSurfaceDisplayPropertiesDlg::CGridSurfaceDisplayPropertiesDlg(VU21GenericDlg* owner, CWnd* parent)
    : VU21TabDialog(IDD_GRID_DISPLAY_PROPERTIES, owner, parent), m_pUnits(CQuantityUnits::Instance())
{
}

CGridSurfaceDisplayPropertiesDlg::~CGridSurfaceDisplayPropertiesDlg() = default;

std::wstring CGridSurfaceDisplayPropertiesDlg::TabName()
{
  return L"Colouration";
}

void CGridSurfaceDisplayPropertiesDlg::SetGrid(CGeoZGrid*, CGeoZGrid*, bool) {}

void CGridSurfaceDisplayPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
}

BOOL CGridSurfaceDisplayPropertiesDlg::OnInitDialog()
{
  return VU21TabDialog::OnInitDialog();
}

void CGridSurfaceDisplayPropertiesDlg::OnOK()
{
  VU21TabDialog::OnOK();
}
