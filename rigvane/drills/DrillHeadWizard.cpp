/*
 * Runs a three-page wizard that edits one drill head: name, lengths and sensors first, then the
 * tilt pivot offsets, then the shaft offsets. The pages share a single head record owned by the
 * wizard, read it when they open and write to it through their back pointer. The machine file
 * supplies the starting record and the sheet's header data. Page changes go through GoToPage,
 * because the pivot page is skipped for a head that does not tilt. The sheet must be built before
 * it is run, and the back pointers set before a page opens.
 */
#include "rigvane/drills/DrillHeadWizard.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DistanceSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/RigvanePage.h"

namespace drill_head_wizard {

constexpr UINT kNullValue = 13713;  // "Null value not allowed"
constexpr UINT kIncomplete = 13651; // "Measurement information is not complete !"
// These two bits of the head's Flags decide the route through the wizard and which boxes are
// ticked; other bits are left alone.
constexpr WORD kTilts = 0x0001;
constexpr WORD kExtends = 0x0002;
// A mark that may sit on a row's data above the node number; SelectedData strips it.
constexpr DWORD kNotOnBusMark = 0x40000000;
// The length controls use this value for an empty field, so a real length of zero can still be
// entered. It is compared for exact equality.
constexpr double kEmpty = 2e-308;
constexpr const wchar_t* kAtlasCopco = L"Atlas Copco";

void Refuse(CWnd* page, UINT textId)
{
  V21MessageBoxB(0, textId, MB_OK | MB_ICONERROR, page);
}

// The page's control under a bitmap button (the button draws over it and follows it).
void Show(CWnd& page, UINT id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// Does nothing when the page's parent is not a property sheet.
void SetSheetTitle(CWnd& page, const wchar_t* title)
{
  if (auto* sheet = dynamic_cast<CPropertySheet*>(page.GetParent()))
    sheet->SetTitle(title);
}

void Enable(CWnd& page, UINT id, bool enabled)
{
  if (CWnd* item = page.GetDlgItem(static_cast<int>(id)))
    item->EnableWindow(enabled ? TRUE : FALSE);
}

// Returns 0 both when nothing is selected and for the "?" row, so 0 means no sensor. Row data of
// 0x40000005 yields node 5 once the mark is removed.
DWORD SelectedData(VU21ComboBox& list)
{
  const int index = list.GetSafeHwnd() ? list.GetCurSel() : -1;
  return index < 0 ? 0 : static_cast<DWORD>(list.GetItemData(index)) & ~kNotOnBusMark;
}

} // namespace drill_head_wizard

// ---- the feeder dimensions page ----

BEGIN_MESSAGE_MAP(CDrillFeederDimensionsDlg, CWizardPage)
ON_BN_CLICKED(CDrillFeederDimensionsDlg::kTilting, &CDrillFeederDimensionsDlg::OnTiltingClicked)
ON_BN_CLICKED(CDrillFeederDimensionsDlg::kExtending, &CDrillFeederDimensionsDlg::OnExtendingClicked)
ON_BN_CLICKED(CDrillFeederDimensionsDlg::kTiltConfigure, &CDrillFeederDimensionsDlg::OnTiltConfigure)
ON_BN_CLICKED(CDrillFeederDimensionsDlg::kExtensionConfigure,
              &CDrillFeederDimensionsDlg::OnExtensionConfigure)
ON_CBN_SELENDOK(CDrillFeederDimensionsDlg::kTiltList, &CDrillFeederDimensionsDlg::OnTiltSelected)
ON_CBN_SELENDOK(CDrillFeederDimensionsDlg::kExtensionList, &CDrillFeederDimensionsDlg::OnExtensionSelected)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDrillFeederDimensionsDlg::CDrillFeederDimensionsDlg(const CString& sensorInput, const CString& controlType)
    : CWizardPage(IDD, nullptr), m_sensorInput(sensorInput), m_controlType(controlType)
{
}

// After OnDestroy both pointers are null and these deletes have no effect.
CDrillFeederDimensionsDlg::~CDrillFeederDimensionsDlg()
{
  delete m_tiltConfigure;
  delete m_extensionConfigure;
}

// Attaches the controls to their members and, in the direction UpdateData asks for, moves the name
// and lengths between screen and members. The head record is not touched here.
void CDrillFeederDimensionsDlg::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_Text(pDX, static_cast<int>(kName), m_name);
  DDX_Control(pDX, static_cast<int>(kTilting), m_tilting);
  DDX_Control(pDX, static_cast<int>(kExtending), m_extending);
  DDX_V21ComboControl(pDX, static_cast<int>(kExtensionList), m_extensionList);
  DDX_V21ComboControl(pDX, static_cast<int>(kTiltList), m_tiltList);
  DDX_LengthControl(pDX, static_cast<int>(kTipLength), m_tipLength);
  DDX_LengthControl(pDX, static_cast<int>(kTopLength), m_topLength);
}

BOOL CDrillFeederDimensionsDlg::OnInitDialog()
{
  using namespace drill_head_wizard;
  // The base call comes first because the check boxes and lists used below need their windows
  // attached.
  CWizardPage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kNameLabel), L"Name:");
  SetDlgItemText(static_cast<int>(kTiltLabel), L"Tilt sensor:");
  SetDlgItemText(static_cast<int>(kExtensionLabel), L"Ext. sensor:");
  SetDlgItemText(static_cast<int>(kTilting), L"Tilting");
  SetDlgItemText(static_cast<int>(kExtending), L"Extending");
  SetDlgItemText(static_cast<int>(kFirstLengthLabel), L"Len (1)");
  SetDlgItemText(static_cast<int>(kSecondLengthLabel), L"Len (2)");
  XMLDrillHead& head = m_wizard->Head();
  m_name = head.Name;
  // A head of that make always tilts and extends.
  const bool fixedMake = m_controlType == kAtlasCopco;
  if (fixedMake)
    head.Flags |= kTilts | kExtends;
  m_tilting.SetCheck((head.Flags & kTilts) ? BST_CHECKED : BST_UNCHECKED);
  m_extending.SetCheck((head.Flags & kExtends) ? BST_CHECKED : BST_UNCHECKED);
  // The page's window can be created more than once in the life of the object, so buttons of an
  // earlier one are released before new ones are made.
  delete m_tiltConfigure;
  delete m_extensionConfigure;
  m_tiltConfigure = new VU21BitmapButton(this, kTiltConfigure, L"CONFIGURE", L"CONFIGURE", false);
  m_extensionConfigure = new VU21BitmapButton(this, kExtensionConfigure, L"CONFIGURE", L"CONFIGURE", false);
  // Both buttons start hidden; FillList and the selection handlers show them once a sensor row is
  // chosen.
  Show(*this, kTiltConfigure, false);
  Show(*this, kExtensionConfigure, false);
  if (fixedMake) {
    // With the boxes disabled, the two bits forced on above cannot be cleared by a click.
    Enable(*this, kTilting, false);
    Enable(*this, kExtending, false);
  }
  m_tipLength.m_value = head.HeadPivotToTip;
  m_topLength.m_value = head.HeadPivotToTopOfFrame;
  SetSheetTitle(*this, L"Feeder Dimensions");
  // The values were set in the members only; this brings them to the screen.
  UpdateData(FALSE);
  // SetCheck sends no click notification, so the handler is called directly to bring the extension
  // list and its button in line with the box.
  OnExtendingClicked();
  return TRUE;
}

// Fills the lists each time the page becomes active, since sensors may have come or gone. The
// selection is taken from the head record, not from what the list showed before.
BOOL CDrillFeederDimensionsDlg::OnSetActive()
{
  FillTiltSensorList(true);
  FillExtensionSensorList(true);
  // SetCurSel sends no selection message either, so the handlers that update the buttons and the
  // sensor placement are called by hand.
  OnTiltSelected();
  OnExtensionSelected();
  m_wizard->SetWizardButtons(PSWIZB_NEXT);
  return CWizardPage::OnSetActive();
}

// Rebuilds one sensor list from the bus. With initial set it selects the recorded node; otherwise
// it tries to keep the row the user had chosen. Online sensors are listed, and the recorded one is
// listed even when offline or absent, so opening the page does not lose the setting.
void CDrillFeederDimensionsDlg::FillList(VU21ComboBox& list, bool attitude, long recorded, bool initial,
                                         UINT configure)
{
  using namespace drill_head_wizard;
  if (!list.GetSafeHwnd())
    return;
  // Must be read before ResetContent, which discards the selection.
  const DWORD remembered = SelectedData(list);
  list.ResetContent();
  // Row 0 carries node 0 and stands for no sensor; the selection handlers rely on that by testing
  // for an index above 0.
  list.AddString(L"?", 0, 0);
  int select = 0;
  bool found = false;
  std::vector<vendrak::SensorInfo> sensors;
  if (attitude)
    m_wizard->Factory().GetAttitudeSensorInfoList(sensors);
  else
    m_wizard->Factory().GetDistanceSensorInfoList(sensors);
  for (const vendrak::SensorInfo& sensor : sensors) {
    const long node = sensor.nodeId;
    const bool isRecorded = node == recorded;
    found = found || isRecorded;
    // An offline sensor is left out unless it is the recorded one.
    if (!sensor.online && !isRecorded)
      continue;
    CString text;
    text.Format(L"%s(%02i)", platform::FromUtf8(sensor.type).GetString(), static_cast<int>(node));
    const int index = list.AddString(text, 0, static_cast<DWORD>(node));
    // With node 5 recorded and node 7 chosen by the user, an initial fill selects 5 and a later
    // refill selects 7.
    if (initial ? isRecorded : remembered == static_cast<DWORD>(node))
      select = index;
  }
  // The recorded node did not appear on the bus, so it gets a row with its number alone, such as
  // "(05)". It is selected only if no other row was, which keeps a choice the user has made.
  if (!found && recorded != 0) {
    CString text;
    text.Format(L"(%02i)", static_cast<int>(recorded));
    const int index = list.AddString(text, 0, static_cast<DWORD>(recorded));
    if (select == 0)
      select = index;
  }
  list.SetCurSel(select);
  Show(*this, configure, select != 0);
}

void CDrillFeederDimensionsDlg::FillTiltSensorList(bool initial)
{
  // The unsigned node passes through a signed 32-bit value, and the cast back to DWORD in FillList
  // restores it: 4294967295 becomes -1 and then 4294967295 again.
  const long recorded = static_cast<long>(static_cast<std::int32_t>(m_wizard->Head().TiltSensor.NodeID));
  FillList(m_tiltList, true, recorded, initial, kTiltConfigure);
}

void CDrillFeederDimensionsDlg::FillExtensionSensorList(bool initial)
{
  const long recorded = static_cast<long>(static_cast<std::int32_t>(m_wizard->Head().DistanceSensor.NodeID));
  FillList(m_extensionList, false, recorded, initial, kExtensionConfigure);
}

void CDrillFeederDimensionsDlg::OnTiltSelected()
{
  // The window test comes first because the list may not be attached yet; index 0 is the "?" row
  // and does not count as a choice.
  const bool chosen = m_tiltList.GetSafeHwnd() && m_tiltList.GetCurSel() > 0;
  drill_head_wizard::Show(*this, kTiltConfigure, chosen);
  CRigvanePage::SetSensorPlacement(kPlacementKey, chosen ? drill_head_wizard::SelectedData(m_tiltList) : 0);
}

void CDrillFeederDimensionsDlg::OnExtensionSelected()
{
  // The same key as the tilt sensor's: no key of its own is defined for the extension sensor.
  const bool chosen = m_extensionList.GetSafeHwnd() && m_extensionList.GetCurSel() > 0;
  drill_head_wizard::Show(*this, kExtensionConfigure, chosen);
  CRigvanePage::SetSensorPlacement(kPlacementKey,
                                   chosen ? drill_head_wizard::SelectedData(m_extensionList) : 0);
}

// The record's tilting bit does not change here; it is taken from the box in OnWizardNext.
void CDrillFeederDimensionsDlg::OnTiltingClicked()
{
  UpdateData(FALSE);
  Invalidate();
}

// Unlike the tilting box, this one writes its bit to the record at once. Clearing it keeps the
// rest: 0x0003 becomes 0x0001.
void CDrillFeederDimensionsDlg::OnExtendingClicked()
{
  XMLDrillHead& head = m_wizard->Head();
  const bool extends = m_extending.GetSafeHwnd() && m_extending.GetCheck() == BST_CHECKED;
  if (extends)
    head.Flags |= drill_head_wizard::kExtends;
  else
    head.Flags &= static_cast<WORD>(~drill_head_wizard::kExtends);
  drill_head_wizard::Enable(*this, kExtensionList, extends);
  drill_head_wizard::Enable(*this, kExtensionConfigure, extends);
}

void CDrillFeederDimensionsDlg::OnTiltConfigure()
{
  // Refills with initial off, so the list picks up changes on the bus while the user's choice is
  // kept.
  FillTiltSensorList(false);
}

void CDrillFeederDimensionsDlg::OnExtensionConfigure()
{
  FillExtensionSensorList(false);
}

// Checks the entries, writes them to the head record and picks the next page. A result of -1 keeps
// the wizard on this page after a refusal.
LRESULT CDrillFeederDimensionsDlg::OnWizardNext()
{
  using namespace drill_head_wizard;
  // Brings the typed name and lengths into the members, which the checks below read.
  UpdateData(TRUE);
  if (m_name.IsEmpty())
    return Refuse(this, kNullValue), -1;
  if (m_tipLength.m_value == kEmpty || m_topLength.m_value == kEmpty)
    return Refuse(this, kIncomplete), -1;
  XMLDrillHead& head = m_wizard->Head();
  head.HeadPivotToTip = m_tipLength.m_value;
  head.HeadPivotToTopOfFrame = m_topLength.m_value;
  head.Name = m_name;
  // Only a list with no selection at all is refused. The "?" row passes and stores node 0, so a
  // head may go without either sensor.
  if (m_tiltList.GetCurSel() < 0)
    return Refuse(this, kNullValue), -1;
  // Both bits are cleared and set again from the boxes while other bits survive: 0x0007 with only
  // tilting ticked becomes 0x0005.
  WORD flags = head.Flags & static_cast<WORD>(~(kTilts | kExtends));
  if (m_tilting.GetCheck() == BST_CHECKED)
    flags |= kTilts;
  if (m_extending.GetCheck() == BST_CHECKED)
    flags |= kExtends;
  head.Flags = flags;
  head.TiltSensor.NodeID = SelectedData(m_tiltList);
  head.TiltSensor.Termination = 0;
  head.DistanceSensor.NodeID = SelectedData(m_extensionList);
  head.DistanceSensor.Termination = 0;
  vendrak::CSensorFactory& bus = m_wizard->Factory();
  // The bus lookup uses the low byte of the node number. If no sensor is found, the descriptive
  // fields keep what the record already held.
  if (vendrak::CInclinometerSensor* sensor =
          bus.GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(head.TiltSensor.NodeID & 0xFF))) {
    head.TiltSensor.Name = platform::FromUtf8(sensor->GetName());
    head.TiltSensor.Type = platform::FromUtf8(sensor->GetType());
    head.TiltSensor.SerialNumber = sensor->GetSerialNumber();
    head.TiltSensor.FilterLevel = sensor->GetFilterLevel();
    head.TiltSensor.Orientation = sensor->GetOrientation();
  }
  if (vendrak::CDistanceSensor* sensor = bus.GetDistanceSensorByNodeID(
          static_cast<std::uint8_t>(head.DistanceSensor.NodeID & 0xFF), false)) {
    head.DistanceSensor.Name = platform::FromUtf8(sensor->GetName());
    head.DistanceSensor.Type = platform::FromUtf8(sensor->GetType());
  }
  // The page is chosen here, since a head without tilt has no pivot offsets to enter. The nonzero
  // result then keeps the sheet from also taking its automatic step.
  m_wizard->GoToPage((flags & kTilts) ? CDrillHeadWizard::kPivotOffsets : CDrillHeadWizard::kShaftOffsets);
  return 1;
}

LRESULT CDrillFeederDimensionsDlg::OnWizardBack()
{
  // This is the first page, so going back is refused.
  return -1;
}

void CDrillFeederDimensionsDlg::OnDestroy()
{
  delete m_tiltConfigure;
  // The pointers are cleared because the destructor, and OnInitDialog if the window is created
  // again, delete them too.
  m_tiltConfigure = nullptr;
  delete m_extensionConfigure;
  m_extensionConfigure = nullptr;
  CWizardPage::OnDestroy();
}

// ---- the two offsets pages ----

CDrillOffsetsPage::CDrillOffsetsPage(UINT templateId, const wchar_t* title)
    : CWizardPage(templateId, nullptr), m_title(title)
{
}

CDrillOffsetsPage::~CDrillOffsetsPage() = default;

void CDrillOffsetsPage::DoDataExchange(CDataExchange* pDX)
{
  CWizardPage::DoDataExchange(pDX);
  DDX_LengthControl(pDX, static_cast<int>(kFirst), m_first);
  DDX_LengthControl(pDX, static_cast<int>(kSecond), m_second);
}

BOOL CDrillOffsetsPage::OnInitDialog()
{
  CWizardPage::OnInitDialog();
  SetDlgItemText(static_cast<int>(kFirstLabel), L"Len (1)");
  SetDlgItemText(static_cast<int>(kSecondLabel), L"Len (2)");
  // First and Second are supplied by the derived page and refer straight to fields of the wizard's
  // record, so the same pair serves for loading here and for saving in Store.
  m_first.m_value = First();
  m_second.m_value = Second();
  drill_head_wizard::SetSheetTitle(*this, m_title);
  UpdateData(FALSE);
  return TRUE;
}

// Both lengths are checked before either is written, so a refused page leaves the record
// unchanged. The result tells the caller whether it may move on.
bool CDrillOffsetsPage::Store()
{
  UpdateData(TRUE);
  if (m_first.m_value == drill_head_wizard::kEmpty || m_second.m_value == drill_head_wizard::kEmpty) {
    drill_head_wizard::Refuse(this, drill_head_wizard::kIncomplete);
    return false;
  }
  First() = m_first.m_value;
  Second() = m_second.m_value;
  return true;
}

CDrillPivotOffsetsDlg::CDrillPivotOffsetsDlg() : CDrillOffsetsPage(IDD, L"Drill Pivot Offsets") {}

// The reference points into the wizard's record and must not outlive it; assigning through it
// changes the head directly.
double& CDrillPivotOffsetsDlg::First()
{
  return m_wizard->Head().TiltPivotOffsetX;
}
double& CDrillPivotOffsetsDlg::Second()
{
  return m_wizard->Head().TiltPivotOffset;
}

BOOL CDrillPivotOffsetsDlg::OnSetActive()
{
  m_wizard->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return CWizardPage::OnSetActive();
}

LRESULT CDrillPivotOffsetsDlg::OnWizardBack()
{
  m_wizard->GoToPage(CDrillHeadWizard::kDimensions);
  return 1;
}

LRESULT CDrillPivotOffsetsDlg::OnWizardNext()
{
  // A refused entry returns -1 and the page stays open with what was typed.
  if (!Store())
    return -1;
  m_wizard->GoToPage(CDrillHeadWizard::kShaftOffsets);
  return 1;
}

CDrillShaftOffsetsDlg::CDrillShaftOffsetsDlg() : CDrillOffsetsPage(IDD, L"Drill Shaft Offsets") {}

// CDrillMachine::UpdatePOIs uses this value with its sign turned, as the east component of the
// head vectors.
double& CDrillShaftOffsetsDlg::First()
{
  return m_wizard->Head().ShaftOffsetX;
}
double& CDrillShaftOffsetsDlg::Second()
{
  return m_wizard->Head().ShaftOffsetY;
}

BOOL CDrillShaftOffsetsDlg::OnSetActive()
{
  // Finish takes the place of Next, as no page follows.
  m_wizard->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return CWizardPage::OnSetActive();
}

LRESULT CDrillShaftOffsetsDlg::OnWizardBack()
{
  // Mirrors the choice made when leaving the dimensions page, so Back does not open a pivot page
  // that was skipped on the way in.
  const bool tilts = (m_wizard->Head().Flags & drill_head_wizard::kTilts) != 0;
  m_wizard->GoToPage(tilts ? CDrillHeadWizard::kPivotOffsets : CDrillHeadWizard::kDimensions);
  return 1;
}

// FALSE keeps the sheet open, so the user can complete a missing length.
BOOL CDrillShaftOffsetsDlg::OnWizardFinish()
{
  return Store() ? TRUE : FALSE;
}

// ---- the wizard ----

CDrillHeadWizard::CDrillHeadWizard(CXMLMachineFile& file, const CString& headName, CWnd* parent)
    : m_file(&file), m_parent(parent)
{
  // An empty name starts with a fresh head record. Otherwise the first head with that name is
  // copied; if none matches, the record stays fresh but the name asked for is still remembered.
  if (!headName.IsEmpty()) {
    XMLDrill drill;
    if (file.ExtractRecord(drill, 0))
      for (const XMLDrillHead& head : drill.Heads)
        if (head.Name == headName) {
          m_head = head;
          break;
        }
    m_headName = headName;
  }
  // Comes last because building the sheet reads the file and parent set above.
  BuildSheet();
}

// Copies the data but not the sheet: pages point back to the wizard that owns them, so the copy
// builds its own set.
CDrillHeadWizard::CDrillHeadWizard(const CDrillHeadWizard& other)
    : m_file(other.m_file), m_parent(other.m_parent), m_head(other.m_head), m_headName(other.m_headName),
      m_factory(other.m_factory)
{
  BuildSheet();
}

CDrillHeadWizard& CDrillHeadWizard::operator=(const CDrillHeadWizard& other)
{
  // Without this test, assigning a wizard to itself would tear down its sheet and build it anew.
  if (this == &other)
    return *this;
  m_file = other.m_file;
  m_parent = other.m_parent;
  m_head = other.m_head;
  m_headName = other.m_headName;
  m_factory = other.m_factory;
  BuildSheet();
  return *this;
}

CDrillHeadWizard::~CDrillHeadWizard()
{
  // The window is closed while the sheet and page objects still exist, before the members are
  // released.
  if (m_sheet && m_sheet->GetSafeHwnd())
    m_sheet->DestroyWindow();
}

// Creates the sheet and its three pages from scratch, dropping an earlier set. It is shared by the
// constructors and the assignment.
void CDrillHeadWizard::BuildSheet()
{
  if (m_sheet && m_sheet->GetSafeHwnd())
    m_sheet->DestroyWindow();
  // The sheet holds plain pointers to its pages, so the old sheet goes before the assignments
  // below delete the old pages.
  m_sheet.reset();
  XMLMachine header;
  m_file->ExtractHeader(header, 0);
  m_sheet = std::make_unique<CWizardSheet>();
  m_dimensions =
      std::make_unique<CDrillFeederDimensionsDlg>(header.CurrentSensorInput, header.CurrentControlType);
  m_pivot = std::make_unique<CDrillPivotOffsetsDlg>();
  m_shaft = std::make_unique<CDrillShaftOffsetsDlg>();
  // Page handlers use this pointer without testing it, so it is set before the sheet can open.
  m_dimensions->m_wizard = this;
  m_pivot->m_wizard = this;
  m_shaft->m_wizard = this;
  // The order of adding gives the pages their indexes, which must agree with kDimensions,
  // kPivotOffsets and kShaftOffsets as used by GoToPage.
  for (CPropertyPage* page :
       std::initializer_list<CPropertyPage*>{m_dimensions.get(), m_pivot.get(), m_shaft.get()}) {
    page->m_psp.dwFlags &= ~PSP_HASHELP;
    m_sheet->AddPage(page);
  }
  m_sheet->SetWizardMode();
  m_sheet->m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_sheet->m_psh.dwFlags &= ~PSH_HASHELP;
  m_sheet->m_pParentWnd = m_parent;
}

// In wizard mode a completed sheet ends with ID_WIZFINISH; callers get IDOK for it, and other
// results, such as cancel, pass through unchanged.
INT_PTR CDrillHeadWizard::RunWizard()
{
  const INT_PTR result = m_sheet->DoModal();
  return result == ID_WIZFINISH ? IDOK : result;
}

void CDrillHeadWizard::GoToPage(int index)
{
  // Requests outside the three pages, or made while the sheet has no window, are ignored.
  if (m_sheet && m_sheet->GetSafeHwnd() && index >= kDimensions && index <= kShaftOffsets)
    m_sheet->SetActivePage(index);
}

void CDrillHeadWizard::SetWizardButtons(DWORD flags)
{
  // The message is posted, not sent, so it takes effect after the page change in progress has
  // finished; the pages call this from OnSetActive.
  if (m_sheet && m_sheet->GetSafeHwnd())
    m_sheet->PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

// Uses the wizard's own factory if one is set, and otherwise the shared instance.
vendrak::CSensorFactory& CDrillHeadWizard::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}
