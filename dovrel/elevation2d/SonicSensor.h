// The 2D elevation sensors whose readings come from a machine controller rather than from a device
// of their own: CSonicSensor (a sonic tracer over a string line, a kerb or the ground) and, in
// Navitronic2DSensor.h, the 2D sensor of an outside paver controller. Neither measures or filters
// anything: the controller calls NewElevation with the reading in metres, and the sensor stores
// it, shows it on its status button and wakes the machine.
//
// Their real work is keeping the status button in step with the sensor's state while the button
// is made, replaced, handed over and deleted on the user-interface thread and readings arrive on
// the controller's thread. C2DStatusButtonSensor holds that shared part. The sensor's lock (the
// base's) guards the button pointer, and every call into the button is made while holding it, so
// a button is never used after GetButton or DeleteButton freed it. The change event is signalled
// after the lock is released.
//
// Handing a button over: LockButton gives the present button to the caller, who owns it from
// then on; the sensor goes on showing its state on it until the next GetButton or DeleteButton,
// which let go of it without freeing it. The caller frees a handed-over button only after one of
// those (or after the sensor is gone).
#pragma once

#include "dovrel/elevation2d/2DElevationSensor.h"

class C2DElevationControlButton;
enum ElevationMode : int;

class C2DStatusButtonSensor : public C2DElevationSensor {
public:
  // Frees the button unless it was handed over.
  ~C2DStatusButtonSensor() override;

  // Frees the previous button unless it was handed over, makes a new one over the parent's item
  // `id` and shows the sensor's state on it.
  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  CSensorButton* LockButton() override;
  void DeleteButton() override;

  void SetWithinDesignArea(bool within) override;
  void SetAuto(bool on) override;
  void UpdateDisplayAuto(bool display) override;
  // Stores the reading, shows it (or no value while the position is not valid), then wakes the
  // machine.
  void NewElevation(double reading) override;
  bool SetElevationOnGrade(double value) override;
  void SetConnected(bool connected) override;
  void SetPositionValid(bool valid) override;

  void Set2DMode(bool on) override;
  // Algorithm 2 (no thickness control) puts the sensor back into elevation mode.
  void SetThicknessMode(ThicknessAlgorithm algorithm, Elevation2DButtonMode buttonMode) override;
  void SetGPSMode() override;
  void SetGPSLorquinMode() override;
  void SetpzGPSMode() override;
  void SetTSMode() override;

  void Update3DSensorConnection(bool connected) override;
  void Update3DPositionDataValid(bool valid) override;
  void UpdateLowPrecisions(bool low) override;
  void UpdateConfiguringGPS(bool configuring) override;
  void UpdatePosFix(unsigned short fix, bool fixed) override;
  void UpdateLinkCorrectionAge(int age) override;
  void UpdateWithinLocalizationLimits(bool within) override;
  void UpdateTransCalibrated(bool calibrated) override;
  void UpdateTracking(bool tracking) override;
  void UpdateRadioLink(bool link) override;
  void UpdateThickness(double last, double offset, double estimated) override;
  void UpdateSiteClientActive(bool active) override;
  void UpdateSiteClientConnected(bool connected) override;
  void UpdateSiteClientMail(bool mail) override;

  // The button's thickness reference for a 2D button mode (0-4 → 1-5, 5 → 8, other → 0).
  static ElevationMode ButtonReference(int buttonMode);

protected:
  C2DStatusButtonSensor(CString identifier, SensorMountPoint mount);

  // The button of the concrete kind.
  virtual C2DElevationControlButton* MakeButton(CWnd* parent, UINT id) = 0;
  virtual void SetButtonThicknessMode(C2DElevationControlButton& button, ElevationMode reference,
                                      ThicknessAlgorithm algorithm) = 0;
  // The value an on-grade match shows as the set value.
  virtual double OnGradeShownSet() = 0;
  // Whether thickness mode shows the automatic state.
  virtual bool ThicknessShowsAuto() = 0;

  // Runs `call` on the button, if there is one, with the lock held.
  template <class Call> void WithButton(Call call)
  {
    CSingleLock hold(&m_lock, TRUE);
    if (m_button)
      call(*m_button);
  }
  // Sets the button up for thickness from the 2D button mode and the algorithm (lock held).
  void ShowThickness(C2DElevationControlButton& button);

  C2DElevationControlButton* m_button = nullptr; // under m_lock
};

class CSonicSensor : public C2DStatusButtonSensor {
public:
  CSonicSensor(CString identifier, SensorMountPoint mount);
  // The file is not read.
  CSonicSensor(CString identifier, SensorMountPoint mount, CXMLMachineFile& file);

  static CString StaticIdentifier() { return L"Sonic Sensor"; }
  CString Identifier() const override;
  // The sensor keeps no record of its own.
  void BuildXML(CXMLMachineFile& file) override;
  UINT StringID() const override;

  bool SetDisplayElevationOffset(double offset) override;
  void SetAveragingDistance(double distance) override;

protected:
  C2DElevationControlButton* MakeButton(CWnd* parent, UINT id) override;
  void SetButtonThicknessMode(C2DElevationControlButton& button, ElevationMode reference,
                              ThicknessAlgorithm algorithm) override;
  double OnGradeShownSet() override;
  bool ThicknessShowsAuto() override;
};
