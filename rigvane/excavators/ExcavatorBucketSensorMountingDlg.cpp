/*
 * Carries the mounting, the linkage values and the bucket sensor between the excavator record and
 * the controls. OnSetActive loads them, and OnKillActive extracts the record afresh, changes its
 * own parts and writes it back, so no copy of the record is held in between. Both combos keep
 * their meaning in the item data, and ApplyMounting derives from the two selections which controls
 * are visible. While the page is active a timer checks the sensors again and updates the
 * calibration button.
 */
#include "rigvane/excavators/ExcavatorBucketSensorMountingDlg.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/excavators/ExcavatorMeasurePages.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <cstdint>
#include <vector>

using namespace excavator_sensors;

namespace {

// Marks an empty edit field and is compared by exact equality, so a length of 0 counts as filled
// in.
constexpr double kUnset = 2e-308;
constexpr UINT kCalibrateText = 13202;

void Show(CWnd& page, UINT id, bool shown)
{
  if (CWnd* control = page.GetDlgItem(static_cast<int>(id)))
    control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// The step through a signed 32-bit value turns 0xFFFFFFFF into -1, which AddStoredEntry treats as
// no node; with a 64-bit long it would otherwise become 4294967295.
long StoredNode(const XMLInclinometer& record) { return static_cast<long>(static_cast<std::int32_t>(record.NodeID)); }

} // namespace

BEGIN_MESSAGE_MAP(CExcavatorBucketSensorMountingDlg, CRigvanePage)
ON_CBN_SELENDOK(CExcavatorBucketSensorMountingDlg::kMounting, &CExcavatorBucketSensorMountingDlg::OnMountingChanged)
ON_CBN_SELENDOK(CExcavatorBucketSensorMountingDlg::kSensor, &CExcavatorBucketSensorMountingDlg::OnSensorChanged)
ON_CBN_DROPDOWN(CExcavatorBucketSensorMountingDlg::kSensor, &CExcavatorBucketSensorMountingDlg::OnSensorDropDown)
ON_BN_CLICKED(CExcavatorBucketSensorMountingDlg::kCalibrate, &CExcavatorBucketSensorMountingDlg::OnCalibrate)
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

void CExcavatorBucketSensorMountingDlg::OnCalibrate() { CalibrateDogbone(); }

void CExcavatorBucketSensorMountingDlg::CalibrateDogbone()
{
  CExcavatorDogboneCalDlg dialog(this);
  if (dialog.DoModal() != IDOK)
    return;
  // The measured angle is taken nowhere: the page shows the record's values again.
  if (m_xml) {
    XMLExcavator excavator;
    m_xml->ExtractRecord(excavator);
  }
}

CExcavatorBucketSensorMountingDlg::CExcavatorBucketSensorMountingDlg() : CRigvanePage(IDD) {}

CExcavatorBucketSensorMountingDlg::~CExcavatorBucketSensorMountingDlg()
{
  DeleteButtons();
}

vendrak::CSensorFactory& CExcavatorBucketSensorMountingDlg::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}

bool CExcavatorBucketSensorMountingDlg::HubListing() const
{
  return m_sensorInput == L"Vendrak" || m_sensorInput == L"DOSTREL-SLR4";
}

bool CExcavatorBucketSensorMountingDlg::HubInput() const
{
  // One input more than HubListing: with "Pindlow" a node can be checked and its sensor read, but
  // the combo offers no hub list, just the stored node.
  return HubListing() || m_sensorInput == L"Pindlow";
}

bool CExcavatorBucketSensorMountingDlg::Online(DWORD node) const
{
  // The range is tested before the cast to 8 bits, which would otherwise turn node 0x105 into node
  // 5 and report on a different sensor.
  if (!HubInput() || node == 0 || node > 0xFF)
    return false;
  vendrak::CInclinometerSensor* sensor = Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node));
  return sensor && sensor->IsOnline();
}

void CExcavatorBucketSensorMountingDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_Control(dx, kMounting, m_mounting);
  DDX_Control(dx, kSensor, m_sensor);
  for (std::size_t i = 0; i < m_lengths.size(); ++i)
    DDX_LengthControl(dx, static_cast<int>(kLengths[i]), m_lengths[i]);
  DDX_SignedDegreesControl(dx, kDifference, m_difference);
}

BOOL CExcavatorBucketSensorMountingDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  gnss_page::SetLabels(*this, {{kMountingLabel, 14297}, {kSensorLabel, 13904}, {kDifferenceLabel, 14031}});
  // Strings 13582-13585 of this library hold other texts: the labels are built in.
  for (std::size_t i = 0; i < 4; ++i) {
    CString label;
    label.Format(L"Len (%i)", static_cast<int>(i + 1));
    SetDlgItemText(static_cast<int>(kLengthLabels[i]), label);
  }
  gnss_page::SetSheetTitle(*this, kTitle);
  m_mounting.ResetContent();
  // The item data holds the mounting value that goes into the record's flags, so the order of the
  // entries is free except for the first: SelectByData falls back to it.
  m_mounting.AddString(gnss_page::Text(14299), 0, kOnHitch);
  m_mounting.AddString(gnss_page::Text(14300), 0, kOnDogbone);
  m_mounting.AddString(gnss_page::Text(14298), 0, kHanging);
  SetupPagePicture(*this, kPicture, kBitmap, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);
  // The page object can outlive its window and be initialised again, so buttons of an earlier
  // window are removed before new ones are made.
  DeleteButtons();
  // The dogbone calibration's button, shown while both sensors are online; the sensor's
  // configuration is not this page's (its button stays disabled).
  m_calibrateButton = gnss_page::TextButton(this, kCalibrate, gnss_page::Text(kCalibrateText));
  Show(*this, kCalibrate, false);
  m_configureButton = ConfigureButtonOver(this, kConfigure);
  return TRUE;
}

BOOL CExcavatorBucketSensorMountingDlg::OnSetActive()
{
  // The combo is filled before the mounting is selected and the stick sensor checked, so the
  // ApplyMounting inside it still works with old values. The second ApplyMounting below settles
  // the visibility.
  FillSensorCombo(true);
  XMLExcavator excavator;
  if (m_xml)
    m_xml->ExtractRecord(excavator);
  SelectByData(m_mounting, excavator.Flags & kMountingBits);
  excavator_pages::ShowDogbone(excavator, m_lengths, m_difference);
  m_stickOnline = Online(excavator.StickSensor.NodeID);
  ApplyMounting();
  StopTimer();
  // The flag takes over the result of SetTimer, so a timer that could not be started is not killed
  // later.
  m_timerRunning = SetTimer(kTimer, m_timerPeriod, nullptr) != 0;
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

void CExcavatorBucketSensorMountingDlg::SelectByData(VU21ComboBox& combo, DWORD data)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    if (static_cast<DWORD>(combo.GetItemData(i)) == data) {
      combo.SetCurSel(i);
      return;
    }
  // A value without an entry selects the first one. Flags with both mounting bits set (0x11) match
  // none of 0, 1 and 16, so the page shows the hitch mounting, and leaving it stores that.
  combo.SetCurSel(0);
}

void CExcavatorBucketSensorMountingDlg::FillSensorCombo(bool fromRecord)
{
  XMLExcavator excavator;
  if (m_xml)
    m_xml->ExtractRecord(excavator);
  const long stored = StoredNode(excavator.BucketSensor);
  // The present choice must be read before the combo is cleared; it is what gets selected again
  // when the list is refreshed and not loaded from the record.
  const DWORD noted = SelectedNode(m_sensor);
  ClearToNone(m_sensor);
  bool onHub = false;
  if (HubListing()) {
    std::vector<vendrak::SensorInfo> sensors;
    Factory().GetAttitudeSensorInfoList(sensors);
    for (const vendrak::SensorInfo& sensor : sensors) {
      const int node = sensor.nodeId;
      const bool isStored = stored == node;
      // A disabled sensor is left out unless the record names it. With 5 stored, 7 chosen and both
      // on the hub, a refresh lists both and keeps 7 selected, while a load from the record
      // selects 5.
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
  ApplyMounting();
}

DWORD CExcavatorBucketSensorMountingDlg::MountingChoice()
{
  // Paint and timer handlers also ask for the choice, so a combo without a window or selection
  // counts as the hitch mounting and its item data is not read.
  const int selection = m_mounting.GetSafeHwnd() ? m_mounting.GetCurSel() : -1;
  return selection < 0 ? kOnHitch : static_cast<DWORD>(m_mounting.GetItemData(selection));
}

void CExcavatorBucketSensorMountingDlg::ApplyMounting()
{
  if (!GetSafeHwnd())
    return;
  const DWORD mounting = MountingChoice();
  const bool sensorShown = mounting != kHanging;
  Show(*this, kSensorLabel, sensorShown);
  Show(*this, kSensor, sensorShown);
  // Entry 0 is the "?" for no sensor, so a higher index means that a real node is chosen.
  Show(*this, kConfigure, sensorShown && m_sensor.GetCurSel() > 0);
  const bool dogbone = mounting == kOnDogbone;
  for (std::size_t i = 0; i < 4; ++i) {
    Show(*this, kLengths[i], dogbone);
    Show(*this, kLengthLabels[i], dogbone);
  }
  Show(*this, kDifference, dogbone);
  Show(*this, kDifferenceLabel, dogbone);
  // The stick's state is the one last noted by OnSetActive or the timer, while the bucket sensor
  // is looked up now, for the node selected in the combo and not the one in the record.
  Show(*this, kCalibrate, dogbone && m_stickOnline && Online(SelectedNode(m_sensor)));
  // The picture belongs to the dogbone mounting alone, so its area is redrawn whenever the choice
  // may have changed.
  InvalidateRect(&m_pictureRect);
}

void CExcavatorBucketSensorMountingDlg::OnMountingChanged()
{
  ApplyMounting();
}

void CExcavatorBucketSensorMountingDlg::OnSensorChanged()
{
  SetSensorPlacement(kAttachment, SelectedNode(m_sensor));
  FillSensorCombo(false);
}

void CExcavatorBucketSensorMountingDlg::OnSensorDropDown()
{
  FillSensorCombo(false);
}

void CExcavatorBucketSensorMountingDlg::OnTimer(UINT_PTR id)
{
  if (id != kTimer) {
    CRigvanePage::OnTimer(id);
    return;
  }
  UpdateCalibrateButton();
}

void CExcavatorBucketSensorMountingDlg::UpdateCalibrateButton()
{
  // The record is read at every tick, so a stick sensor stored in the meantime is noticed. Unlike
  // ApplyMounting this touches one button and leaves the picture area alone, which would otherwise
  // be repainted at the timer's pace.
  XMLExcavator excavator;
  if (m_xml)
    m_xml->ExtractRecord(excavator);
  m_stickOnline = Online(excavator.StickSensor.NodeID);
  const bool both = m_stickOnline && Online(SelectedNode(m_sensor));
  Show(*this, kCalibrate, MountingChoice() == kOnDogbone && both);
}

void CExcavatorBucketSensorMountingDlg::OnPaint()
{
  // The paint object is created before the early return because it validates the window; without
  // it WM_PAINT would be sent again and again.
  CPaintDC dc(this);
  if (MountingChoice() != kOnDogbone)
    return;
  CBrush background(VU21GenericDlg::GetBkColor());
  dc.FillRect(&m_pictureRect, &background);
  if (m_oldBitmap)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

LRESULT CExcavatorBucketSensorMountingDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // The "?" entry has index 0 and passes, so the page can be left without a sensor. The lengths
  // below are tested for every mounting, also while their fields are hidden. Returning -1 keeps
  // the page.
  if (m_sensor.GetCurSel() < 0) {
    V21MessageBoxB(kCaption, kNullValue, MB_ICONSTOP, this);
    return -1;
  }
  for (const CLengthEdit& length : m_lengths)
    if (length.m_value == kUnset) {
      V21MessageBoxB(kCaption, kIncomplete, MB_ICONSTOP, this);
      return -1;
    }
  return CRigvanePage::OnWizardNext();
}

LRESULT CExcavatorBucketSensorMountingDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}

BOOL CExcavatorBucketSensorMountingDlg::OnKillActive()
{
  UpdateData(TRUE);
  StopTimer();
  XMLExcavator excavator;
  if (m_xml && m_xml->ExtractRecord(excavator)) {
    if (m_sensor.GetCurSel() >= 0) {
      const DWORD node = SelectedNode(m_sensor);
      // No sensor clears just the node id. A node that the hub does not know leaves the stored
      // sensor record as it was.
      if (node == 0)
        excavator.BucketSensor.NodeID = 0;
      else if (HubInput() && node <= 0xFF)
        if (vendrak::CInclinometerSensor* sensor =
                Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node)))
          FillFromSensor(*sensor, excavator.BucketSensor);
    }
    // The mask 0xFFEE clears the two mounting bits and keeps the rest: flags 0x0013 with the hitch
    // mounting become 0x0002.
    excavator.Flags = static_cast<WORD>((excavator.Flags & 0xFFEE) | MountingChoice());
    excavator_pages::StoreDogbone(m_lengths, m_difference, excavator);
    if (!m_xml->ModifyRecord(excavator, false))
      Poco::Logger::get("Rigvane.Excavator").error("The hitch page could not write the excavator record");
  }
  return CRigvanePage::OnKillActive();
}

void CExcavatorBucketSensorMountingDlg::StopTimer()
{
  if (m_timerRunning)
    KillTimer(kTimer);
  m_timerRunning = false;
}

void CExcavatorBucketSensorMountingDlg::DeleteButtons()
{
  delete m_calibrateButton;
  m_calibrateButton = nullptr;
  delete m_configureButton;
  m_configureButton = nullptr;
}

void CExcavatorBucketSensorMountingDlg::OnDestroy()
{
  // The timer and the buttons go while the window still exists. DeleteButtons also nulls its
  // pointers, so the destructor's second call does nothing.
  StopTimer();
  DeleteButtons();
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
  CRigvanePage::OnDestroy();
}
