// C2DElevationSensor: the abstract base of every sensor that measures the height of an implement
// against a two-dimensional reference (a laser receiver on a mast, a sonic tracer, the 2D sensors
// of outside machine controllers) rather than a position in space.
//
// A concrete sensor delivers a raw reading (a relative height in metres) through NewElevation; the
// base adds the elevation offset to give the elevation and keeps that offset in step with the
// controller's C2DElevationControlInterface, which holds the set-point per mount point. The base
// also maps the raise and lower valve gains of its side onto the valve control interface, keeps
// the pavers' thickness-control arithmetic (target thickness from the design and existing-ground
// surfaces, estimated thickness from the reading, and the offset that closes the gap) and the
// averaging-beam parameters, and holds the event through which a sensor wakes its machine.
//
// Threads: readings and status arrive on a controller's or the sensor's own thread; the machine's
// event thread and the user-interface thread call the rest. Every value shared with those threads
// is an atomic, and read-modify-write sequences on the offsets run under the lock. The lock also
// guards the two interface pointers, and concrete sensors hold it around every use of their status
// button, so a button is never used after another thread freed it. Calls into the controller are
// made with the lock released: a controller may feed readings from its own thread while holding
// its own locks, and the two locks must never be taken in opposite orders.
#pragma once

#include "pemrin/SensorMountPoint.h"
#include "platform/base/String.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class C2DElevationControlInterface;
class CGeoPoint;
class CGeoSurface;
class CGeoSurfaceIterator;
class CImplement;
class CSensorAdjustDlg;
class CSensorButton;
class CSlopeSensor;
class CValveControlInterface;
class CWnd;
class CXMLMachineFile;
struct MenuTree;

// The thickness algorithm a sensor works with (the status buttons give it its values; 2 means no
// thickness control).
enum ThicknessAlgorithm : int;

// Which source a button in thickness mode shows as the thickness reference: the 2D sensor itself,
// thickness, GPS, GPS with the twin antenna, pzGPS or a total station.
enum Elevation2DButtonMode : int {
  ELEVATION_2D_BUTTON_2D = 0,
  ELEVATION_2D_BUTTON_THICKNESS = 1,
  ELEVATION_2D_BUTTON_GPS = 2,
  ELEVATION_2D_BUTTON_GPS_LORQUIN = 3,
  ELEVATION_2D_BUTTON_PZGPS = 4,
  ELEVATION_2D_BUTTON_TS = 5,
};

class C2DElevationSensor {
public:
  // The no-value marker of every double below that can be "not set".
  static constexpr double NoValue = 2e-308;

  // What the sensor steers by.
  enum OperatingMode : int {
    MODE_ELEVATION = 0,
    MODE_THICKNESS = 1,
    MODE_GPS = 2,
    MODE_GPS_LORQUIN = 3,
    MODE_PZGPS = 4,
    MODE_TS = 5,
  };

  // Thickness control sends an offset at most this often (ms) and only when it moved this far (m).
  static constexpr DWORD ThicknessSendInterval = 500;
  static constexpr double ThicknessSendTolerance = 0.001;
  // Averaging beams up to this long keep the fixed step; longer ones keep the fixed count.
  static constexpr double AveragingFixedStepLimit = 8.0;
  static constexpr double AveragingFixedStep = 0.2;
  static constexpr int AveragingFixedCount = 41;

  // Empty identifier, "Implement Left".
  C2DElevationSensor();
  C2DElevationSensor(CString identifier, SensorMountPoint mount);
  // The file is not read here: concrete sensors read their own parameters.
  C2DElevationSensor(CString identifier, SensorMountPoint mount, CXMLMachineFile& file);
  C2DElevationSensor(const C2DElevationSensor&) = delete;
  C2DElevationSensor& operator=(const C2DElevationSensor&) = delete;
  // Closes the own event and frees the iterators; never touches the interfaces or the change
  // event.
  virtual ~C2DElevationSensor();

  // ---- events ----
  virtual void SetChangeEvent(HANDLE event);
  // The own event becomes the change event again.
  virtual void RemoveChangeEvent();

  // ---- button and dialogs ----
  // The sensor owns the button it makes, and frees the previous one, unless LockButton handed it
  // over.
  virtual CSensorButton* GetButton(CWnd* parent, UINT id) = 0;
  // From now on the caller owns the present button.
  virtual CSensorButton* LockButton() = 0;
  virtual void DeleteButton() = 0;
  virtual CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id);
  virtual void EndSensorAdjust();

  // ---- identity and menus ----
  virtual CString Identifier() const = 0;
  virtual void BuildXML(CXMLMachineFile& file) = 0;
  virtual UINT StringID() const = 0;
  virtual int GetControlMenuIDs(int count, std::vector<MenuTree>& menus);
  virtual int GetToolMenuIDs(int count, std::vector<MenuTree>& menus);
  virtual bool MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result);
  virtual bool EndMenuRequest(UINT id, int result, bool& changed);

  // ---- state shown on the button (the base ignores them) ----
  virtual void SetWithinDesignArea(bool within);
  virtual bool SetSlopeSensorPtr(CSlopeSensor* sensor);
  virtual void SetAuto(bool on);
  virtual void UpdateDisplayAuto(bool display);

  // ---- readings and offsets ----
  virtual void NewElevation(double reading);
  // Elevation offset + raw elevation.
  virtual double GetElevation();
  virtual double GetRawElevation();
  virtual double GetElevationError();
  // The controller's offset for grade at `value` becomes the elevation offset; the controller's
  // answer to taking it is the result. False without a control interface.
  virtual bool SetElevationOnGrade(double value);
  // Standalone: shifts the controller's set-point by the change; otherwise hands the controller
  // the offset and moves the display offset by the change. False without a control interface.
  virtual bool SetElevationOffset(double offset, bool flag);
  virtual bool SetDisplayElevationOffset(double offset);
  // From the controller when asked, attached and not standalone; else the sensor's own.
  virtual double ElevationOffset(bool fromController);
  virtual double DisplayElevationOffset();
  virtual bool SetElevationOffsetDirect(double offset);
  virtual bool SetLaserElevation(double elevation);
  // Standalone: 0; no control interface: NoValue; else the controller's.
  virtual double ElevationSetpoint();
  // Kept only by a standalone sensor that has none yet.
  virtual void SetInitialElevationSetpoint(double value);
  // When the controller takes the present reading as its reference, the elevation reads 0.
  virtual bool DoMatch();

  // ---- valve gains of the sensor's side ----
  virtual bool SetElevationLowerValveGain(WORD gain);
  virtual WORD ElevationLowerValveGain();
  virtual bool SetElevationRaiseValveGain(WORD gain);
  virtual WORD ElevationRaiseValveGain();

  // ---- mast ----
  virtual void SetElevationAtMax(bool atMax);
  virtual void SetElevationAtMin(bool atMin);
  virtual bool ElevationAtMax();
  virtual bool ElevationAtMin();
  virtual bool MastMovable();

  // ---- interfaces ----
  virtual void SetControlInterface(C2DElevationControlInterface* controller);
  virtual C2DElevationControlInterface* ControlInterface();
  virtual SensorMountPoint MountPoint();
  virtual void SetValveControlInterface(CValveControlInterface* valves);
  virtual void SetConnected(bool connected);
  virtual void SetPositionValid(bool valid);

  // ---- surfaces and thickness control ----
  // Each points its iterator at the surface and clears the operator's thickness correction.
  virtual void SetElevationSurface(CGeoSurface* surface, bool extrapolate);
  virtual void SetExistingGroundSurface(CGeoSurface* surface, bool extrapolate);
  virtual CGeoSurfaceIterator* ElevationIterator();
  virtual CGeoSurfaceIterator* ExistingGroundIterator();
  // One thickness-control cycle at `point` (design: the machine's averaged design elevation or
  // NoValue). False without a control interface, while inhibited, or outside the surfaces.
  virtual bool SetThicknessElevation(CGeoPoint& point, double factor, double lag, double design);
  virtual double LastThickness();
  virtual void SetLastThickness(double thickness);
  virtual double EstimatedThickness();
  virtual bool ThicknessMode();
  virtual void InhibitThicknessUpdate(bool inhibit);
  // Takes the present raw reading as the calibration reference, negated as
  // CalcThicknessCalibrationParameters stores it, so the estimate reads the calibrated thickness
  // at the reading taken.
  virtual void RecordCalElevation();
  virtual void CalcThicknessCalibrationParameters(double reading, double thickness);
  virtual bool IsThicknessCalibrated();
  // Thickness offset := total − last thickness.
  virtual void SetThicknessOffset(double total);
  virtual void SetThicknessOffsetDirect(double offset);
  virtual double ThicknessOffset();
  virtual void ResetThicknessOffset();

  // ---- modes ----
  virtual void SetStandalone(bool standalone);
  virtual bool IsStandalone();
  virtual void Set2DMode(bool on);
  virtual void SetThicknessMode(ThicknessAlgorithm algorithm, Elevation2DButtonMode buttonMode);
  virtual void SetGPSMode();
  virtual void SetGPSLorquinMode();
  virtual void SetpzGPSMode();
  virtual void SetTSMode();

  // ---- the machine's 3D, radio, site-client and thickness state, for the button ----
  virtual void Update3DSensorConnection(bool connected);
  virtual void Update3DPositionDataValid(bool valid);
  virtual void UpdateLowPrecisions(bool low);
  virtual void UpdateConfiguringGPS(bool configuring);
  virtual void UpdatePosFix(unsigned short fix, bool fixed);
  virtual void UpdateLinkCorrectionAge(int age);
  virtual void UpdateWithinLocalizationLimits(bool within);
  virtual void UpdateTransCalibrated(bool calibrated);
  virtual void UpdateTracking(bool tracking);
  virtual void UpdateRadioLink(bool link);
  virtual void UpdateThickness(double last, double offset, double estimated);
  virtual void UpdateSiteClientActive(bool active);
  virtual void UpdateSiteClientConnected(bool connected);
  virtual void UpdateSiteClientMail(bool mail);

  virtual bool PositionIsValid();

  // ---- averaging beam ----
  virtual void SetAveragingDistance(double distance);
  virtual double AveragingDistance();
  virtual double AveragingStep();
  virtual int NumAveragingPoints();

  // ---- not virtual ----
  bool MountedOnLeft() const;
  bool MountedOnRight() const;
  bool MountedInMiddle() const;
  bool MountedOnBody() const;
  bool MountedOnImplement() const;

  const CString& Name() const { return m_identifier; }
  HANDLE ChangeEvent() const { return m_changeEvent.load(); }
  HANDLE OwnEvent() const { return m_ownEvent; }
  int OperatingModeValue() const { return m_operatingMode.load(); }
  Elevation2DButtonMode ButtonModeValue() const { return m_buttonMode.load(); }
  ThicknessAlgorithm ThicknessAlgorithmValue() const { return m_thicknessAlgorithm.load(); }
  bool IsConnected() const { return m_connected.load(); }
  bool DisplayAuto() const { return m_displayAuto.load(); }
  bool ButtonLocked() const { return m_buttonLocked.load(); }
  double CalibrationReference() const { return m_calibrationReference.load(); }
  double CalibratedThickness() const { return m_calibratedThickness.load(); }
  double StandaloneElevationSetpoint() const { return m_standaloneSetpoint.load(); }
  CValveControlInterface* ValveControlInterface();

  // The millisecond clock of thickness control (GetTickCount unless a test gives another). Set
  // it before the first thickness-control cycle.
  void SetTickSource(std::function<DWORD()> ticks);

protected:
  // The clock's tick count now.
  DWORD TickNow() const;
  // Wakes the machine (or the own event while none is attached).
  void SignalChange();
  // Runs `call` with the lock held.
  template <class Call> void Locked(Call call)
  {
    CSingleLock hold(&m_lock, TRUE);
    call();
  }

  const CString m_identifier;
  const SensorMountPoint m_mountPoint;

  std::atomic<HANDLE> m_changeEvent{nullptr};
  HANDLE m_ownEvent = nullptr;
  std::atomic<bool> m_buttonLocked{false};
  std::atomic<double> m_rawElevation{NoValue};
  std::atomic<double> m_lastOffsetSent{1e9};
  std::atomic<double> m_calibrationReference{0.0};
  std::atomic<double> m_thicknessOffset{0.0};
  std::atomic<double> m_estimatedThickness{0.0};
  std::atomic<double> m_calibratedThickness{0.0};
  std::atomic<DWORD> m_lastOffsetTime{0};
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_positionValid{false};
  std::atomic<double> m_elevationOffset{NoValue};
  std::atomic<double> m_displayElevationOffset{0.0};
  std::atomic<bool> m_inhibitThicknessUpdate{false};
  std::atomic<double> m_lastThickness{0.0};
  std::atomic<bool> m_standalone{false};
  std::atomic<bool> m_thicknessCalibrated{false};
  std::atomic<double> m_standaloneSetpoint{NoValue};
  std::atomic<bool> m_displayAuto{true};
  std::atomic<int> m_operatingMode{MODE_ELEVATION};
  std::atomic<Elevation2DButtonMode> m_buttonMode{ELEVATION_2D_BUTTON_2D};
  std::atomic<double> m_elevationError{0.0};
  std::atomic<ThicknessAlgorithm> m_thicknessAlgorithm{static_cast<ThicknessAlgorithm>(2)};
  std::atomic<double> m_averagingDistance{8.0};
  std::atomic<double> m_averagingStep{AveragingFixedStep};
  std::atomic<int> m_averagingPointCount{AveragingFixedCount};

  // Guards the interface pointers and the offsets' read-modify-write sequences; concrete sensors
  // hold it around their button. A critical section: a holder may take it again.
  mutable CCriticalSection m_lock;
  // Created and destroyed with the sensor for concrete sensors' own use; the base never takes it.
  CCriticalSection m_secondLock;

private:
  C2DElevationControlInterface* m_controlInterface = nullptr; // under m_lock
  CValveControlInterface* m_valveInterface = nullptr;         // under m_lock
  std::unique_ptr<CGeoSurfaceIterator> m_elevationIterator;
  std::unique_ptr<CGeoSurfaceIterator> m_existingGroundIterator;
  std::function<DWORD()> m_ticks;
};
