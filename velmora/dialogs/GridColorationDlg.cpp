#include "velmora/dialogs/GridColorationDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "tessam/GeoZGrid.h"
#include "velmora/resources/GridPagesResource.h"

BEGIN_MESSAGE_MAP(CGridColorationDlg, CPropertyPage)
END_MESSAGE_MAP()

CGridColorationDlg::CGridColorationDlg() : CPropertyPage(IDD_GRID_COLORATION), m_pUnits(CQuantityUnits::Instance()) {}

CGridColorationDlg::~CGridColorationDlg()
{
  for (VU21BitmapButton*& swatch : m_swatches) {
    delete swatch;
    swatch = nullptr;
  }
}

void CGridColorationDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
}

BOOL CGridColorationDlg::OnInitDialog()
{
  return CPropertyPage::OnInitDialog();
}

void CGridColorationDlg::OnOK()
{
  CPropertyPage::OnOK();
}

BOOL CGridColorationDlg::OnKillActive()
{
  return CPropertyPage::OnKillActive();
}

BOOL CGridColorationDlg::OnApply()
{
  return CPropertyPage::OnApply();
}
