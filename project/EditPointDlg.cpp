#include "project/EditPointDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "project/DesignDialogIds.h"
#include "project/ProjectStrings.h"

BEGIN_MESSAGE_MAP(CEditPointDlg, VU21GenericDlg)
ON_BN_CLICKED(IDC_DESIGN_OK, &CEditPointDlg::OnOK)
ON_BN_CLICKED(IDC_DESIGN_CANCEL, &CEditPointDlg::OnCancelClicked)
ON_BN_CLICKED(IDC_POINT_NOTHING, &CEditPointDlg::OnNothing)
END_MESSAGE_MAP()

CEditPointDlg::CEditPointDlg(CQJ3File* project, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD_EDIT_POINT, parent, centreControlId), m_pProject(project)
{
}

BOOL CEditPointDlg::OnInitDialog()
{
  CQuantityUnits* units = CQuantityUnits::Instance();
  m_nameEdit.SetUnits(units);
  m_descriptionEdit.SetUnits(units);
  m_first.SetUnits(units);
  m_second.SetUnits(units);
  m_elevation.SetUnits(units);
  m_layerCombo.SetUnits(units);
  VU21GenericDlg::OnInitDialog();

  SetDlgItemText(IDC_DESIGN_NAME_LABEL, ProjectString(20351));
  SetDlgItemText(IDC_POINT_DESCRIPTION_LABEL, ProjectString(20352));
  SetDlgItemText(IDC_POINT_LAYER_LABEL, ProjectString(20353));
  m_coords.Initialise(&m_point, &m_first, &m_second, &m_elevation, &m_label1, &m_label2, &m_label3, units, false, 0,
                      coordedit_Words);
  m_nameEdit.SetValue(m_name);
  m_descriptionEdit.SetValue(m_description);
  m_layerCombo.Initialise(m_pProject, m_layer, layercombo_VisibleOnly | layercombo_NoLayerIfEmpty);
  SetOKCancelButtons(IDC_DESIGN_OK, IDC_DESIGN_CANCEL);
  CString title = ProjectString(20354);
  SetTitle(IDC_DESIGN_TITLE, title);
  UpdateData(FALSE);
  return TRUE;
}

void CEditPointDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_POINT_LABEL1, m_label1);
  DDX_Control(pDX, IDC_POINT_LABEL2, m_label2);
  DDX_Control(pDX, IDC_POINT_LABEL3, m_label3);
  DDX_CoordinateControl(pDX, IDC_POINT_COORDS, m_coords);
  DDX_NameControl(pDX, IDC_DESIGN_NAME, m_nameEdit);
  DDX_DescriptionControl(pDX, IDC_POINT_DESCRIPTION, m_descriptionEdit);
  DDX_LayerControl(pDX, IDC_POINT_LAYER, m_layerCombo);
  DDX_HorizontalDistanceControl(pDX, IDC_POINT_NORTH, m_first);
  DDX_HorizontalDistanceControl(pDX, IDC_POINT_EAST, m_second);
  DDX_VerticalDistanceControl(pDX, IDC_POINT_ELEVATION, m_elevation);
}

void CEditPointDlg::OnOK()
{
  UpdateData(TRUE);
  const CString name(m_nameEdit.Value());
  const std::uint16_t layer = m_layerCombo.GetCurLayer();
  if (name.IsEmpty() || layer == 0xFFFF || !m_point.Ok3DGrid()) {
    V21MessageBoxB(20329, 20328, MB_OK | MB_ICONSTOP, this);
    return;
  }
  m_name = name;
  m_description = m_descriptionEdit.Value();
  m_layer = layer;
  EndDialog(IDOK);
}
