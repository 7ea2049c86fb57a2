// CRotaryMixer: a rotary mixer, its mixing drum on a boom, guided with a GNSS receiver on the
// body (an auxiliary receiver beside it) and light bars.
//
// The machine frame has its origin at the main antenna: north ahead, east right, elevation up. The
// boom pivots about a transverse axis at the pivot point; its angle (positive raises the drum)
// comes with the arm-angle updates or, in the simulator, from the keyboard.
//
// Threads: the UI thread constructs, reads and writes the file, draws and destroys; the event
// thread runs the position steps (UpdatePosition, CalcMainCrossSlope, CalcControlData) as CMachine
// does.
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <array>
#include <memory>
#include <vector>

class CGPS;
struct GPSSimulatorSeams;
class CMixerDrum;
class CWheels;

class CRotaryMixer : public CMachine {
public:
  CRotaryMixer(const CString& name, CXMLMachineFile& file);
  ~CRotaryMixer() override;

  static CString StaticIdentifier() { return L"Rotary Mixer"; }
  static constexpr UINT kStringId = 13871;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  static constexpr UINT kMenuIconId = 13286;
  // The boom's step per simulator key ('q' raises, 'r' lowers): 5 degrees.
  static constexpr double kBoomKeyStep = 0.0872664626;
  // The resting-angle search: 0.05 degree steps down to -90 degrees until the axle is within
  // 5 mm of the ground.
  static constexpr double kRestSearchStepDeg = 0.05;
  static constexpr double kRestTolerance = 0.005;
  // ChangePosition's surface-settling passes stop at this count with the last result.
  static constexpr int kMaxSettlingPasses = 20;

  // The drawing lists, in the machine frame.
  enum Outline {
    kPlanBody,
    kPlanBoomFrame,
    kPlanFrontLeftWheel,
    kPlanFrontRightWheel,
    kPlanRearLeftWheel,
    kPlanRearRightWheel,
    kProfileBody,
    kProfileBoom,
    kProfileFrontWheel,
    kProfileRearWheel,
    kProfileFrontHub,
    kProfileRearHub,
    kOutlineCount
  };

  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  // Main antenna (and the auxiliary one for "GPS+GPS"), precisions, communications, radio and
  // light bars, appended in that order; the wizard owns them, the machine keeps their pointers.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorSystem, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // The drum's entries, steer indication with a current alignment, the sensors', a separator,
  // the controllers', a separator; the next free id after the controllers' plus one.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The base's record, then the drum frame's attitude and the boom angle in the arm fields.
  void UpdateVeskMachineData(qelv_vesk::VeskMachinePosition& record) override;
  // A site mirror of a mixer: the record's first arm slot is the boom angle, which the base would
  // take as the implement's rotation (and turn the drum by it); the drum keeps the machine's
  // heading and the boom takes the angle.
  void UpdateFromVeskMachineData(const qelv_vesk::VeskMachinePosition& record) override;
  // The clock and tick the GNSS simulator runs on (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);
  // Replaces the receiver by a GNSS simulator made from the machine's own file; true.
  bool StartSimulator() override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  void PopulateSensorButtonList() override;
  int GetContextMenuIDs(ContextSource source, int firstId, std::vector<MenuTree>& menus) override;

  // ---- Geometry ----
  void UpdatePosition(CGeoPoint& position, double heading, double implementRotation, double crossSlope,
                      double mainSlope) override;
  void UpdateArmAngles(double a1, double a2, double a3, double a4, double a5) override;
  void KnobLeft(double step) override;
  bool KeyPressed(unsigned char key) override;
  void CalcMainCrossSlope(CGeoPoint& point) override;
  void ChangePosition(CGeoPoint& point) override;
  bool CalcControlData() override;
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  bool CreateAvoidancePolygon(CGeoPolyLine& polygon, double distance) override;
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag,
                        bool flag) override;
  void CreateDrawingPolys() override;

  // ---- The mixer's own operations ----
  // The two ids stay as the caller set them: the mixer reports no tilt sensor here.
  virtual void GetTiltSensorIDs(BYTE& /*body*/, BYTE& /*boom*/) {}
  virtual void GetPoints(CGeoPoint& pivot, CGeoPoint& drumCentre);
  // Pitch, roll and the boom angle back to 0.
  virtual void Reset();
  // The drum centre from the boom angle to the body, then the drum's frame.
  virtual void UpdatePOIs();
  // The pitch an inclinometer gives, corrected for its mounting offsets (radians).
  static double RollCompensatedSensorPitch(double pitch, double roll, double pitchOffset, double rollOffset);

  const XMLRotaryMixer& MixerRecord() const { return m_record; }
  CPositionSensor* GnssSensor() const { return m_gnss; }
  CMixerDrum* Drum() const { return m_drum; }
  CWheels* Wheels() const { return m_wheels; }
  // A copy of one drawing list (empty for an index outside the lists).
  std::vector<CGeoPoint> DrawingOutline(int index) const;

  bool CanUseGPS() override { return true; }
  bool CanUseGPSAux() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  double SectionViewMainSlope() override { return 0.0; }
  // Nothing is added at the control menu's end; the first id comes back.
  int GetControlMenuIDsEnd(int firstId, std::vector<MenuTree>&) override { return firstId; }
  bool CanDoLightBars() override { return true; }
  // An angle in radians brought into [-pi, pi] by at most one turn either way (the implement's
  // rule): above pi one turn is taken off, then below -pi one turn is added.
  static double NormaliseSensorAngle(double angle);

  double MixerBoomAngle() const { return m_boomAngle; }
  double MixerBoomPivotHeight() const { return m_record.PivotHeight; }
  double MixerBoomLength() const { return m_record.BoomLength; }
  virtual void SetMixerBoomPivotHeight(double height) { m_record.PivotHeight = height; }

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CRotaryMixer();

  void ReleaseMixerParts();
  // The boom's angle to the body (boom angle minus pitch), brought into [-pi, pi].
  double BoomToBody() const;

  XMLRotaryMixer m_record;
  CPositionSensor* m_gnss = nullptr;
  CWheels* m_wheels = nullptr;
  CMixerDrum* m_drum = nullptr;
  double m_boomAngle = 0.0;
  CGeoPoint m_pivot{0.0, 0.0, 0.0};
  CGeoPoint m_drumCentre{0.0, 0.0, 0.0};
  std::array<std::vector<CGeoPoint>, kOutlineCount> m_outlines;
  // The pages of the last GetSetupPages (the wizard's; the switches page the machine's own).
  std::vector<CRigvanePage*> m_setupPages;
  std::unique_ptr<CRigvanePage> m_switchesPage;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
