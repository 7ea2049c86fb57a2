/*
 * Moves the details of a hole point between the public members and the dialog's controls.
 * OnInitDialog loads the edits and combos, then UpdateData(FALSE) runs DoDataExchange to bring the
 * values to the screen. OnOK makes the opposite trip with UpdateData(TRUE) and copies the results
 * into the members the caller reads. OnSelendokComboLocation keeps the depth controls in step with
 * the chosen location, at start-up as well as when the operator picks an entry.
 */
#include "rigvane/drills/DrillTopoPointDetailsDlg.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoNavIterator.h"

BEGIN_MESSAGE_MAP(CDrillTopoPointDetailsDlg, CTopoPointDetailsDlg)
ON_CBN_SELENDOK(CDrillTopoPointDetailsDlg::kLocation, &CDrillTopoPointDetailsDlg::OnSelendokComboLocation)
ON_BN_CLICKED(CTopoPointDetailsDlg::kOk, &CDrillTopoPointDetailsDlg::OnOK)
END_MESSAGE_MAP()

CDrillTopoPointDetailsDlg::CDrillTopoPointDetailsDlg(CMachine* machine, CWnd* parent, unsigned flags)
    : CTopoPointDetailsDlg(machine, IDD, parent, flags)
{
}

CDrillTopoPointDetailsDlg::~CDrillTopoPointDetailsDlg() = default;

void CDrillTopoPointDetailsDlg::DoDataExchange(CDataExchange* pDX)
{
  DDX_DescriptionControl(pDX, static_cast<int>(kPattern), m_patternEdit);
  DDX_DescriptionControl(pDX, static_cast<int>(kHole), m_holeEdit);
  DDX_DescriptionControl(pDX, static_cast<int>(kSurface), m_surfaceEdit);
  DDX_VerticalDistanceControl(pDX, static_cast<int>(kDepth), m_depthEdit);
  DDX_Control(pDX, static_cast<int>(kDepthLabel), m_depthLabel);
  DDX_LayerControl(pDX, static_cast<int>(kLayer), m_layerCombo);
  DDX_Control(pDX, static_cast<int>(kLocation), m_locationCombo);
  // Goes straight to the dialog base, as OnInitDialog does, so the position details dialog's own
  // exchange does not run.
  VU21GenericDlg::DoDataExchange(pDX);
}

BOOL CDrillTopoPointDetailsDlg::OnInitDialog()
{
  // The dialog base's initialisation, not the position details dialog's own.
  VU21GenericDlg::OnInitDialog();
  const struct {
    UINT id;
    const wchar_t* text;
  } labels[] = {{kLayerLabel, L"Layer:"}, {kLocationLabel, L"Location:"}, {kPatternLabel, L"Pattern:"},
                {kHoleLabel, L"Hole:"},   {kSurfaceLabel, L"Surface:"},   {kDepthLabel, L"Depth:"}};
  for (const auto& label : labels)
    SetDlgItemText(static_cast<int>(label.id), label.text);
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Position Details";
  SetTitle(kTitle, title);
  FillLayers(m_layer);
  m_layerCombo.EnableWindow(!LayerFixedBySite());
  // The entries go in the order of the Location enum, because the combo's index is used directly
  // as the location: 0 is the top, 1 the bottom.
  if (m_locationCombo.GetSafeHwnd()) {
    m_locationCombo.ResetContent();
    m_locationCombo.CComboBox::AddString(L"Top of hole");
    m_locationCombo.CComboBox::AddString(L"Bottom of hole");
    m_locationCombo.SetCurSel(kTopOfHole);
  }
  if (CGeoNavIterator* navigation = m_machine ? m_machine->PrimaryNavigationIterator() : nullptr) {
    m_patternEdit.SetValue(navigation->PatternReference());
    m_holeEdit.SetValue(navigation->TargetDescription());
    m_surfaceEdit.SetValue(navigation->SurfaceReference());
    // Only texts taken from navigation are locked; without an iterator the three edits stay open
    // for typing.
    for (CDescriptionEdit* edit : {&m_patternEdit, &m_holeEdit, &m_surfaceEdit})
      edit->SetReadOnly(TRUE);
  }
  m_depthEdit.m_value = m_depth;
  // SetCurSel sends no selection notification, so the handler is called by hand to hide the depth
  // for the initial top of hole.
  OnSelendokComboLocation();
  UpdateData(FALSE);
  return TRUE;
}

void CDrillTopoPointDetailsDlg::OnSelendokComboLocation()
{
  // With nothing selected GetCurSel gives -1, which is below kBottomOfHole and hides the depth
  // too.
  const int location = m_locationCombo.GetSafeHwnd() ? m_locationCombo.GetCurSel() : kTopOfHole;
  const int shown = location >= kBottomOfHole ? SW_SHOW : SW_HIDE;
  if (m_depthEdit.GetSafeHwnd())
    m_depthEdit.ShowWindow(shown);
  if (m_depthLabel.GetSafeHwnd())
    m_depthLabel.ShowWindow(shown);
}

void CDrillTopoPointDetailsDlg::OnOK()
{
  UpdateData(TRUE);
  m_location = m_locationCombo.GetSafeHwnd() ? m_locationCombo.GetCurSel() : kTopOfHole;
  // The depth is copied whichever location was chosen, so m_location tells whether it applies.
  m_depth = m_depthEdit.m_value;
  m_pattern = m_patternEdit.Value();
  m_hole = m_holeEdit.Value();
  m_surface = m_surfaceEdit.Value();
  EndDialog(IDOK);
}
