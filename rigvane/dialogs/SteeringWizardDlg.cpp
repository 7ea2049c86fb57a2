/*
 * Runs one step of a guided question: it fills the controls from the public members, lets the user
 * pick a choice, and on OK copies the answers back to the same members. OnInitDialog applies the
 * caller's show flags first and the preselected choice last, because Choose may swap which of
 * offset and width is visible. The radio handlers go through Choose too, so the choice number and
 * the visible fields stay in step. OnButtonOk then relies on that visibility to decide whether a
 * width is required.
 */
#include "rigvane/dialogs/SteeringWizardDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace {

// Equal to the class's default for m_dWidth, so a width nobody has set is recognised by an exact
// comparison.
constexpr double kUnset = 2e-308;

} // namespace

BEGIN_MESSAGE_MAP(CSteeringWizardDlg, VU21GenericDlg)
ON_BN_CLICKED(CSteeringWizardDlg::kForward, &CSteeringWizardDlg::OnButtonOk)
ON_BN_CLICKED(CSteeringWizardDlg::kCancel, &CSteeringWizardDlg::OnButtonCancel)
ON_BN_CLICKED(CSteeringWizardDlg::kChoice1, &CSteeringWizardDlg::OnRadio1)
ON_BN_CLICKED(CSteeringWizardDlg::kChoice2, &CSteeringWizardDlg::OnRadio2)
ON_BN_CLICKED(CSteeringWizardDlg::kChoice3, &CSteeringWizardDlg::OnRadio3)
END_MESSAGE_MAP()

CSteeringWizardDlg::CSteeringWizardDlg(CGeoRoad* road, geotemp_RoadFeature feature, double offset,
                                       CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_dOffset(offset), m_feature(feature), m_road(road)
{
}

void CSteeringWizardDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_Text(dx, kHeading, m_heading);
  DDX_HorizontalDistanceControl(dx, kOffset, m_offset);
  DDX_HorizontalDistanceControl(dx, kWidth, m_width);
  DDX_RoadFeatureControl(dx, kFeature, m_featureCombo);
}

void CSteeringWizardDlg::Show(UINT id, bool show)
{
  if (CWnd* item = GetDlgItem(id))
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

bool CSteeringWizardDlg::Visible(UINT id)
{
  CWnd* item = GetDlgItem(id);
  return item && (item->GetStyle() & WS_VISIBLE) != 0;
}

BOOL CSteeringWizardDlg::OnInitDialog()
{
  m_offset.SetUnits(CQuantityUnits::Instance());
  m_width.SetUnits(CQuantityUnits::Instance());
  m_offset.m_value = m_dOffset;
  m_width.m_value = m_dWidth;
  // Units and values are in the edits before the base call, so an exchange run during it already
  // has them to show.
  VU21GenericDlg::OnInitDialog();

  // The screed's own texts first; the caller's heading and choice texts replace them below.
  SetDlgItemText(kHeading, L"Left Side of Screed");
  SetDlgItemText(kChoice1, L"Fixed w.r.t. Right Side of Screed");
  SetDlgItemText(kChoice2, L"Fixed w.r.t Center of Screed");
  SetDlgItemText(kChoice3, L"Follows Alignment Feature");
  SetDlgItemText(kOffsetLabel, L"Offset");
  SetDlgItemText(kWidthLabel, L"Width");

  SetOKCancelButtons(kForward, kCancel);
  const wchar_t* forward = m_bLastStep ? L"Finish" : L"Next";
  if (VU21BitmapButton* button = OkButton()) {
    button->SetWindowText(forward);
    button->Update(forward, static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                   nullptr, static_cast<COLORREF>(-1), TRUE);
  }
  CString title = L"Steer Indication";
  SetTitle(kTitle, title);

  if (m_bShowFeature) {
    m_featureCombo.Initialise(m_road);
    m_featureCombo.SetCurSel(m_feature.side, CString(m_feature.name));
  }
  Show(kFeature, m_bShowFeature);

  UpdateData(FALSE);
  Show(kOffset, m_bShowOffset);
  Show(kOffsetLabel, m_bShowOffset);
  Show(kWidth, m_bShowWidth);
  Show(kWidthLabel, m_bShowWidth);

  const struct {
    UINT id;
    bool shown;
    const CString* text;
  } choices[3] = {{kChoice1, m_bShowChoice1, &m_choice1Text},
                  {kChoice2, m_bShowChoice2, &m_choice2Text},
                  {kChoice3, m_bShowChoice3, &m_choice3Text}};
  for (std::uint32_t k = 1; k <= 3; ++k) {
    const auto& choice = choices[k - 1];
    if (!choice.shown) {
      Show(choice.id, false);
      continue;
    }
    SetDlgItemText(choice.id, *choice.text);
    // Runs after the flags were applied and so overrides them: with m_bChoiceSwitchesFields set,
    // choice 1 shows the width and hides the offset even where m_bShowWidth is false. A hidden
    // choice never gets here, so its button is not checked.
    if (m_nChoice == k) {
      CheckDlgButton(choice.id, BST_CHECKED);
      Choose(k);
    }
  }
  return TRUE;
}

void CSteeringWizardDlg::Choose(std::uint32_t choice)
{
  m_nChoice = choice;
  if (!m_bChoiceSwitchesFields)
    return;
  const bool width = choice == 1;
  Show(kWidth, width);
  Show(kWidthLabel, width);
  Show(kOffset, !width);
  Show(kOffsetLabel, !width);
}

void CSteeringWizardDlg::OnRadio1()
{
  Choose(1);
}
void CSteeringWizardDlg::OnRadio2()
{
  Choose(2);
}
void CSteeringWizardDlg::OnRadio3()
{
  Choose(3);
}

void CSteeringWizardDlg::OnButtonOk()
{
  UpdateData(TRUE);
  // Only a visible width is mandatory; without that test a step that offers just an offset would
  // be stopped by a width left at its default.
  if (Visible(kWidth) && m_width.m_value == kUnset) {
    V21MessageBox(L"", L"Measurement information is not complete !", MB_ICONSTOP, this);
    return;
  }
  if (m_bShowFeature)
    m_featureCombo.LoadCurSel(&m_feature);
  m_dWidth = m_width.m_value;
  m_dOffset = m_offset.m_value;
  EndDialog(IDOK);
}

// The offset, width and feature members keep what they had, but m_nChoice has already followed the
// clicks, so the answers are to be read only after IDOK.
void CSteeringWizardDlg::OnButtonCancel()
{
  EndDialog(IDCANCEL);
}
