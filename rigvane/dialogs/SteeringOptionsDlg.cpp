/*
 * Loads the steering settings from the propulsion into controls and members in OnInitDialog and
 * writes most of them back in OnOK. The soft wand distances and the fixed heading wait in members
 * until then, while the transitions and gains dialogs act on the propulsion or its controller
 * directly. The owner's points of interest live in m_points, with the chosen one held by name and
 * key. Start and end copies of the offset, feature and point let Changed answer after the dialog
 * has closed. OnMatchButton works the additional offset out from the alignment geometry and leaves
 * it in the edit for OK.
 */
#include "rigvane/dialogs/SteeringOptionsDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/propulsion/Propulsion.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/NumericKeypad.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/MessageMap.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/SoftWandDlg.h"
#include "rigvane/dialogs/SteeringGainsDlg.h"
#include "rigvane/dialogs/TransitionDlg.h"
#include "rigvane/views/POINameToTransStr.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"

#include <cmath>
#include <cwchar>

namespace steeringoptions {

constexpr UINT kTitleText = 14209; // "Steer Indication"
// Stands for a distance without a value and is compared exactly, so it must not pass through
// arithmetic before a test.
constexpr double kUnset = 2e-308;
constexpr int kCentreLineType = 29;
constexpr int kSecondSide = 2;

// Null when there is no site, no project or no current alignment; each caller tests for it and
// then skips its alignment work.
CGeoRoad* CurrentAlignment()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site && site->m_pProject ? site->m_pProject->CurrentAlignment() : nullptr;
}

} // namespace steeringoptions

using namespace steeringoptions;

BEGIN_MESSAGE_MAP(CSteeringOptionsDlg, VU21GenericDlg)
ON_BN_CLICKED(CSteeringOptionsDlg::kOk, &CSteeringOptionsDlg::OnOK)
ON_BN_CLICKED(CSteeringOptionsDlg::kCancel, &CSteeringOptionsDlg::OnCancel)
ON_BN_CLICKED(CSteeringOptionsDlg::kSoftWand, &CSteeringOptionsDlg::OnSoftWandButton)
ON_BN_CLICKED(CSteeringOptionsDlg::kTransitions, &CSteeringOptionsDlg::OnTransitionsButton)
ON_BN_CLICKED(CSteeringOptionsDlg::kGain, &CSteeringOptionsDlg::OnGainButton)
ON_BN_CLICKED(CSteeringOptionsDlg::kMatch, &CSteeringOptionsDlg::OnMatchButton)
ON_CBN_SELCHANGE(CSteeringOptionsDlg::kOverride, &CSteeringOptionsDlg::OnOverride)
ON_CBN_SELCHANGE(CSteeringOptionsDlg::kPointOfInterest, &CSteeringOptionsDlg::OnPointOfInterest)
END_MESSAGE_MAP()

CSteeringOptionsDlg::CSteeringOptionsDlg(CImplement* implement, CPropulsion* propulsion, bool softWand, CWnd* parent,
                                         UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_implement(implement), m_propulsion(propulsion),
      m_bSoftWand(softWand)
{
}

CSteeringOptionsDlg::~CSteeringOptionsDlg()
{
  sensordlg::DeleteButtons(m_buttons);
}

void CSteeringOptionsDlg::AddPointOfInterest(const PointOfInterest& poi, bool selected)
{
  m_points.push_back(poi);
  // Start and selection are set together, so adding a selected point does not count as a change.
  // If several are added as selected, the last one holds.
  if (selected) {
    m_selectedName = m_startName = poi.name;
    m_selectedKey = m_startKey = poi.key;
  }
}

void CSteeringOptionsDlg::ClearPointsOfInterest()
{
  // The selected and start names stay as they are; only the list and the reading position are
  // reset.
  m_points.clear();
  m_nextPoint = 0;
}

bool CSteeringOptionsDlg::NextPointOfInterest(PointOfInterest& poi, bool& selected, bool restart)
{
  if (restart)
    m_nextPoint = 0;
  // At the end poi and selected are left untouched. The position stays there until a restart or
  // ClearPointsOfInterest.
  if (m_nextPoint >= m_points.size())
    return false;
  poi = m_points[m_nextPoint++];
  // Compares with the present choice, so after the dialog this reports the point the user picked
  // and not the one marked when the list was filled.
  selected = poi.name == m_selectedName && poi.key == m_selectedKey;
  return true;
}

bool CSteeringOptionsDlg::Changed() const
{
  // The end offset and end feature move away from the start only in OnOK, whereas the selected
  // name and key follow the combo box as soon as another entry is picked.
  return m_startOffset != m_endOffset || m_startFeature != m_endFeature || m_startName != m_selectedName ||
         m_startKey != m_selectedKey;
}

CString CSteeringOptionsDlg::Entry(const PointOfInterest& poi) const
{
  // Gives "name: text" with the name translated. An empty translation drops the name and colon,
  // and a point without text shows its translated key instead.
  CPOIName_To_TransStr names;
  CString entry = names.GetTransString(poi.name);
  if (!entry.IsEmpty())
    entry += L": ";
  entry += poi.text.IsEmpty() ? names.GetTransString(poi.key) : poi.text;
  return entry;
}

void CSteeringOptionsDlg::Show(UINT id, bool show)
{
  sensordlg::ShowControl(*this, m_buttons, id, show);
}

void CSteeringOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_HorizontalDistanceControl(dx, kAdditionalOffset, m_additional);
  DDX_HorizontalDistanceControl(dx, kOffsetAhead, m_ahead);
  DDX_RoadFeatureControl(dx, kFeature, m_featureCombo);
  DDX_Control(dx, kPointOfInterest, m_poiCombo);
  DDX_Control(dx, kOverride, m_overrideCombo);
}

BOOL CSteeringOptionsDlg::OnInitDialog()
{
  m_additional.SetUnits(CQuantityUnits::Instance());
  m_ahead.SetUnits(CQuantityUnits::Instance());
  // An unset offset opens as 0.0, and that same 0.0 becomes the start offset, so accepting it
  // unchanged is not reported as a change.
  const double additional = m_propulsion->AdditionalSteerOffset();
  m_additional.m_value = additional == kUnset ? 0.0 : additional;
  m_ahead.m_value = m_propulsion->SteerOffsetAhead();
  m_startOffset = m_endOffset = m_additional.m_value;
  m_startFeature = m_endFeature = m_propulsion->GetRoadFeature().index;
  // The order straight, in radius, rear straight, rear in radius is relied on by OnSoftWandButton
  // and by the setters in OnOK.
  m_softWand = {m_propulsion->SoftWand(), m_propulsion->SoftWandInRadius(), m_propulsion->RearSoftWand(),
                m_propulsion->RearSoftWandInRadius()};
  VU21GenericDlg::OnInitDialog();

  CString title = sensordlg::Text(kTitleText);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  const struct {
    UINT id;
    const wchar_t* text;
  } buttons[] = {{kSoftWand, L"SoftWand"}, {kTransitions, L"Transitions"}, {kMatch, L"Match"}, {kGain, L"Gain"}};
  // The loop runs over m_buttons, so the table above needs a row for each of its slots.
  for (size_t i = 0; i < m_buttons.size(); ++i)
    m_buttons[i] = sensordlg::MakeTextButton(this, buttons[i].id, buttons[i].text);

  CComboBox* poiCombo = &m_poiCombo;
  for (const PointOfInterest& poi : m_points) {
    // The index comes from AddString, because a sorted combo box may put the entry somewhere other
    // than at the end.
    const int at = poiCombo->AddString(Entry(poi));
    if (poi.name == m_selectedName && poi.key == m_selectedKey)
      poiCombo->SetCurSel(at);
  }

  if (CGeoRoad* road = CurrentAlignment()) {
    m_featureCombo.Initialise(road);
    const CPropulsion::RoadFeature feature = m_propulsion->GetRoadFeature();
    m_featureCombo.SetCurSel(feature.side, feature.name);
    SetDlgItemText(kAlignment, road->Name());
  }
  UpdateData(FALSE);

  if (!m_bSoftWand)
    for (UINT id : {kSoftWand, kTransitions, kOffsetAhead, kOffsetAheadLabel})
      Show(id, false);

  const bool overrides = m_propulsion->AllowAlignmentSteering();
  // The positions carry meaning: OnOK reads 1 as up station and 2 as down station. The text at 0
  // also tells FirstIsFixedHeading whether a heading can be entered.
  if (overrides) {
    CComboBox* combo = &m_overrideCombo;
    combo->AddString(m_propulsion->EnforceFixedAzimuth() ? L"Fixed Heading" : L"None");
    combo->AddString(L"Up Station");
    combo->AddString(L"Down Station");
    MachineHeadingOverride kind = HEADING_OVERRIDE_NONE;
    // Also loads the heading that the keypad will offer, replacing whatever m_dFixedHeading held
    // before the opening.
    m_propulsion->GetHeadingOverride(kind, m_dFixedHeading);
    combo->SetCurSel(kind == HEADING_OVERRIDE_UP_STATIONING ? 1 : kind == HEADING_OVERRIDE_DOWN_STATIONING ? 2 : 0);
  }
  Show(kOverride, overrides);
  Show(kOverrideLabel, overrides);

  CSteeringControlInterface* steering = m_propulsion->SteeringControlInterface();
  Show(kGain, steering && steering->CanDoSteerinGain());
  return TRUE;
}

bool CSteeringOptionsDlg::FirstIsFixedHeading()
{
  CComboBox* combo = &m_overrideCombo;
  CString text;
  // The text is fetched only when the first entry is selected; otherwise it stays empty and the
  // comparison fails.
  if (combo->GetCurSel() == 0)
    combo->GetLBText(0, text);
  return text == L"Fixed Heading";
}

void CSteeringOptionsDlg::OnOverride()
{
  // The station overrides and "None" take no number, so the keypad is left out for them.
  if (!FirstIsFixedHeading())
    return;
  const CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[64] = {};
  units->FormatHDistanceForEdit(m_dFixedHeading, 3, buffer, 64);
  CNumericKeypad keypad(this, 0.0, 0, true, true, false);
  keypad.m_text = buffer;
  if (keypad.DoModal() != IDOK)
    return;
  wchar_t* end = nullptr;
  // wcstod stops at the first character that does not belong to a number, so "12x" is taken as 12.
  // When it reads nothing, end stays at the start of the text.
  const double typed = std::wcstod(keypad.m_text.GetString(), &end);
  // Nothing numeric typed, or a text the reader takes as not a number or infinite: the value stays.
  if (end == keypad.m_text.GetString() || !std::isfinite(typed))
    return;
  // Held in the dialog until OnOK passes it on with the override.
  m_dFixedHeading = units->HDistanceToMetres(typed);
}

void CSteeringOptionsDlg::OnPointOfInterest()
{
  CString text;
  GetDlgItemText(kPointOfInterest, text);
  CComboBox* combo = &m_poiCombo;
  if (combo->GetCurSel() >= 0)
    combo->GetLBText(combo->GetCurSel(), text);
  // Looks the point up by its displayed text and not by list position, so the order of the combo
  // box does not matter. Of two points with the same entry the first is chosen, and a text that
  // matches none leaves the selection alone.
  for (const PointOfInterest& poi : m_points)
    if (Entry(poi) == text) {
      m_selectedName = poi.name;
      m_selectedKey = poi.key;
      return;
    }
}

void CSteeringOptionsDlg::OnSoftWandButton()
{
  CString poi = m_selectedName;
  if (!poi.IsEmpty())
    poi += L": ";
  poi += m_selectedKey;
  CSoftWandDlg dlg(poi, m_softWand[0], m_softWand[1], m_softWand[2], m_softWand[3],
                   !m_propulsion->UsesRearSoftwand(), this);
  // The distances are only parked here. They reach the propulsion in OnOK, so cancelling this
  // dialog drops them.
  if (dlg.DoModal() == IDOK)
    m_softWand = {dlg.m_dStraight, dlg.m_dRadius, dlg.m_dRearStraight, dlg.m_dRearRadius};
}

void CSteeringOptionsDlg::OnTransitionsButton()
{
  CTransitionDlg dlg(*m_propulsion, this);
  // The propulsion offers no entry transition of its own when it cannot adjust automatically.
  dlg.m_bPercentOnly = !m_propulsion->AllowTransitionAutoAdjust();
  // Written as soon as the transitions dialog is accepted, without waiting for this dialog's OK.
  if (dlg.DoModal() == IDOK)
    dlg.WriteTo(*m_propulsion);
}

void CSteeringOptionsDlg::OnGainButton()
{
  if (CSteeringControlInterface* steering = m_propulsion->SteeringControlInterface()) {
    // That dialog sends its changes to the controller itself, so there is no result to collect
    // here.
    CSteeringGainsDlg dlg(steering, m_propulsion->IsCrossTrackOnly(), this);
    dlg.DoModal();
  }
}

// The additional offset that puts the steering line through the selected point of interest where
// it stands now: its offset from the centre line plus the chosen feature's offset there.
void CSteeringOptionsDlg::OnMatchButton()
{
  CGeoRoad* road = CurrentAlignment();
  if (!road || !m_implement)
    return;
  CGeoPoint at;
  if (!m_implement->GetPOI(m_selectedName, at, true))
    return;
  CGeoRoadIterator iterator(road);
  // Preset to the unset value so that the test after the call can tell when no station or offset
  // was found.
  double station = kUnset, offset = kUnset, deltaZ = kUnset, azimuth = kUnset, grade = kUnset;
  iterator.CenterlineDeltas(at, station, offset, deltaZ, azimuth, grade, nullptr);
  if (station == kUnset || offset == kUnset)
    return; // off the alignment: nothing to match
  double featureOffset = 0.0;
  geotemp_RoadFeature feature;
  // The centre line needs no cross-section, as its own offset is zero; the same zero serves when
  // no feature is selected.
  if (m_featureCombo.GetSafeHwnd() && m_featureCombo.LoadCurSel(&feature) > 0 && feature.type != kCentreLineType) {
    CGeoTemplate cross;
    iterator.CalcTemplate(feature.side, station, &cross);
    double h = kUnset, v = kUnset;
    cross.FeatureOffsets(feature.elementIndex, h, v);
    // A feature missing from the cross-section at this station counts as lying on the centre line.
    featureOffset = h == kUnset ? 0.0 : h;
    // The sign depends on the side. With the point at 4.2 and a feature offset of 3.0, the second
    // side gives -3.0 + 4.2 = 1.2, any other side 7.2.
    if (feature.side == kSecondSide)
      featureOffset = -featureOffset;
  }
  // Reads the controls first, because the UpdateData(FALSE) below rewrites them all and would
  // otherwise undo an offset ahead that was typed but not yet stored.
  UpdateData(TRUE);
  m_additional.m_value = featureOffset + offset;
  UpdateData(FALSE);
}

void CSteeringOptionsDlg::OnOK()
{
  UpdateData(TRUE);
  // Checked before the first setter runs, so a refused OK leaves the propulsion as it was and the
  // dialog open.
  if (m_additional.m_value == kUnset) {
    V21MessageBox(L"", L"Null value not allowed", MB_ICONSTOP, this);
    return;
  }
  if (CurrentAlignment()) {
    geotemp_RoadFeature chosen;
    // Without a selected feature the propulsion keeps the one it has.
    if (m_featureCombo.LoadCurSel(&chosen) > 0) {
      CPropulsion::RoadFeature feature;
      feature.name = chosen.name;
      feature.index = chosen.elementIndex;
      feature.side = chosen.side;
      feature.type = chosen.type;
      m_propulsion->SetRoadFeature(feature);
    }
  }
  // Read back from the propulsion, the same source as m_startFeature, so the two can be compared
  // even when no feature was set above.
  m_endFeature = m_propulsion->GetRoadFeature().index;
  m_endOffset = m_additional.m_value;
  m_propulsion->SetAdditionalSteerOffset(m_additional.m_value);
  m_propulsion->SetSteerOffsetAhead(m_ahead.m_value);
  m_propulsion->SetSoftWand(m_softWand[0]);
  m_propulsion->SetSoftWandInRadius(m_softWand[1]);
  m_propulsion->SetRearSoftWand(m_softWand[2]);
  m_propulsion->SetRearSoftWandInRadius(m_softWand[3]);
  if (m_propulsion->AllowAlignmentSteering()) {
    MachineHeadingOverride current = HEADING_OVERRIDE_NONE;
    double ignored = 0.0;
    // Fetches the kind alone; the heading goes into a throwaway so that one typed on the keypad is
    // not overwritten.
    m_propulsion->GetHeadingOverride(current, ignored);
    MachineHeadingOverride kind = HEADING_OVERRIDE_NONE;
    switch (m_overrideCombo.GetCurSel()) {
    case 1: kind = HEADING_OVERRIDE_UP_STATIONING; break;
    case 2: kind = HEADING_OVERRIDE_DOWN_STATIONING; break;
    // Covers the first entry as well as no selection. Both "None" and "Fixed Heading" sit at
    // position 0, so the propulsion decides between them: an override already fixed stays fixed
    // even if it is not enforced.
    default:
      kind = current == HEADING_OVERRIDE_FIXED_AZIMUTH || m_propulsion->EnforceFixedAzimuth()
                 ? HEADING_OVERRIDE_FIXED_AZIMUTH
                 : HEADING_OVERRIDE_NONE;
    }
    m_propulsion->SetHeadingOverride(kind, m_dFixedHeading);
  }
  EndDialog(IDOK);
}

void CSteeringOptionsDlg::OnCancel()
{
  // Nothing held in the edits or in m_softWand is written to the propulsion on this way out.
  EndDialog(IDCANCEL);
}
