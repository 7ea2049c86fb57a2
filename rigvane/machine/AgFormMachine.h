// CAgFormMachine: the agricultural field-forming machine. A wheeled tractor carries one GNSS
// receiver named "GPS" on a range pole of measured height; its elevation is guided at the point
// straight below the antenna, and it steers along the parallel rows of a fixed field grid (rows
// 6.096 m apart through the origin, running north), driving each row in either direction.
//
// It is an agricultural machine, has no setup pages and draws no outline of its own. Its
// simulator replaces the receiver by a GNSS simulator built from the machine's own configuration,
// starting at (0, 0, 0); the machine leaves opening its link to the caller.
//
// Threads: as every machine, the event thread runs the control data and the steering; the UI
// thread constructs, sets the design data, starts the simulator and destroys.
#pragma once

#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/Machine.h"

#include <memory>

struct GPSSimulatorSeams;

class CAgFormMachine : public CMachine {
public:
  CAgFormMachine(const CString& name, CXMLMachineFile& file);
  ~CAgFormMachine() override;

  static CString StaticIdentifier() { return L"AgFormMachine"; }
  static constexpr UINT kStringId = 13081;
  // The receiver's name in the machine file, and the mount name its simulator gets.
  static constexpr const wchar_t* kReceiverName = L"GPS";
  static constexpr const wchar_t* kSimulatorMount = L"Cab";
  // The distance between two rows of the field grid, both ways, in metres.
  static constexpr double kRowInterval = 6.096;
  // The measured antenna height of a machine file without a range-pole record, measured to the
  // antenna base.
  static constexpr double kDefaultPoleHeight = 2.0;

  // The machine's records, then the range pole and the radio.
  void BuildXML(CXMLMachineFile& file) override;
  // The range pole (its height becomes the implement's sensor offset above) and the radio, then
  // the machine's records.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool CanUsepzGPS() override { return true; }
  bool SensorMidMountOK(const CString&) override { return true; }
  bool IsAgMachine() override { return true; }
  bool RaiseImplementViewPoint() override { return true; }
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint, CMachineOptionsDlg* options) override;
  // The foot of the range pole: the receiver's position reduced by the implement's sensor offset
  // above (grid; false while the receiver has no position), or (0, 0, -offset) in the machine
  // frame.
  bool PrimaryPointOfInterest(CGeoPoint& point, bool grid) override;
  using CMachine::PrimaryPointOfInterest;
  // Hands the surface to every position sensor and does nothing else.
  void SetElevationSurface(CGeoSurface* surface, bool extend) override;
  // All three views follow the receiver's position.
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  // The machine has no outline of its own: nothing is drawn.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  // Replaces the receiver by a simulator made from the machine's own configuration; true.
  bool StartSimulator() override;
  // The design elevation below the pole minus the pole foot's elevation, stored as the
  // implement's elevation value (2e-308 without a design there, then false). Nothing is sent.
  bool CalcControlData() override;
  // The signed offset from the nearest row of the field grid (within half an interval) becomes
  // the propulsion's additional steer offset, negated while the machine drives the row against
  // the grid's orientation; 2e-308 with no row that near.
  void CalcSteering(CGeoPoint& point) override;
  // A steering road for the propulsion, never extended beyond its ends.
  virtual void SetSteeringSurface(CGeoRoad* road);
  using CMachine::SetSteeringSurface;

  // The measured antenna height as the machine file holds it.
  double RawHeight() const { return m_rawHeight; }
  // Applies a measured antenna height (converted as the range pole says it was measured) to the
  // antenna and the implement, without keeping it as the stored height. Safe while the event
  // thread runs: it changes between two of its wake-ups.
  void SetRawHeight(double height);
  bool MeasuredToBase() const { return m_measureToBase == 1; }
  const XMLGNSSRadio& Radio() const { return m_radio; }
  // The receiver (a simulator after StartSimulator).
  CPositionSensor* Receiver() const { return m_gps; }

  // The node of a field grid (reference point `origin`, rows along bearing `orientation`,
  // `interval` apart) that a point falls to: its distances from the origin along and across the
  // rows truncated towards zero to whole intervals.
  static geo_nee RowNode(const geo_nee& point, const geo_nee& origin, double orientation, double interval);

  // The clock and tick of the simulator StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties: no receiver, no propulsion.
  CAgFormMachine();
  // The control condition is always met.
  bool CalcControlConditionNotMet() override;

  CPositionSensor* m_gps = nullptr;
  XMLGNSSRadio m_radio;
  // 1: the antenna height was measured vertically to the antenna base; otherwise as a slant
  // height.
  int m_measureToBase = 1;
  double m_rawHeight = 2.054;

private:
  // The receiver record of a file, created with the machine's connection and antenna when the
  // file has none; then the radio record, created from the receiver's radio when missing.
  void EnsureReceiverRecords(CXMLMachineFile& file);
  // Deletes the receiver and leaves the null sensor in its place.
  void ReleaseReceiver();
  // The point the row steering holds to the rows: the implement's mid edge (grid); false when
  // the implement has none placed.
  bool SteeredPoint(CGeoPoint& point);

  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
