/*
 * Sets up one wheel loader bucket in three wizard pages: its dimensions and tilt sensor, the
 * calibration of its attachment angle, and its base angle. The pages share the wizard's m_bucket,
 * which the constructor fills from the machine file and the pages change as they go; the file is
 * only read here. Next and Back switch pages through GoToPage and return -1, so the sheet does not
 * move by itself. The two calibration pages read the sensor that the wizard picks from m_bucket's
 * flags and the loader's record, so the dimensions page has to store its choice before they are
 * shown.
 */
#include "rigvane/smallmachines/WLBucketWizard.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/setup/CalibrationPageSupport.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RigvanePage.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

using namespace wl_bucket;

namespace wl_bucket_pages {
namespace {

// Marks a field as blank. Empty compares with exactly this number, so an entered 0 counts as a
// value and passes the checks.
constexpr double kUnset = 2e-308;
constexpr const wchar_t* kHub = L"Vendrak";

// The built-in text stands in when the lookup of the id yields an empty string.
CString TextOr(UINT id, const wchar_t* builtIn)
{
  CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

// A control that is not on the page is skipped, here and in Show.
void Enable(CWnd& page, UINT id, bool enabled)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->EnableWindow(enabled ? TRUE : FALSE);
}

void Show(CWnd& page, UINT id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// Has an effect only while the page's parent is a property sheet; otherwise the call is ignored.
void SetTitle(CPropertyPage& page, UINT id, const wchar_t* builtIn)
{
  if (CPropertySheet* sheet = dynamic_cast<CPropertySheet*>(page.GetParent()))
    sheet->SetTitle(TextOr(id, builtIn));
}

// A hidden "Calibrate..." button.
VU21BitmapButton* CalibrateButton(CWnd* page)
{
  // The page that asks for the button owns it and deletes it. It starts hidden and is shown once a
  // measuring sensor is online.
  auto* button = gnss_page::TextButton(page, kCalibrate, TextOr(13202, L"Calibrate..."));
  Show(*page, kCalibrate, false);
  return button;
}

bool Ask(CWnd* page, UINT textId)
{
  return V21MessageBoxB(kCaption, textId, MB_OKCANCEL | MB_ICONEXCLAMATION, page) == IDOK;
}

bool Empty(double value)
{
  return value == kUnset;
}

} // namespace
} // namespace wl_bucket_pages

using namespace wl_bucket_pages;

// ---- the wizard ----

CWLBucketWizard::CWLBucketWizard(CXMLMachineFile* file, const CString& name) : m_file(file)
{
  // An empty name, a missing file or a name not in the record leaves m_bucket at its defaults and
  // m_sourceName empty. If names repeat, the first match is taken.
  if (!name.IsEmpty() && m_file) {
    XMLWheelLoader loader;
    if (m_file->ExtractRecord(loader))
      for (const XMLWheelLoaderBucket& bucket : loader.Buckets)
        if (bucket.Name == name) {
          m_bucket = bucket;
          m_sourceName = bucket.Name;
          break;
        }
  }
  m_sheet = new CWizardSheet();
  m_dimensions = new CWheelLoaderBucketDimensionsDlg();
  m_vertical = new CWheelLoaderBucketCalVerticalDlg();
  m_base = new CWheelLoaderBucketCalBaseDlg();
  m_dimensions->m_owner = this;
  m_vertical->m_owner = this;
  m_base->m_owner = this;
  int index = 0;
  // Each page's index is noted as it is added, so the order here sets both the wizard's sequence
  // and the numbers GoToPage is given.
  for (int* slot : {&m_dimensionsIndex, &m_verticalIndex, &m_baseIndex}) {
    CPropertyPage* page = index == 0   ? static_cast<CPropertyPage*>(m_dimensions)
                          : index == 1 ? static_cast<CPropertyPage*>(m_vertical)
                                       : static_cast<CPropertyPage*>(m_base);
    page->m_psp.dwFlags &= ~PSP_HASHELP;
    m_sheet->AddPage(page);
    *slot = index++;
  }
  m_sheet->m_psh.dwFlags |= PSH_NOAPPLYNOW | PSH_WIZARD;
  m_sheet->m_psh.dwFlags &= ~PSH_HASHELP;
}

// The window goes first, while the pages it shows still exist, and the sheet is deleted before the
// pages it refers to.
CWLBucketWizard::~CWLBucketWizard()
{
  if (m_sheet && m_sheet->GetSafeHwnd())
    m_sheet->DestroyWindow();
  delete m_sheet;
  delete m_dimensions;
  delete m_vertical;
  delete m_base;
}

// A finished wizard sheet returns ID_WIZFINISH, which callers see as IDOK; other results pass
// unchanged. The pages edit m_bucket along the way, so a cancelled run can leave it partly changed
// and only IDOK marks it as complete.
INT_PTR CWLBucketWizard::RunWizard()
{
  const INT_PTR result = m_sheet->DoModal();
  return result == ID_WIZFINISH ? IDOK : result;
}

// Ignored before the sheet has a window or when the index is out of range.
void CWLBucketWizard::GoToPage(int index)
{
  if (m_sheet->GetSafeHwnd() && index >= 0 && index < m_sheet->GetPageCount())
    m_sheet->SetActivePage(index);
}

// Posted rather than sent, because pages call this while they are being activated; the buttons
// then change after the sheet has finished switching.
void CWLBucketWizard::SetWizardButtons(DWORD flags)
{
  if (m_sheet->GetSafeHwnd())
    m_sheet->PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(flags));
}

// A factory set in m_factory takes the place of the shared instance.
vendrak::CSensorFactory& CWLBucketWizard::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}

// Reads the record again on each call. Without a file the result is a default loader.
XMLWheelLoader CWLBucketWizard::Loader() const
{
  XMLWheelLoader loader;
  if (m_file)
    m_file->ExtractRecord(loader);
  return loader;
}

// Gives an empty string when there is no header. That never equals kHub, so sensor lookups are
// then skipped.
CString CWLBucketWizard::SensorInput() const
{
  XMLMachine header;
  if (m_file && m_file->ExtractHeader(header, 0))
    return header.CurrentSensorInput;
  return CString();
}

// Picks the sensor whose pitch stands for the bucket, together with the offset that belongs to it.
// A dual-axis tilt sensor on the bucket measures for itself; otherwise, also with a single-axis
// tilt sensor, the loader's bucket sensor is used. Node and offset must come from the same branch.
void CWLBucketWizard::MeasuringSensor(const XMLWheelLoader& loader, DWORD& node, double& pitchOffset) const
{
  if (m_bucket.Flags & kTiltSensorDualAxis) {
    node = m_bucket.TiltSensor.NodeID;
    pitchOffset = m_bucket.TiltBucketSensorPitchOffset;
  } else {
    node = loader.BucketSensor.NodeID;
    pitchOffset = loader.BucketSensorPitchOffset;
  }
}

bool CWLBucketWizard::MeasuringSensorOnline() const
{
  DWORD node = 0;
  double offset = 0.0;
  MeasuringSensor(Loader(), node, offset);
  // Node 0 means no sensor. The upper limit guards the cast to eight bits: node 257 would
  // otherwise become 1 and address another sensor.
  if (SensorInput() != kHub || node == 0 || node > 0xFF)
    return false;
  vendrak::CInclinometerSensor* sensor =
      Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node));
  return sensor && sensor->IsOnline();
}

// Returns 0.0 when there is no hub, no sensor or no reading, which looks the same as a level
// sensor. MeasuringSensorOnline tells the two apart.
double CWLBucketWizard::MeasuredPitch() const
{
  DWORD node = 0;
  double offset = 0.0;
  MeasuringSensor(Loader(), node, offset);
  if (SensorInput() != kHub || node == 0 || node > 0xFF)
    return 0.0;
  vendrak::CInclinometerSensor* sensor =
      Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node));
  float pitch = 0.0f;
  return sensor && sensor->GetRollCompensatedPitch(pitch) ? static_cast<double>(pitch) : 0.0;
}

// ---- Dimensions ----

BEGIN_MESSAGE_MAP(CWheelLoaderBucketDimensionsDlg, CWizardPage)
ON_BN_CLICKED(CWheelLoaderBucketDimensionsDlg::kTilt, &CWheelLoaderBucketDimensionsDlg::OnTiltBucket)
ON_CBN_SELENDOK(CWheelLoaderBucketDimensionsDlg::kSensor, &CWheelLoaderBucketDimensionsDlg::OnSensorChosen)
ON_BN_CLICKED(CWheelLoaderBucketDimensionsDlg::kConfigure, &CWheelLoaderBucketDimensionsDlg::OnConfigure)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWheelLoaderBucketDimensionsDlg::CWheelLoaderBucketDimensionsDlg() : CWizardPage(IDD, nullptr) {}

CWheelLoaderBucketDimensionsDlg::~CWheelLoaderBucketDimensionsDlg()
{
  delete m_configureButton;
}

void CWheelLoaderBucketDimensionsDlg::DoDataExchange(CDataExchange* dx)
{
  CWizardPage::DoDataExchange(dx);
  DDX_Text(dx, static_cast<int>(kName), m_name);
  DDX_LengthControl(dx, static_cast<int>(kWidth), m_width);
  DDX_LengthControl(dx, static_cast<int>(kLength), m_length);
  DDX_LengthControl(dx, static_cast<int>(kTiltLength), m_tiltLength);
  DDX_V21ComboControl(dx, static_cast<int>(kSensor), m_sensor);
}

BOOL CWheelLoaderBucketDimensionsDlg::OnInitDialog()
{
  const XMLWheelLoaderBucket& bucket = m_owner->m_bucket;
  m_name = bucket.Name;
  m_width.m_value = bucket.Width;
  m_length.m_value = bucket.Length;
  m_tiltLength.m_value = bucket.TiltPivotOffset;
  CWizardPage::OnInitDialog();
  SetDlgItemText(kNameLabel, L"Name :");
  SetDlgItemText(kTiltLengthLabel, L"Len (3)");
  SetDlgItemText(kSensorLabel, L"Sensor ID");
  gnss_page::SetLabels(*this, {{kWidthLabel, 14225}, {kLengthLabel, 14207}});
  CheckDlgButton(static_cast<int>(kTilt), (bucket.Flags & kTilting) ? BST_CHECKED : BST_UNCHECKED);
  // The page object can outlive its window, so a button left from an earlier window is removed
  // before a new one is made.
  delete m_configureButton;
  m_configureButton = new VU21BitmapButton(this, kConfigure, L"CONFIGURE", L"CONFIGURE", false);
  Show(*this, kConfigure, false);
  SetTitle(*this, kTitle, L"WheelLoader Bucket Setup");
  // The fields must reach the controls before OnTiltBucket, which starts by reading the controls
  // back into the members.
  UpdateData(FALSE);
  OnTiltBucket();
  return TRUE;
}

// Only enables the tilt controls and swaps the picture. The bucket's flags change in OnWizardNext.
void CWheelLoaderBucketDimensionsDlg::OnTiltBucket()
{
  UpdateData(TRUE);
  const bool tilting = IsDlgButtonChecked(static_cast<int>(kTilt)) == BST_CHECKED;
  for (UINT id : {kSensor, kSensorLabel, kTiltLength, kTiltLengthLabel})
    Enable(*this, id, tilting);
  m_picture.Load(*this, tilting ? kTiltingBitmap : kStandardBitmap);
}

BOOL CWheelLoaderBucketDimensionsDlg::OnSetActive()
{
  // The list is rebuilt from the stored record on each visit, so sensors that have come or gone
  // show up; OnSensorChosen below then passes the resulting choice on.
  FillTiltSensorList(true);
  SetTitle(*this, kTitle, L"WheelLoader Bucket Setup");
  m_owner->SetWizardButtons(PSWIZB_NEXT);
  OnSensorChosen();
  return CWizardPage::OnSetActive();
}

// Fills the list with the hub's sensors. With fromRecord the bucket's stored node is selected,
// otherwise the one selected before the refill.
void CWheelLoaderBucketDimensionsDlg::FillTiltSensorList(bool fromRecord)
{
  using namespace excavator_sensors;
  // The signed step turns a stored 0xFFFFFFFF into -1, which is treated below like 0, as no stored
  // node.
  const long stored = static_cast<long>(static_cast<std::int32_t>(m_owner->m_bucket.TiltSensor.NodeID));
  // Has to be read before ClearToNone, which drops the selection.
  const DWORD noted = SelectedNode(m_sensor);
  ClearToNone(m_sensor);
  bool onHub = false;
  if (m_owner->SensorInput() == kHub) {
    std::vector<vendrak::SensorInfo> sensors;
    m_owner->Factory().GetAttitudeSensorInfoList(sensors);
    for (const vendrak::SensorInfo& sensor : sensors) {
      const int node = sensor.nodeId;
      const bool isStored = stored == node;
      // A disabled sensor is left out unless it is the stored one, which stays visible so that the
      // record can still be recognised.
      if (node == 0 || (!sensor.enabled && !isStored))
        continue;
      onHub = onHub || isStored;
      AddHubEntry(m_sensor, node, fromRecord ? isStored : noted == static_cast<DWORD>(node));
    }
  }
  if (!onHub && m_owner->SensorInput() == kHub && stored != 0 && stored != -1) {
    // A stored node the hub does not list now: shown in brackets, chosen unless another is.
    CString text;
    // Node 7 appears as "(07)".
    text.Format(L"(%02i)", static_cast<int>(stored));
    const int index = m_sensor.AddString(text, 0, static_cast<DWORD>(stored));
    if (m_sensor.GetCurSel() < 0)
      m_sensor.SetCurSel(index);
  } else if (!onHub) {
    AddStoredEntry(m_sensor, stored);
  }
  // Falls back to the first entry, which stands for no sensor. That is why the checks on this page
  // take only an index above 0 as a sensor.
  if (m_sensor.GetCurSel() < 0)
    m_sensor.SetCurSel(0);
  Show(*this, kConfigure, m_sensor.GetCurSel() > 0);
}

// Reports the chosen node as the placement on the tilt bucket, or 0 when none is chosen, which
// withdraws an earlier one.
void CWheelLoaderBucketDimensionsDlg::OnSensorChosen()
{
  const bool chosen = m_sensor.GetSafeHwnd() && m_sensor.GetCurSel() > 0;
  Show(*this, kConfigure, chosen);
  CRigvanePage::SetSensorPlacement(excavator_sensors::kTiltBucket,
                                   chosen ? excavator_sensors::SelectedNode(m_sensor) : 0);
}

// Refreshes the list but keeps the user's present choice, even if it differs from the stored node.
void CWheelLoaderBucketDimensionsDlg::OnConfigure()
{
  if (m_sensor.GetCurSel() > 0)
    FillTiltSensorList(false);
}

// Returning -1 from a wizard handler keeps the page open.
LRESULT CWheelLoaderBucketDimensionsDlg::Stay(UINT textId)
{
  V21MessageBoxB(kCaption, textId, MB_ICONSTOP, this);
  return -1;
}

// All checks come before the first write, so a refused Next leaves m_bucket as it was. A tilting
// bucket needs a tilt length, but the entry for no sensor is accepted.
LRESULT CWheelLoaderBucketDimensionsDlg::OnWizardNext()
{
  UpdateData(TRUE);
  if (m_name.IsEmpty())
    return Stay(kNullValue);
  if (Empty(m_width.m_value) || Empty(m_length.m_value))
    return Stay(kIncomplete);
  const bool tilting = IsDlgButtonChecked(static_cast<int>(kTilt)) == BST_CHECKED;
  if (tilting && (m_sensor.GetCurSel() < 0 || Empty(m_tiltLength.m_value)))
    return Stay(kNullValue);

  XMLWheelLoaderBucket& bucket = m_owner->m_bucket;
  bucket.Name = m_name;
  bucket.Width = m_width.m_value;
  bucket.Length = m_length.m_value;
  // The tilt values are reset first and set again only for a tilting bucket, so clearing the tick
  // box removes the pivot offset, the node and both flags. Other bits in Flags are kept.
  bucket.TiltPivotOffset = 0.0;
  bucket.TiltSensor.NodeID = 0;
  bucket.Flags = static_cast<WORD>(bucket.Flags & ~(kTilting | kTiltSensorDualAxis));
  if (tilting) {
    bucket.Flags |= kTilting;
    const DWORD node = m_sensor.GetCurSel() > 0 ? excavator_sensors::SelectedNode(m_sensor) : 0;
    // If no sensor is found the node stays 0 and the dual-axis flag stays off, so the calibration
    // pages measure with the loader's bucket sensor.
    vendrak::CInclinometerSensor* sensor =
        (node != 0 && node <= 0xFF && m_owner->SensorInput() == kHub)
            ? m_owner->Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node))
            : nullptr;
    if (sensor) {
      sensor->SyncConfig();
      bucket.TiltSensor.Name = CString(sensor->GetName().c_str());
      bucket.TiltSensor.Type = CString(sensor->GetType().c_str());
      bucket.TiltSensor.NodeID = sensor->GetNodeID();
      bucket.TiltSensor.SerialNumber = sensor->GetSerialNumber();
      bucket.TiltSensor.FilterLevel = sensor->GetFilterLevel();
      bucket.TiltSensor.Orientation = sensor->GetOrientation();
      bucket.TiltSensor.Termination = 0;
      // Every model but the single-axis ones measures roll as well.
      if (sensor->GetRollType() != 0)
        bucket.Flags |= kTiltSensorDualAxis;
    }
    bucket.TiltPivotOffset = m_tiltLength.m_value;
  }
  m_owner->GoToPage(m_owner->m_verticalIndex);
  return -1;
}

// This is the first page, so Back stays where it is.
LRESULT CWheelLoaderBucketDimensionsDlg::OnWizardBack()
{
  return -1;
}

void CWheelLoaderBucketDimensionsDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CWheelLoaderBucketDimensionsDlg::OnDestroy()
{
  // Cleared after deletion because OnInitDialog and the destructor delete the pointer too.
  delete m_configureButton;
  m_configureButton = nullptr;
  CWizardPage::OnDestroy();
}

// ---- Vertical ----

BEGIN_MESSAGE_MAP(CWheelLoaderBucketCalVerticalDlg, CWizardPage)
ON_BN_CLICKED(wl_bucket::kCalibrate, &CWheelLoaderBucketCalVerticalDlg::OnCalibrate)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWheelLoaderBucketCalVerticalDlg::CWheelLoaderBucketCalVerticalDlg() : CWizardPage(IDD, nullptr) {}

CWheelLoaderBucketCalVerticalDlg::~CWheelLoaderBucketCalVerticalDlg()
{
  delete m_calibrateButton;
}

void CWheelLoaderBucketCalVerticalDlg::DoDataExchange(CDataExchange* dx)
{
  CWizardPage::DoDataExchange(dx);
  DDX_SignedDegreesControl(dx, kDeviation, m_deviation);
}

BOOL CWheelLoaderBucketCalVerticalDlg::OnInitDialog()
{
  // Shows a blank until a reading arrives, so that no deviation appears without a sensor.
  m_deviation.m_value = kUnset;
  CWizardPage::OnInitDialog();
  m_picture.Load(*this, kBitmap);
  SetTitle(*this, kTitle, L"Calibrate Attachment Angle");
  delete m_calibrateButton;
  m_calibrateButton = CalibrateButton(this);
  return TRUE;
}

BOOL CWheelLoaderBucketCalVerticalDlg::OnSetActive()
{
  SetTitle(*this, kTitle, L"Calibrate Attachment Angle");
  m_owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // The dimensions page may have changed the measuring sensor since the page was last shown:
  // Calibrate and the live deviation follow the sensor that measures now.
  calibration_page::FollowMeasuringSensor(*this, m_owner->MeasuringSensorOnline(), kTimer,
                                          m_owner->TimerPeriod(), m_timerRunning, m_deviation, kCalibrate);
  UpdateData(FALSE);
  return CWizardPage::OnSetActive();
}

// The deviation is the measured pitch plus the sensor's mounting offset plus the bucket's
// calibrated rotation offset. The loader's record is read again for each update.
void CWheelLoaderBucketCalVerticalDlg::ShowDeviation()
{
  DWORD node = 0;
  double offset = 0.0;
  m_owner->MeasuringSensor(m_owner->Loader(), node, offset);
  m_deviation.m_value = m_owner->MeasuredPitch() + offset + m_owner->m_bucket.SensorRotationOffset;
  m_deviation.Refresh();
}

void CWheelLoaderBucketCalVerticalDlg::OnTimer(UINT_PTR id)
{
  if (id == kTimer)
    ShowDeviation();
}

void CWheelLoaderBucketCalVerticalDlg::OnCalibrate()
{
  if (!Ask(this, kLevelQuestion))
    return;
  DWORD node = 0;
  double offset = 0.0;
  m_owner->MeasuringSensor(m_owner->Loader(), node, offset);
  // Chosen so that the present attitude shows as zero. With a pitch of 12.5 and an offset of -2 it
  // stores -10.5; if the pitch then rises to 15, the deviation reads 2.5. It goes straight into
  // m_bucket, so Next has nothing left to store.
  m_owner->m_bucket.SensorRotationOffset = -(m_owner->MeasuredPitch() + offset);
  ShowDeviation();
}

LRESULT CWheelLoaderBucketCalVerticalDlg::OnWizardNext()
{
  m_owner->GoToPage(m_owner->m_baseIndex);
  return -1;
}

LRESULT CWheelLoaderBucketCalVerticalDlg::OnWizardBack()
{
  m_owner->GoToPage(m_owner->m_dimensionsIndex);
  return -1;
}

void CWheelLoaderBucketCalVerticalDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CWheelLoaderBucketCalVerticalDlg::OnDestroy()
{
  // The timer belongs to this window, so it is stopped while the window still exists. The flag is
  // cleared so that a later window can start its own.
  if (m_timerRunning)
    KillTimer(kTimer);
  m_timerRunning = false;
  delete m_calibrateButton;
  m_calibrateButton = nullptr;
  CWizardPage::OnDestroy();
}

// ---- Base ----

BEGIN_MESSAGE_MAP(CWheelLoaderBucketCalBaseDlg, CWizardPage)
ON_BN_CLICKED(wl_bucket::kCalibrate, &CWheelLoaderBucketCalBaseDlg::OnCalibrate)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWheelLoaderBucketCalBaseDlg::CWheelLoaderBucketCalBaseDlg() : CWizardPage(IDD, nullptr) {}

CWheelLoaderBucketCalBaseDlg::~CWheelLoaderBucketCalBaseDlg()
{
  delete m_calibrateButton;
}

void CWheelLoaderBucketCalBaseDlg::DoDataExchange(CDataExchange* dx)
{
  CWizardPage::DoDataExchange(dx);
  DDX_SignedDegreesControl(dx, kAngle, m_angle);
}

BOOL CWheelLoaderBucketCalBaseDlg::OnInitDialog()
{
  // Set before the base class call so that the field opens with the stored angle.
  m_angle.m_value = m_owner->m_bucket.BaseAngle;
  CWizardPage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kAngleLabel, kAngleText}});
  m_picture.Load(*this, kBitmap);
  SetTitle(*this, kTitle, L"Calibrate Bucket Base");
  delete m_calibrateButton;
  m_calibrateButton = CalibrateButton(this);
  Show(*this, kCalibrate, m_owner->MeasuringSensorOnline());
  UpdateData(FALSE);
  return TRUE;
}

BOOL CWheelLoaderBucketCalBaseDlg::OnSetActive()
{
  SetTitle(*this, kTitle, L"Calibrate Bucket Base");
  m_owner->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  // Checked again on each visit, since going back to the dimensions page can change which sensor
  // measures.
  Show(*this, kCalibrate, m_owner->MeasuringSensorOnline());
  return CWizardPage::OnSetActive();
}

void CWheelLoaderBucketCalBaseDlg::OnCalibrate()
{
  if (!Ask(this, kLevelQuestion))
    return;
  // The measured angle goes into the field, from which Finish stores it.
  if (m_owner->MeasuringSensorOnline()) {
    m_angle.m_value = m_owner->MeasuredPitch();
    m_angle.Refresh();
  }
}

LRESULT CWheelLoaderBucketCalBaseDlg::OnWizardBack()
{
  m_owner->GoToPage(m_owner->m_verticalIndex);
  return -1;
}

// A blank field keeps the former base angle. This is the last write to m_bucket before RunWizard
// returns.
BOOL CWheelLoaderBucketCalBaseDlg::OnWizardFinish()
{
  UpdateData(TRUE);
  if (!Empty(m_angle.m_value))
    m_owner->m_bucket.BaseAngle = m_angle.m_value;
  return CWizardPage::OnWizardFinish();
}

void CWheelLoaderBucketCalBaseDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CWheelLoaderBucketCalBaseDlg::OnDestroy()
{
  delete m_calibrateButton;
  m_calibrateButton = nullptr;
  CWizardPage::OnDestroy();
}
