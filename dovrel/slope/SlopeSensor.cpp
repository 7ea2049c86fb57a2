/*
 * Holds the state of one slope sensor and passes its changes on to up to two buttons and two
 * events. Measured values enter through NewSlope and simulated ones through SetSimulatedSlope;
 * both store into the same slope, which GetSlope returns while the connection allows it. The slope
 * and the controller pointer are guarded by the value lock and the button slots by the button
 * lock, while most other settings are atomics. Those settings are kept beside the buttons, so that
 * a button created later can be given the current lock, offset, validity and mode.
 */
#include "dovrel/slope/SlopeSensor.h"

#include "dovrel/sensor/SlopeControlInterface.h"
#include "pemrin/XMLMachineFile.h"
#include "pemvis/SlopeControlButton.h"
#include "platform/base/Handle.h"

#include <cmath>

namespace {

CString AxisText(SlopeSensorAxis axis)
{
  // BuildXML writes these texts and UpdateParametersFromXML looks a record up with them, so a
  // changed text no longer fits the records already stored.
  switch (axis) {
  case SLOPE_AXIS_MAIN:
    return L"MainSlope";
  case SLOPE_AXIS_CROSS:
    return L"CrossSlope";
  default:
    return L"NoAxis";
  }
}

CString MountText(SlopeSensorMountPoint mount)
{
  switch (mount) {
  case SLOPE_MOUNT_BODY:
    return L"Body";
  case SLOPE_MOUNT_IMPLEMENT:
    return L"Implement";
  case SLOPE_MOUNT_BODY_SECONDARY:
    return L"Body Secondary";
  case SLOPE_MOUNT_IMPLEMENT_SECONDARY:
    return L"Implement Secondary";
  default:
    return L"Any";
  }
}

void Signal(HANDLE event)
{
  if (event)
    ::SetEvent(event);
}

} // namespace

CSlopeSensor::CSlopeSensor(CString name, SlopeSensorAxis axis) : m_name(name), m_axis(axis)
{
  // Auto reset: one signal releases one waiter. This event is used until SetChangeEvent puts
  // another in its place, and again after RemoveChangeEvent.
  m_ownEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_changeEvent.store(m_ownEvent);
}

CSlopeSensor::CSlopeSensor(CString name, SlopeSensorAxis axis, CXMLMachineFile& file) : CSlopeSensor(name, axis)
{
  m_canSetSlope.store(true);
  // Loads the lock and its slope. The lookup uses the name and axis, which the delegated
  // constructor has already set.
  CSlopeSensor::UpdateParametersFromXML(file);
}

CSlopeSensor::~CSlopeSensor()
{
  CSlopeSensor::DeleteButton();
  // Just the sensor's own event is closed; one handed in through SetChangeEvent remains its
  // owner's.
  if (m_ownEvent)
    ::CloseHandle(m_ownEvent);
}

void CSlopeSensor::SetChangeEvent(HANDLE event)
{
  m_changeEvent.store(event);
}

void CSlopeSensor::RemoveChangeEvent()
{
  m_changeEvent.store(m_ownEvent);
}

CString CSlopeSensor::Identifier() const
{
  return StaticIdentifier();
}

CommsState CSlopeSensor::GetCommsState()
{
  if (Simulating())
    return COMMS_CONNECTED;
  // A state set on the sensor itself comes first. COMMS_NOT_SET leaves the answer to the
  // controller, and without a controller the sensor counts as disconnected.
  const CommsState own = m_commsState.load();
  if (own != COMMS_NOT_SET)
    return own;
  CSingleLock lock(&m_valueLock, TRUE);
  return m_controlInterface ? m_controlInterface->ControlCommsState() : COMMS_DISCONNECTED;
}

void CSlopeSensor::SetCommsState(CommsState state)
{
  m_commsState.store(Simulating() ? COMMS_CONNECTED : state);
  // Asked again instead of comparing `state`: after COMMS_NOT_SET the controller's state decides,
  // so with a connected controller the buttons still show a valid slope.
  const bool connected = GetCommsState() == COMMS_CONNECTED;
  ForEachButton([&](CSlopeControlButton& b) { b.UpdateSlopeValid(connected); });
}

void CSlopeSensor::SignalSlopeChange()
{
  Signal(m_slopeChangeEvent.load());
}

void CSlopeSensor::NewSlope(double slope)
{
  bool changed = false;
  {
    CSingleLock lock(&m_valueLock, TRUE);
    // A measured value is dropped while simulating, so it cannot overwrite the simulated slope.
    // NaN compares unequal to everything, itself included, so each NaN counts as a change.
    changed = !Simulating() && (slope != m_slope || std::isnan(slope));
    if (changed)
      m_slope = slope;
  }
  if (changed)
    SignalSlopeChange();
  // Signalled on each call, even for an unchanged or dropped value, so a waiter learns that the
  // sensor still reports. Pushing 0.02 twice signals this event twice, but the slope change event
  // at most once.
  Signal(m_changeEvent.load());
}

bool CSlopeSensor::GetSlope(double& slope)
{
  CSingleLock lock(&m_valueLock, TRUE);
  // On false the caller's value stays untouched. A sensor without a controller has no connection
  // to check and delivers its stored slope.
  if (m_controlInterface && m_controlInterface->ControlCommsState() != COMMS_CONNECTED && !Simulating())
    return false;
  slope = m_slope;
  return true;
}

bool CSlopeSensor::SlopeValid()
{
  return m_slopeValid.load();
}

void CSlopeSensor::SetMainSlopeValid(bool valid)
{
  // Goes to the buttons alone: m_slopeValid, and with it SlopeValid, keeps its value.
  const bool shown = Simulating() || valid;
  ForEachButton([&](CSlopeControlButton& b) { b.UpdateMainSlopeValid(shown); });
}

void CSlopeSensor::SetSlopeValid(bool valid)
{
  const bool stored = Simulating() || valid;
  m_slopeValid.store(stored);
  ForEachButton([&](CSlopeControlButton& b) { b.UpdateSlopeValid(stored); });
}

bool CSlopeSensor::LockedSlope(double& value, bool lockOnly)
{
  value = m_lockedSlope.load();
  // 2D mode counts as locked too, unless the caller asks for the lock itself. The value is filled
  // in even when the result is false.
  return lockOnly ? m_locked.load() : (m_locked.load() || m_2DMode.load());
}

void CSlopeSensor::SetLockedSlope(bool locked, double value)
{
  m_lockedSlope.store(value);
  m_locked.store(locked);
  ForEachButton([&](CSlopeControlButton& b) {
    b.UpdateSlopeLocked(locked);
    b.UpdateSlopeSetPoint(value);
  });
}

void CSlopeSensor::SetLockedSlope(bool locked)
{
  m_locked.store(locked);
  // The set point of the last lock or of the machine file is used again: locked at 0.03, unlocked
  // and locked once more, the buttons show 0.03.
  const double value = m_lockedSlope.load();
  ForEachButton([&](CSlopeControlButton& b) {
    b.UpdateSlopeLocked(locked);
    b.UpdateSlopeSetPoint(value);
  });
}

void CSlopeSensor::SetDesignSlope(double slope)
{
  // While locked, the set point on the buttons is the locked slope, which a design slope must not
  // replace.
  if (m_locked.load())
    return;
  CSingleLock lock(&m_buttonLock, TRUE);
  // The first button's mode decides for both buttons. Without a first button the second one gets
  // the design slope.
  const double shown = m_firstButton && m_firstButton->Is2DMode() ? m_lockedSlope.load() : slope;
  for (CSlopeControlButton* button : {m_firstButton, m_secondButton})
    if (button)
      button->UpdateSlopeSetPoint(shown);
}

bool CSlopeSensor::SetOffset(double offset)
{
  CSlopeControlInterface* controller = nullptr;
  {
    CSingleLock lock(&m_valueLock, TRUE);
    // The pointer is copied under the lock and used after its release, so a slow controller does
    // not block NewSlope or GetSlope. The controller has to outlive the call.
    controller = m_controlInterface;
  }
  if (controller)
    controller->SetSlopeOffset(this, offset);
  return true;
}

double CSlopeSensor::GetOffset(bool flag)
{
  CSlopeControlInterface* controller = nullptr;
  {
    CSingleLock lock(&m_valueLock, TRUE);
    controller = m_controlInterface;
  }
  return controller ? controller->GetSlopeOffset(this, flag) : 0.0;
}

double CSlopeSensor::GetBodyOffsetFromSensor()
{
  return 0.0;
}

bool CSlopeSensor::SetMeasuredSlope(double)
{
  // False tells the caller that the value was not taken; the same holds for SetInitialOffset.
  return false;
}

bool CSlopeSensor::SetInitialOffset(double)
{
  return false;
}

void CSlopeSensor::OverrideCanSetSlope(bool can)
{
  m_canSetSlope.store(can);
}

bool CSlopeSensor::CanSetSlope()
{
  return m_canSetSlope.load();
}

void CSlopeSensor::UpdateDisplayAuto(bool on)
{
  ForEachButton([&](CSlopeControlButton& b) { b.UpdateDisplayAuto(on); });
  m_displayAuto.store(on);
}

void CSlopeSensor::UpdateAuto(bool on, bool first)
{
  CSingleLock lock(&m_buttonLock, TRUE);
  // A missing button is skipped and the state is not kept, so a button created later does not
  // learn of it from SetButtonParameters.
  if (CSlopeControlButton* button = first ? m_firstButton : m_secondButton)
    button->UpdateAuto(on);
}

void CSlopeSensor::UpdateAutoBad(bool bad, bool first)
{
  CSingleLock lock(&m_buttonLock, TRUE);
  if (CSlopeControlButton* button = first ? m_firstButton : m_secondButton)
    button->UpdateAutoBad(bad);
}

void CSlopeSensor::SetSlopeDisplayOffset(double offset)
{
  // In 2D mode the buttons show no offset, but the real one is still stored: with 0.02 they get 0
  // now, and a button set up after 2D mode has ended gets 0.02.
  const double shown = m_2DMode.load() ? 0.0 : offset;
  ForEachButton([&](CSlopeControlButton& b) { b.UpdateSlopeOffset(shown); });
  m_displayOffset.store(offset);
}

void CSlopeSensor::SetControlInterface(CSlopeControlInterface* controller)
{
  CSingleLock lock(&m_valueLock, TRUE);
  m_controlInterface = controller;
}

void CSlopeSensor::SetSlopeChangeEvent(HANDLE event)
{
  m_slopeChangeEvent.store(event);
}

void CSlopeSensor::BuildXML(CXMLMachineFile& file)
{
  XMLSlopeSensor record;
  record.Name = m_name;
  // Identifier is virtual, so the record carries the type of the derived sensor.
  record.Type = Identifier();
  record.Axis = AxisText(m_axis.load());
  record.MountPoint = MountText(m_mountPoint.load());
  record.Locked = m_locked.load();
  record.LockedSlope = m_lockedSlope.load();
  // An existing record is changed in place. If that fails, records are removed until none is left
  // to remove, and a single new one is created.
  if (file.ModifyRecord(record, 0, nullptr))
    return;
  while (file.RemoveRecord(record, 0, nullptr)) {
  }
  file.CreateRecord(record, nullptr);
}

void CSlopeSensor::UpdateParametersFromXML(CXMLMachineFile& file)
{
  XMLSlopeSensor record;
  record.Name = m_name;
  record.Axis = AxisText(m_axis.load());
  record.MountPoint = MountText(m_mountPoint.load());
  // Without a record the lock and its slope keep their present values.
  if (!file.ExtractRecord(record, 0, nullptr))
    return;
  m_lockedSlope.store(record.LockedSlope);
  m_locked.store(record.Locked);
}

CSensorButton* CSlopeSensor::GetButton(CWnd* parent, UINT id, bool second)
{
  return GetSlopeButton(parent, id, second);
}

CSlopeControlButton* CSlopeSensor::GetSlopeButton(CWnd* parent, UINT id, bool second)
{
  auto* button = new CSlopeControlButton(parent, id);
  // The new button gets its mode and values before it enters the slot, so no other thread updates
  // it half set up.
  switch (m_slopeMode.load()) {
  case MODE_GPS:
    button->SetGPSMode();
    break;
  case MODE_GPS_LORQUIN:
    button->SetGPSLorquinMode();
    break;
  case MODE_PZGPS:
    button->SetpzGPSMode();
    break;
  case MODE_TS:
    button->SetTSMode();
    break;
  case MODE_RAZORIV:
    button->SetRazorivMode(true);
    break;
  default:
    button->SetSlopeMode();
    break;
  }
  SetButtonParameters(button);
  CSlopeControlButton* old = nullptr;
  {
    CSingleLock lock(&m_buttonLock, TRUE);
    CSlopeControlButton*& slot = second ? m_secondButton : m_firstButton;
    // The sensor owns the button it returns: the pointer is valid until the same slot is filled
    // again or DeleteButton runs. The old button is deleted after the lock is released, so its
    // destructor does not run under it.
    old = slot;
    slot = button;
  }
  delete old;
  return button;
}

void CSlopeSensor::SetButtonParameters(CSlopeControlButton* button)
{
  if (!button)
    return;
  button->UpdateCommsStatus(GetCommsState() == COMMS_CONNECTED);
  button->UpdateSlopeValid(m_slopeValid.load());
  button->UpdateDisplayAuto(m_displayAuto.load());
  const bool locked = m_locked.load();
  button->UpdateSlopeLocked(locked);
  // The stored slope is a set point just while the lock is on; otherwise the button waits for
  // SetDesignSlope.
  if (locked)
    button->UpdateSlopeSetPoint(m_lockedSlope.load());
  button->UpdateSlopeOffset(m_2DMode.load() ? 0.0 : m_displayOffset.load());
}

void CSlopeSensor::DeleteButton()
{
  CSlopeControlButton* first = nullptr;
  CSlopeControlButton* second = nullptr;
  {
    CSingleLock lock(&m_buttonLock, TRUE);
    first = m_firstButton;
    second = m_secondButton;
    // The slots are emptied under the lock before the buttons are deleted, so an update that takes
    // the lock afterwards finds null and not a deleted button. A second call deletes null, which
    // does nothing.
    m_firstButton = m_secondButton = nullptr;
  }
  delete first;
  delete second;
}

CSensorAdjustDlg* CSlopeSensor::GetAdjustmentDlg(CImplement*, CWnd*, UINT)
{
  return nullptr;
}

void CSlopeSensor::EndSensorAdjust() {}

bool CSlopeSensor::InUse()
{
  return true;
}

void CSlopeSensor::SetWithinDesignArea(bool within)
{
  ForEachButton([&](CSlopeControlButton& b) { b.SetWithinDesignArea(within); });
}

bool CSlopeSensor::SetSlopeValveGain(unsigned short)
{
  // The base has no valve settings: the setters here accept a value and drop it, the getters
  // answer 0, and CanSetValveGain tells callers so.
  return true;
}

unsigned short CSlopeSensor::SlopeValveGain()
{
  return 0;
}

bool CSlopeSensor::CanSetValveGain()
{
  return false;
}

bool CSlopeSensor::SetSlopeValveOffset(double)
{
  return true;
}

double CSlopeSensor::SlopeValveOffset()
{
  return 0.0;
}

bool CSlopeSensor::SetSlopeLowerValveOffset(int)
{
  return true;
}

int CSlopeSensor::SlopeLowerValveOffset()
{
  return 0;
}

bool CSlopeSensor::SetSlopeRaiseValveOffset(int)
{
  return true;
}

int CSlopeSensor::SlopeRaiseValveOffset()
{
  return 0;
}

bool CSlopeSensor::SeparateRaiseAndLower()
{
  return false;
}

CString CSlopeSensor::Name()
{
  return m_name;
}

void CSlopeSensor::SetName(CString name)
{
  m_name = name;
}

SlopeSensorAxis CSlopeSensor::Axis()
{
  return m_axis.load();
}

void CSlopeSensor::SetAxis(SlopeSensorAxis axis)
{
  m_axis.store(axis);
}

SlopeSensorMountPoint CSlopeSensor::MountPoint()
{
  return m_mountPoint.load();
}

void CSlopeSensor::SetMountPoint(SlopeSensorMountPoint mount)
{
  m_mountPoint.store(mount);
}

bool CSlopeSensor::PassiveSlopeUpdate()
{
  return false;
}

bool CSlopeSensor::CanSetMeasuredSlope()
{
  return false;
}

bool CSlopeSensor::StartCalibration()
{
  return false;
}

bool CSlopeSensor::StopCalibration()
{
  return false;
}

bool CSlopeSensor::CancelCalibration()
{
  return false;
}

void CSlopeSensor::SetSimulatedSlope(double slope)
{
  // The extra slope is added to each simulated value: 0.03 with an extra of 0.01 is stored as
  // 0.04. A changed extra shows at the next call.
  const double value = slope + m_extraSimulatedSlope.load();
  {
    CSingleLock lock(&m_valueLock, TRUE);
    // An unchanged sum returns without signalling either event, unlike NewSlope. The value lock is
    // released before the buttons and events are touched.
    if (value == m_slope)
      return;
    m_slope = value;
  }
  SetSlopeValid(true);
  SignalSlopeChange();
  Signal(m_changeEvent.load());
}

void CSlopeSensor::SetDynamicSimulatedSlope(double slope)
{
  // Dynamic and playback simulation have separate flags, so values from a source whose mode is off
  // are ignored.
  if (m_dynamicSimulation.load())
    SetSimulatedSlope(slope);
}

void CSlopeSensor::SetPlaybackSimulatedSlope(double slope)
{
  if (m_playbackSimulation.load())
    SetSimulatedSlope(slope);
}

void CSlopeSensor::EnterSimulationMode(bool on, bool playback)
{
  (playback ? m_playbackSimulation : m_dynamicSimulation).store(on);
  // Connection and validity are forced on here, since a simulated sensor may have no working
  // hardware behind it. SetSlopeValid also stores the validity for buttons created later.
  if (Simulating()) {
    m_commsState.store(COMMS_CONNECTED);
    SetSlopeValid(true);
  }
  const bool displayAuto = m_displayAuto.load();
  const bool locked = m_locked.load();
  const double lockedSlope = m_lockedSlope.load();
  const double offset = m_2DMode.load() ? 0.0 : m_displayOffset.load();
  ForEachButton([&](CSlopeControlButton& b) {
    b.UpdateCommsStatus(true);
    b.UpdateDisplayAuto(displayAuto);
    b.UpdateSlopeLocked(locked);
    if (locked)
      b.UpdateSlopeSetPoint(lockedSlope);
    b.UpdateSlopeOffset(offset);
  });
}

double CSlopeSensor::ExtraSimulatedSlope()
{
  return m_extraSimulatedSlope.load();
}

void CSlopeSensor::SetExtraSimulatedSlope(double slope)
{
  m_extraSimulatedSlope.store(slope);
}

void CSlopeSensor::SetSlopeMode(bool keepButtonMode)
{
  m_slopeMode.store(MODE_SLOPE);
  // The settings are read once before the button is touched. With keepButtonMode the first button
  // keeps its look and just has its values refreshed.
  const bool valid = m_slopeValid.load();
  const bool displayAuto = m_displayAuto.load();
  const bool locked = m_locked.load();
  const double lockedSlope = m_lockedSlope.load();
  const double offset = m_2DMode.load() ? 0.0 : m_displayOffset.load();
  OnFirstButton([&](CSlopeControlButton& b) {
    if (!keepButtonMode)
      b.SetSlopeMode();
    b.UpdateSlopeValid(valid);
    b.UpdateDisplayAuto(displayAuto);
    b.UpdateSlopeLocked(locked);
    if (locked)
      b.UpdateSlopeSetPoint(lockedSlope);
    b.UpdateSlopeOffset(offset);
  });
}

void CSlopeSensor::CalculateSlope() {}

void CSlopeSensor::SetButtonMode(int mode)
{
  // Stored before the button is changed, so that a button created later by GetSlopeButton takes
  // the mode too. The second button, if there is one, keeps the mode it has.
  m_slopeMode.store(mode);
  OnFirstButton([&](CSlopeControlButton& b) {
    switch (mode) {
    case MODE_GPS:
      b.SetGPSMode();
      break;
    case MODE_GPS_LORQUIN:
      b.SetGPSLorquinMode();
      break;
    case MODE_PZGPS:
      b.SetpzGPSMode();
      break;
    case MODE_TS:
      b.SetTSMode();
      break;
    default:
      break;
    }
  });
}

void CSlopeSensor::SetGPSMode()
{
  SetButtonMode(MODE_GPS);
}

void CSlopeSensor::SetGPSLorquinMode()
{
  SetButtonMode(MODE_GPS_LORQUIN);
}

void CSlopeSensor::SetpzGPSMode()
{
  SetButtonMode(MODE_PZGPS);
}

void CSlopeSensor::SetTSMode()
{
  SetButtonMode(MODE_TS);
}

void CSlopeSensor::Set2DMode(bool on)
{
  // Stored as well as shown, because LockedSlope and the display offset depend on it.
  m_2DMode.store(on);
  ForEachButton([&](CSlopeControlButton& b) { b.Set2DMode(on); });
}

void CSlopeSensor::Update3DSensorConnection(bool connected)
{
  // Like the updates that follow, this goes to the first button and is not kept: a button created
  // later shows it after the next update.
  OnFirstButton([&](CSlopeControlButton& b) { b.Update3DSensorConnection(connected); });
}

void CSlopeSensor::UpdatePositionDataValid(bool valid)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdatePositionDataValid(valid); });
}

void CSlopeSensor::UpdateLowPrecisions(bool low)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdateLowPrecisions(low); });
}

void CSlopeSensor::UpdateConfiguringGPS(bool configuring)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdateConfiguringGPS(configuring); });
}

void CSlopeSensor::UpdatePosFix(unsigned short fix, bool flag)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdatePosFix(fix, flag); });
}

void CSlopeSensor::UpdateLinkCorrectionAge(int age)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdateLinkCorrectionAge(age); });
}

void CSlopeSensor::UpdateWithinLocalizationLimits(bool within)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdateWithinLocalizationLimits(within); });
}

void CSlopeSensor::UpdateTransCalibrated(bool calibrated)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdateTransCalibrated(calibrated); });
}

void CSlopeSensor::UpdateTracking(bool tracking)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdateTracking(tracking); });
}

void CSlopeSensor::UpdateRadioLink(bool link)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdateRadioLink(link); });
}

void CSlopeSensor::UpdateSideShiftAuto(bool inAuto)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdateSideShiftInAuto(inAuto); });
}

void CSlopeSensor::UpdateShutdownTimer(unsigned long ms)
{
  OnFirstButton([&](CSlopeControlButton& b) { b.UpdateShutdownTimer(ms); });
}
