#include "dovrel/elevation2d/SonicSensor.h"

#include "dovrel/implement/2DElevationControlInterface.h"
#include "pemvis/Navitronic2DElevationControlButton.h"

// ---- the shared button keeping ----

C2DStatusButtonSensor::C2DStatusButtonSensor(CString identifier, SensorMountPoint mount)
    : C2DElevationSensor(identifier, mount)
{
  m_operatingMode.store(MODE_ELEVATION);
  m_buttonMode.store(ELEVATION_2D_BUTTON_2D);
}

C2DStatusButtonSensor::~C2DStatusButtonSensor()
{
  CSingleLock hold(&m_lock, TRUE);
  if (!m_buttonLocked.load())
    delete m_button;
  m_button = nullptr;
}

ElevationMode C2DStatusButtonSensor::ButtonReference(int buttonMode)
{
  switch (buttonMode) {
  case ELEVATION_2D_BUTTON_2D:
    return ELEVATION_MODE_2D;
  case ELEVATION_2D_BUTTON_THICKNESS:
    return ELEVATION_MODE_THICKNESS;
  case ELEVATION_2D_BUTTON_GPS:
    return ELEVATION_MODE_GPS;
  case ELEVATION_2D_BUTTON_GPS_LORQUIN:
    return ELEVATION_MODE_GPS_LORQUIN;
  case ELEVATION_2D_BUTTON_PZGPS:
    return ELEVATION_MODE_PZGPS;
  case ELEVATION_2D_BUTTON_TS:
    return ELEVATION_MODE_TS;
  default:
    return ELEVATION_MODE_NONE;
  }
}

void C2DStatusButtonSensor::ShowThickness(C2DElevationControlButton& button)
{
  SetButtonThicknessMode(button, ButtonReference(m_buttonMode.load()), m_thicknessAlgorithm.load());
}

CSensorButton* C2DStatusButtonSensor::GetButton(CWnd* parent, UINT id)
{
  CSingleLock hold(&m_lock, TRUE);
  if (!m_buttonLocked.load())
    delete m_button;
  m_button = nullptr;
  C2DElevationControlButton* button = MakeButton(parent, id);
  m_button = button;
  m_buttonLocked.store(false);
  button->UpdateDisplayAuto(m_displayAuto.load());
  button->UpdateSet(m_displayElevationOffset.load());
  button->UpdateCommsStatus(m_connected.load());
  switch (m_operatingMode.load()) {
  case MODE_THICKNESS:
    ShowThickness(*button);
    break;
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
  default:
    button->SetElevationMode();
    break;
  }
  return button;
}

CSensorButton* C2DStatusButtonSensor::LockButton()
{
  CSingleLock hold(&m_lock, TRUE);
  m_buttonLocked.store(true);
  return m_button;
}

void C2DStatusButtonSensor::DeleteButton()
{
  CSingleLock hold(&m_lock, TRUE);
  if (!m_buttonLocked.load())
    delete m_button;
  m_button = nullptr;
}

void C2DStatusButtonSensor::SetWithinDesignArea(bool within)
{
  WithButton([&](C2DElevationControlButton& b) { b.SetWithinDesignArea(within); });
}

void C2DStatusButtonSensor::SetAuto(bool on)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateAuto(on); });
}

void C2DStatusButtonSensor::UpdateDisplayAuto(bool display)
{
  CSingleLock hold(&m_lock, TRUE);
  if (m_button)
    m_button->UpdateDisplayAuto(display);
  m_displayAuto.store(display);
}

void C2DStatusButtonSensor::NewElevation(double reading)
{
  {
    CSingleLock hold(&m_lock, TRUE);
    m_rawElevation.store(reading);
    if (m_button)
      m_button->UpdateElev(m_positionValid.load() ? reading : NoValue);
  }
  SignalChange();
}

bool C2DStatusButtonSensor::SetElevationOnGrade(double value)
{
  C2DElevationControlInterface* controller = ControlInterface();
  if (!controller)
    return false;
  const double offset = controller->SetElevationOnGrade(m_mountPoint, value);
  m_elevationOffset.store(offset);
  if (!controller->SetElevationOffset(m_mountPoint, offset, true))
    return false;
  CSingleLock hold(&m_lock, TRUE);
  if (m_button)
    m_button->UpdateSet(OnGradeShownSet());
  return true;
}

void C2DStatusButtonSensor::SetConnected(bool connected)
{
  CSingleLock hold(&m_lock, TRUE);
  if (m_button)
    m_button->UpdateCommsStatus(connected);
  m_connected.store(connected);
}

void C2DStatusButtonSensor::SetPositionValid(bool valid)
{
  CSingleLock hold(&m_lock, TRUE);
  if (m_button)
    m_button->UpdatePositionDataValid(valid);
  m_positionValid.store(valid);
}

void C2DStatusButtonSensor::Set2DMode(bool on)
{
  CSingleLock hold(&m_lock, TRUE);
  m_operatingMode.store(MODE_ELEVATION);
  if (!m_button)
    return;
  if (!on)
    m_button->SetElevationMode();
  m_button->UpdateDisplayAuto(m_displayAuto.load());
  m_button->UpdateSet(m_displayElevationOffset.load());
}

void C2DStatusButtonSensor::SetThicknessMode(ThicknessAlgorithm algorithm, Elevation2DButtonMode buttonMode)
{
  CSingleLock hold(&m_lock, TRUE);
  m_thicknessAlgorithm.store(algorithm);
  if (algorithm == THICKNESS_ALGORITHM_2) {
    Set2DMode(false);
    return;
  }
  m_operatingMode.store(MODE_THICKNESS);
  m_buttonMode.store(buttonMode);
  if (!m_button)
    return;
  ShowThickness(*m_button);
  m_button->UpdateDisplayAuto(ThicknessShowsAuto());
  m_button->UpdateThickness(m_lastThickness.load(), m_thicknessOffset.load(), m_estimatedThickness.load());
}

void C2DStatusButtonSensor::SetGPSMode()
{
  CSingleLock hold(&m_lock, TRUE);
  m_operatingMode.store(MODE_GPS);
  if (m_button)
    m_button->SetGPSMode();
}

void C2DStatusButtonSensor::SetGPSLorquinMode()
{
  CSingleLock hold(&m_lock, TRUE);
  m_operatingMode.store(MODE_GPS_LORQUIN);
  if (m_button)
    m_button->SetGPSLorquinMode();
}

void C2DStatusButtonSensor::SetpzGPSMode()
{
  CSingleLock hold(&m_lock, TRUE);
  m_operatingMode.store(MODE_PZGPS);
  if (m_button)
    m_button->SetpzGPSMode();
}

void C2DStatusButtonSensor::SetTSMode()
{
  CSingleLock hold(&m_lock, TRUE);
  m_operatingMode.store(MODE_TS);
  if (m_button)
    m_button->SetTSMode();
}

// ---- the machine's state, forwarded to the button under the lock ----

void C2DStatusButtonSensor::Update3DSensorConnection(bool connected)
{
  WithButton([&](C2DElevationControlButton& b) { b.Update3DSensorConnection(connected); });
}

void C2DStatusButtonSensor::Update3DPositionDataValid(bool valid)
{
  WithButton([&](C2DElevationControlButton& b) { b.Update3DPositionDataValid(valid); });
}

void C2DStatusButtonSensor::UpdateLowPrecisions(bool low)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateLowPrecisions(low); });
}

void C2DStatusButtonSensor::UpdateConfiguringGPS(bool configuring)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateConfiguringGPS(configuring); });
}

void C2DStatusButtonSensor::UpdatePosFix(unsigned short fix, bool fixed)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdatePosFix(fix, fixed); });
}

void C2DStatusButtonSensor::UpdateLinkCorrectionAge(int age)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateLinkCorrectionAge(age); });
}

void C2DStatusButtonSensor::UpdateWithinLocalizationLimits(bool within)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateWithinLocalizationLimits(within); });
}

void C2DStatusButtonSensor::UpdateTransCalibrated(bool calibrated)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateTransCalibrated(calibrated); });
}

void C2DStatusButtonSensor::UpdateTracking(bool tracking)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateTracking(tracking); });
}

void C2DStatusButtonSensor::UpdateRadioLink(bool link)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateRadioLink(link); });
}

void C2DStatusButtonSensor::UpdateThickness(double last, double offset, double estimated)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateThickness(last, offset, estimated); });
}

void C2DStatusButtonSensor::UpdateSiteClientActive(bool active)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateSiteClientActive(active); });
}

void C2DStatusButtonSensor::UpdateSiteClientConnected(bool connected)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateSiteClientConnected(connected); });
}

void C2DStatusButtonSensor::UpdateSiteClientMail(bool mail)
{
  WithButton([&](C2DElevationControlButton& b) { b.UpdateSiteClientMail(mail); });
}

// ---- the sonic tracer ----

CSonicSensor::CSonicSensor(CString identifier, SensorMountPoint mount)
    : C2DStatusButtonSensor(identifier, mount)
{
}

CSonicSensor::CSonicSensor(CString identifier, SensorMountPoint mount, CXMLMachineFile&)
    : CSonicSensor(identifier, mount)
{
}

CString CSonicSensor::Identifier() const
{
  return StaticIdentifier();
}

void CSonicSensor::BuildXML(CXMLMachineFile&) {}

UINT CSonicSensor::StringID() const
{
  return 15843;
}

bool CSonicSensor::SetDisplayElevationOffset(double offset)
{
  CSingleLock hold(&m_lock, TRUE);
  if (m_button)
    m_button->UpdateSet(offset);
  return C2DElevationSensor::SetDisplayElevationOffset(offset);
}

void CSonicSensor::SetAveragingDistance(double distance)
{
  CSingleLock hold(&m_lock, TRUE);
  if (m_button)
    static_cast<CSonicElevationControlButton*>(m_button)->SetAveragingDistance(distance);
  C2DElevationSensor::SetAveragingDistance(distance);
}

C2DElevationControlButton* CSonicSensor::MakeButton(CWnd* parent, UINT id)
{
  return new CSonicElevationControlButton(parent, id);
}

void CSonicSensor::SetButtonThicknessMode(C2DElevationControlButton& button, ElevationMode reference,
                                          ThicknessAlgorithm algorithm)
{
  static_cast<CSonicElevationControlButton&>(button).SetThicknessMode(reference, algorithm);
}

double CSonicSensor::OnGradeShownSet()
{
  return m_displayElevationOffset.load();
}

bool CSonicSensor::ThicknessShowsAuto()
{
  return true;
}
