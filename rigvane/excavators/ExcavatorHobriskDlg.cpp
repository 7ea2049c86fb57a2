/*
 * Carries the laser receiver's offsets and angle between the machine file and the page's controls.
 * OnSetActive loads the records into members and then into the controls, Calibrate can replace the
 * angle, OnWizardNext refuses to go on while an offset is unset, and OnKillActive writes the
 * record back. In between, m_rotation holds the angle without the stick sensor's pitch offset,
 * which is taken off on loading and added again on saving. OnlineSensor is the one way to the
 * stick and body sensors.
 */
#include "rigvane/excavators/ExcavatorHobriskDlg.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/excavators/ExcavatorAntennaPages.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <Poco/Logger.h>

#include <cstdint>
#include <numbers>

namespace excavator_hobrisk_page {

namespace {

constexpr double kUnset = 2e-308;
constexpr double kPi = std::numbers::pi;
constexpr UINT kIncompleteCaption = 13616, kIncomplete = 13651, kCalibrateText = 13202;
constexpr UINT kDimensionsText = 13352, kImageText = 13515;

Poco::Logger& Log()
{
  return Poco::Logger::get("Rigvane.Excavator");
}

} // namespace

} // namespace excavator_hobrisk_page

using namespace excavator_hobrisk_page;

IMPLEMENT_DYNCREATE(CExcavatorHobriskDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CExcavatorHobriskDlg, CRigvanePage)
ON_BN_CLICKED(CExcavatorHobriskDlg::kCalibrate, &CExcavatorHobriskDlg::OnCalibrate)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CExcavatorHobriskDlg::CExcavatorHobriskDlg() : CRigvanePage(IDD) {}

CExcavatorHobriskDlg::~CExcavatorHobriskDlg()
{
  delete m_calibrate;
}

// One turn is added or taken off at most, which is enough while the sum stays within three half
// turns of zero. For example, pitch 3.0 with offset 0.5 gives 3.5, wraps to about -2.783, and
// returns about 1.212. A sum of -π/2 returns zero.
double CExcavatorHobriskDlg::PlumbAngle(double stickPitch, double stickPitchOffset)
{
  double pitch = stickPitch + stickPitchOffset;
  if (pitch > kPi)
    pitch -= 2.0 * kPi;
  if (pitch < -kPi)
    pitch += 2.0 * kPi;
  return -(pitch + kPi / 2.0);
}

vendrak::CSensorFactory& CExcavatorHobriskDlg::Factory() const
{
  return m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
}

vendrak::CInclinometerSensor* CExcavatorHobriskDlg::OnlineSensor(DWORD node) const
{
  // Checked before the cast to eight bits, which would otherwise turn node 257 into node 1 and
  // read a different sensor.
  if (node == 0 || node > 0xFF)
    return nullptr;
  vendrak::CInclinometerSensor* sensor =
      Factory().GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(node));
  return sensor && sensor->IsOnline() ? sensor : nullptr;
}

CLengthEdit& CExcavatorHobriskDlg::Offset(UINT id)
{
  // An id other than kLeft or kAbove yields the along offset.
  return id == kLeft ? m_left : id == kAbove ? m_above : m_along;
}

void CExcavatorHobriskDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  DDX_LengthControl(dx, kAlong, m_along);
  DDX_LengthControl(dx, kLeft, m_left);
  DDX_LengthControl(dx, kAbove, m_above);
  DDX_SignedDegreesControl(dx, kAngle, m_angle);
  DDX_Control(dx, static_cast<int>(kTabs), m_tabs);
}

BOOL CExcavatorHobriskDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  m_picture.Load(*this);
  // Both tabs show the same controls and picture.
  if (m_tabs.GetSafeHwnd() && m_tabs.GetItemCount() == 0) {
    m_tabs.InsertItem(0, gnss_page::Text(kDimensionsText));
    m_tabs.InsertItem(1, gnss_page::Text(kImageText));
  }
  // Frees the button of an earlier window if the dialog is initialised again on the same object.
  delete m_calibrate;
  m_calibrate = gnss_page::TextButton(this, kCalibrate, gnss_page::Text(kCalibrateText));
  // Stays hidden until OnSetActive finds both the stick and the body sensor online.
  if (CWnd* button = GetDlgItem(static_cast<int>(kCalibrate)))
    button->ShowWindow(SW_HIDE);
  // The angle is measured, never typed: what the edit would take is not stored.
  ::SendMessageW(::GetDlgItem(m_hWnd, static_cast<int>(kAngle)), EM_SETREADONLY, TRUE, 0);
  return TRUE;
}

BOOL CExcavatorHobriskDlg::OnSetActive()
{
  if (m_tabs.GetSafeHwnd())
    m_tabs.SetCurSel(0);
  gnss_page::SetSheetTitle(*this, kTitle);
  // Without a machine file these defaults are what the page shows.
  XMLHobrisk laser = ExcavatorLaserReceiverDefaults();
  XMLExcavator excavator;
  if (m_xml) {
    m_xml->ExtractRecord(laser);
    m_xml->ExtractRecord(excavator);
  }
  m_along.m_value = laser.LaserOffsetAlongPivotLine;
  m_left.m_value = laser.LaserOffsetLeftOfPivotLine;
  m_above.m_value = laser.LaserOffsetAbovePivotLine;
  m_stickPitchOffset = excavator.StickSensorPitchOffset;
  // The record's angle includes the stick's pitch offset. With 0.30 stored and an offset of 0.05
  // the page holds 0.25, and leaving without calibrating writes 0.30 again.
  m_rotation = laser.LaserSensorRotationOffset - m_stickPitchOffset;
  m_angle.m_value = m_rotation;
  m_stickNode = excavator.StickSensor.NodeID;
  m_bodyNode = excavator.BodySensor.NodeID;
  if (m_sensorInput == L"Vendrak" && OnlineSensor(m_stickNode) && OnlineSensor(m_bodyNode))
    if (CWnd* button = GetDlgItem(static_cast<int>(kCalibrate)))
      button->ShowWindow(SW_SHOW);
  UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

void CExcavatorHobriskDlg::Calibrate()
{
  if (V21MessageBoxB(kIncompleteCaption, kPlumbQuestion, MB_OKCANCEL | MB_ICONEXCLAMATION, this) != IDOK)
    return;
  // Without the hub nothing measures the stick: the pitch is taken as zero, with no offset.
  double pitch = 0.0, offset = 0.0;
  if (m_sensorInput == L"Vendrak") {
    // Looked up again because a sensor may have gone offline since the page was activated.
    vendrak::CInclinometerSensor* stick = OnlineSensor(m_stickNode);
    vendrak::CInclinometerSensor* body = OnlineSensor(m_bodyNode);
    float stickPitch = 0.0F, bodyRoll = 0.0F;
    // Both readings are needed, as the body's roll corrects the stick's pitch. Returning here
    // leaves the angle as it was.
    if (!stick || !body || !stick->GetPitch(stickPitch) || !body->GetRoll(bodyRoll))
      return;
    pitch = vendrak::CAttitudeSensor::CalculateRollCompensatedPitch(stickPitch, bodyRoll);
    offset = m_stickPitchOffset;
  }
  // With pitch and offset both zero the result is -π/2.
  m_rotation = PlumbAngle(pitch, offset);
  m_angle.m_value = m_rotation;
  UpdateData(FALSE);
}

void CExcavatorHobriskDlg::OnCalibrate()
{
  Calibrate();
}

LRESULT CExcavatorHobriskDlg::OnWizardNext()
{
  UpdateData(TRUE);
  // The controls are read first so that the test sees what was typed. Zero is a valid offset; only
  // the unset marker stops the user.
  if (m_along.m_value == kUnset || m_left.m_value == kUnset || m_above.m_value == kUnset) {
    V21MessageBoxB(kIncompleteCaption, kIncomplete, MB_ICONSTOP, this);
    // In a property sheet wizard, -1 keeps the current page open.
    return -1;
  }
  return CRigvanePage::OnWizardNext();
}

BOOL CExcavatorHobriskDlg::OnKillActive()
{
  UpdateData(TRUE);
  if (m_xml) {
    XMLHobrisk laser = ExcavatorLaserReceiverDefaults();
    // The existing record is read first so that fields this page does not set keep their stored
    // values.
    m_xml->ExtractRecord(laser);
    laser.LaserOffsetAbovePivotLine = m_above.m_value;
    laser.LaserOffsetLeftOfPivotLine = m_left.m_value;
    laser.LaserOffsetAlongPivotLine = m_along.m_value;
    // Takes m_rotation rather than m_angle, which the UpdateData call above exchanges with the
    // edit control.
    laser.LaserSensorRotationOffset = m_stickPitchOffset + m_rotation;
    laser.LaserConnectionType = m_sensorInput;
    laser.Use2DMode = true;
    // A failed write is only logged; it does not keep the user on the page.
    if (!m_xml->ModifyRecord(laser, true))
      Log().error("The laser receiver page could not write its record");
  }
  return CRigvanePage::OnKillActive();
}

void CExcavatorHobriskDlg::OnPaint()
{
  m_picture.Paint(*this);
}

void CExcavatorHobriskDlg::OnDestroy()
{
  m_picture.Release();
  delete m_calibrate;
  // Cleared because the destructor deletes the same pointer later.
  m_calibrate = nullptr;
  CRigvanePage::OnDestroy();
}
