// CAPSSlopeSensor: a slope sensor fed by an inclinometer on the control box's sensor hub. It
// opens nothing itself: it observes the hub sensor, and each data notification of that sensor
// becomes one slope report, the pitch on the main axis and the roll with its sign changed on the
// cross axis. Its owner may switch or drop the hub sensor at any time; an owner that holds only
// an inclinometer handle of the older kind pushes the slope itself (NewSlope).
//
// The hub's data thread calls the observers under the hub event's lock; attaching and detaching
// take that lock too, so once a switch has returned no notification of the old sensor runs. The
// update lock makes two data updates of one sensor run one after the other.
#pragma once

#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/vendrak/Event1.h"

#include <atomic>

// An inclinometer handle of an older kind: declared, never defined or read here.
class CAPSInclinometer;

namespace vendrak {
class CAttitudeSensor;
}

class CAPSSlopeSensor : public CSlopeSensor {
public:
  CAPSSlopeSensor(CAPSInclinometer* inclinometer, CString name, SlopeSensorAxis axis);
  ~CAPSSlopeSensor() override;

  static CString StaticIdentifier() { return L"Brelnik"; }
  CString Identifier() const override;

  void ChangeName(CString name);
  // Detaches from the hub sensor, if any, and keeps the older handle.
  void ChangeInclinometer(CAPSInclinometer* inclinometer);
  // Detaches from the previous hub sensor and observes `sensor` (none for null).
  void ChangeInclinometer(vendrak::CAttitudeSensor* sensor);
  void ClearInclinometer();

  // The sensor keeps no offset: the value is dropped.
  bool SetOffset(double offset) override;
  double GetOffset(bool flag) override;
  CSensorButton* GetButton(CWnd* parent, UINT id, bool second) override;
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override;
  void EndSensorAdjust() override;
  bool PassiveSlopeUpdate() override;
  // Nothing to open: true.
  virtual bool OpenComms();
  // Reads the hub sensor and reports the slope of the sensor's axis when it is valid.
  virtual void CanOpenDataUpdate();
  // The hub sensor's online state changes nothing here.
  virtual void CanOpenOnlineUpdate(bool online);

  vendrak::CAttitudeSensor* HubSensor() const { return m_hubSensor.load(); }
  CAPSInclinometer* LegacyInclinometer() const { return m_legacy.load(); }

protected:
  void OnVendrakDataUpdate(int& argument);
  void OnVendrakStatusUpdate(bool& online);

private:
  Observer1<CAPSSlopeSensor, int> DataObserver();
  Observer1<CAPSSlopeSensor, bool> StatusObserver();
  void Detach();

  std::atomic<CAPSInclinometer*> m_legacy;
  std::atomic<vendrak::CAttitudeSensor*> m_hubSensor{nullptr};
  CCriticalSection m_updateLock;
};
