/*
 * Sets which road feature the left edge, centre and right edge of the table steer by, and at what
 * offset, together with soft wands, transitions and a heading override. OnInitDialog loads the
 * values from the table and the propulsion, and OnOK writes them back under the owner's lock. In
 * between, the match button calculates the three offsets from the present position, and the wizard
 * derives features and offsets from a few question pages. Both put their results into the
 * m_d...SteerOffset members and show them through ShowOffsets, so they take effect with OK.
 * Transitions are the exception and are written at once.
 */
#include "rigvane/pavers/AsphaltSteeringOptionsDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/implement/AsphaltTable.h"
#include "dovrel/propulsion/Propulsion.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/Sync.h"
#include "platform/mfc/MessageMap.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/dialogs/SoftWandDlg.h"
#include "rigvane/dialogs/SteeringWizardDlg.h"
#include "rigvane/dialogs/TransitionDlg.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoTemplate.h"

#include <cmath>
#include <cwchar>
#include <optional>

namespace asphalt_steering {
namespace {

// Marks an empty or unavailable value. It is assigned and compared exactly; 0.0 is a valid offset.
constexpr double kUnset = 2e-308;
// A chosen feature of this type adds no offset of its own when the match button calculates.
constexpr int kNoFeatureType = 29;
// The side whose template offsets are negated when the match button calculates.
constexpr int kRightSide = 2;

// Texts of the string table.
constexpr UINT kTitleText = 14209;         // "Steer Indication"
constexpr UINT kPolylineAlignment = 13770; // "Polyline alignment"
constexpr UINT kNullValue = 13713;         // "Null value not allowed"
constexpr UINT kNone = 13707, kUpStation = 14264, kDownStation = 13359;
constexpr UINT kSelectOption = 13902, kFixedWidth = 13421, kVariableWidth = 14270;
constexpr UINT kLeftFollows = 13577, kCentreFollows = 13246, kRightFollows = 13861;
constexpr UINT kLeftSideOfScreed = 13579, kFixedToRight = 13420, kFixedToCentre = 13419, kFollows = 13426;
// The right and centre pages' texts have no string of their own.
constexpr const wchar_t* kRightSideOfTable = L"Right Side of Table";
constexpr const wchar_t* kCentreOfTable = L"Center of Table";
constexpr const wchar_t* kFixedToLeftOfTable = L"Fixed w.r.t. Left side of Table";
constexpr const wchar_t* kFixedToRightOfTable = L"Fixed w.r.t. Right side of Table";
constexpr const wchar_t* kFollowFeature = L"Follow Alignment Feature";

CString Text(UINT id)
{
  return sensordlg::Text(id);
}

// Gives null without a site, a project or a current alignment, so callers check the result before
// use.
CGeoRoad* CurrentAlignment()
{
  CSiteParameters* site = CSiteParameters::Instance();
  return site && site->m_pProject ? site->m_pProject->CurrentAlignment() : nullptr;
}

geotemp_RoadFeature FromPropulsion(const CPropulsion::RoadFeature& from)
{
  geotemp_RoadFeature feature;
  std::wcsncpy(feature.name, from.name.GetString(), 33);
  feature.elementIndex = from.index;
  feature.side = from.side;
  feature.type = from.type;
  return feature;
}

CPropulsion::RoadFeature ToPropulsion(const geotemp_RoadFeature& from)
{
  CPropulsion::RoadFeature feature;
  feature.name = from.name;
  feature.index = from.elementIndex;
  feature.side = from.side;
  feature.type = from.type;
  return feature;
}

// The owner's lock taken while the results are written, when it gave one.
class ResultLock {
public:
  // Without a lock from the owner m_lock stays empty and nothing is held; otherwise the lock is
  // held until this object leaves its scope.
  explicit ResultLock(CCriticalSection* lock)
  {
    if (lock)
      m_lock.emplace(lock, TRUE);
  }

private:
  std::optional<CSingleLock> m_lock;
};

// One page of the steering wizard as the dialog sets it up.
struct Page {
  geotemp_RoadFeature feature;
  double offset = 0.0;
  CString heading;
  CString choices[3];
  bool shown[3] = {true, true, true};
  // Choices count from 1, while the arrays above count from 0: preset 3 means choices[2].
  std::uint32_t preset = 1;
  double width = kUnset;
  bool showFeature = true;
  bool showOffset = true;
  bool showWidth = false;
  bool last = false;
  // Handed to the wizard page as m_bChoiceSwitchesFields; the three pages of the variable width
  // turn it on.
  bool followsChoice = false;
};

// What a page gave back after its OK.
struct Answer {
  std::uint32_t choice = 1;
  double value = 0.0;
  double width = kUnset;
  geotemp_RoadFeature feature;
};

// Shows one page and waits for it. Anything but OK gives nullopt, on which the callers stop before
// they have changed an edit or a combo.
std::optional<Answer> RunPage(CGeoRoad* road, const Page& page, CWnd* parent)
{
  CSteeringWizardDlg dlg(road, page.feature, page.offset, parent);
  dlg.m_heading = page.heading;
  dlg.m_choice1Text = page.choices[0];
  dlg.m_choice2Text = page.choices[1];
  dlg.m_choice3Text = page.choices[2];
  dlg.m_bShowChoice1 = page.shown[0];
  dlg.m_bShowChoice2 = page.shown[1];
  dlg.m_bShowChoice3 = page.shown[2];
  dlg.m_nChoice = page.preset;
  dlg.m_dWidth = page.width;
  dlg.m_bShowFeature = page.showFeature;
  dlg.m_bShowOffset = page.showOffset;
  dlg.m_bShowWidth = page.showWidth;
  dlg.m_bLastStep = page.last;
  dlg.m_bChoiceSwitchesFields = page.followsChoice;
  if (dlg.DoModal() != IDOK)
    return std::nullopt;
  return Answer{dlg.m_nChoice, dlg.m_dOffset, dlg.m_dWidth, dlg.m_feature};
}

// The presets of the variable-width pages: how each side starts (3 follows its feature, 1 and
// 2 fixed to another side) and the centre page's offset.
struct VariablePresets {
  std::uint32_t left, right, centre;
  double centreOffset;
};

// Mind the argument order: the features come as left, right, centre, but the offsets as left,
// centre, right. The side closest to the alignment is preset to follow its feature and the others
// to be fixed to it, as far as they share the same feature index.
VariablePresets VariablePreset(int fl, int fr, int fc, double l, double c, double r)
{
  if (fl == fr && fr == fc) {
    // All three share a feature. Offsets 0, 2.5, 5 keep this first preset: the left follows, right
    // and centre are fixed to the left. Offsets -2.5, 0, 2.5 take the next one, where the centre
    // follows. Offsets -5, -2.5, 0 pass both tests, and the later one wins: the right follows.
    VariablePresets p{3, 1, 1, std::abs(r - c)};
    if (std::abs(l) > std::abs(c))
      p = {2, 2, 3, c};
    if (std::abs(r) < std::abs(l))
      p = {1, 3, 2, std::abs(r - c)};
    return p;
  }
  if (fl == fc) {
    // The right has a feature of its own and follows it. Of left and centre, the left follows
    // unless the centre is closer to the alignment: -2.5 and 0 fix the left to the centre.
    VariablePresets p{3, 3, 1, std::abs(r - c)};
    if (std::abs(l) > std::abs(c))
      p = {2, 3, 3, c};
    return p;
  }
  if (fr == fc) {
    // The mirror case: the left follows its own feature, and right and centre are weighed against
    // each other.
    VariablePresets p{3, 3, 2, std::abs(r - c)};
    if (std::abs(r) > std::abs(c))
      p = {3, 2, 3, c};
    return p;
  }
  // Left and right each differ from the centre's feature, so all three follow their own.
  return {3, 3, 3, c};
}

} // namespace
} // namespace asphalt_steering

using namespace asphalt_steering;

BEGIN_MESSAGE_MAP(CAsphaltSteeringOptionsDlg, VU21GenericDlg)
ON_BN_CLICKED(CAsphaltSteeringOptionsDlg::kOk, &CAsphaltSteeringOptionsDlg::OnOK)
ON_BN_CLICKED(CAsphaltSteeringOptionsDlg::kCancel, &CAsphaltSteeringOptionsDlg::OnCancel)
ON_BN_CLICKED(CAsphaltSteeringOptionsDlg::kSoftWand, &CAsphaltSteeringOptionsDlg::OnSoftWandButton)
ON_BN_CLICKED(CAsphaltSteeringOptionsDlg::kTransitions, &CAsphaltSteeringOptionsDlg::OnTransitionsButton)
ON_BN_CLICKED(CAsphaltSteeringOptionsDlg::kWizard, &CAsphaltSteeringOptionsDlg::OnWizardButton)
ON_BN_CLICKED(CAsphaltSteeringOptionsDlg::kMatch, &CAsphaltSteeringOptionsDlg::OnMatchButton)
END_MESSAGE_MAP()

CAsphaltSteeringOptionsDlg::CAsphaltSteeringOptionsDlg(CAsphaltTable* table, CPropulsion* propulsion, double,
                                                       CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_table(table), m_propulsion(propulsion)
{
}

CAsphaltSteeringOptionsDlg::~CAsphaltSteeringOptionsDlg()
{
  sensordlg::DeleteButtons(m_buttons);
}

// Looks at the centre's offset and feature alone; changes to the left and right sides, the soft
// wands or the heading override do not count. Start and end values are equal until an OK sets the
// end values.
bool CAsphaltSteeringOptionsDlg::SettingsChanged() const
{
  return m_startCentreOffset != m_endCentreOffset || m_startCentreFeature != m_endCentreFeature;
}

// Turns an edge offset from the table's sign to the edits' sign and back; the same call serves
// both ways, as negating twice restores the value. Against the stationing, 2.5 in the table shows
// as -2.5. The centre offset is not passed through it.
double CAsphaltSteeringOptionsDlg::Sided(double offset) const
{
  return m_propulsion->TravellingAgainstStationing() ? -offset : offset;
}

void CAsphaltSteeringOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  DDX_HorizontalDistanceControl(dx, kCentreOffset, m_centreEdit);
  DDX_HorizontalDistanceControl(dx, kLeftOffset, m_leftEdit);
  DDX_HorizontalDistanceControl(dx, kRightOffset, m_rightEdit);
  DDX_RoadFeatureControl(dx, kCentreFeature, m_centreCombo);
  DDX_RoadFeatureControl(dx, kLeftFeature, m_leftCombo);
  DDX_RoadFeatureControl(dx, kRightFeature, m_rightCombo);
  DDX_Control(dx, kOverride, m_overrideCombo);
  // The members are taken from the edits on saving only. For the other way use ShowOffsets: a bare
  // UpdateData(FALSE) would show the edits' old values, not the members.
  if (dx->m_bSaveAndValidate) {
    m_dCentreSteerOffset = m_centreEdit.m_value;
    m_dLeftSteerOffset = m_leftEdit.m_value;
    m_dRightSteerOffset = m_rightEdit.m_value;
  }
}

void CAsphaltSteeringOptionsDlg::SetLabels()
{
  const struct {
    UINT id;
    UINT text;
  } labels[] = {{kAlignmentLabel, 13090},    {kCentreFeatureLabel, 13245}, {kLeftFeatureLabel, 14043},
                {kRightFeatureLabel, 14044}, {kCentreOffsetLabel, 13244},  {kLeftOffsetLabel, 13568},
                {kRightOffsetLabel, 13848},  {kSteerOffsetLabel, 14027},   {kAheadLabel, 13082}};
  for (const auto& label : labels)
    SetDlgItemText(label.id, Text(label.text));
}

void CAsphaltSteeringOptionsDlg::ShowOffsets()
{
  m_centreEdit.m_value = m_dCentreSteerOffset;
  m_leftEdit.m_value = m_dLeftSteerOffset;
  m_rightEdit.m_value = m_dRightSteerOffset;
  UpdateData(FALSE);
}

BOOL CAsphaltSteeringOptionsDlg::OnInitDialog()
{
  // The units must be set before the base class call, whose data exchange formats the lengths.
  for (CHorizontalDistanceEdit* edit : {&m_centreEdit, &m_leftEdit, &m_rightEdit})
    edit->SetUnits(CQuantityUnits::Instance());
  VU21GenericDlg::OnInitDialog();

  CString title = Text(kTitleText);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  SetLabels();
  const struct {
    UINT id;
    UINT text;
  } buttons[] = {{kSoftWand, 13219}, {kTransitions, 13222}, {kWizard, 13220}, {kMatch, 13212}};
  sensordlg::DeleteButtons(m_buttons);
  for (size_t i = 0; i < m_buttons.size(); ++i)
    m_buttons[i] = sensordlg::MakeTextButton(this, buttons[i].id, Text(buttons[i].text));

  if (CGeoRoad* road = CurrentAlignment()) {
    // The combos need the road's features before Select can find one in them.
    for (CRoadFeatureCombo* combo : {&m_centreCombo, &m_leftCombo, &m_rightCombo})
      combo->Initialise(road);
    SetDlgItemText(kAlignment, road->Name());
    // With this alignment the centre offset cannot be typed, but OnOK still reads and writes it.
    if (road->Name() == Text(kPolylineAlignment))
      if (CWnd* centre = GetDlgItem(kCentreOffset))
        centre->EnableWindow(FALSE);
    if (m_table) {
      Select(m_leftCombo, m_table->LeftRoadFeature());
      Select(m_rightCombo, m_table->RightRoadFeature());
    }
    Select(m_centreCombo, FromPropulsion(m_propulsion->GetRoadFeature()));
  }
  // Read back from the combo after Select, so that the comparison in SettingsChanged starts from
  // what the combo really shows.
  m_startCentreFeature = m_endCentreFeature = m_centreCombo.GetCurSel();
  const double additional = m_propulsion->AdditionalSteerOffset();
  // An offset that was not set counts as 0.0; left unset it would make OnOK refuse the input.
  m_startCentreOffset = m_endCentreOffset = additional == kUnset ? 0.0 : additional;

  m_dCentreSteerOffset = m_startCentreOffset;
  if (m_table) {
    m_dLeftSteerOffset = Sided(m_table->LeftSteeringOffset());
    m_dRightSteerOffset = Sided(m_table->RightSteeringOffset());
  }
  // The order is straight, radius, rear straight, rear radius; OnOK and the soft wand button use
  // the same indices.
  m_softWand = {m_propulsion->SoftWand(), m_propulsion->SoftWandInRadius(), m_propulsion->RearSoftWand(),
                m_propulsion->RearSoftWandInRadius()};
  ShowOffsets();

  // When alignment steering is not allowed the combo is hidden and gets no entries or selection
  // here.
  const bool overrides = m_propulsion->AllowAlignmentSteering();
  if (overrides) {
    for (UINT text : {kNone, kUpStation, kDownStation})
      m_overrideCombo.AddString(Text(text));
    MachineHeadingOverride kind = HEADING_OVERRIDE_NONE;
    double azimuth = 0.0;
    m_propulsion->GetHeadingOverride(kind, azimuth);
    // The index matches the order of the strings added above. A fixed azimuth has no entry of its
    // own and shows as 0, "None".
    m_overrideCombo.SetCurSel(kind == HEADING_OVERRIDE_UP_STATIONING     ? 1
                              : kind == HEADING_OVERRIDE_DOWN_STATIONING ? 2
                                                                         : 0);
  }
  for (UINT id : {kOverride, kOverrideLabel})
    if (CWnd* item = GetDlgItem(id))
      item->ShowWindow(overrides ? SW_SHOW : SW_HIDE);
  return TRUE;
}

// False when the combo has no window or loads no feature; OnOK then keeps the feature that was set
// before.
bool CAsphaltSteeringOptionsDlg::Chosen(CRoadFeatureCombo& combo, geotemp_RoadFeature& feature)
{
  return combo.GetSafeHwnd() && combo.LoadCurSel(&feature) > 0;
}

void CAsphaltSteeringOptionsDlg::Select(CRoadFeatureCombo& combo, const geotemp_RoadFeature& feature)
{
  // The entry is looked up by side and name, not by the element index.
  combo.SetCurSel(feature.side, CString(feature.name));
}

void CAsphaltSteeringOptionsDlg::OnOK()
{
  UpdateData(TRUE);
  // Checked before the first write, so an empty offset leaves table and propulsion untouched and
  // the dialog open.
  if (m_dCentreSteerOffset == kUnset || m_dLeftSteerOffset == kUnset || m_dRightSteerOffset == kUnset) {
    V21MessageBoxB(0, kNullValue, MB_ICONERROR, this);
    return;
  }
  m_endCentreOffset = m_dCentreSteerOffset;
  m_endCentreFeature = m_centreCombo.GetCurSel();
  {
    // One hold covers all the setters, so a thread that takes the same lock does not see half of
    // the new settings. It ends before EndDialog.
    ResultLock lock(m_resultLock);
    geotemp_RoadFeature feature;
    if (m_table && Chosen(m_leftCombo, feature))
      m_table->SetLeftRoadFeature(feature);
    if (m_table && Chosen(m_rightCombo, feature))
      m_table->SetRightRoadFeature(feature);
    if (Chosen(m_centreCombo, feature))
      m_propulsion->SetRoadFeature(ToPropulsion(feature));
    m_propulsion->SetAdditionalSteerOffset(m_dCentreSteerOffset);
    if (m_table) {
      // Sided undoes the change of sign made when the offsets were loaded.
      m_table->SetLeftSteeringOffset(Sided(m_dLeftSteerOffset));
      m_table->SetRightSteeringOffset(Sided(m_dRightSteerOffset));
    }
    m_propulsion->SetSoftWand(m_softWand[0]);
    m_propulsion->SetSoftWandInRadius(m_softWand[1]);
    m_propulsion->SetRearSoftWand(m_softWand[2]);
    m_propulsion->SetRearSoftWandInRadius(m_softWand[3]);
    const int direction = m_overrideCombo.GetSafeHwnd() ? m_overrideCombo.GetCurSel() : CB_ERR;
    if (direction != CB_ERR) {
      MachineHeadingOverride kind = HEADING_OVERRIDE_NONE;
      double azimuth = 0.0;
      // The present override is read first so that its azimuth is passed back unchanged and a
      // fixed azimuth can be recognised below.
      m_propulsion->GetHeadingOverride(kind, azimuth);
      // "None" leaves a kept heading as it is.
      if (direction == 1)
        kind = HEADING_OVERRIDE_UP_STATIONING;
      else if (direction == 2)
        kind = HEADING_OVERRIDE_DOWN_STATIONING;
      else if (kind != HEADING_OVERRIDE_FIXED_AZIMUTH)
        kind = HEADING_OVERRIDE_NONE;
      m_propulsion->SetHeadingOverride(kind, azimuth);
    }
  }
  EndDialog(IDOK);
}

void CAsphaltSteeringOptionsDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CAsphaltSteeringOptionsDlg::OnSoftWandButton()
{
  CSoftWandDlg dlg(CString(), m_softWand[0], m_softWand[1], m_softWand[2], m_softWand[3], true, this);
  // The four values wait in m_softWand until OK writes them; a Cancel of this dialog drops them.
  if (dlg.DoModal() == IDOK)
    m_softWand = {dlg.m_dStraight, dlg.m_dRadius, dlg.m_dRearStraight, dlg.m_dRearRadius};
}

void CAsphaltSteeringOptionsDlg::OnTransitionsButton()
{
  CTransitionDlg dlg(*m_propulsion, this);
  if (dlg.DoModal() != IDOK)
    return;
  // Written at once: a later Cancel of this dialog keeps them.
  ResultLock lock(m_resultLock);
  dlg.WriteTo(*m_propulsion);
}

// The steer offsets that put the screed's left edge, centre and right edge where they stand now:
// each point's offset from the centre line plus its chosen feature's offset there.
void CAsphaltSteeringOptionsDlg::OnMatchButton()
{
  CGeoRoad* road = CurrentAlignment();
  if (!road || !m_table)
    return;
  // Saves what has been typed, because a point that cannot be calculated keeps its offset and
  // ShowOffsets then writes all three back.
  UpdateData(TRUE);
  CGeoPoint left, middle, right;
  bool have[3] = {false, false, false};
  double stationCL = kUnset;
  {
    // The event thread moves the table's frame and the stationing: both are read in one hold.
    ResultLock lock(m_resultLock);
    have[0] = m_table->LeftEdge(left, true, false);
    have[1] = m_table->MidEdge(middle, true);
    have[2] = m_table->RightEdge(right, true, false);
    stationCL = m_propulsion->StationCL();
  }
  // From here on the arrays run left, centre, right; index 1 is the centre, whose sign is treated
  // differently at the end.
  geotemp_RoadFeature features[3];
  const bool chosen[3] = {Chosen(m_leftCombo, features[0]), Chosen(m_centreCombo, features[1]),
                          Chosen(m_rightCombo, features[2])};
  CGeoRoadIterator iterator(road);
  // An unset station must not be forced on the iterator, so it is then left as constructed.
  if (stationCL != kUnset)
    iterator.ForceStation(stationCL);
  CGeoPoint* points[3] = {&left, &middle, &right};
  double* results[3] = {&m_dLeftSteerOffset, &m_dCentreSteerOffset, &m_dRightSteerOffset};
  for (int k = 0; k < 3; ++k) {
    if (!have[k])
      continue;
    double station = kUnset, offset = kUnset, dz = kUnset, azimuth = kUnset, grade = kUnset;
    iterator.CenterlineDeltas(*points[k], station, offset, dz, azimuth, grade, nullptr);
    if (station == kUnset || offset == kUnset)
      continue; // off the alignment: the edit keeps its value
    double featureOffset = 0.0;
    if (chosen[k] && features[k].type != kNoFeatureType) {
      CGeoTemplate cross;
      // The cross-section is calculated at the point's own station, since a feature's offset can
      // change along the road.
      iterator.CalcTemplate(features[k].side, station, &cross);
      double h = kUnset, v = kUnset;
      cross.FeatureOffsets(features[k].elementIndex, h, v);
      // A feature without an offset at this station counts as lying on the centre line.
      featureOffset = h == kUnset ? 0.0 : h;
      if (features[k].side == kRightSide)
        featureOffset = -featureOffset;
    }
    // With a right-side feature at 3.5 and the right edge at 4.0 this gives -3.5 + 4.0 = 0.5. With
    // a left-side feature at 3.5 and the left edge at -4.0 it gives 3.5 - 4.0 = -0.5. Only the two
    // edges then go through Sided.
    const double steer = featureOffset + offset;
    *results[k] = k == 1 ? steer : Sided(steer);
  }
  ShowOffsets();
}

void CAsphaltSteeringOptionsDlg::OnWizardButton()
{
  CGeoRoad* road = CurrentAlignment();
  if (!road)
    return;
  UpdateData(TRUE);
  geotemp_RoadFeature left, centre, right;
  Chosen(m_leftCombo, left);
  Chosen(m_centreCombo, centre);
  Chosen(m_rightCombo, right);
  // The wizard calculates in the table's sign, so the edge offsets are turned here and turned back
  // when the results are stored. The centre keeps its sign.
  const double l = Sided(m_dLeftSteerOffset), r = Sided(m_dRightSteerOffset), c = m_dCentreSteerOffset;

  Page select;
  select.feature = left;
  select.heading = Text(kSelectOption);
  select.choices[0] = Text(kFixedWidth);
  select.choices[1] = Text(kVariableWidth);
  // This first page only asks for fixed or variable width: two choices, with no feature and no
  // offset.
  select.shown[2] = false;
  select.showFeature = false;
  select.showOffset = false;
  // Three equal element indices suggest a fixed width and preset the first choice; the operator
  // can still take the other.
  const bool same = left.elementIndex == centre.elementIndex && centre.elementIndex == right.elementIndex;
  select.preset = same ? 1 : 2;
  const std::optional<Answer> way = RunPage(road, select, this);
  if (!way)
    return;
  if (way->choice == 1)
    FixedWidthWizard(road, centre, l, c, r);
  else
    VariableWidthWizard(road, left, centre, right, l, c, r);
}

// One side follows the chosen feature, and the other two are placed from it by the width, so all
// three end up with the same feature. False, with nothing changed, when the page is cancelled.
bool CAsphaltSteeringOptionsDlg::FixedWidthWizard(CGeoRoad* road, const geotemp_RoadFeature& centre, double l,
                                                  double c, double r)
{
  const double w = std::abs(r - l);
  // The reference side: the one nearest the alignment feature, left before centre before right.
  std::uint32_t reference = 1;
  double referenceOffset = l;
  // Offsets 0, 2.5, 5 keep the left as reference; -2.5, 0, 2.5 take the centre; -5, -2.5, 0 go on
  // to the right. The strict comparisons let the earlier side win a tie.
  if (std::abs(l) > std::abs(c)) {
    reference = 2;
    referenceOffset = c;
  }
  if (std::abs(r) < std::abs(referenceOffset)) {
    reference = 3;
    referenceOffset = r;
  }
  Page page;
  page.feature = centre;
  page.offset = referenceOffset;
  page.heading = Text(kFixedWidth);
  page.choices[0] = Text(kLeftFollows);
  page.choices[1] = Text(kCentreFollows);
  page.choices[2] = Text(kRightFollows);
  page.preset = reference;
  // A width of zero means that none is known yet, and the page gets the unset value instead.
  page.width = w != 0.0 ? w : kUnset;
  page.showWidth = true;
  page.last = true;
  const std::optional<Answer> answer = RunPage(road, page, this);
  if (!answer)
    return false;
  const double v = answer->value, width = answer->width;
  double left = v, middle = v, right = v;
  // The offset entered belongs to the side chosen, and offsets grow to the right. With a width of
  // 5, choice 1 at 0 gives 0, 2.5, 5; choice 2 at 0 gives -2.5, 0, 2.5; choice 3 at 0 gives -5,
  // -2.5, 0.
  switch (answer->choice) {
  case 1:
    middle = v + width / 2;
    right = v + width;
    break;
  case 2:
    left = v - width / 2;
    right = v + width / 2;
    break;
  default:
    middle = v - width / 2;
    left = v - width;
    break;
  }
  for (CRoadFeatureCombo* combo : {&m_leftCombo, &m_centreCombo, &m_rightCombo})
    Select(*combo, answer->feature);
  m_dCentreSteerOffset = middle;
  m_dLeftSteerOffset = Sided(left);
  m_dRightSteerOffset = Sided(right);
  ShowOffsets();
  return true;
}

// Asks for left, right and centre in turn, each either following a feature or fixed to another
// side, and calculates after the third OK. Cancelling a page gives false and leaves combos and
// offsets as they were.
bool CAsphaltSteeringOptionsDlg::VariableWidthWizard(CGeoRoad* road, const geotemp_RoadFeature& fl,
                                                     const geotemp_RoadFeature& fc,
                                                     const geotemp_RoadFeature& fr, double l, double c,
                                                     double r)
{
  const double w = std::abs(r - l);
  // The features go in as left, right, centre, as VariablePreset expects them.
  const VariablePresets preset = VariablePreset(fl.elementIndex, fr.elementIndex, fc.elementIndex, l, c, r);

  Page leftPage;
  leftPage.feature = fl;
  leftPage.offset = l;
  leftPage.heading = Text(kLeftSideOfScreed);
  leftPage.choices[0] = Text(kFixedToRight);
  leftPage.choices[1] = Text(kFixedToCentre);
  leftPage.choices[2] = Text(kFollows);
  leftPage.preset = preset.left;
  leftPage.width = w;
  leftPage.followsChoice = true;
  const std::optional<Answer> la = RunPage(road, leftPage, this);
  if (!la)
    return false;

  Page rightPage;
  rightPage.feature = fr;
  rightPage.offset = r;
  rightPage.heading = kRightSideOfTable;
  rightPage.choices[0] = kFixedToLeftOfTable;
  rightPage.choices[1] = Text(kFixedToCentre);
  rightPage.choices[2] = Text(kFollows);
  // Fixing the right to the left is offered only when the left follows a feature.
  rightPage.shown[0] = la->choice == 3;
  rightPage.preset = preset.right;
  rightPage.width = w;
  rightPage.followsChoice = true;
  const std::optional<Answer> ra = RunPage(road, rightPage, this);
  if (!ra)
    return false;

  Page centrePage;
  centrePage.feature = fc;
  centrePage.offset = preset.centreOffset;
  centrePage.heading = kCentreOfTable;
  centrePage.choices[0] = kFixedToLeftOfTable;
  centrePage.choices[1] = kFixedToRightOfTable;
  centrePage.choices[2] = kFollowFeature;
  // The centre can be fixed to a side if the left follows a feature, or if the left is fixed to a
  // right side that does. Otherwise following its own feature is the one choice shown.
  const bool fixable = la->choice == 3 || (la->choice == 1 && ra->choice == 3);
  centrePage.shown[0] = centrePage.shown[1] = fixable;
  centrePage.preset = preset.centre;
  centrePage.width = w;
  centrePage.last = true;
  const std::optional<Answer> ca = RunPage(road, centrePage, this);
  if (!ca)
    return false;

  const double lv = la->value, lw = la->width, rv = ra->value, rw = ra->width, cv = ca->value;
  struct Result {
    geotemp_RoadFeature feature;
    double offset;
  };
  // Mind the order: the results are passed for choice 3 first, then 2, then 1.
  auto pick = [](std::uint32_t choice, Result three, Result two, Result one) {
    return choice == 3 ? three : choice == 2 ? two : one;
  };
  // A side fixed to another takes over that side's feature. Fixed to a centre at 0.5 with a
  // distance of 2.0, the left gets 0.5 - 2.0 = -1.5; fixed to a right side at 2.5 with a width of
  // 5, it gets -2.5.
  const Result left = pick(la->choice, {la->feature, lv}, {ca->feature, cv - lv}, {ra->feature, rv - lw});
  // The same to the other side, so the distance is added: a centre at 0.5 and a distance of 2.0
  // give 2.5, and a left side at -2.5 with a width of 5 gives 2.5 as well.
  const Result right = pick(ra->choice, {ra->feature, rv}, {ca->feature, rv + cv}, {la->feature, lv + rw});
  // The centre lies between the two: its value is taken off the right side's offset or added to
  // the left side's. With sides at -2.5 and 2.5 and a distance of 2.5, both ways give 0.
  const Result middle = pick(ca->choice, {ca->feature, cv}, {ra->feature, rv - cv}, {la->feature, cv + lv});
  Select(m_leftCombo, left.feature);
  Select(m_rightCombo, right.feature);
  Select(m_centreCombo, middle.feature);
  // Back to the edits' sign; the centre was not turned on the way in and is stored as it is.
  m_dLeftSteerOffset = Sided(left.offset);
  m_dRightSteerOffset = Sided(right.offset);
  m_dCentreSteerOffset = middle.offset;
  ShowOffsets();
  return true;
}
