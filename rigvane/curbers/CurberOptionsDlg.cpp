/*
 * Lets the user pick the position input, controller, auxiliary system and machine layout of a
 * curber, and writes the choice to the machine file when the page is left. Layouts are kept in
 * m_configurations, one list per controller name, and m_currentList with m_currentIndex point at
 * the one in use; the picture, the spin and the saved records all follow from that pair.
 * OnSetActive loads the stored choices and finds the matching layout, the combo and spin handlers
 * move it, and OnKillActive stores it. The m_initial values are what ReloadRequired compares
 * against.
 */
#include "rigvane/curbers/CurberOptionsDlg.h"

#include "dovrel/implement/Mold.h"
#include "dovrel/propulsion/3Track.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/slope/APSSlopeSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/pavers/PaverOptionsAdvancedDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/PageFlipper.h"
#include "rigvane/setup/RecordStore.h"
#include "zentha/DrawingHelpers.h"

#include <algorithm>

namespace curber_options {

constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kGomacoGPlus = L"Gomaco G+";
constexpr const wchar_t* kWirtgenSP = L"Wirtgen SP";
constexpr const wchar_t* kControlBoxSlope = L"DO1";
// The item data of an auxiliary-system entry taken from the control interfaces: this base plus
// the interface's index (the base's own entries carry their index in the auxiliary systems).
constexpr DWORD_PTR kControlEntry = 0x10000;

} // namespace curber_options

using namespace curber_options;

IMPLEMENT_DYNCREATE(CCurberOptionsDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CCurberOptionsDlg, CMachineOptionsDlg)
ON_NOTIFY(UDN_DELTAPOS, CCurberOptionsDlg::kSpin, &CCurberOptionsDlg::OnSpinDelta)
ON_CBN_SELENDOK(CMachineOptionsDlg::kControlInterface, &CCurberOptionsDlg::OnControlTypeChosen)
ON_CBN_SELENDOK(CCurberOptionsDlg::kSensorPlacement, &CCurberOptionsDlg::OnSensorPlacementChosen)
ON_CBN_SELENDOK(CMachineOptionsDlg::kAuxiliarySystem, &CCurberOptionsDlg::OnAuxiliarySystemChosen)
ON_BN_CLICKED(CCurberOptionsDlg::kAdvanced, &CCurberOptionsDlg::OnAdvancedClicked)
ON_BN_CLICKED(CCurberOptionsDlg::kConfigure, &CCurberOptionsDlg::OnConfigureClicked)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCurberOptionsDlg::CCurberOptionsDlg() : CMachineOptionsDlg(IDD)
{
  // The question is held in a callable member, so ShowAdvancedOptions does not depend on this
  // dialog and does nothing when the member is empty. Both flags go in as the values to show and
  // are overwritten only on OK.
  m_askCANSettings = [this](bool& use125k, bool& use11bit) {
    CPaverOptionsAdvancedDlg dialog(this);
    dialog.m_showCANSettings = true;
    dialog.m_showCrossTrackCheck = false;
    dialog.m_use125k = use125k;
    dialog.m_use11bit = use11bit;
    dialog.m_titleId = 13306;
    if (dialog.DoModal() != IDOK)
      return false;
    use125k = dialog.m_use125k;
    use11bit = dialog.m_use11bit;
    return true;
  };
}

CCurberOptionsDlg::~CCurberOptionsDlg()
{
  ReleasePicture();
}

void CCurberOptionsDlg::DoDataExchange(CDataExchange* dx)
{
  CMachineOptionsDlg::DoDataExchange(dx);
  DDX_Control(dx, static_cast<int>(kSensorPlacement), m_placement);
  DDX_Control(dx, static_cast<int>(kCrossTrackOnly), m_crossTrack);
}

// ---- Configurations ----

void CCurberOptionsDlg::ClearConfigurations()
{
  m_configurations.clear();
  m_currentList.Empty();
  m_currentIndex = 0;
}

void CCurberOptionsDlg::AddConfiguration(const CString& controlType, UINT picture, int side, bool fourTrack)
{
  // The first entry for a controller creates its list. The list added to becomes the current one,
  // but the index returns to 0: after adding two layouts the first is current, not the newest.
  m_configurations[controlType].push_back({side, picture, fourTrack});
  m_currentList = controlType;
  m_currentIndex = 0;
}

const std::vector<CurberConfiguration>* CCurberOptionsDlg::ListOf(const CString& controlType) const
{
  // find is used instead of operator[] so that asking about an unknown controller does not create
  // an empty list. The pointer leads into the map and is good only until that list is changed or
  // cleared.
  const auto found = m_configurations.find(controlType);
  return found == m_configurations.end() ? nullptr : &found->second;
}

const CurberConfiguration* CCurberOptionsDlg::Current() const
{
  const std::vector<CurberConfiguration>* list = ListOf(m_currentList);
  // The index is checked against the list on each call, since the pair may name a list that is
  // gone or shorter than the index.
  return list && m_currentIndex < list->size() ? &(*list)[m_currentIndex] : nullptr;
}

CurberConfiguration CCurberOptionsDlg::GetCurrentConfiguration() const
{
  const CurberConfiguration* current = Current();
  return current ? *current : kDefaultConfiguration;
}

void CCurberOptionsDlg::StepConfiguration(int delta)
{
  const std::vector<CurberConfiguration>* list = ListOf(m_controlType);
  if (m_configurations.empty() || !list || list->empty() || delta == 0)
    return;
  // The sign of delta gives the direction and its size is ignored. A negative delta moves forward
  // and a positive one back, both wrapping: with three layouts, index 2 goes to 0 on a negative
  // delta, and index 0 goes to (0 + 3 - 1) % 3 = 2 on a positive one. Adding count before
  // subtracting 1 keeps the unsigned index from running below zero.
  const size_t count = list->size();
  // The spin steps through the chosen controller's list; a current entry of another list counts
  // as standing before the first.
  const bool inList = m_currentList == m_controlType && m_currentIndex < count;
  size_t index = inList ? m_currentIndex : 0;
  if (delta < 0)
    index = inList ? (index + 1) % count : 0;
  else
    index = inList ? (index + count - 1) % count : count - 1;
  m_currentList = m_controlType;
  m_currentIndex = index;
  LoadPicture();
}

// The zero result lets the spin control go on with its own position change.
void CCurberOptionsDlg::OnSpinDelta(NMHDR* header, LRESULT* result)
{
  StepConfiguration(reinterpret_cast<const NMUPDOWN*>(header)->iDelta);
  *result = 0;
}

// ---- The picture ----

void CCurberOptionsDlg::ReleasePicture()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

void CCurberOptionsDlg::LoadPicture()
{
  // The picture id is recorded even without a window, so the choice is known before the page has
  // been created.
  m_shownPicture = GetCurrentConfiguration().picture;
  if (!m_hWnd)
    return;
  // The old bitmap is released before the same members are loaded again, and Invalidate then makes
  // OnPaint draw the new one.
  ReleasePicture();
  SetupPagePicture(*this, static_cast<int>(kPictureFrame), static_cast<int>(m_shownPicture), m_memDC, m_bitmap,
                   m_oldBitmap, m_pictureRect);
  Invalidate();
}

void CCurberOptionsDlg::OnPaint()
{
  CPaintDC dc(this);
  BITMAP bm{};
  // Without a loaded bitmap nothing is drawn. GetBitmap also supplies the source size that the
  // stretch needs.
  if (!m_bitmap.m_hObject || !m_bitmap.GetBitmap(&bm))
    return;
  // Stretched to the frame; pure blue stays unpainted.
  _transparentblt(dc.GetSafeHdc(), m_pictureRect.left, m_pictureRect.top, m_pictureRect.right - m_pictureRect.left,
                  m_pictureRect.bottom - m_pictureRect.top, m_memDC.GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight,
                  kPictureTransparent);
}

// ---- Showing and hiding ----

void CCurberOptionsDlg::ShowItem(UINT id, bool show)
{
  if (!m_hWnd)
    return;
  if (CWnd* item = GetDlgItem(static_cast<int>(id)); item && item->GetSafeHwnd())
    item->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CCurberOptionsDlg::ShowSpin(bool show, UINT label)
{
  // The label comes from the caller: OnSetActive passes kConfigurationLabel, OnControlTypeChosen
  // kSpinLabel.
  ShowItem(kSpin, show);
  ShowItem(label, show);
}

// ---- Combos ----

void CCurberOptionsDlg::FillCombos(const CString& positionInput, const CString& controlType,
                                   const CString& sensorInput)
{
  CMachineOptionsDlg::FillCombos(positionInput, controlType, sensorInput);
  if (!m_auxiliaryCombo.GetSafeHwnd())
    return;
  for (size_t i = 0; i < m_controlInterfaces.size(); ++i) {
    const ControlInterfaceOption& entry = m_controlInterfaces[i];
    // The chosen controller can itself serve as auxiliary system when its flags[0] is set. The
    // loop stops at the first such entry, so at most one is added.
    if (entry.identifier != m_controlType || !entry.flags[0])
      continue;
    const int item = m_auxiliaryCombo.AddString(entry.text, 0, 0);
    // The offset keeps the two kinds of entry apart: interface 2 is stored as 0x10002, which
    // TakeShownChoices turns back into index 2.
    m_auxiliaryCombo.SetItemData(item, kControlEntry + i);
    if (entry.identifier == sensorInput)
      m_auxiliaryCombo.SetCurSel(item);
    break;
  }
}

void CCurberOptionsDlg::TakeShownChoices()
{
  if (m_positionCombo.GetSafeHwnd() && m_positionCombo.GetCurSel() >= 0) {
    const DWORD_PTR index = m_positionCombo.GetItemData(m_positionCombo.GetCurSel());
    // An index outside the list leaves the member as it was, so an item with no usable data does
    // not wipe an earlier choice.
    if (index < m_positionInputs.size())
      m_positionInput = m_positionInputs[index].identifier;
  }
  if (m_auxiliaryCombo.GetSafeHwnd() && m_auxiliaryCombo.GetCurSel() >= 0) {
    const DWORD_PTR index = m_auxiliaryCombo.GetItemData(m_auxiliaryCombo.GetCurSel());
    if (index < m_auxiliarySystems.size())
      m_sensorInput = m_auxiliarySystems[index].identifier;
    else if (index >= kControlEntry && index - kControlEntry < m_controlInterfaces.size())
      m_sensorInput = m_controlInterfaces[index - kControlEntry].identifier;
  }
}

void CCurberOptionsDlg::SaveSelections()
{
  // The shown choices go into the members before FillCombos runs, because the refill needs them to
  // restore the selections. The refill itself is needed as the auxiliary entries depend on the
  // controller.
  TakeShownChoices();
  if (m_controlCombo.GetSafeHwnd() && m_controlCombo.GetCurSel() >= 0) {
    const DWORD_PTR index = m_controlCombo.GetItemData(m_controlCombo.GetCurSel());
    if (index < m_controlInterfaces.size())
      m_controlType = m_controlInterfaces[index].identifier;
  }
  FillCombos(m_positionInput, m_controlType, m_sensorInput);
}

// ---- The window ----

BOOL CCurberOptionsDlg::OnInitDialog()
{
  CMachineOptionsDlg::OnInitDialog();
  gnss_page::SetLabels(*this, {{kPositionInputLabel, 13771}, {kConfigurationLabel, 13271}, {kControlOutputLabel, 13297}});
  ReleasePicture();
  SetupPagePicture(*this, static_cast<int>(kPictureFrame), 0, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);

  // The default layout is filed under the same empty name to which m_currentList is reset, so
  // there is a current layout before any controller is matched.
  m_configurations[CString()] = {kDefaultConfiguration};
  m_currentList.Empty();
  m_currentIndex = 0;

  if (m_controlType == kGomacoGPlus && m_xml) {
    XMLGomacoGPlus gomaco;
    if (m_xml->ExtractRecord(gomaco, 0)) {
      // The stored flags become both the working values and the starting values, so ReloadRequired
      // reports a difference only after the user changes one.
      m_initial125k = m_use125k = gomaco.Use125k;
      m_initial11bit = m_use11bit = gomaco.Use11bit;
    }
  }
  LoadPicture();
  m_configure = std::make_unique<VU21BitmapButton>(this, kConfigure, L"CONFIGURE", L"CONFIGURE", false);
  gnss_page::SetSheetTitle(*this, 13306);
  UpdateData(FALSE);
  return TRUE;
}

void CCurberOptionsDlg::OnDestroy()
{
  ReleasePicture();
  // The button is destroyed while the page is being torn down, ahead of the base class, rather
  // than waiting for the destructor.
  m_configure.reset();
  CMachineOptionsDlg::OnDestroy();
}

BOOL CCurberOptionsDlg::OnSetActive()
{
  XMLMachine parameters;
  if (m_xml)
    m_xml->ExtractMachineParameters(parameters);
  InitChoicesFromXML(parameters);
  if (parameters.CurrentPositionInput.IsEmpty())
    parameters.CurrentPositionInput = kGeneric;
  // With no sensor input stored, an APS slope sensor in the first slope record stands for the
  // control box entry "DO1".
  if (parameters.CurrentSensorInput.IsEmpty() && m_xml) {
    XMLSlopeSensor slope;
    if (m_xml->ExtractRecord(slope, 0) && slope.Type == CAPSSlopeSensor::StaticIdentifier())
      parameters.CurrentSensorInput = kControlBoxSlope;
  }

  FillCombos(parameters.CurrentPositionInput, parameters.CurrentControlType, parameters.CurrentSensorInput);
  // Each stored value is taken only while still empty, so returning to the page does not replace
  // the values of the first visit.
  if (m_storedPositionInput.IsEmpty())
    m_storedPositionInput = parameters.CurrentPositionInput;
  if (m_storedControlType.IsEmpty())
    m_storedControlType = parameters.CurrentControlType;
  if (m_storedSensorInput.IsEmpty())
    m_storedSensorInput = parameters.CurrentSensorInput;
  // A filled combo without a selection gets its first item, and TakeShownChoices then carries what
  // is shown into the members.
  for (VU21ComboBox* combo : {&m_positionCombo, &m_controlCombo, &m_auxiliaryCombo})
    if (combo->GetSafeHwnd() && combo->GetCurSel() < 0 && combo->GetCount() > 0)
      combo->SetCurSel(0);
  TakeShownChoices();

  XMLImplement mold;
  mold.Name = CMold::StaticIdentifier();
  // Without a mold record the side is taken as left, and without a propulsion record of the
  // four-track type the layout counts as three-track.
  const int side = m_xml && m_xml->ExtractRecord(mold, 0) ? mold.Mounted : XMLImplement::MountedLeft;
  XMLPropulsion propulsion;
  const bool propulsionRead = m_xml && m_xml->ExtractRecord(propulsion, 0);
  const bool fourTrack = propulsionRead && propulsion.Type == C4Track::StaticIdentifier();

  bool showSpin = false;
  if (const std::vector<CurberConfiguration>* list = ListOf(parameters.CurrentControlType)) {
    const auto match = std::find_if(list->begin(), list->end(), [&](const CurberConfiguration& c) {
      return c.side == side && c.fourTrack == fourTrack;
    });
    // Side and track count must both match. Otherwise the current layout stays as it was and no
    // starting side is recorded.
    if (match != list->end()) {
      m_currentList = parameters.CurrentControlType;
      m_currentIndex = static_cast<size_t>(match - list->begin());
      LoadPicture();
      // The starting side is recorded once, at the first match, so later visits to the page do not
      // move the value ReloadRequired compares with.
      if (!m_initialSideRecorded) {
        m_initialSide = match->side;
        m_initialSideRecorded = true;
      }
    }
    showSpin = list->size() >= 2;
  }
  ShowSpin(showSpin, kConfigurationLabel);

  if (m_crossTrack.GetSafeHwnd())
    m_crossTrack.SetCheck(propulsionRead && propulsion.CrossTrackOnly ? BST_CHECKED : BST_UNCHECKED);
  UpdateData(FALSE);
  // The two handlers are run as if the user had chosen, which brings the visible controls into
  // line with the loaded choices.
  OnControlTypeChosen();
  OnAuxiliarySystemChosen();
  return CRigvanePage::OnSetActive();
}

void CCurberOptionsDlg::OnControlTypeChosen()
{
  SaveSelections();
  ShowItem(kAdvanced, m_controlType == kGomacoGPlus);
  const std::vector<CurberConfiguration>* list = ListOf(m_controlType);
  // A controller without layouts leaves the current layout, the picture and the spin unchanged.
  if (!list || list->empty())
    return;
  ShowItem(kCrossTrackOnly, m_controlType != kWirtgenSP);
  // The layout is copied before the current pair changes, so the new controller's list can be
  // searched for the same side and track count. If it has none, its first layout is used.
  const CurberConfiguration now = GetCurrentConfiguration();
  const auto same = std::find_if(list->begin(), list->end(), [&](const CurberConfiguration& c) {
    return c.side == now.side && c.fourTrack == now.fourTrack;
  });
  m_currentList = m_controlType;
  m_currentIndex = same == list->end() ? 0 : static_cast<size_t>(same - list->begin());
  ShowSpin(list->size() >= 2, kSpinLabel);
  LoadPicture();
}

void CCurberOptionsDlg::OnAuxiliarySystemChosen()
{
  SaveSelections();
  const bool placement = m_sensorInput == kControlBoxSlope;
  ShowItem(kPlacementLabel, placement);
  ShowItem(kSensorPlacement, placement);
  // The configure button needs both the "DO1" input and a placement other than the first item, so
  // item 0 or no selection hides it.
  ShowItem(kConfigure, placement && m_placement.GetSafeHwnd() && m_placement.GetCurSel() >= 1);
  UpdateData(FALSE);
}

void CCurberOptionsDlg::OnSensorPlacementChosen()
{
  const int item = m_placement.GetSafeHwnd() ? m_placement.GetCurSel() : -1;
  if (item >= 0)
    SetSensorPlacement(13306, static_cast<DWORD>(m_placement.GetItemData(item)));
  ShowItem(kConfigure, item >= 1);
}

void CCurberOptionsDlg::OnConfigureClicked()
{
  // What the button opens is not settled: it reads the chosen placement and opens nothing.
  const int item = m_placement.GetSafeHwnd() ? m_placement.GetCurSel() : -1;
  if (item >= 0)
    static_cast<void>(m_placement.GetItemData(item));
}

void CCurberOptionsDlg::ShowAdvancedOptions()
{
  if (m_controlType != kGomacoGPlus || !m_askCANSettings)
    return;
  XMLGomacoGPlus record;
  const bool found = m_xml && m_xml->ExtractRecord(record, 0);
  // The record's flags win over the members; the members serve when there is no record to read.
  bool use125k = found ? record.Use125k : m_use125k;
  bool use11bit = found ? record.Use11bit : m_use11bit;
  const bool confirmed = m_askCANSettings(use125k, use11bit);
  // The sheet title is set again after the question whether it was confirmed or not, hence before
  // the early return.
  gnss_page::SetSheetTitle(*this, 13306);
  if (!confirmed)
    return;
  // The members are updated even without a machine file, so ReloadRequired still sees the change.
  m_use125k = use125k;
  m_use11bit = use11bit;
  if (m_xml) {
    record.Use125k = m_use125k;
    record.Use11bit = m_use11bit;
    m_xml->ModifyRecord(record, true);
  }
}

void CCurberOptionsDlg::OnAdvancedClicked()
{
  ShowAdvancedOptions();
}

// ---- Leaving ----

bool CCurberOptionsDlg::ReloadRequired()
{
  // The base class decides first; the side and the two CAN flags are compared only when it sees no
  // need.
  if (CMachineOptionsDlg::ReloadRequired())
    return true;
  return GetCurrentConfiguration().side != m_initialSide || m_use125k != m_initial125k ||
         m_use11bit != m_initial11bit;
}

BOOL CCurberOptionsDlg::OnKillActive()
{
  UpdateData(TRUE);
  TakeShownChoices();
  WriteChoicesToParameters();
  if (m_xml) {
    const CurberConfiguration configuration = GetCurrentConfiguration();
    const bool crossTrackOnly = m_crossTrack.GetSafeHwnd() && m_crossTrack.GetCheck() == BST_CHECKED;
    // The track count follows the configuration chosen, on a record found as on a new one: the
    // curber takes its tracks from this record, and a kept type would undo the choice.
    XMLPropulsion propulsion;
    // The record is read before it is changed, so fields this page does not set keep their stored
    // values.
    const bool found = m_xml->ExtractRecord(propulsion, 0);
    propulsion.Type = configuration.fourTrack ? C4Track::StaticIdentifier() : C3Track::StaticIdentifier();
    propulsion.CrossTrackOnly = crossTrackOnly;
    if (found)
      record_store::ModifyOrCreate(*m_xml, propulsion, record_store::Replace::RemoveEvery);
    else
      m_xml->CreateRecord(propulsion);
    XMLImplement mold;
    mold.Name = CMold::StaticIdentifier();
    m_xml->ExtractRecord(mold, 0);
    // The name is set again after the read, so the record is written under the mold identifier
    // whatever the read left in it.
    mold.Name = CMold::StaticIdentifier();
    mold.Mounted = configuration.side;
    record_store::ModifyOrCreate(*m_xml, mold, record_store::Replace::CreateOnly);
  }
  return CMachineOptionsDlg::OnKillActive();
}

LRESULT CCurberOptionsDlg::OnWizardNext()
{
  // The combos are read into the members before the base class handles the step forward.
  TakeShownChoices();
  return CMachineOptionsDlg::OnWizardNext();
}

LRESULT CCurberOptionsDlg::OnWizardBack()
{
  if (m_wizard)
    m_wizard->PreviousPage(this);
  return 1;
}
