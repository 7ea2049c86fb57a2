/*
 * Asks for a layer and, if wanted, one elevation, then turns m_vertices into a polyline. OnOK
 * checks the input and hands it to AddPolyline, which is static and also works without the dialog.
 */
#include "velmora/dialogs/FeatureLineDlg.h"

#include "pemrin/QuantityUnits.h"
#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PolylineDialogsResource.h"
#include "zentha/Geodesy.h"

namespace {

// The layer list shows every layer of the project, none of the special entries.
constexpr std::uint16_t kLayerListFlags = 0;
// A closed ring needs two vertices besides the one that repeats the first.
constexpr std::size_t kClosableVertices = 3;

} // namespace

CFeatureLineDlg::CFeatureLineDlg() : CDialog(IDD_FEATURE_LINE)
{
  // Starts unset, so with the default elevation in use OK is refused until a value is there.
  m_elevation.m_value = GEO_UNSET;
}

CFeatureLineDlg::~CFeatureLineDlg() = default;

void CFeatureLineDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_LayerControl(pDX, IDC_FL_LAYER, m_layers);
  DDX_VerticalDistanceControl(pDX, IDC_FL_ELEVATION, m_elevation);
}

BOOL CFeatureLineDlg::OnInitDialog()
{
  // The units come before the base call, whose data exchange already shows the elevation in the
  // edit.
  m_elevation.SetUnits(CQuantityUnits::Instance());
  CDialog::OnInitDialog();
  m_layers.Initialise(m_project, m_layer, kLayerListFlags);
  if (!m_useDefaultElevation) {
    m_elevation.ShowWindow(SW_HIDE);
    if (CWnd* label = GetDlgItem(IDC_FL_ELEVATION_LABEL))
      label->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

void CFeatureLineDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  const std::uint16_t layer = m_layers.GetCurLayer();
  // 0xFFFF means no layer is chosen. The elevation counts only while its edit is in use.
  if (!m_project || layer == 0xFFFF || (m_useDefaultElevation && m_elevation.m_value == GEO_UNSET)) {
    AfxMessageBox(velmora::ResourceString(IDS_NULL_VALUE_NOT_ALLOWED), MB_ICONSTOP);
    return;
  }
  m_layer = layer;
  AddPolyline(*m_project, m_layer, m_vertices, m_useDefaultElevation ? m_elevation.m_value : GEO_UNSET);
  CDialog::OnOK();
}

std::uint16_t CFeatureLineDlg::AddPolyline(CQJ3File& project, std::uint16_t layer,
                                           const std::vector<geo_nee>& vertices, double elevation)
{
  if (vertices.empty() || layer >= project.NumberOfLayers())
    return 0xFFFF;
  std::size_t count = vertices.size();
  // The repeated end vertex is dropped and the ring closed instead: A, B, C, A is stored as A, B,
  // C and closed. With two equal vertices the line stays open.
  const bool closed = count >= kClosableVertices && nee_equal(vertices.front(), vertices.back()) != 0;
  if (closed)
    --count;
  // Time 0: stamped with the current time.
  const std::uint16_t pline = project.CreateNewPLine(layer, 0, 0, 0);
  for (std::size_t i = 0; i < count; ++i) {
    // Works on a copy, so the caller's vertices keep their own elevations.
    geo_nee at = vertices[i];
    if (elevation != GEO_UNSET)
      at.elev = elevation;
    project.AddPLineVertex(layer, pline, at, 0.0);
  }
  if (closed)
    project.ClosePLine(layer, pline);
  return pline;
}
