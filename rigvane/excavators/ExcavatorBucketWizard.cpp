/*
 * Builds a new excavator attachment, or edits a named one, in a wizard of four pages. The pages
 * share one working copy, m_attachment, which the constructor fills from the machine file and the
 * pages change; this code reads the file but does not write it. Next and Back return -1 to stop
 * the sheet's own step and move through GoToPage and GoBack instead, because the type chosen on
 * the first page decides the route. The vertical page comes before the base page, as the angle is
 * calculated from the working copy with the offset set there.
 */
#include "rigvane/excavators/ExcavatorBucketWizard.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/setup/CalibrationPageSupport.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RigvanePage.h"

#include <cmath>
#include <cstdint>
#include <vector>

using namespace bucket_wizard;

namespace {

// Stands for an empty edit field. Empty compares it exactly, so 0 is a value that was entered.
constexpr double kUnset = 2e-308;
constexpr double kPi = 3.14159265358979323846;

CString TextOr(UINT id, const wchar_t* builtIn)
{
  // A text that the string table does not supply is replaced by the built-in one, so labels and
  // titles do not end up blank.
  CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

void Show(CWnd& page, UINT id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void SetTitle(CPropertyPage& page, UINT id, const wchar_t* builtIn)
{
  if (CPropertySheet* sheet = dynamic_cast<CPropertySheet*>(page.GetParent()))
    sheet->SetTitle(TextOr(id, builtIn));
}

// A hidden "Calibrate..." button.
VU21BitmapButton* CalibrateButton(CWnd* page)
{
  auto* button = gnss_page::TextButton(page, kCalibrate, TextOr(kCalibrateText, L"Calibrate..."));
  Show(*page, kCalibrate, false);
  return button;
}

bool Ask(CWnd* page, UINT textId)
{
  return V21MessageBoxB(kCaption, textId, MB_OKCANCEL | MB_ICONINFORMATION, page) == IDOK;
}

void Refuse(CWnd* page, UINT textId)
{
  V21MessageBoxB(kCaption, textId, MB_ICONSTOP, page);
}

bool Empty(double value) { return value == kUnset; }

// Entries of the attachment types, in the combo's order: text id, built-in text, type bits.
struct TypeEntry {
  UINT text;
  const wchar_t* builtIn;
  WORD bits;
};
// The bits combine: 9 for the inverted tilting bucket is 8 for inverted plus 1 for tilting. Code
// that asks for a property therefore tests single bits, while the search for a stored type
// compares the whole masked value.
constexpr TypeEntry kTypes[] = {{14017, L"Standard bucket", 0},
                                {14072, L"Tilting bucket", 1},
                                {14319, L"Tilting/rotating bucket", 5},
                                {14895, L"Inverted/tilting bucket", 9},
                                {14295, L"Inverted bucket (shovel)", 8},
                                {14294, L"Clamshell bucket", 16},
                                {14066, L"Trapezoidal bucket", 32},
                                {14886, L"Grinding Wheel", 128}};

} // namespace

// ---- shared helpers ----

bool bucket_wizard::HubInput(const CString& sensorInput)
{
  return sensorInput == L"Vendrak" || sensorInput == L"DOSTREL-SLR4" || sensorInput == L"Pindlow";
}

double bucket_wizard::NormalizeAngle(double angle)
{
  // At most one full turn is corrected, which is enough for inputs between -3 pi and 3 pi: 3.5
  // becomes about -2.783, and pi itself stays.
  if (angle > kPi)
    angle -= 2 * kPi;
  if (angle < -kPi)
    angle += 2 * kPi;
  return angle;
}

CPagePicture::~CPagePicture()
{
  // The pages do not release their picture when their window is destroyed, so the last one loaded
  // is freed here.
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

void CPagePicture::Load(CWnd& page, int bitmapId)
{
  // A page can load several pictures in its life, as the first page does at each change of type,
  // so the previous one is released first.
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  m_bitmapId = bitmapId;
  SetupPagePicture(page, kPicture, bitmapId, m_memDC, m_bitmap, m_oldBitmap, m_rect);
  // The rectangle is passed to the setup call above, so the area is invalidated after it.
  page.InvalidateRect(&m_rect);
}

void CPagePicture::Paint(CWnd& page)
{
  // Creating the paint object validates the window, so it must exist even without a picture; the
  // background is then filled alone.
  CPaintDC dc(&page);
  CBrush background(VU21GenericDlg::GetBkColor());
  dc.FillRect(&m_rect, &background);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_rect);
}

// ---- the wizard ----

CBucketWizard::CBucketWizard(CXMLMachineFile& file, const CString& name, CWnd* parent) : m_name(name), m_file(file)
{
  // An empty name means a new attachment, and the copy keeps its default values. A name that is
  // not found in the record leaves it the same way.
  if (!name.IsEmpty()) {
    XMLExcavator excavator;
    if (m_file.ExtractRecord(excavator))
      for (const XMLExcavatorAttachment& attachment : excavator.Attachments)
        if (attachment.Name == name) {
          m_attachment = attachment;
          break;
        }
  }
  XMLMachine header;
  if (m_file.ExtractHeader(header, 0)) {
    m_positionInput = header.CurrentPositionInput;
    m_controlType = header.CurrentControlType;
    m_sensorInput = header.CurrentSensorInput;
  }
  m_dimensions.m_sensorInput = m_sensorInput;
  // Narrower than HubInput: with "Pindlow" sensors can be read, but the first page lists none from
  // the hub.
  m_dimensions.m_hub = m_sensorInput == L"Vendrak" || m_sensorInput == L"DOSTREL-SLR4";
  m_dimensions.m_newAttachment = name.IsEmpty();

  m_dimensions.m_wizard = this;
  m_rotation.m_wizard = this;
  m_vertical.m_wizard = this;
  m_base.m_wizard = this;
  // The order here sets the page indices 0 to 3 that GoToPage, the history and the page constants
  // rely on; a page added or moved must be matched there.
  for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&m_dimensions, &m_rotation, &m_vertical, &m_base}) {
    page->m_psp.dwFlags &= ~PSP_HASHELP;
    m_sheet.AddPage(page);
  }
  m_sheet.SetWizardMode();
  m_sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  m_sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  m_sheet.m_pParentWnd = parent;
}

CBucketWizard::~CBucketWizard()
{
  // This body runs before the members are destroyed, so a sheet window that is still open goes
  // while its page objects exist.
  if (m_sheet.GetSafeHwnd())
    m_sheet.DestroyWindow();
}

INT_PTR CBucketWizard::DoModal()
{
  const INT_PTR result = m_sheet.DoModal();
  // The sheet ends with its own Finish code, which is turned into IDOK so that callers can treat
  // the wizard like an ordinary dialog; other results pass unchanged.
  return result == ID_WIZFINISH ? IDOK : result;
}

int CBucketWizard::ActiveIndex() const
{
  return m_sheet.GetSafeHwnd() ? m_sheet.GetActiveIndex() : 0;
}

void CBucketWizard::GoToPage(int index)
{
  if (index < 0 || index >= static_cast<int>(m_history.size()))
    return;
  // Notes for the target page which page it was entered from, before the activation changes the
  // active index. Without a rotator the route goes from page 0 to 2 and entry 2 holds 0, so Back
  // skips the rotation page; with one, entry 1 holds 0 and entry 2 holds 1.
  m_history[static_cast<std::size_t>(index)] = ActiveIndex();
  m_sheet.SetActivePage(index);
}

void CBucketWizard::GoBack()
{
  const int active = ActiveIndex();
  if (active >= 0 && active < static_cast<int>(m_history.size()))
    m_sheet.SetActivePage(m_history[static_cast<std::size_t>(active)]);
}

void CBucketWizard::SetWizardButtons(DWORD flags)
{
  // Posted and not sent, so the sheet handles it after the page's activation, from which it is
  // called, has finished.
  if (m_sheet.GetSafeHwnd())
    m_sheet.PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

vendrak::CSensorFactory& CBucketWizard::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}

DWORD CBucketWizard::BucketSensorNodeId(const XMLExcavator& excavator, const XMLExcavatorAttachment& attachment)
{
  return (attachment.Flags & kOwnTiltSensor) ? attachment.TiltSensor.NodeID : excavator.BucketSensor.NodeID;
}

XMLExcavator CBucketWizard::Excavator() const
{
  XMLExcavator excavator;
  // The result is not tested: if the file has no excavator record, the caller gets one with
  // default values. Every call reads the file again, so callers that need several fields keep the
  // returned copy.
  m_file.ExtractRecord(excavator);
  return excavator;
}

bool CBucketWizard::SensorOnline(DWORD node) const
{
  // Node 0 means no sensor, and an id above 0xFF would be cut by the cast below to the id of
  // another node.
  if (!HubInput(m_sensorInput) || node == 0 || node > 0xFF)
    return false;
  vendrak::CInclinometerSensor* sensor = Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node));
  return sensor && sensor->IsOnline();
}

bool CBucketWizard::MeasuringSensorsOnline() const
{
  const XMLExcavator excavator = Excavator();
  if (!SensorOnline(excavator.BucketSensor.NodeID))
    return false;
  // The linkage of a bucket sensor on the dogbone closes through the stick's pitch as well,
  // unless the attachment's own tilt sensor gives the angle.
  constexpr WORD kDogbone = 0x0001;
  // The stick drops out just when the attachment is both tilting and has its own sensor. With one
  // of the two bits missing, a dogbone machine needs the stick sensor online as well.
  const bool stickUsed = (excavator.Flags & kDogbone) &&
                         (m_attachment.Flags & (kTilting | kOwnTiltSensor)) != (kTilting | kOwnTiltSensor);
  return !stickUsed || SensorOnline(excavator.StickSensor.NodeID);
}

double CBucketWizard::AttachmentAngle() const
{
  const XMLExcavator excavator = Excavator();
  // A sensor that is offline or cannot be read counts as 0, so an angle is returned in any case
  // and does not tell whether it was measured. The pages ask MeasuringSensorsOnline for that when
  // they are activated.
  double stick = 0.0, bucket = 0.0;
  if (HubInput(m_sensorInput)) {
    const auto pitch = [this](DWORD node, double& value) {
      if (!SensorOnline(node))
        return;
      float read = 0.0f;
      // SensorOnline has just found a sensor for this node, which is why the pointer is used
      // without another test. The separate variable keeps the 0 when the read fails.
      if (Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node))->GetRollCompensatedPitch(read))
        value = read;
    };
    pitch(excavator.StickSensor.NodeID, stick);
    pitch(excavator.BucketSensor.NodeID, bucket);
  }
  return CXMLMachineFile::CalculateExcavatorAttachmentAngle(excavator, m_attachment, bucket, stick);
}

// ---- Dimensions ----

BEGIN_MESSAGE_MAP(CExcavatorBucketDimensionsDlg, CWizardPage)
ON_CBN_SELENDOK(CExcavatorBucketDimensionsDlg::kType, &CExcavatorBucketDimensionsDlg::OnTypeChanged)
ON_CBN_SELENDOK(CExcavatorBucketDimensionsDlg::kSensor, &CExcavatorBucketDimensionsDlg::OnSensorChanged)
ON_CBN_DROPDOWN(CExcavatorBucketDimensionsDlg::kSensor, &CExcavatorBucketDimensionsDlg::OnSensorDropDown)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorBucketDimensionsDlg::CExcavatorBucketDimensionsDlg() : CWizardPage(IDD, nullptr) {}

CExcavatorBucketDimensionsDlg::~CExcavatorBucketDimensionsDlg()
{
  delete m_configureButton;
}

void CExcavatorBucketDimensionsDlg::DoDataExchange(CDataExchange* dx)
{
  CWizardPage::DoDataExchange(dx);
  DDX_Control(dx, kType, m_type);
  DDX_Control(dx, kSensor, m_sensor);
  DDX_Text(dx, kName, m_name);
  DDX_LengthControl(dx, kWidth, m_width);
  DDX_LengthControl(dx, kLength, m_length);
  DDX_LengthControl(dx, kTiltPivot, m_tiltPivot);
  DDX_LengthControl(dx, kWheelDiameter, m_wheelDiameter);
  DDX_SignedDegreesControl(dx, kSideAngle, m_sideAngle);
}

BOOL CExcavatorBucketDimensionsDlg::OnInitDialog()
{
  const XMLExcavatorAttachment& copy = m_wizard->m_attachment;
  // The values are set before the base call, which runs the data exchange and so puts them into
  // the controls.
  m_name = copy.Name;
  m_width.m_value = copy.Width;
  m_length.m_value = copy.Length;
  m_tiltPivot.m_value = copy.TiltPivotOffset;
  m_sideAngle.m_value = copy.SideAngle;
  m_wheelDiameter.m_value = copy.WheelDiameter;
  CWizardPage::OnInitDialog();
  // Strings 14211, 14224, 14523 and 14617 of this library hold other texts: those labels are
  // built in, the sensor label is the hitch page's "Sensor ID".
  SetDlgItemText(kNameLabel, L"Name :");
  SetDlgItemText(kTypeLabel, L"Type:");
  SetDlgItemText(kTiltPivotLabel, L"Len (3)");
  gnss_page::SetLabels(*this, {{kWidthLabel, 14225}, {kLengthLabel, 14207}, {kWheelLabel, 14524},
                               {kSideAngleLabel, 14792}, {kSensorLabel, 13904}});
  m_type.ResetContent();
  for (const TypeEntry& type : kTypes)
    m_type.AddString(TextOr(type.text, type.builtIn), 0, type.bits);
  // The standard bucket is the fallback: stored type bits that match no entry leave it selected.
  m_type.SetCurSel(0);
  for (int i = 0; i < m_type.GetCount(); ++i)
    if (static_cast<WORD>(m_type.GetItemData(i)) == (copy.Flags & kTypeMask))
      m_type.SetCurSel(i);
  delete m_configureButton;
  m_configureButton = new VU21BitmapButton(this, kConfigure, L"CONFIGURE", L"CONFIGURE", false);
  Show(*this, kConfigure, false);
  SetTitle(*this, kTitle, L"Excavator Attachment Setup");
  UpdateData(FALSE);
  ApplyType();
  return TRUE;
}

BOOL CExcavatorBucketDimensionsDlg::OnSetActive()
{
  FillSensorCombo(true);
  SetTitle(*this, kTitle, L"Excavator Attachment Setup");
  // A clamshell bucket has no calibration pages, so the wizard ends here with Finish.
  // OnTypeChanged sets the buttons by the same rule when the type changes on the open page.
  m_wizard->SetWizardButtons(TypeBits() == kClamshell ? PSWIZB_FINISH : PSWIZB_NEXT);
  RecordPlacement();
  return CWizardPage::OnSetActive();
}

WORD CExcavatorBucketDimensionsDlg::TypeBits()
{
  // Counts as the standard bucket while the combo has no window or selection.
  const int selection = m_type.GetSafeHwnd() ? m_type.GetCurSel() : -1;
  return selection < 0 ? 0 : static_cast<WORD>(m_type.GetItemData(selection));
}

void CExcavatorBucketDimensionsDlg::ApplyType()
{
  const WORD type = TypeBits();
  // All optional controls are hidden first, so that each branch below shows just its own and
  // nothing is left over from the previous type.
  for (UINT id : {kTiltPivot, kWheelDiameter, kSideAngle, kTiltPivotLabel, kWheelLabel, kSideAngleLabel, kSensorLabel,
                  kSensor, kConfigure})
    Show(*this, id, false);
  int bitmap = type == kClamshell ? kClamshellBitmap : kStandardBitmap;
  if (type & (kRotator | kTilting)) {
    // The tilting and rotating type carries both bits, so the rotator is asked first for its
    // picture. The inverted tilting type also comes through here, while the plain inverted one
    // matches no branch and keeps the standard picture.
    bitmap = (type & kRotator) ? kRotatingBitmap : kTiltingBitmap;
    for (UINT id : {kTiltPivot, kTiltPivotLabel, kSensor, kSensorLabel})
      Show(*this, id, true);
    Show(*this, kConfigure, m_sensor.GetSafeHwnd() && m_sensor.GetCurSel() > 0);
  } else if (type & kGrindingWheel) {
    bitmap = kWheelBitmap;
    Show(*this, kWheelDiameter, true);
    Show(*this, kWheelLabel, true);
  } else if (type & kTrapezoidal) {
    bitmap = kTrapezoidalBitmap;
    Show(*this, kSideAngle, true);
    Show(*this, kSideAngleLabel, true);
  }
  m_picture.Load(*this, bitmap);
}

void CExcavatorBucketDimensionsDlg::OnTypeChanged()
{
  UpdateData(TRUE);
  m_wizard->SetWizardButtons(TypeBits() == kClamshell ? PSWIZB_FINISH : PSWIZB_NEXT);
  ApplyType();
}

void CExcavatorBucketDimensionsDlg::FillSensorCombo(bool fromRecord)
{
  using namespace excavator_sensors;
  const long stored = static_cast<long>(static_cast<std::int32_t>(m_wizard->m_attachment.TiltSensor.NodeID));
  // Read before the combo is cleared: it is the choice to select again when the list is refreshed
  // while the user works on the page.
  const DWORD noted = SelectedNode(m_sensor);
  ClearToNone(m_sensor);
  bool onHub = false;
  // The hub's inclinometers are offered too: without them a new tilting bucket could name no
  // sensor.
  if (m_hub) {
    std::vector<vendrak::SensorInfo> sensors;
    m_wizard->Factory().GetAttitudeSensorInfoList(sensors);
    for (const vendrak::SensorInfo& sensor : sensors) {
      const int node = sensor.nodeId;
      const bool isStored = stored == node;
      // Disabled sensors are skipped, except for the one the attachment already stores, so that
      // opening the page does not lose it.
      if (node == 0 || (!sensor.enabled && !isStored))
        continue;
      onHub = onHub || isStored;
      AddHubEntry(m_sensor, node, fromRecord ? isStored : noted == static_cast<DWORD>(node));
    }
  }
  if (!onHub)
    AddStoredEntry(m_sensor, stored);
  if (m_sensor.GetCurSel() < 0)
    m_sensor.SetCurSel(0);
  const bool sensorShown = (TypeBits() & (kTilting | kRotator)) != 0;
  Show(*this, kConfigure, sensorShown && m_sensor.GetCurSel() > 0);
}

void CExcavatorBucketDimensionsDlg::RecordPlacement()
{
  const DWORD node = excavator_sensors::SelectedNode(m_sensor);
  CRigvanePage::SetSensorPlacement(excavator_sensors::kTiltBucket, node);
}

void CExcavatorBucketDimensionsDlg::OnSensorChanged()
{
  RecordPlacement();
  Show(*this, kConfigure, excavator_sensors::SelectedNode(m_sensor) != 0);
}

void CExcavatorBucketDimensionsDlg::OnSensorDropDown()
{
  FillSensorCombo(false);
}

// Always returns true, so that a caller can show the message and leave in one statement, with the
// comma expression supplying the value that keeps the page.
bool CExcavatorBucketDimensionsDlg::Stay(UINT textId)
{
  Refuse(this, textId);
  return true;
}

LRESULT CExcavatorBucketDimensionsDlg::OnWizardNext()
{
  UpdateData(TRUE);
  const WORD type = TypeBits();
  if (m_name.IsEmpty())
    return Stay(kNullValue), -1;
  // The side angle is demanded of the trapezoidal bucket alone; other types hide the field, so the
  // user could not fill it in.
  if (Empty(m_width.m_value) || Empty(m_length.m_value) || ((type & kTrapezoidal) && Empty(m_sideAngle.m_value)))
    return Stay(kIncomplete), -1;
  const XMLExcavator excavator = m_wizard->Excavator();
  // Names are compared for a new attachment alone, because an edited one would clash with its own
  // entry in the record.
  if (m_newAttachment)
    for (const XMLExcavatorAttachment& other : excavator.Attachments)
      if (other.Name == m_name)
        return Stay(kDuplicateName), -1;
  const bool tilting = (type & kTilting) != 0;
  // The "?" entry has index 0 and is accepted, so a tilting bucket may be set up without a sensor,
  // but not without its pivot length.
  if (tilting && (m_sensor.GetCurSel() < 0 || Empty(m_tiltPivot.m_value)))
    return Stay(kNullValue), -1;

  // All checks lie above this point, so a refused Next leaves the working copy unchanged.
  XMLExcavatorAttachment& copy = m_wizard->m_attachment;
  copy.Name = m_name;
  copy.Width = m_width.m_value;
  copy.Length = m_length.m_value;
  // The empty mark must not get into the record, so an empty field keeps the value the copy
  // already has. The same holds for the wheel diameter.
  if (!Empty(m_sideAngle.m_value))
    copy.SideAngle = m_sideAngle.m_value;
  if (!Empty(m_wheelDiameter.m_value))
    copy.WheelDiameter = m_wheelDiameter.m_value;
  copy.TiltPivotOffset = 0.0;
  // Saved before the node is cleared, because the branch for tilting types may put the whole
  // record back.
  const XMLInclinometer previous = copy.TiltSensor;
  copy.TiltSensor.NodeID = 0;
  copy.Flags = static_cast<WORD>((copy.Flags & kKeptBits) | type);
  if (tilting) {
    copy.Flags |= kOwnTiltSensor;
    copy.TiltPivotOffset = m_tiltPivot.m_value;
    const DWORD node = excavator_sensors::SelectedNode(m_sensor);
    // A chosen node the hub does not offer now (offline, or another input) is kept, with the
    // rest of its stored record.
    if (node != 0 && node == (previous.NodeID & excavator_sensors::kDataMask))
      copy.TiltSensor = previous;
    if (node != 0)
      copy.TiltSensor.NodeID = node;
    // If the hub supplies a sensor, its own data replace whatever was restored above. With another
    // input, or an unknown node, the restored record or the bare node id remains.
    vendrak::CInclinometerSensor* sensor =
        (node != 0 && node <= 0xFF && m_sensorInput == L"Vendrak")
            ? m_wizard->Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node))
            : nullptr;
    if (sensor) {
      // The sensor's configuration as the hub holds it, also when it has not been read yet.
      sensor->SyncConfig();
      copy.TiltSensor.Name = CString(sensor->GetName().c_str());
      copy.TiltSensor.Type = CString(sensor->GetType().c_str());
      copy.TiltSensor.NodeID = sensor->GetNodeID();
      copy.TiltSensor.SerialNumber = sensor->GetSerialNumber();
      copy.TiltSensor.FilterLevel = sensor->GetFilterLevel();
      copy.TiltSensor.Orientation = sensor->GetOrientation();
      copy.TiltSensor.Termination = 0;
    }
  }
  // Types with a rotator pass through the rotation page first, others go straight to the vertical
  // one. The -1 stops the sheet from stepping to the next page by itself.
  m_wizard->GoToPage((copy.Flags & kRotator) ? CBucketWizard::kRotation : CBucketWizard::kVertical);
  return -1;
}

// Serves the clamshell, the one type for which this page offers Finish. It repeats the checks of
// OnWizardNext that apply to it, and FALSE keeps the wizard open.
BOOL CExcavatorBucketDimensionsDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  if (m_name.IsEmpty())
    return Stay(kNullValue), FALSE;
  if (Empty(m_width.m_value) || Empty(m_length.m_value))
    return Stay(kIncomplete), FALSE;
  if (m_newAttachment)
    for (const XMLExcavatorAttachment& other : m_wizard->Excavator().Attachments)
      if (other.Name == m_name)
        return Stay(kDuplicateName), FALSE;
  XMLExcavatorAttachment& copy = m_wizard->m_attachment;
  copy.Name = m_name;
  copy.Width = m_width.m_value;
  copy.Length = m_length.m_value;
  // Values of a previous type are reset, and the flags are replaced and not merged, so an
  // attachment changed into a clamshell keeps no tilt sensor or other earlier bits.
  copy.SideAngle = 0.0;
  copy.TiltPivotOffset = 0.0;
  copy.TiltSensor.NodeID = 0;
  copy.Flags = TypeBits();
  return TRUE;
}

void CExcavatorBucketDimensionsDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorBucketDimensionsDlg::OnDestroy()
{
  // The button goes before its parent window is torn down, and the null pointer makes the
  // destructor's delete harmless.
  delete m_configureButton;
  m_configureButton = nullptr;
  CWizardPage::OnDestroy();
}

// ---- Rotation ----

BEGIN_MESSAGE_MAP(CExcavatorBucketCalRotationDlg, CWizardPage)
ON_BN_CLICKED(bucket_wizard::kCalibrate, &CExcavatorBucketCalRotationDlg::OnCalibrate)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorBucketCalRotationDlg::CExcavatorBucketCalRotationDlg() : CWizardPage(IDD, nullptr) {}

CExcavatorBucketCalRotationDlg::~CExcavatorBucketCalRotationDlg()
{
  delete m_calibrateButton;
}

void CExcavatorBucketCalRotationDlg::DoDataExchange(CDataExchange* dx)
{
  CWizardPage::DoDataExchange(dx);
  DDX_Control(dx, kSensor, m_sensor);
  DDX_LengthControl(dx, kPivotOffset, m_pivotOffset);
  DDX_SignedDegreesControl(dx, kAngle, m_angle);
}

BOOL CExcavatorBucketCalRotationDlg::OnInitDialog()
{
  m_pivotOffset.m_value = m_wizard->m_attachment.RotatorPivotOffset;
  // The field shows a live reading and not a stored value, so it starts empty.
  m_angle.m_value = kUnset;
  CWizardPage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kPivotLabel, kPivotText}, {kAngleLabel, kAngleText}, {kSensorLabel, kSensorText}});
  SetDlgItemText(kInverted, TextOr(kInvertedText, L"Inverted"));
  CheckDlgButton(kInverted, (m_wizard->m_attachment.Flags & kRotatorSensorInverted) ? BST_CHECKED : BST_UNCHECKED);
  delete m_calibrateButton;
  m_calibrateButton = CalibrateButton(this);
  m_picture.Load(*this, kBitmap);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CExcavatorBucketCalRotationDlg::OnSetActive()
{
  excavator_sensors::ClearToNone(m_sensor);
  m_sensor.SetCurSel(0);
  m_angle.m_value = kUnset;
  Show(*this, kCalibrate, false);
  SetTitle(*this, kTitle, L"Calibrate Bucket Rotator");
  m_wizard->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // An earlier timer is stopped first, so the flag describes the one started here.
  StopTimer();
  m_timerRunning = SetTimer(kTimer, m_wizard->TimerPeriod(), nullptr) != 0;
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

BOOL CExcavatorBucketCalRotationDlg::OnKillActive()
{
  StopTimer();
  return CWizardPage::OnKillActive();
}

void CExcavatorBucketCalRotationDlg::StopTimer()
{
  // KillTimer needs the window, but the flag is cleared in either case, so the method can be
  // called repeatedly.
  if (m_timerRunning && GetSafeHwnd())
    KillTimer(kTimer);
  m_timerRunning = false;
}

std::optional<double> CExcavatorBucketCalRotationDlg::RotatorAngle(DWORD)
{
  return std::nullopt;
}

std::optional<double> CExcavatorBucketCalRotationDlg::ReadAngle()
{
  const int selection = m_sensor.GetCurSel();
  std::optional<double> angle = RotatorAngle(selection < 0 ? 0 : static_cast<DWORD>(m_sensor.GetItemData(selection)));
  // Brought into the range from -pi to pi, so both the display and the calibration use the short
  // way round.
  if (angle)
    angle = NormalizeAngle(*angle);
  return angle;
}

void CExcavatorBucketCalRotationDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer)
    return;
  const std::optional<double> angle = ReadAngle();
  // Without a reading the field is emptied and Calibrate hidden, so the user sees no old angle and
  // cannot calibrate against it.
  m_angle.m_value = angle ? *angle : kUnset;
  m_angle.Refresh();
  Show(*this, kCalibrate, angle.has_value());
}

void CExcavatorBucketCalRotationDlg::OnCalibrate()
{
  if (!Ask(this, kNeutralQuestion))
    return;
  // The angle is read after the question is confirmed, so a movement while the box was open is
  // included. The offset is adjusted and not replaced: 0.10 with a reading of 0.03 becomes 0.07.
  // Without a reading it stays.
  if (const std::optional<double> angle = ReadAngle())
    m_wizard->m_attachment.RotatorSensorAngleOffset -= *angle;
}

LRESULT CExcavatorBucketCalRotationDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (Empty(m_pivotOffset.m_value)) {
    Refuse(this, kIncomplete);
    return -1;
  }
  XMLExcavatorAttachment& copy = m_wizard->m_attachment;
  copy.RotatorPivotOffset = m_pivotOffset.m_value;
  if (IsDlgButtonChecked(kInverted) == BST_CHECKED)
    copy.Flags |= kRotatorSensorInverted;
  else
    copy.Flags &= static_cast<WORD>(~kRotatorSensorInverted);
  CString type;
  const int selection = m_sensor.GetCurSel();
  // Entry 0 is the "?", for which the type stays empty and thereby clears a stored one.
  if (selection > 0)
    m_sensor.GetLBText(selection, type);
  copy.RotationSensor.Type = type;
  m_wizard->GoToPage(CBucketWizard::kVertical);
  return -1;
}

LRESULT CExcavatorBucketCalRotationDlg::OnWizardBack()
{
  m_wizard->GoBack();
  return -1;
}

void CExcavatorBucketCalRotationDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorBucketCalRotationDlg::OnDestroy()
{
  // The timer is stopped while the window that owns it still exists.
  StopTimer();
  delete m_calibrateButton;
  m_calibrateButton = nullptr;
  CWizardPage::OnDestroy();
}

// ---- Vertical ----

BEGIN_MESSAGE_MAP(CExcavatorBucketCalVerticalDlg, CWizardPage)
ON_BN_CLICKED(bucket_wizard::kCalibrate, &CExcavatorBucketCalVerticalDlg::OnCalibrate)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorBucketCalVerticalDlg::CExcavatorBucketCalVerticalDlg() : CWizardPage(IDD, nullptr) {}

CExcavatorBucketCalVerticalDlg::~CExcavatorBucketCalVerticalDlg()
{
  delete m_calibrateButton;
}

void CExcavatorBucketCalVerticalDlg::DoDataExchange(CDataExchange* dx)
{
  CWizardPage::DoDataExchange(dx);
  DDX_SignedDegreesControl(dx, kDeviation, m_deviation);
}

BOOL CExcavatorBucketCalVerticalDlg::OnInitDialog()
{
  m_deviation.m_value = kUnset;
  CWizardPage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kDeviationLabel, kDeviationText}});
  m_picture.Load(*this, (m_wizard->m_attachment.Flags & kGrindingWheel) ? kWheelBitmap : kBitmap);
  SetTitle(*this, kTitle, L"Calibrate Attachment Angle");
  delete m_calibrateButton;
  m_calibrateButton = CalibrateButton(this);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CExcavatorBucketCalVerticalDlg::OnSetActive()
{
  SetTitle(*this, kTitle, L"Calibrate Attachment Angle");
  const bool wheel = (m_wizard->m_attachment.Flags & kGrindingWheel) != 0;
  // A grinding wheel has no base to calibrate, so this is its last page; the other types go on to
  // the base page.
  m_wizard->SetWizardButtons(PSWIZB_BACK | (wheel ? PSWIZB_FINISH : PSWIZB_NEXT));
  // Calibrate and the live deviation follow the sensors the angle is measured with, as they
  // are now: a sensor may have gone offline, or come online, since the page was last shown.
  calibration_page::FollowMeasuringSensor(*this, m_wizard->MeasuringSensorsOnline(), kTimer,
                                          m_wizard->TimerPeriod(), m_timerRunning, m_deviation, kCalibrate);
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

void CExcavatorBucketCalVerticalDlg::ShowDeviation()
{
  // Plumb corresponds to an angle of -pi/2, which shows as 0. An angle of -1.5 rad shows as about
  // 0.071 rad, or some 4 degrees.
  m_deviation.m_value = m_wizard->AttachmentAngle() + kPi / 2;
  m_deviation.Refresh();
}

void CExcavatorBucketCalVerticalDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    ShowDeviation();
}

void CExcavatorBucketCalVerticalDlg::OnCalibrate()
{
  if (!Ask(this, kPlumbQuestion))
    return;
  // A pitch that is no number (a damaged frame) measures nothing: the offset stays.
  const double angle = m_wizard->AttachmentAngle();
  if (std::isfinite(angle))
    m_wizard->m_attachment.SensorRotationOffset -= angle + kPi / 2;
  // Measures again with the changed copy, so the user sees the effect at once and need not wait
  // for the next tick.
  ShowDeviation();
}

LRESULT CExcavatorBucketCalVerticalDlg::OnWizardNext()
{
  m_wizard->GoToPage(CBucketWizard::kBase);
  return -1;
}

LRESULT CExcavatorBucketCalVerticalDlg::OnWizardBack()
{
  m_wizard->GoBack();
  return -1;
}

BOOL CExcavatorBucketCalVerticalDlg::OnWizardFinish()
{
  // Nothing is copied from the deviation field: the result of this page is already in the working
  // copy, written by OnCalibrate.
  UpdateData(TRUE);
  return TRUE;
}

void CExcavatorBucketCalVerticalDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorBucketCalVerticalDlg::OnDestroy()
{
  if (m_timerRunning)
    KillTimer(kTimer);
  m_timerRunning = false;
  delete m_calibrateButton;
  m_calibrateButton = nullptr;
  CWizardPage::OnDestroy();
}

// ---- Base ----

BEGIN_MESSAGE_MAP(CExcavatorBucketCalBaseDlg, CWizardPage)
ON_BN_CLICKED(bucket_wizard::kCalibrate, &CExcavatorBucketCalBaseDlg::OnCalibrate)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorBucketCalBaseDlg::CExcavatorBucketCalBaseDlg() : CWizardPage(IDD, nullptr) {}

CExcavatorBucketCalBaseDlg::~CExcavatorBucketCalBaseDlg()
{
  delete m_calibrateButton;
}

void CExcavatorBucketCalBaseDlg::DoDataExchange(CDataExchange* dx)
{
  CWizardPage::DoDataExchange(dx);
  DDX_SignedDegreesControl(dx, kAngle, m_angle);
}

BOOL CExcavatorBucketCalBaseDlg::OnInitDialog()
{
  // Unlike the deviation on the vertical page, this field starts with the stored value, and it
  // must be set before the base call moves it into the control.
  m_angle.m_value = m_wizard->m_attachment.BaseAngle;
  CWizardPage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kAngleLabel, kAngleText}});
  m_picture.Load(*this, kBitmap);
  SetTitle(*this, kTitle, L"Calibrate Bucket Base");
  delete m_calibrateButton;
  m_calibrateButton = CalibrateButton(this);
  UpdateData(FALSE);
  return TRUE;
}

BOOL CExcavatorBucketCalBaseDlg::OnSetActive()
{
  SetTitle(*this, kTitle, L"Calibrate Bucket Base");
  m_wizard->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  // Decided once per activation, as this page runs no timer: a sensor that comes online later
  // brings the button when the page is entered again. Other hub inputs do not get the button here.
  Show(*this, kCalibrate, m_wizard->m_sensorInput == L"Vendrak" && m_wizard->MeasuringSensorsOnline());
  return CWizardPage::OnSetActive();
}

void CExcavatorBucketCalBaseDlg::OnCalibrate()
{
  if (!Ask(this, kLevelQuestion))
    return;
  const double t = m_wizard->AttachmentAngle() + kPi;
  // A pitch that is no number (a damaged frame) measures nothing: the base angle stays.
  if (!std::isfinite(t))
    return;
  XMLExcavatorAttachment& copy = m_wizard->m_attachment;
  // A level base on a normal bucket has an angle near -pi: -3.0 gives t of about 0.142, which is
  // stored as it is. An inverted bucket stores the supplement, here 3.0.
  copy.BaseAngle = (copy.Flags & kInverted) ? kPi - t : t;
  m_angle.m_value = copy.BaseAngle;
  m_angle.Refresh();
}

LRESULT CExcavatorBucketCalBaseDlg::OnWizardBack()
{
  // Returns to the page noted in the history, and -1 stops the sheet's own step back.
  m_wizard->GoBack();
  return -1;
}

BOOL CExcavatorBucketCalBaseDlg::OnWizardFinish()
{
  // A typed angle is read but not kept: only a calibrated BaseAngle is.
  UpdateData(TRUE);
  return TRUE;
}

void CExcavatorBucketCalBaseDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorBucketCalBaseDlg::OnDestroy()
{
  delete m_calibrateButton;
  m_calibrateButton = nullptr;
  CWizardPage::OnDestroy();
}
