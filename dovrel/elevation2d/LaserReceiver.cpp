#include "dovrel/elevation2d/LaserReceiver.h"

#include "dovrel/dialogs/2DElevationAdjustDlg.h"
#include "dovrel/implement/2DElevationControlInterface.h"
#include "pemvis/LaserElevationControlButton.h"

#include <cmath>

CLaserReceiver::CLaserReceiver(CString identifier, SensorMountPoint mount)
    : C2DElevationSensor(std::move(identifier), mount)
{
}

CLaserReceiver::CLaserReceiver(CString identifier, SensorMountPoint mount, CXMLMachineFile& file)
    : C2DElevationSensor(std::move(identifier), mount, file)
{
}

CLaserReceiver::~CLaserReceiver()
{
  Locked([&] {
    if (!m_buttonLocked.load())
      delete m_button;
    m_button = nullptr;
  });
  delete m_adjustDlg;
}

template <class Call> void CLaserReceiver::OnButton(Call call)
{
  Locked([&] {
    if (m_button)
      call(*m_button);
  });
}

CLaserElevationControlButton* CLaserReceiver::Button() const
{
  CSingleLock hold(&m_lock, TRUE);
  return m_button;
}

CSensorButton* CLaserReceiver::GetButton(CWnd* parent, UINT id)
{
  CLaserElevationControlButton* made = nullptr;
  Locked([&] {
    if (!m_buttonLocked.load())
      delete m_button;
    m_button = made = new CLaserElevationControlButton(parent, id);
    m_buttonLocked.store(false);
    made->UpdateDisplayAuto(m_displayAuto.load());
    made->UpdateSet(m_displayElevationOffset.load());
  });
  return made;
}

CSensorButton* CLaserReceiver::LockButton()
{
  CSensorButton* button = nullptr;
  Locked([&] {
    m_buttonLocked.store(true);
    button = m_button;
  });
  return button;
}

void CLaserReceiver::DeleteButton()
{
  Locked([&] {
    if (m_button && !m_buttonLocked.load()) {
      delete m_button;
      m_button = nullptr;
    }
  });
}

CSensorAdjustDlg* CLaserReceiver::GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id)
{
  delete m_adjustDlg;
  m_adjustDlg = new C2DElevationAdjustDlg(this, implement, parent, id);
  if (!m_displayAuto.load())
    m_adjustDlg->SetHideGains(true);
  return m_adjustDlg;
}

void CLaserReceiver::EndSensorAdjust()
{
  delete m_adjustDlg;
  m_adjustDlg = nullptr;
}

void CLaserReceiver::BuildXML(CXMLMachineFile&) {}

void CLaserReceiver::SetAuto(bool on)
{
  OnButton([&](CLaserElevationControlButton& b) { b.UpdateAuto(on); });
}

void CLaserReceiver::UpdateDisplayAuto(bool display)
{
  OnButton([&](CLaserElevationControlButton& b) { b.UpdateDisplayAuto(display); });
  m_displayAuto.store(display);
}

void CLaserReceiver::NewElevation(double reading)
{
  bool first = false;
  Locked([&] {
    first = m_rawElevation.exchange(reading) == NoValue;
    if (m_button)
      m_button->UpdateElev(PositionIsValid() ? reading : NoValue);
  });
  // The first reading since the receiver was made: the controller learns the offset in force.
  if (first)
    SetLaserElevation(m_elevationOffset.load());
  SignalChange();
}

double CLaserReceiver::GetElevation()
{
  return m_rawElevation.load();
}

bool CLaserReceiver::SetElevationOnGrade(double value)
{
  if (!C2DElevationSensor::SetElevationOnGrade(value))
    return false;
  OnButton([&](CLaserElevationControlButton& b) { b.UpdateSet(m_displayElevationOffset.load()); });
  return true;
}

bool CLaserReceiver::SetDisplayElevationOffset(double offset)
{
  OnButton([&](CLaserElevationControlButton& b) { b.UpdateSet(offset); });
  return C2DElevationSensor::SetDisplayElevationOffset(offset);
}

bool CLaserReceiver::SetLaserElevation(double elevation)
{
  C2DElevationControlInterface* controller = ControlInterface();
  if (!controller)
    return false;
  controller->SetLaserElevation(m_mountPoint, elevation);
  return true;
}

void CLaserReceiver::SetConnected(bool connected)
{
  OnButton([&](CLaserElevationControlButton& b) { b.UpdateCommsStatus(connected); });
  m_connected.store(connected);
}

void CLaserReceiver::SetPositionValid(bool valid)
{
  m_positionValid.store(valid);
  OnButton([&](CLaserElevationControlButton& b) { b.UpdatePositionDataValid(PositionIsValid()); });
}

void CLaserReceiver::UpdateSiteClientActive(bool active)
{
  OnButton([&](CLaserElevationControlButton& b) { b.UpdateSiteClientActive(active); });
}

void CLaserReceiver::UpdateSiteClientConnected(bool connected)
{
  OnButton([&](CLaserElevationControlButton& b) { b.UpdateSiteClientConnected(connected); });
}

void CLaserReceiver::UpdateSiteClientMail(bool mail)
{
  OnButton([&](CLaserElevationControlButton& b) { b.UpdateSiteClientMail(mail); });
}

bool CLaserReceiver::PositionIsValid()
{
  const double magnitude = std::fabs(m_rawElevation.load());
  if (magnitude > EdgeBandLow && magnitude < EdgeBandHigh)
    return false;
  return m_positionValid.load();
}

void CLaserReceiver::UpdateSetCut(double, double) {}
