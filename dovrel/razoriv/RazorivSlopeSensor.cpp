/*
 * Presents the GNSS receiver as a slope sensor for one axis: the cross axis uses the receiver's
 * slope calls, the other axis its pitch calls. Status codes and body records are turned into flags
 * that are stored here and pushed to the slope buttons, and SetButtonParameters hands stored flags
 * to a button made later. Outside simulation, GetSlope gives a value only while the connected and
 * ready flags are both up. Offsets, valve settings and calibration commands go straight to the
 * receiver.
 */
#include "dovrel/razoriv/RazorivSlopeSensor.h"

#include "dovrel/gnss/GPS.h"
#include "pemvis/SlopeControlButton.h"

#include <cmath>

// The receiver may be null; calls that need it then return false or 0, or report a lost
// connection.
CRazorivSlopeSensor::CRazorivSlopeSensor(CGPS* receiver, CString name, SlopeSensorAxis axis, CXMLMachineFile& file)
    : CSlopeSensor(name, axis, file), m_receiver(receiver)
{
  // The base's comms-state fallback and GetSlope consult the receiver.
  if (receiver)
    SetControlInterface(receiver);
}

// Ready does not mean free of warnings: 8, 9, 10, 12 and 13 raise a warning flag in
// ApplySystemStatus and 11 clears the Komatsu link, yet the slope stays usable in all of them.
// Codes not listed, such as 0, 1, 4, 5 and 7, count as not ready.
bool CRazorivSlopeSensor::ReadyStatus(int status)
{
  switch (status) {
  case 2: case 3: case 6: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: return true;
  default: return false;
  }
}

// Each code sets all of these flags, so a warning from the previous code cannot linger. Code 9,
// for example, gives connected, heading initialising and ready; code 5 gives disconnected and not
// ready.
void CRazorivSlopeSensor::ApplySystemStatus(int s)
{
  const bool linked = s != 5 && s != 7;
  SetRazorivConnected(linked);
  SetRazorivInitialising(s == 0 || s == 8);
  SetHeadingInitialising(s == 9);
  SetBladeHeadingInitialising(s == 12);
  SetRazorivLowPrecision(s == 10);
  SetIMUOrientationIncorrect(s == 13);
  SetKomatsuConnected(s != 11);
  SetCommsState(linked ? COMMS_CONNECTED : COMMS_DISCONNECTED);
  // Comes last, when the connected flag is settled, because the slope's validity is worked out
  // from both.
  SetRazorivReady(ReadyStatus(s));
}

// Has the same effect as ApplySystemStatus(2): connected, ready and no warnings. A flag added to
// one of the two methods needs a value in the other as well, or it would keep its old state here.
void CRazorivSlopeSensor::ApplyBodyRecord()
{
  SetRazorivConnected(true);
  SetRazorivInitialising(false);
  SetHeadingInitialising(false);
  SetBladeHeadingInitialising(false);
  SetRazorivLowPrecision(false);
  SetIMUOrientationIncorrect(false);
  SetKomatsuConnected(true);
  SetCommsState(COMMS_CONNECTED);
  SetRazorivReady(true);
}

bool CRazorivSlopeSensor::ReceiverConnected() const
{
  return m_receiver && m_receiver->ControlCommsState() == COMMS_CONNECTED;
}

// The stored flag can only rule a connection out; when it is up, the receiver's own state has the
// last word.
CommsState CRazorivSlopeSensor::GetCommsState()
{
  if (Simulating())
    return COMMS_CONNECTED;
  if (m_connected.load() && m_receiver)
    return m_receiver->ControlCommsState();
  return COMMS_DISCONNECTED;
}

CString CRazorivSlopeSensor::Identifier() const
{
  return m_receiver && m_receiver->VodozoriMode() ? CString(L"Komatsu") : StaticIdentifier();
}

void CRazorivSlopeSensor::SetCommsState(CommsState state)
{
  CSlopeSensor::SetCommsState(state);
  // Tests the state that the base has stored, not the argument. A lost link takes both flags down,
  // so GetSlope stops giving values at once; reconnecting does not raise them here, which is left
  // to the next status or body record.
  if (m_commsState.load() == COMMS_DISCONNECTED) {
    SetRazorivConnected(false);
    SetRazorivReady(false);
  }
}

// A NaN or an infinity is dropped before the base class sees it.
void CRazorivSlopeSensor::NewSlope(double slope)
{
  // The navigation records' angles come from the device as they are.
  if (std::isfinite(slope))
    CSlopeSensor::NewSlope(slope);
}

// On false the argument is left untouched, so callers must check the result before they use it.
// Simulation bypasses both flags.
bool CRazorivSlopeSensor::GetSlope(double& slope)
{
  if (Simulating() || (m_connected.load() && m_ready.load()))
    return CSlopeSensor::GetSlope(slope);
  return false;
}

bool CRazorivSlopeSensor::SetOffset(double offset)
{
  return SetInitialOffset(offset);
}

// A missing receiver and a failed read both give 0, which a caller cannot tell from a true offset
// of 0.
double CRazorivSlopeSensor::GetOffset(bool fromDevice)
{
  double value = 0.0;
  if (!m_receiver)
    return value;
  const bool read = IsCross() ? m_receiver->GetSlopeOffset(value, fromDevice)
                              : m_receiver->GetPitchOffset(value, fromDevice);
  return read ? value : 0.0;
}

// More than a getter: on the axis that is not cross, it also writes the yaw offsets to the
// receiver. On the cross axis it only reads the body slope offset. A failed read gives 0.
double CRazorivSlopeSensor::GetBodyOffsetFromSensor()
{
  double value = 0.0;
  if (!m_receiver)
    return value;
  if (IsCross())
    return m_receiver->GetBodySlopeOffset(value, true) ? value : 0.0;
  if (!m_receiver->GetBodyPitchOffset(value, true))
    value = 0.0;
  // Push the cached yaw offsets back to the device and read them again; a failure here does not
  // touch the body pitch offset already read.
  double yaw = 0.0;
  m_receiver->GetYawOffset(yaw, false);
  m_receiver->SetYawOffset(yaw);
  m_receiver->GetYawOffset(yaw, true);
  yaw = 0.0;
  m_receiver->GetBodyYawOffset(yaw, false);
  m_receiver->SetBodyYawOffset(yaw);
  m_receiver->GetBodyYawOffset(yaw, true);
  // The frame's yaw offset is handled only when a third IMU is in use.
  if (m_receiver->Using3IMU()) {
    yaw = 0.0;
    m_receiver->GetFrameYawOffset(yaw, false);
    m_receiver->SetFrameYawOffset(yaw);
    m_receiver->GetFrameYawOffset(yaw, true);
  }
  return value;
}

bool CRazorivSlopeSensor::SetMeasuredSlope(double slope)
{
  if (!m_receiver)
    return false;
  if (IsCross())
    return m_receiver->SetBladeSlope(slope) && m_receiver->SlopeOffsetUpdated();
  // Unlike on the cross axis, the update call is made even when the pitch was refused; both must
  // succeed for a true result.
  const bool set = m_receiver->SetBladePitch(slope);
  const bool updated = m_receiver->PitchOffsetUpdated();
  return set && updated;
}

bool CRazorivSlopeSensor::SetInitialOffset(double offset)
{
  if (!m_receiver)
    return false;
  return IsCross() ? m_receiver->SetSlopeOffset(offset) : m_receiver->SetPitchOffset(offset);
}

// The flag setters reach only buttons that already exist, so a new one is given the stored flags
// before it is returned.
CSensorButton* CRazorivSlopeSensor::GetButton(CWnd* parent, UINT id, bool second)
{
  m_slopeMode.store(MODE_RAZORIV);
  CSlopeControlButton* button = GetSlopeButton(parent, id, second);
  // Buttons are made and deleted on the UI thread only, so the new one is still alive here.
  SetButtonParameters(button);
  return button;
}

bool CRazorivSlopeSensor::SetSlopeValveGain(unsigned short gain)
{
  return ReceiverConnected() && m_receiver->SetSlopeValveGain(gain);
}

// Needs only a receiver, while setting the gain needs a live connection as well.
unsigned short CRazorivSlopeSensor::SlopeValveGain()
{
  return m_receiver ? m_receiver->SlopeValveGain() : 0;
}

// The lower and raise valve offsets are for the cross axis only; on the other axis the setters
// return false and the getters 0. ReceiverConnected must be tested first, as it also guards
// against a null receiver.
bool CRazorivSlopeSensor::SetSlopeLowerValveOffset(int offset)
{
  return ReceiverConnected() && IsCross() && m_receiver->SetSlopeLowerValveOffset(offset);
}

int CRazorivSlopeSensor::SlopeLowerValveOffset()
{
  return ReceiverConnected() && IsCross() ? m_receiver->SlopeLowerValveOffset() : 0;
}

bool CRazorivSlopeSensor::SetSlopeRaiseValveOffset(int offset)
{
  return ReceiverConnected() && IsCross() && m_receiver->SetSlopeRaiseValveOffset(offset);
}

int CRazorivSlopeSensor::SlopeRaiseValveOffset()
{
  return ReceiverConnected() && IsCross() ? m_receiver->SlopeRaiseValveOffset() : 0;
}

// Starting, stopping and cancelling do not check the connection here; the receiver's own answer is
// passed on.
bool CRazorivSlopeSensor::StartCalibration()
{
  if (!m_receiver)
    return false;
  return IsCross() ? m_receiver->StartSlopeCalibration() : m_receiver->StartPitchCalibration();
}

bool CRazorivSlopeSensor::StopCalibration()
{
  if (!m_receiver)
    return false;
  return IsCross() ? m_receiver->StopSlopeCalibration() : m_receiver->StopPitchCalibration();
}

bool CRazorivSlopeSensor::CancelCalibration()
{
  if (!m_receiver)
    return false;
  return IsCross() ? m_receiver->CancelSlopeCalibration() : m_receiver->CancelPitchCalibration();
}

void CRazorivSlopeSensor::EnterSimulationMode(bool on, bool playback)
{
  CSlopeSensor::EnterSimulationMode(on, playback);
  m_connected.store(true);
}

// The argument is ignored: slope mode is always on for this sensor, and a mode change only
// refreshes the buttons.
void CRazorivSlopeSensor::SetSlopeMode(bool)
{
  CSlopeSensor::SetSlopeMode(true);
  // Mode changes come from the UI thread, which alone makes and deletes buttons.
  CSlopeControlButton* buttons[2] = {};
  {
    // The lock covers just the copying of the two pointers, so no button code runs while it is
    // held.
    CSingleLock lock(&m_buttonLock, TRUE);
    buttons[0] = m_firstButton;
    buttons[1] = m_secondButton;
  }
  for (CSlopeControlButton* button : buttons)
    if (button)
      SetButtonParameters(button);
}

// The button must not be null. A flag that a new button has to show needs a line here besides its
// setter.
void CRazorivSlopeSensor::SetButtonParameters(CSlopeControlButton* b)
{
  b->SetRazorivMode(true);
  b->UpdateRazorivConnected(m_connected.load());
  b->UpdateRazorivInitialising(m_initialising.load());
  b->UpdateHeadingInitialising(m_headingInitialising.load());
  b->UpdateBladeHeadingInitialising(m_bladeHeadingInitialising.load());
  b->UpdateRazorivLowPrecision(m_lowPrecision.load());
  b->UpdateRazorivReady(m_ready.load());
  b->UpdateKomatsuExcavatorConnected(m_komatsuConnected.load());
  b->UpdateKomatsuErrorCode(m_komatsuErrorCode.load());
  b->UpdateBladePitchAngleAdjusted(m_bladePitchAngleAdjusted.load());
  b->UpdateAutoBackGrading(m_autoBackGrading.load());
  b->UpdateExternalFrameMode(m_externalFrameMode.load());
  b->UpdateHydraulicSystemReady(m_hydraulicsReady.load());
  CSlopeSensor::SetButtonParameters(b);
}

// The slope is valid only when ready and connected are both true. This setter and
// SetRazorivConnected each work that out again, so either may come first: ready before connected
// gives invalid, then valid.
void CRazorivSlopeSensor::SetRazorivReady(bool ready)
{
  m_ready.store(ready);
  SetSlopeValid(ready && m_connected.load());
  ForEachButton([ready](CSlopeControlButton& b) { b.UpdateRazorivReady(ready); });
}

void CRazorivSlopeSensor::SetRazorivConnected(bool connected)
{
  m_connected.store(connected);
  SetSlopeValid(m_ready.load() && connected);
  ForEachButton([connected](CSlopeControlButton& b) { b.UpdateRazorivConnected(connected); });
}

// As in the setters below, the flag is stored before the buttons are told, so a button made in
// between already reads the new value.
void CRazorivSlopeSensor::SetRazorivInitialising(bool on)
{
  m_initialising.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateRazorivInitialising(on); });
}

void CRazorivSlopeSensor::SetHeadingInitialising(bool on)
{
  m_headingInitialising.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateHeadingInitialising(on); });
}

void CRazorivSlopeSensor::SetBladeHeadingInitialising(bool on)
{
  m_bladeHeadingInitialising.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateBladeHeadingInitialising(on); });
}

void CRazorivSlopeSensor::SetRazorivLowPrecision(bool on)
{
  m_lowPrecision.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateRazorivLowPrecision(on); });
}

void CRazorivSlopeSensor::SetIMUOrientationIncorrect(bool on)
{
  m_imuOrientationIncorrect.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateIMUOrientationIncorrect(on); });
}

void CRazorivSlopeSensor::SetKomatsuConnected(bool on)
{
  m_komatsuConnected.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateKomatsuExcavatorConnected(on); });
}

void CRazorivSlopeSensor::SetKomatsuErrorCode(int code)
{
  m_komatsuErrorCode.store(code);
  ForEachButton([code](CSlopeControlButton& b) { b.UpdateKomatsuErrorCode(code); });
}

void CRazorivSlopeSensor::SetVodozoriBladePitchAngleAdjusted(bool on)
{
  m_bladePitchAngleAdjusted.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateBladePitchAngleAdjusted(on); });
}

void CRazorivSlopeSensor::SetVodozoriAutoBackGrading(bool on)
{
  m_autoBackGrading.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateAutoBackGrading(on); });
}

void CRazorivSlopeSensor::SetVodozoriExternalFrameMode(bool on)
{
  m_externalFrameMode.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateExternalFrameMode(on); });
}

void CRazorivSlopeSensor::SetVAVOHydraulicsReady(bool on)
{
  m_hydraulicsReady.store(on);
  ForEachButton([on](CSlopeControlButton& b) { b.UpdateHydraulicSystemReady(on); });
}

// The status byte is handed on as it came, without being interpreted here; the same goes for the
// blade and frame IMUs.
void CRazorivSlopeSensor::SetBodyIMUStatus(unsigned char status)
{
  m_bodyIMUStatus.store(status);
  ForEachButton([status](CSlopeControlButton& b) { b.UpdateBodyIMUStatus(status); });
}

void CRazorivSlopeSensor::SetBladeIMUStatus(unsigned char status)
{
  m_bladeIMUStatus.store(status);
  ForEachButton([status](CSlopeControlButton& b) { b.UpdateBladeIMUStatus(status); });
}

void CRazorivSlopeSensor::SetFrameIMUStatus(unsigned char status)
{
  m_frameIMUStatus.store(status);
  ForEachButton([status](CSlopeControlButton& b) { b.UpdateFrameIMUStatus(status); });
}

void CRazorivSlopeSensor::SetIsYalbrin(bool yalbrin)
{
  // The button has no Yalbrin face yet; the flag is kept for it.
  m_yalbrin.store(yalbrin);
}
