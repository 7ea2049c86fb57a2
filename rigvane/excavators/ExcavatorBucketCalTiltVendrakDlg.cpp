/*
 * Stands between the base calibration dialog and the sensors: the base asks IsOnline,
 * GetSensorPitch and GetSensorRoll, and the overrides here answer from other readings than the
 * base would use. A pitch travels from HubInclinometer through GetBucketAngle and BucketPitch,
 * while a roll comes straight from the tilt sensor. A press on a Set button passes through the
 * matching instruction first and reaches the base handler after it is confirmed. The two "shown"
 * flags exclude each other, so going from one axis to the other asks again.
 */
#include "rigvane/excavators/ExcavatorBucketCalTiltVendrakDlg.h"

#include "dovrel/vendrak/AttitudeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"

#include <cstdint>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// The roll-compensated pitch of a sensor that exists and is online, else 0.
double PitchOrZero(vendrak::CInclinometerSensor* sensor)
{
  float pitch = 0.0f;
  // The null test must come first because it guards the two calls after it. A missing, offline or
  // unreadable sensor gives the same 0 as a level one, so a caller that must tell them apart
  // checks IsOnline before.
  if (sensor && sensor->IsOnline() && sensor->GetRollCompensatedPitch(pitch))
    return pitch;
  return 0.0;
}

} // namespace

// The sensor and both records are held by reference, so they must outlive the dialog. The
// single-axis choice is taken once here; attachment flags changed later do not alter which
// instructions appear.
CExcavatorBucketCalTiltVendrakDlg::CExcavatorBucketCalTiltVendrakDlg(CString title, vendrak::CInclinometerSensor& tilt,
                                                                     const XMLExcavator& excavator,
                                                                     const XMLExcavatorAttachment& attachment,
                                                                     CString sensorInput, CWnd* parent,
                                                                     UINT centreControlId)
    : CVendrakInclinometerCalibrationDlg(tilt, title, parent, centreControlId), m_tilt(tilt), m_excavator(excavator),
      m_attachment(attachment), m_sensorInput(sensorInput), m_singleAxis((attachment.Flags & kDualAxisTilt) == 0)
{
}

vendrak::CInclinometerSensor* CExcavatorBucketCalTiltVendrakDlg::HubInclinometer(const XMLInclinometer& record) const
{
  if (m_sensorInput != L"Vendrak")
    return nullptr;
  vendrak::CSensorFactory& factory = m_factory ? *m_factory : vendrak::CSensorFactory::Instance();
  // The lookup takes an 8-bit id, so just the low byte of the stored node is used: 0x40000012 asks
  // for node 0x12.
  return factory.GetInclinometerSensorByNodeID(static_cast<std::uint8_t>(record.NodeID & 0xFFu));
}

vendrak::CInclinometerSensor* CExcavatorBucketCalTiltVendrakDlg::GetBucketInclinometer() const
{
  return HubInclinometer(m_excavator.BucketSensor);
}

vendrak::CInclinometerSensor* CExcavatorBucketCalTiltVendrakDlg::GetStickInclinometer() const
{
  return HubInclinometer(m_excavator.StickSensor);
}

double CExcavatorBucketCalTiltVendrakDlg::GetBucketAngle() const
{
  const double stick = PitchOrZero(GetStickInclinometer());
  const double bucket = PitchOrZero(GetBucketInclinometer());
  // The angle of the bucket's body: the tilt sensor's own axis is what is being calibrated.
  XMLExcavatorAttachment attachment = m_attachment;
  // The flag is cleared in a local copy, since the member refers to the caller's constant record.
  attachment.Flags &= static_cast<WORD>(~kDualAxisTilt);
  return CXMLMachineFile::CalculateExcavatorAttachmentAngle(m_excavator, attachment, bucket, stick);
}

bool CExcavatorBucketCalTiltVendrakDlg::IsOnline() const
{
  if (!CVendrakInclinometerCalibrationDlg::IsOnline())
    return false;
  vendrak::CInclinometerSensor* bucket = GetBucketInclinometer();
  if (!bucket || !bucket->IsOnline())
    return false;
  // The stick sensor is required just for the linkage mounting; with another mounting the dialog
  // counts as online without it, and GetBucketAngle then passes 0 for its pitch if it is missing.
  if (m_excavator.Flags & kDogbone) {
    vendrak::CInclinometerSensor* stick = GetStickInclinometer();
    if (!stick || !stick->IsOnline())
      return false;
  }
  return true;
}

double CExcavatorBucketCalTiltVendrakDlg::BucketPitch() const
{
  // The quarter turn moves the zero point: with both offsets 0, an angle of -1.4708 rad becomes a
  // pitch of 0.1, and -1.5708 becomes 0.
  return GetBucketAngle() + kHalfPi - m_attachment.TiltBucketSensorPitchOffset - m_attachment.SensorRotationOffset;
}

bool CExcavatorBucketCalTiltVendrakDlg::GetSensorPitch(double& pitch) const
{
  if (!IsOnline())
    return false;
  pitch = BucketPitch();
  return true;
}

bool CExcavatorBucketCalTiltVendrakDlg::GetSensorRoll(double& roll) const
{
  // This needs the tilt sensor alone, so a roll can be read while the stick or bucket sensor is
  // offline. On failure the caller's value is left untouched.
  float value = 0.0f;
  if (!m_tilt.GetPitch(value))
    return false;
  roll = value;
  return true;
}

bool CExcavatorBucketCalTiltVendrakDlg::DisplayPitchMessage()
{
  if (m_pitchShown)
    return true;
  if (V21MessageBoxB(kCaption, m_singleAxis ? kPitchSingleAxis : kPitchDualAxis, MB_OKCANCEL | MB_ICONINFORMATION,
                     this) != IDOK)
    return false;
  m_pitchShown = true;
  m_rollShown = false;
  m_c.pitch.m_value = 0.0;
  double measured = 0.0;
  if (GetSensorPitch(measured)) {
    // The pending offset also takes in the one already configured, while the field shows the
    // reading alone: measured 0.05 with a configured 0.02 gives -0.07 pending and -0.05 in the
    // field.
    SetPendingPitchOffset(-(measured + InclinometerConfig().pitchOffset));
    m_c.pitchOffset.m_value = -measured;
    Redisplay(m_c.pitchOffset);
  }
  return true;
}

bool CExcavatorBucketCalTiltVendrakDlg::DisplayRollMessage()
{
  if (m_rollShown)
    return true;
  if (V21MessageBoxB(kCaption, m_singleAxis ? kRollSingleAxis : kPitchDualAxis, MB_OKCANCEL | MB_ICONINFORMATION,
                     this) != IDOK)
    return false;
  m_rollShown = true;
  m_pitchShown = false;
  // The bucket's pitch at the moment of confirming is kept with its sign turned, and TiltConfig
  // hands it out. It stays 0 until the roll instruction is confirmed, and a later confirmation
  // replaces it.
  m_tiltConfig = -BucketPitch();
  double measured = 0.0;
  if (GetSensorRoll(measured)) {
    SetPendingRollOffset(-(measured + InclinometerConfig().rollOffset));
    m_c.rollOffset.m_value = -measured;
    Redisplay(m_c.rollOffset);
  }
  return true;
}

void CExcavatorBucketCalTiltVendrakDlg::OnButtonSetPitch()
{
  // When SettingPitch() is true the press goes straight to the base without a question. Otherwise
  // Cancel in the instruction box ends the press here.
  if (SettingPitch() || DisplayPitchMessage())
    CVendrakInclinometerCalibrationDlg::OnButtonSetPitch();
}

void CExcavatorBucketCalTiltVendrakDlg::OnButtonSetRoll()
{
  if (SettingRoll() || DisplayRollMessage())
    CVendrakInclinometerCalibrationDlg::OnButtonSetRoll();
}

void CExcavatorBucketCalTiltVendrakDlg::OnEnChangeEditSensorPitch()
{
  CVendrakInclinometerCalibrationDlg::OnEnChangeEditSensorPitch();
}

void CExcavatorBucketCalTiltVendrakDlg::OnEnChangeEditSensorRoll()
{
  CVendrakInclinometerCalibrationDlg::OnEnChangeEditSensorRoll();
}
