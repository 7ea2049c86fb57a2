// CLaserReceiver: the 2D elevation sensor of a laser receiver on a motorised mast of the
// implement, catching the plane of a rotating laser. Its reading is the receiver's deviation from
// the beam in metres (0 when the beam strikes the centre); GetElevation returns that deviation
// alone, without the elevation offset.
//
// The controller that owns the receiver attaches the 2D elevation control interface and the
// change event, and passes the control box's status on as it arrives: the link through
// SetConnected, the automatic state through SetAuto, the mast's limit switches through
// SetElevationAtMax/Min, and each deviation through NewElevation followed by
// SetPositionValid(beam present). The receiver keeps its status button in step, wakes its
// machine, and on its first reading tells the controller the elevation offset in force through
// SetLaserElevation.
//
// Threads: readings and status arrive on the controller's communication thread while the
// user-interface thread makes, swaps, locks and deletes the button. Every use of the button,
// the site-client updates included, runs under the base's lock, so no thread can free the button
// while another is inside a call on it. A locked button stays referenced (and updated) until the
// next GetButton replaces it; only then may its holder free it.
//
// The receiver keeps no settings of its own and writes nothing into the machine file.
#pragma once

#include "dovrel/elevation2d/2DElevationSensor.h"

class C2DElevationAdjustDlg;
class CLaserElevationControlButton;

class CLaserReceiver : public C2DElevationSensor {
public:
  // The display name's string-table id ("Laser Receiver").
  static constexpr UINT IDS_LASER_RECEIVER = 15459;
  // Half-open band of reading magnitudes, (0.0925, 0.0935), that the receiver reports when the
  // beam is at the edge of its window: no usable deviation, whatever the beam flag says.
  static constexpr double EdgeBandLow = 0.0925;
  static constexpr double EdgeBandHigh = 0.0935;

  CLaserReceiver(CString identifier, SensorMountPoint mount);
  // The machine file is not read.
  CLaserReceiver(CString identifier, SensorMountPoint mount, CXMLMachineFile& file);
  ~CLaserReceiver() override;

  static CString StaticIdentifier() { return L"Laser Receiver"; }

  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  CSensorButton* LockButton() override;
  // A locked button stays in place.
  void DeleteButton() override;
  // Frees the previous adjust dialog and makes a new one (its valve gains hidden while the
  // button does not show the automatic state); the receiver keeps it until EndSensorAdjust, the
  // next call or its own end.
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override;
  void EndSensorAdjust() override;

  CString Identifier() const override { return StaticIdentifier(); }
  void BuildXML(CXMLMachineFile& file) override;
  UINT StringID() const override { return IDS_LASER_RECEIVER; }

  void SetAuto(bool on) override;
  void UpdateDisplayAuto(bool display) override;

  void NewElevation(double reading) override;
  // The raw deviation: the elevation offset is not added.
  double GetElevation() override;
  bool SetElevationOnGrade(double value) override;
  bool SetDisplayElevationOffset(double offset) override;
  // False without a control interface; the controller's answer is ignored.
  bool SetLaserElevation(double elevation) override;

  void SetElevationAtMax(bool atMax) override { m_atMax.store(atMax); }
  void SetElevationAtMin(bool atMin) override { m_atMin.store(atMin); }
  bool ElevationAtMax() override { return m_atMax.load(); }
  bool ElevationAtMin() override { return m_atMin.load(); }
  bool MastMovable() override { return true; }

  void SetConnected(bool connected) override;
  void SetPositionValid(bool valid) override;

  void UpdateSiteClientActive(bool active) override;
  void UpdateSiteClientConnected(bool connected) override;
  void UpdateSiteClientMail(bool mail) override;

  // The position-valid flag, except for a reading at the edge of the receiver's window.
  bool PositionIsValid() override;

  // A cut set-point has no meaning for a laser receiver.
  virtual void UpdateSetCut(double set, double cut);

  // The present status button (null when there is none); for its owner's and the tests' reads.
  CLaserElevationControlButton* Button() const;

private:
  // Runs `call` on the button with the lock held; nothing when there is no button.
  template <class Call> void OnButton(Call call);

  CLaserElevationControlButton* m_button = nullptr; // under m_lock; owned unless locked
  C2DElevationAdjustDlg* m_adjustDlg = nullptr;     // owned; user-interface thread only
  std::atomic<bool> m_atMax{false};
  std::atomic<bool> m_atMin{false};
};
