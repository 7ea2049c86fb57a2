#include "velmora/dialogs/PolyFromRoadDlg.h"

#include "velmora/StringManager.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "zentha/GeoTypes.h"

namespace {

// Every layer of the project, none of the special entries.
constexpr std::uint16_t kLayerListFlags = 0;

} // namespace

CPolyFromRoadDlg::CPolyFromRoadDlg(CQJ3File* project, CQuantityUnits* units, CWnd* parent)
    : CDialog(IDD_POLY_FROM_ROAD, parent), m_project(project), m_units(units)
{
  m_separation.m_value = GEO_UNSET;
}

CPolyFromRoadDlg::~CPolyFromRoadDlg() = default;

void CPolyFromRoadDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_HorizontalDistanceControl(pDX, IDC_PR_SEPARATION, m_separation);
  DDX_LayerControl(pDX, IDC_PR_LAYER, m_layers);
}

BOOL CPolyFromRoadDlg::OnInitDialog()
{
  m_separation.SetUnits(m_units);
  CDialog::OnInitDialog();
  m_layers.Initialise(m_project, m_layer, kLayerListFlags);
  return TRUE;
}

void CPolyFromRoadDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  const double separation = m_separation.m_value;
  const std::uint16_t layer = m_layers.GetCurLayer();
  if (separation == GEO_UNSET || !(separation > 0.0) || layer == 0xFFFF) {
    AfxMessageBox(velmora::ResourceString(IDS_NULL_VALUE_NOT_ALLOWED), MB_ICONSTOP);
    return;
  }
  m_layer = layer;
  CDialog::OnOK();
}
