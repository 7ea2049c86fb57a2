/*
 * Runs a tabbed dialog that shows a station's live position and edits its search and tracking
 * settings. Opening it copies the station's settings into the pages and attaches the dialog, after
 * which each new-position message makes it read the target and angles from the station again.
 * Nothing typed reaches the instrument until OK, which reads the pages, validates them and then
 * takes one of two sending paths, depending on whether the station's search limits are
 * symmetrical. The pages and the dialog share one station pointer, which may be null. Attaching
 * must be paired with detaching when the window is destroyed.
 */
#include "dovrel/totalstation/RoboticTSStatusDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/implement/Implement.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/totalstation/TotalstationStatusDlg.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/ProgressCtrl.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/MessageMap.h"

#include <cmath>

using sensordlg::MakeTextButton;
using sensordlg::Text;

namespace {

// Marks an angle that has no value. It is tested with ==, so it must be copied unchanged and never
// used in arithmetic.
constexpr double kUnset = 2e-308;
constexpr double kPi = 3.14159265358979323846;
// The window's limits come from angles typed in the user's unit: 100 gons reaches radians a hair
// past a quarter turn, and is still the limit.
constexpr double kLimitSlack = 1e-9;
// The largest int stands for an empty wait time. It would pass a plain minimum check, which is why
// validation tests for it separately.
constexpr int kNoWaitTime = 0x7FFFFFFF;
// The shortest search wait the instrument takes, in seconds.
constexpr int kMinimumWaitTime = 2;

enum : UINT {
  IDS_POSITION = 15648,
  IDS_SEARCH = 15763,
  IDS_TRACK = 15983,
  IDS_NOT_TRACKING = 15618,
  IDS_TS_INFO = 15140,
  IDS_OBS = 15123,
  IDS_READ = 15703,
  IDS_LEFT = 15466,
  IDS_RIGHT = 15726,
  IDS_UP = 16004,
  IDS_DOWN = 15261,
  IDS_SEARCH_WAIT = 15767,
  IDS_LIMITS_NOT_VALID = 15766,
  IDS_SEARCH_TIME = 15569,
  IDS_LOW = 15485,
  IDS_MEDIUM = 15521,
  IDS_HIGH = 15412,
  IDS_SLOW = 15826,
  IDS_FAST = 15291,
  IDS_ON = 16064,
  IDS_OFF = 15629,
  IDS_TRACK_SENSITIVITY = 15984,
  IDS_TRACKING_SPEED = 15985,
  IDS_STATUS = 15339,
  IDS_TRACKING_LIGHT = 16063,
  IDS_PATTERN_SNAKE = 16740,
  IDS_PATTERN_SPIRAL = 16741,
  IDS_PATTERN_RC = 16742,
};

// The buttons' places in the Search page's array.
enum : size_t { READ_LEFT = 0, READ_RIGHT, READ_DOWN, READ_UP, PATTERN_1, PATTERN_0 };

// The status page's text of a station: its connection and tracking.
UINT StatusText(CTotalStation& station)
{
  return CTotalstationStatusDlg::StatusTextID(station);
}

// Replaces the entries and selects the one whose data equals `selected`. A value that matches no
// entry, such as -1, leaves the box without a selection. The meaning travels as item data, not as
// list position: in the light box "on" is added first but carries 1.
void Fill(CComboBox& combo, std::initializer_list<std::pair<UINT, int>> entries, int selected)
{
  combo.ResetContent();
  for (const auto& [text, data] : entries) {
    const int index = combo.AddString(Text(text));
    combo.SetItemData(index, static_cast<DWORD_PTR>(data));
    if (data == selected)
      combo.SetCurSel(index);
  }
}

int ChosenData(CComboBox& combo)
{
  // A box whose window does not exist yet is treated like one with nothing chosen, so callers get
  // -1 in both cases.
  const int index = combo.GetSafeHwnd() ? combo.GetCurSel() : CB_ERR;
  return index == CB_ERR ? -1 : static_cast<int>(combo.GetItemData(index));
}

} // namespace

// ----- Position page ------------------------------------------------------------------------------

CRoboticTSStatusDlgPositionTab::CRoboticTSStatusDlgPositionTab(VU21GenericDlg* owner) : VU21TabDialog(IDD, owner) {}

void CRoboticTSStatusDlgPositionTab::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  Exchange(pDX);
}

BOOL CRoboticTSStatusDlgPositionTab::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetLabels(*this);
  return TRUE;
}

// ----- Search page --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRoboticTSStatusDlgSearchTab, VU21TabDialog)
ON_BN_CLICKED(CRoboticTSStatusDlgSearchTab::kUseInstrumentArea, &CRoboticTSStatusDlgSearchTab::OnUseInstrumentArea)
ON_BN_CLICKED(CRoboticTSStatusDlgSearchTab::kPatternButton1, &CRoboticTSStatusDlgSearchTab::OnPatternButton1)
ON_BN_CLICKED(CRoboticTSStatusDlgSearchTab::kPatternButton0, &CRoboticTSStatusDlgSearchTab::OnPatternButton0)
ON_BN_CLICKED(CRoboticTSStatusDlgSearchTab::kPattern1, &CRoboticTSStatusDlgSearchTab::OnPatternButton1)
ON_BN_CLICKED(CRoboticTSStatusDlgSearchTab::kPattern0, &CRoboticTSStatusDlgSearchTab::OnPatternButton0)
ON_BN_CLICKED(CRoboticTSStatusDlgSearchTab::kReadLeft, &CRoboticTSStatusDlgSearchTab::OnReadLeft)
ON_BN_CLICKED(CRoboticTSStatusDlgSearchTab::kReadRight, &CRoboticTSStatusDlgSearchTab::OnReadRight)
ON_BN_CLICKED(CRoboticTSStatusDlgSearchTab::kReadDown, &CRoboticTSStatusDlgSearchTab::OnReadDown)
ON_BN_CLICKED(CRoboticTSStatusDlgSearchTab::kReadUp, &CRoboticTSStatusDlgSearchTab::OnReadUp)
END_MESSAGE_MAP()

CRoboticTSStatusDlgSearchTab::CRoboticTSStatusDlgSearchTab(CTotalStation* station, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_station(station)
{
  // Everything starts out empty; the real values are loaded from the station when the page is
  // initialised, and without a station these markers stay.
  m_left.m_value = m_right.m_value = kUnset;
  m_down.m_value = m_up.m_value = kUnset;
  m_wait.m_value = kNoWaitTime;
}

CRoboticTSStatusDlgSearchTab::~CRoboticTSStatusDlgSearchTab()
{
  // The array holds raw pointers to the buttons made during initialisation, so they are released
  // here.
  sensordlg::DeleteButtons(m_buttons);
}

void CRoboticTSStatusDlgSearchTab::DoDataExchange(CDataExchange* pDX)
{
  // Runs in both directions: initialisation pushes the members into the controls, and ReadControls
  // pulls them back before OK validates. The pattern member is the position in the radio group
  // that starts at kPattern0, so 0 is that button and -1 means none.
  VU21TabDialog::DoDataExchange(pDX);
  DDX_HorizontalAngleControl(pDX, kLeft, m_left);
  DDX_HorizontalAngleControl(pDX, kRight, m_right);
  DDX_VerticalAngleControl(pDX, kDown, m_down);
  DDX_VerticalAngleControl(pDX, kUp, m_up);
  DDX_IntegerControl(pDX, kWaitTime, m_wait);
  DDX_Radio(pDX, kPattern0, m_pattern);
  DDX_Check(pDX, kUseInstrumentArea, m_useInstrumentArea);
}

VU21BitmapButton* CRoboticTSStatusDlgSearchTab::Button(UINT id) const
{
  return sensordlg::FindButton(m_buttons, id);
}

void CRoboticTSStatusDlgSearchTab::Show(UINT id, bool show)
{
  sensordlg::ShowControl(*this, m_buttons, id, show);
}

void CRoboticTSStatusDlgSearchTab::Enable(UINT id, bool enable)
{
  // The read and pattern buttons live in the page's own array, so that is searched first. Other
  // ids are looked up as ordinary dialog items, and an id found in neither place is ignored.
  if (VU21BitmapButton* button = Button(id)) {
    button->EnableWindow(enable ? TRUE : FALSE);
    return;
  }
  if (CWnd* item = GetDlgItem(static_cast<int>(id)))
    item->EnableWindow(enable ? TRUE : FALSE);
}

bool CRoboticTSStatusDlgSearchTab::Symmetrical()
{
  // A missing station counts as symmetrical, so the page still has a defined layout.
  return !m_station || m_station->SearchLimitsSymmetrical();
}

bool CRoboticTSStatusDlgSearchTab::SisterBrandChoosesRC()
{
  return m_station && m_station->IsMireloTS() && m_station->CanChooseSearchRC();
}

BOOL CRoboticTSStatusDlgSearchTab::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kLeftLabel, Text(IDS_LEFT));
  SetDlgItemText(kRightLabel, Text(IDS_RIGHT));
  SetDlgItemText(kUpLabel, Text(IDS_UP));
  SetDlgItemText(kDownLabel, Text(IDS_DOWN));
  SetDlgItemText(kWaitLabel, Text(IDS_SEARCH_WAIT));
  // The read buttons of the template are relabelled and then drawn as the control set's buttons.
  const CString obs = Text(IDS_OBS);
  // The order must match the READ_ constants, because the loop stores each button at READ_LEFT
  // plus its position here: kReadDown, third in the list, lands in slot READ_DOWN.
  const UINT reads[] = {kReadLeft, kReadRight, kReadDown, kReadUp};
  for (size_t i = 0; i < 4; ++i) {
    SetDlgItemText(static_cast<int>(reads[i]), Text(IDS_READ));
    m_buttons[READ_LEFT + i] = MakeTextButton(this, reads[i], obs);
  }
  // The pattern faces: the maker's snake and spiral, or the sister brand's remote-controller
  // search and snake.
  const bool sisterFaces = m_station && m_station->IsMireloTS() && !m_station->IsExternalLink();
  // The faces change with the station but the slots do not: pattern 0 is the spiral on one kind of
  // station and the snake on the other, and pattern 1 is the snake or the remote-controller
  // search.
  m_buttons[PATTERN_1] = MakeTextButton(this, kPatternButton1, Text(sisterFaces ? IDS_PATTERN_RC : IDS_PATTERN_SNAKE));
  m_buttons[PATTERN_0] = MakeTextButton(this, kPatternButton0, Text(sisterFaces ? IDS_PATTERN_SNAKE : IDS_PATTERN_SPIRAL));

  // Hides everything first; OnSetActive then shows just what the station supports. The buttons
  // must already exist at this point, since Show also looks them up in the array.
  for (UINT id : {kLeft, kRight, kDown, kUp, kWaitTime, kPattern0, kPattern1, kUseInstrumentArea, kReadLeft,
                  kReadRight, kReadDown, kReadUp, kPatternButton1, kPatternButton0, kLeftLabel, kRightLabel, kUpLabel,
                  kDownLabel, kWaitLabel, kSidesLabel, kAboveBelowLabel, kPatternLabel})
    Show(id, false);

  if (m_station) {
    // The members are filled before UpdateData(FALSE), which carries them to the controls. The
    // instrument-area flag is loaded for per-side stations only; for the others it stays 0.
    m_left.m_value = m_station->SearchLimitLeft();
    m_right.m_value = m_station->SearchLimitRight();
    m_up.m_value = m_station->SearchLimitUp();
    m_down.m_value = m_station->SearchLimitDown();
    m_wait.m_value = m_station->GetSearchWaitTime();
    m_pattern = m_station->IsSearchSpiral() ? 0 : 1;
    if (!m_station->SearchLimitsSymmetrical())
      m_useInstrumentArea = m_station->SearchControlledByTS() ? 1 : 0;
  }
  UpdateData(FALSE);
  return TRUE;
}

int CRoboticTSStatusDlgSearchTab::OnSetActive()
{
  // These two edits serve both layouts. With symmetrical limits they are the only angle edits
  // shown, and each value is later sent for both of its sides.
  Show(kDown, true);
  Show(kRight, true);
  if (m_station && m_station->CanSetSearchWaitTime()) {
    Show(kWaitTime, true);
    Show(kWaitLabel, true);
  }
  if (Symmetrical()) {
    for (UINT id : {kPatternLabel, kPatternButton0, kSidesLabel, kAboveBelowLabel})
      Show(id, true);
    // A sister-brand robotic station on its own link that is not using the remote controller
    // offers no choice of pattern, so only the button for pattern 0 is shown, without the radio
    // buttons.
    const bool sisterOwnSearch = m_station && m_station->IsMireloTS() && m_station->IsRobotic() &&
                                 !m_station->IsExternalLink() && !m_station->IsUseRC();
    if (!sisterOwnSearch)
      for (UINT id : {kPatternButton1, kPattern0, kPattern1})
        Show(id, true);
  } else {
    for (UINT id : {kLeft, kUp, kLeftLabel, kRightLabel, kUpLabel, kDownLabel, kReadLeft, kReadRight, kReadDown,
                    kReadUp, kUseInstrumentArea})
      Show(id, true);
  }
  // Showing a control does not settle whether it is enabled, so the rules are applied after the
  // layout is complete.
  ApplyCheckBoxRules();
  return 1;
}

void CRoboticTSStatusDlgSearchTab::ReadControls()
{
  // The page may have no window yet, and UpdateData needs one. In that case the members keep what
  // they already hold.
  if (m_hWnd)
    UpdateData(TRUE);
}

void CRoboticTSStatusDlgSearchTab::ApplyCheckBoxRules()
{
  // The box is read directly because a click arrives here without a data exchange. With
  // symmetrical limits the box is hidden and unchecked, so `clear` is true there.
  m_useInstrumentArea = IsDlgButtonChecked(kUseInstrumentArea) == BST_CHECKED ? 1 : 0;
  const bool clear = m_useInstrumentArea == 0;
  bool editsOn = false;
  // With the box clear, the angle edits are on unless the remote-controller search is chosen. On a
  // sister-brand station with that choice, pattern 0 enables them and pattern 1 disables them; on
  // other stations the pattern makes no difference.
  if (clear)
    editsOn = !SisterBrandChoosesRC() || m_pattern == 0;
  Enable(kDown, editsOn);
  Enable(kRight, editsOn);
  if (Symmetrical()) {
    for (UINT id : {kPattern0, kPattern1, kPatternButton1, kPatternButton0, kPatternLabel})
      Enable(id, clear);
    Enable(kSidesLabel, editsOn);
    Enable(kAboveBelowLabel, editsOn);
  } else {
    for (UINT id : {kReadLeft, kReadRight, kReadDown, kReadUp, kLeftLabel, kRightLabel, kUpLabel, kDownLabel, kLeft, kUp})
      Enable(id, clear);
  }
}

void CRoboticTSStatusDlgSearchTab::ChoosePattern(int pattern)
{
  // The member is set here as well as the radio button, because ApplyCheckBoxRules consults it
  // without a data exchange.
  m_pattern = pattern;
  // CheckRadioButton takes the lowest id of the group before the highest, and kPattern1 (15986) is
  // lower than kPattern0 (15987). The call keeps the radio buttons in step when a drawn button was
  // the one clicked.
  CheckRadioButton(kPattern1, kPattern0, pattern == 0 ? kPattern0 : kPattern1);
  if (SisterBrandChoosesRC())
    for (UINT id : {kDown, kRight, kPatternLabel, kAboveBelowLabel})
      Enable(id, pattern == 0);
}

// Copies the direction the instrument is pointing in into one limit of the window. The left and
// right buttons take the horizontal angle, the other two the vertical one. If the connection or
// the reading fails, the edit keeps its old value.
void CRoboticTSStatusDlgSearchTab::ReadFromInstrument(UINT button)
{
  if (!m_station)
    return;
  if (!m_station->CommsConnected())
    m_station->OpenComms(true);
  geo_hvd hvd{kUnset, kUnset, kUnset};
  // Opening the connection can fail, so the state is tested again before a reading is requested.
  if (!m_station->CommsConnected() || !m_station->ReadHV(hvd))
    return;
  // The casts give the conditional one common type, since horizontal and vertical edits are
  // different classes. An id other than the first three selects the upper limit.
  CAngleEdit& edit = button == kReadLeft    ? static_cast<CAngleEdit&>(m_left)
                     : button == kReadRight ? static_cast<CAngleEdit&>(m_right)
                     : button == kReadDown  ? static_cast<CAngleEdit&>(m_down)
                                            : static_cast<CAngleEdit&>(m_up);
  edit.m_value = button == kReadLeft || button == kReadRight ? hvd.h : hvd.v;
  edit.Refresh();
}

// ----- Track page ---------------------------------------------------------------------------------

CRoboticTSStatusDlgTrackTab::CRoboticTSStatusDlgTrackTab(CTotalStation* station, VU21GenericDlg* owner)
    : VU21TabDialog(IDD, owner), m_station(station)
{
}

void CRoboticTSStatusDlgTrackTab::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  // Only the controls are bound here, not their values; the chosen entries are read from the live
  // boxes when OK asks for them.
  DDX_Control(pDX, kSensitivity, m_sensitivity);
  DDX_Control(pDX, kSpeed, m_speed);
  DDX_Control(pDX, kLight, m_light);
}

BOOL CRoboticTSStatusDlgTrackTab::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  SetDlgItemText(kSensitivityLabel, Text(IDS_TRACK_SENSITIVITY));
  SetDlgItemText(kSpeedLabel, Text(IDS_TRACKING_SPEED));
  SetDlgItemText(kStatusLabel, Text(IDS_STATUS));
  SetDlgItemText(kLightLabel, Text(IDS_TRACKING_LIGHT));
  // Without a station each value is -1, which matches no entry and leaves the boxes unselected.
  // The light is turned into 1 or 0 to match the item data used below.
  const int sensitivity = m_station ? m_station->TrackingSensitivity() : -1;
  const int speed = m_station ? m_station->TrackingSpeed() : -1;
  const int light = m_station ? (m_station->TrackingIndicator() ? 1 : 0) : -1;
  Fill(m_sensitivity, {{IDS_LOW, 0}, {IDS_MEDIUM, 1}, {IDS_HIGH, 2}}, sensitivity);
  Fill(m_speed, {{IDS_SLOW, 0}, {IDS_MEDIUM, 1}, {IDS_FAST, 2}}, speed);
  Fill(m_light, {{IDS_ON, 1}, {IDS_OFF, 0}}, light);
  // The sister brand's own instruments track at their fixed sensitivity and speed.
  if (m_station && m_station->IsMireloTS() && !m_station->IsExternalLink())
    for (UINT id : {kSensitivity, kSpeed, kSensitivityLabel, kSpeedLabel})
      if (CWnd* item = GetDlgItem(static_cast<int>(id)))
        item->ShowWindow(SW_HIDE);
  return TRUE;
}

int CRoboticTSStatusDlgTrackTab::Sensitivity()
{
  return ChosenData(m_sensitivity);
}

int CRoboticTSStatusDlgTrackTab::Speed()
{
  return ChosenData(m_speed);
}

int CRoboticTSStatusDlgTrackTab::Light()
{
  return ChosenData(m_light);
}

// ----- The status dialog --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRoboticTSStatusDlg, CSensorStatusDlg)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_BN_CLICKED(CRoboticTSStatusDlg::kOk, &CRoboticTSStatusDlg::OnOK)
ON_BN_CLICKED(CRoboticTSStatusDlg::kCancel, &CRoboticTSStatusDlg::OnCancel)
ON_MESSAGE(PSM_NEW_POSITION, &CRoboticTSStatusDlg::OnPositionUpdate)
END_MESSAGE_MAP()

CRoboticTSStatusDlg::CRoboticTSStatusDlg(CTotalStation* station, CImplement* implement, CWnd* parent, UINT id)
    : CSensorStatusDlg(implement, IDD, parent, id), m_positionTab(this), m_searchTab(station, this),
      m_trackTab(station, this), m_station(station)
{
}

CRoboticTSStatusDlg::~CRoboticTSStatusDlg() = default;

CString CRoboticTSStatusDlg::InfoButtonString()
{
  return Text(IDS_TS_INFO);
}

void CRoboticTSStatusDlg::DoDataExchange(CDataExchange* pDX)
{
  CSensorStatusDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_pages);
  DDX_CoordinateControl(pDX, kCoordinate, m_coordinate);
}

BOOL CRoboticTSStatusDlg::OnInitDialog()
{
  CSensorStatusDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  m_pages.AddDialogToTab(&m_positionTab, Text(IDS_POSITION));
  // This is only the first status text. When fast positioning is already running, it stays until
  // the first position message replaces it.
  UINT status = m_station ? StatusText(*m_station) : tsstrings::kNotConnected;
  const bool robotic = m_station && m_station->IsRobotic();
  // The Search and Track pages exist for robotic stations only, and OnOK makes the same test
  // before it reads them.
  if (robotic) {
    m_pages.AddDialogToTab(&m_searchTab, Text(IDS_SEARCH));
    m_pages.AddDialogToTab(&m_trackTab, Text(IDS_TRACK));
    if (m_station->CommsConnected())
      status = IDS_NOT_TRACKING;
  }
  m_pages.Initialize(2, 0, 2, 2);
  // Ties the coordinate control to m_target, so later updates only change the point and refresh
  // the control.
  m_positionTab.InitialiseCoordinate(m_coordinate, &m_target);
  m_positionTab.SetDlgItemText(CRoboticTSStatusDlgPositionTab::kStatus, Text(status));
  if (m_station) {
    // From here on the station can notify this window. The flag records it, so that OnDestroy
    // detaches only what was attached.
    m_station->Attach(this);
    m_attached = true;
    if (!m_station->FastPositioningActive())
      OnPositionUpdate(0, 0);
  }
  return TRUE;
}

LRESULT CRoboticTSStatusDlg::OnPositionUpdate(WPARAM, LPARAM)
{
  // The message is used purely as a signal: its parameters are ignored and the current values are
  // fetched from the station.
  if (!m_station)
    return 0;
  m_target.SetGrid(TSPositionFields::ImplementTarget(*m_station, m_implement));
  m_coordinate.Refresh();
  // Starts as empty markers, so a field that is not filled in is passed on as having no value.
  geo_hvd hvd{kUnset, kUnset, kUnset};
  m_station->GetTargetHVD(&hvd);
  m_positionTab.ShowHVD(hvd);
  m_positionTab.SetDlgItemText(CRoboticTSStatusDlgPositionTab::kStatus, Text(StatusText(*m_station)));
  return 0;
}

bool CRoboticTSStatusDlg::Refuse(const CString& text, bool toSearch)
{
  V21MessageBox(L"", text, MB_OK | MB_ICONERROR, this);
  if (toSearch)
    m_pages.SetActiveTab(static_cast<unsigned>(m_pages.GetTabIndex(&m_searchTab)));
  // The constant result lets Validate report an error and fail in a single return statement.
  return false;
}

bool CRoboticTSStatusDlg::Validate(bool symmetrical)
{
  const CString limits = Text(IDS_LIMITS_NOT_VALID);
  const double right = m_searchTab.Right(), down = m_searchTab.Down();
  if (right == kUnset || down == kUnset)
    return Refuse(limits, false);
  // A symmetrical window reaches at most a quarter turn up or down and half a turn to each side.
  // An entry of 100 gons is about 1.570796 radians and passes, even if rounding puts it slightly
  // above; 100.1 gons is about 1.572367 and is refused.
  if (symmetrical && (down > kPi / 2 + kLimitSlack || right > kPi + kLimitSlack))
    return Refuse(limits, true);
  // The lower limit must not be the smaller angle: up 80 degrees with down 100 passes, the reverse
  // is refused, and equal values pass. Left and right are not compared with each other, so left
  // 350 with right 10 is accepted.
  if (!symmetrical && (m_searchTab.Left() == kUnset || m_searchTab.Up() == kUnset || down < m_searchTab.Up()))
    return Refuse(limits, true);
  const int wait = m_searchTab.WaitTime();
  // An empty field and a wait of 1 second are both refused; 2 is the first value accepted.
  if (wait == kNoWaitTime || wait < kMinimumWaitTime) {
    CString text;
    text.Format(Text(IDS_SEARCH_TIME).GetString(), L">= 2 sec.");
    return Refuse(text, true);
  }
  return true;
}

// Called from OnOK once the station is known to exist and validation has passed, so the station is
// dereferenced without a test.
void CRoboticTSStatusDlg::SendSymmetrical()
{
  VU21WaitCursor wait;
  CTotalStation& s = *m_station;
  const bool sister = s.IsMireloTS();
  // Any pattern other than 0, including -1 for none, counts as not spiral.
  const bool spiral = m_searchTab.Pattern() == 0;
  const double right = m_searchTab.Right(), down = m_searchTab.Down();
  const int seconds = m_searchTab.WaitTime();
  const int sensitivity = m_trackTab.Sensitivity(), speed = m_trackTab.Speed();
  const bool light = m_trackTab.Light() == 1;
  // The single value for each axis is compared with both stored sides. If the station holds 0.5
  // left and 0.6 right and the page says 0.6, the window counts as changed and both sides become
  // 0.6.
  const bool windowSame = spiral == s.IsSearchSpiral() && down == s.SearchLimitDown() && down == s.SearchLimitUp() &&
                          right == s.SearchLimitLeft() && right == s.SearchLimitRight();
  const bool waitSame = seconds == s.GetSearchWaitTime();
  // Sensitivity and speed are reported as unchanged for the sister brand, which keeps them from
  // being sent to it.
  const bool sensitivitySame = sister || sensitivity == s.TrackingSensitivity();
  const bool speedSame = sister || speed == s.TrackingSpeed();
  const bool lightSame = light == s.TrackingIndicator();
  // Returning before the stop below means that pressing OK without changes does not interrupt
  // tracking.
  if (windowSame && waitSame && sensitivitySame && speedSame && lightSame)
    return;
  // The state is remembered before stopping, because it decides at the end whether tracking is
  // started again. All settings go out between the stop and the restart.
  const bool tracking = s.FastPositioningActive();
  if (tracking)
    s.StopFastPositioning();
  if (!windowSame) {
    s.SetSearchWindow(right, right, down, down, spiral);
    s.SetSearchControlledByTS(m_searchTab.UseInstrumentArea());
  }
  if (!waitSame)
    s.SetSearchWaitTime(seconds);
  if (!sensitivitySame)
    s.SetTrackingSensitivity(sensitivity);
  if (!speedSame)
    s.SetTrackingSpeed(speed);
  if (!lightSame)
    s.SetTrackingIndicator(light);
  if (tracking)
    s.StartFastPositioning();
}

void CRoboticTSStatusDlg::SendPerSide()
{
  CTotalStation& s = *m_station;
  // The order is left, right, down, up. The pattern is fixed to spiral because the page shows no
  // pattern choice for per-side limits.
  s.SetSearchWindow(m_searchTab.Left(), m_searchTab.Right(), m_searchTab.Down(), m_searchTab.Up(), true);
  s.SetSearchWaitTime(m_searchTab.WaitTime());
  s.SetSearchControlledByTS(m_searchTab.UseInstrumentArea());
  if (!s.IsMireloTS()) {
    s.SetTrackingSensitivity(m_trackTab.Sensitivity());
    s.SetTrackingSpeed(m_trackTab.Speed());
  }
  s.SetTrackingIndicator(m_trackTab.Light() == 1);
}

void CRoboticTSStatusDlg::OnOK()
{
  // This exchanges the dialog's own controls only; the Search page is read separately through
  // ReadControls.
  UpdateData(TRUE);
  if (!m_station || !m_station->IsRobotic()) {
    CSensorStatusDlg::OnOK();
    return;
  }
  m_searchTab.ReadControls();
  const bool symmetrical = m_station->SearchLimitsSymmetrical();
  // Returning without calling the base class keeps the dialog open, so the user can correct the
  // entry.
  if (!Validate(symmetrical))
    return;
  if (symmetrical)
    SendSymmetrical();
  else
    SendPerSide();
  CSensorStatusDlg::OnOK();
}

void CRoboticTSStatusDlg::OnCancel()
{
  KillTimer(kTimer);
  CSensorStatusDlg::OnCancel();
}

void CRoboticTSStatusDlg::OnPaint()
{
  // Marks the whole client area as valid without drawing. If the area stayed invalid, Windows
  // would keep sending paint messages.
  ValidateRect(nullptr);
}

void CRoboticTSStatusDlg::OnDestroy()
{
  // Detaching comes before the base class handles the destruction, and clearing the flag prevents
  // a second detach.
  if (m_attached && m_station)
    m_station->Detach(this);
  m_attached = false;
  CSensorStatusDlg::OnDestroy();
}
