// CImplementControlInterface: the machine controller that drives the implement. It takes the
// implement's slope and elevation set-points and working-window settings, and every position
// sensor reports its state lamps on it (receiver on, satellites, precision-receiver aiding, beam
// transmitter corner, total station tracking, out of design). Controllers implement the pure
// operations; the others answer as a controller without that feature would.
#pragma once

#include "dovrel/sensor/ControlInterface.h"
#include "zentha/GeoTypes.h"

// The point of the implement a value or lamp belongs to.
enum ImplementControlPosition : int {
  IMPLEMENT_CONTROL_LEFT = 0,
  IMPLEMENT_CONTROL_RIGHT = 1,
  IMPLEMENT_CONTROL_MAIN = 2, // both sides
  IMPLEMENT_CONTROL_FRONT = 3,
  IMPLEMENT_CONTROL_REAR = 4,
};

class CImplementControlInterface : public virtual CControlInterface {
public:
  CImplementControlInterface() = default;
  CImplementControlInterface(const CImplementControlInterface& other);
  CImplementControlInterface& operator=(const CImplementControlInterface& other);

  virtual void SetImplementCrossSlope(ImplementControlPosition position, double slope, bool flag) = 0;
  virtual void SetImplementMainSlope(ImplementControlPosition position, double slope, bool flag) = 0;
  virtual void SetImplementElevation(ImplementControlPosition position, double elevation, bool flag) = 0;
  virtual void SetTableExtension(ImplementControlPosition position, double extension);
  // False with the outputs untouched: the controller measures no table extension.
  virtual bool GetTableExtension(ImplementControlPosition position, double& extension, bool& flagA, bool& flagB);
  virtual void SetNopzTimeout(DWORD timeout) = 0;
  virtual DWORD NopzTimeout() = 0;
  virtual void SetDualpzGPS(bool dual) = 0;
  virtual void SetUsingpzGPS(bool flagA, bool flagB);
  virtual void Set3DSensorOK(ImplementControlPosition position, bool ok) = 0;
  virtual void SetpzGPSOn(ImplementControlPosition position, bool on) = 0;
  virtual void SetGPSOn(ImplementControlPosition position, bool on, bool second) = 0;
  virtual void Set5OrMoreSatellites(ImplementControlPosition position, bool on) = 0;
  virtual void SetCornerOfSorvikTx(ImplementControlPosition position, bool on) = 0;
  virtual void SetLPSSystemInUse(ImplementControlPosition position, bool on) = 0;
  virtual void SetLPSTracking(ImplementControlPosition position, bool on) = 0;
  virtual void SetOutOfDesign(ImplementControlPosition position, bool on) = 0;
  virtual void SetWorkingWindow(double window) = 0;
  virtual void SetWorkingWindowTimeout(int timeout) = 0;
  virtual double WorkingWindow();
  virtual int WorkingWindowTimeout();
  virtual void SetWorkingWindowEnabled(bool enabled);
  virtual bool WorkingWindowEnabled();
  virtual bool FrontAndRearControl();
  virtual void SetStopped(bool stopped);
  virtual void SetUseElevationControl(bool use) = 0;
  virtual void SendElevationData() = 0;
  virtual void SendSecondaryElevationData();
  virtual void SendElevationStopPacket() = 0;
  virtual void OverrideMachineControlConnected();
  virtual void Send2DSetpoint();
  virtual void DebugSetImplementPOIs(const geo_nee& first, const geo_nee& second);

  // The two flags SetUsingpzGPS wrote, for the implementing controller.
  bool UsingpzGPSA() const { return m_usingpzGPSA; }
  bool UsingpzGPSB() const { return m_usingpzGPSB; }

private:
  bool m_usingpzGPSA = false;
  bool m_usingpzGPSB = false;
};
