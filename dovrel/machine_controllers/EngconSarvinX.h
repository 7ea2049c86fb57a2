// CEngconSarvinX: automatic tilt and rotation of an excavator's tilt-rotator. The control box
// runs a runtime component "engcon" that stands for the tilt-rotator; this class reads from it
// whether automatic control is allowed and whether the operator's tilt and rotation switches are
// on, works out from the attachment's points of interest, the design surface and the road how
// far the cutting edge is tilted and rotated away from where it should be, and writes a tilt and
// a rotation command (each -1..+1) to the component's two input ports. A command is sent as 0
// unless automatic control is allowed and its switch is on.
//
// Threads: the component's port updates arrive on the deployment manager's UDP receiver thread,
// its status refresh on the manager's control thread; DoControl, the comms and the setters run on
// the caller's thread. The switch values, enables, settings and the capture flag are atomics;
// the observers sit under the registry lock (held during a whole notification); the input ports
// are written under one send lock, and only once the manager's status pass (which loads their
// data types on its thread) has handed them over; the packet timestamp is one process-wide
// atomic counter.
//
// A copy shares the component link and the controller with the object it was copied from; the
// last of them to go releases them.
#pragma once

#include "dovrel/implement/TiltrotatorControlInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class CExcavatorAttachment;
class CGeoRoadIterator;
class CGeoSurfaceIterator;
enum geosurf_IntersectionType : std::int32_t;

namespace McLib {
class Component;
class InputPort;
} // namespace McLib

namespace mc {
class DeploymentManager;
class RuntimeBinding;
} // namespace mc

// Told the component's three values whenever one of them changes.
class CEngconSarvinXInterfaceObserver {
public:
  virtual ~CEngconSarvinXInterfaceObserver() = default;
  virtual void SwitchUpdate(bool autoAllowed, bool tiltSwitch, bool rotationSwitch) = 0;
};

// Three doubles in the north, east, down frame (x northing, y easting, z minus elevation).
struct CVector3 {
  double x = 0.0, y = 0.0, z = 0.0;

  CVector3() = default;
  CVector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
  void Set(double x_, double y_, double z_) { x = x_, y = y_, z = z_; }
  double Dot(const CVector3& v) const { return x * v.x + y * v.y + z * v.z; }
  double Length() const;
  // In place; a zero vector is left as it is.
  void Normalise();
  CVector3 Normalised() const
  {
    CVector3 v = *this;
    v.Normalise();
    return v;
  }
  // acos of the dot product over the product of the lengths (raised to at least 1e-6), the
  // quotient held to [-1, 1].
  double Angle(const CVector3& v) const;
  CVector3 operator+(const CVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
  CVector3 operator-(const CVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
  CVector3 operator*(double k) const { return {x * k, y * k, z * k}; }
  CVector3 Cross(const CVector3& v) const
  {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  // The component of this vector at right angles to v, as a unit vector: normalise(v x (u x v)).
  CVector3 Perpendicular(const CVector3& v) const { return v.Cross(Cross(v)).Normalised(); }
};

// What DoControl hands to the control law, every point and vector north, east, down.
struct TiltrotatorGeometry {
  CVector3 P; // the primary point of interest
  CVector3 a; // unit, "Implement Left" to "Implement Right": the cutting edge
  CVector3 p; // unit, "BucketPivot" to "TiltPivot"
  CVector3 t; // unit, "TiltPivotEnd" to "TiltPivot": the tilt axis
  CVector3 n; // the tilt-plane normal, normalise(t x p)
  CVector3 B, R, L;
  CVector3 N; // the neutral point
  double tiltTarget = 0.0;
  double rotationTarget = 0.0;
  bool tiltValid = false; // a tilting attachment whose last tilt calculation converged
  bool rotating = false;
};

struct TiltrotatorCommand {
  double tilt = 0.0;
  double rotation = 0.0;
  double unused = 0.0;
  bool ok = true;
};

class CEngconSarvinX : public CTiltrotatorControlInterface, public CEngconSarvinXInterfaceObserver {
public:
  class CEngconSarvinXInterface;
  class CExcavatorTiltrotatorController;

  // The controller with its defaults and the link to the process's deployment manager; the
  // file is not read here (the owner calls UpdateParametersFromXML).
  explicit CEngconSarvinX(CXMLMachineFile& file);
  // The same on a deployment manager of the caller's (which outlives this object).
  CEngconSarvinX(CXMLMachineFile& file, mc::DeploymentManager& manager);
  CEngconSarvinX(const CEngconSarvinX& other);
  CEngconSarvinX& operator=(const CEngconSarvinX& other);
  ~CEngconSarvinX() override;

  static CString StaticIdentifier() { return L"Engcon Teskar"; }
  // The component the link talks to.
  static constexpr const char* kComponent = "engcon";

  // ---- CControlInterface ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 0; }
  bool ShouldRetryCommsOpen() override { return false; }
  bool MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&) override { return false; }
  bool EndMenuRequest(UINT, int, bool&) override { return false; }
  // Registers this object and its controller with the link, resets the component's state
  // (when it is online) and every switch value; true.
  bool OpenComms() override;
  // Removes both observers; true.
  bool CloseComms() override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- CTiltrotatorControlInterface ----
  double CutfillWorkingWindow() const override;
  double AzimuthWorkingWindow() const override;
  double AzimuthOffset() const override;
  double TiltDeadBand() const override;
  double TiltGain() const override;
  double RotationDeadBand() const override;
  double RotationGain() const override;
  HeadingModes HeadingMode() const override;
  bool IsTiltControlActive() const override;
  bool IsTiltControlInverted() const override;
  bool IsRotationControlActive() const override;
  bool IsRotationControlInverted() const override;
  bool UseSlopeControl() const override;
  void SetCutfillWorkingWindow(double window) override;
  void SetAzimuthWorkingWindow(double window) override;
  void SetAzimuthOffset(double offset) override;
  void SetTiltDeadBand(double band) override;
  void SetTiltGain(double gain) override;
  void SetRotationDeadBand(double band) override;
  void SetRotationGain(double gain) override;
  void SetHeadingMode(HeadingModes mode) override;
  void SetTiltControlActive(bool active) override;
  void SetTiltControlInverted(bool inverted) override;
  void SetRotationControlActive(bool active) override;
  void SetRotationControlInverted(bool inverted) override;
  void SetUseSlopeControl(bool use) override;
  // The value goes out at once as the command, gated as in DoControl. A data type of the port
  // without "timestamp" or "value" throws std::runtime_error "Port field not found:...".
  void SetTiltFlowRate(double rate) override;
  void SetRotationFlowRate(double rate) override;

  // ---- own ----
  virtual bool UseAzimuthControl() const { return HeadingMode() != kNoHeadingControl; }
  virtual bool UseNeutralControlPos() const;
  virtual void SetUseNeutralControlPos(bool use);

  // The last automatic-control-allowed value the component reported.
  bool IsInAuto() const { return m_inAuto.load(); }
  // One control step: computes both commands from the attachment's pose (when `control`) and
  // sends them. True only when `control`, the calculation succeeded and the attachment tilts
  // (with a converged tilt) and rotates. A null attachment sends nothing. A port data type
  // without the packet's fields throws as SetTiltFlowRate does.
  bool DoControl(CGeoSurfaceIterator* surface, CGeoRoadIterator* road, CExcavatorAttachment* attachment,
                 double tiltTarget, double rotationTarget, bool control);

  // The controller and link, for the owner's dialog and the tests.
  CExcavatorTiltrotatorController& Controller() const { return *m_controller; }
  CEngconSarvinXInterface& Link() const { return *m_link; }

protected:
  void SwitchUpdate(bool autoAllowed, bool tiltSwitch, bool rotationSwitch) override;

private:
  // Takes this object (and, when it is the last owner, the controller) off the link.
  void LeaveLink();

  std::atomic<bool> m_inAuto{false};
  std::shared_ptr<CEngconSarvinXInterface> m_link;
  std::shared_ptr<CExcavatorTiltrotatorController> m_controller;
};

// The link to the runtime component: its three output ports, two input ports and status.
class CEngconSarvinX::CEngconSarvinXInterface {
public:
  // The data ids the two input streams are enabled with.
  static constexpr std::int32_t kTiltInputId = 1;
  static constexpr std::int32_t kRotationInputId = 2;

  // Binds the component's ports and enables the three output and two input streams.
  CEngconSarvinXInterface(const std::string& component, mc::DeploymentManager* manager);
  // Unbinds (waiting for a handler that runs); the last link of the process disables the
  // streams.
  ~CEngconSarvinXInterface();
  CEngconSarvinXInterface(const CEngconSarvinXInterface&) = delete;
  CEngconSarvinXInterface& operator=(const CEngconSarvinXInterface&) = delete;

  void AddObserver(CEngconSarvinXInterfaceObserver* observer);
  void RemoveObserver(CEngconSarvinXInterfaceObserver* observer);
  // Tells every observer, in address order, the three current values (under the registry lock).
  void NotifyObservers();
  // The component says "online" and runs.
  bool IsOnline() const;
  // Calls the component's "ResetState" when it is online; clears the switch values and tells
  // the observers.
  void ResetState();
  // The value, or 0 unless automatic control is allowed and the switch is on.
  void SendTiltControl(double value);
  void SendRotationControl(double value);

  bool AutoAllowed() const { return m_autoAllowed.load(); }
  bool TiltSwitch() const { return m_tiltSwitch.load(); }
  bool RotationSwitch() const { return m_rotationSwitch.load(); }
  // Links alive in the process.
  static int LiveLinks() { return s_liveLinks.load(); }
  // The timestamp the next input packet of the process carries.
  static std::uint64_t NextTimestamp() { return s_timestamp.load(); }

  void OnAutoAllowedUpdated();
  void OnTiltSwitchUpdated();
  void OnRotationSwitchUpdated();
  void OnDeploymentUpdated();

private:
  // One input port and whether its packet still has to be started.
  class InputPortWriter {
  public:
    explicit InputPortWriter(McLib::InputPort* port) : m_port(port) {}
    // Only when the port has a data type: starts the packet at the first send, sets
    // "timestamp" and "value", finishes it and hands it to the manager.
    void Send(double value, mc::DeploymentManager* manager);
    // On the manager's control thread after its pass, which loads the ports' data types: hands
    // over whether the port has one (a send that sees it sees the whole data type).
    void TakeDataType();

  private:
    McLib::InputPort* m_port;
    std::atomic<bool> m_typed{false};
    bool m_notStarted = true; // under the process's send lock
  };

  void ClearSwitches();
  void EnableInputStreams();

  const std::string m_name;
  mc::DeploymentManager* m_manager;
  std::unique_ptr<mc::RuntimeBinding> m_autoBinding;
  std::unique_ptr<mc::RuntimeBinding> m_tiltBinding;
  std::unique_ptr<mc::RuntimeBinding> m_rotationBinding;
  std::unique_ptr<InputPortWriter> m_writers[2];
  std::atomic<bool> m_autoAllowed{false};
  std::atomic<bool> m_tiltSwitch{false};
  std::atomic<bool> m_rotationSwitch{false};
  bool m_wasOnline = false; // the manager's control thread's
  std::mutex m_registryLock;
  std::set<CEngconSarvinXInterfaceObserver*> m_observers; // under m_registryLock

  static std::atomic<int> s_liveLinks;
  static std::atomic<std::uint64_t> s_timestamp;
};

// The settings and the control law.
class CEngconSarvinX::CExcavatorTiltrotatorController : public CEngconSarvinXInterfaceObserver {
public:
  static constexpr double kPi = 3.14159265358979323846;
  // The geometry libraries' no-value marker.
  static constexpr double kUnset = 2e-308;

  void SwitchUpdate(bool autoAllowed, bool tiltSwitch, bool rotationSwitch) override;
  TiltrotatorCommand Calculate(CGeoSurfaceIterator* surface, CGeoRoadIterator* road,
                               const TiltrotatorGeometry& geometry, geosurf_IntersectionType type);

  // The design surface's point where it meets the line from `q` across `h`, and the design slope
  // along `h` (the no-value marker without a surface).
  static double SurfaceSlopeAlong(CVector3& s, CGeoSurfaceIterator* surface, const CVector3& q,
                                  const CVector3& h, geosurf_IntersectionType type);
  // The road centreline's grid azimuth at the point's station (the no-value marker off the road
  // or without one).
  static double CentrelineAzimuth(CGeoRoadIterator* road, const CVector3& point);

  std::atomic<double> azimuthOffset{0.0};
  std::atomic<double> tiltDeadBand{kPi / 180.0};
  std::atomic<double> rotationDeadBand{kPi / 180.0};
  std::atomic<double> tiltGain{5.0};
  std::atomic<double> rotationGain{2.0};
  std::atomic<double> azimuthWorkingWindow{kPi / 2.0};
  std::atomic<double> cutfillWorkingWindow{0.5};
  std::atomic<bool> tiltControlInverted{true};
  std::atomic<bool> rotationControlInverted{false};
  std::atomic<bool> tiltControlActive{true};
  std::atomic<bool> rotationControlActive{true};
  std::atomic<bool> useSlopeControl{true};
  std::atomic<bool> useNeutralControlPos{false};
  std::atomic<CTiltrotatorControlInterface::HeadingModes> headingMode{
      CTiltrotatorControlInterface::kNoHeadingControl};
  std::atomic<bool> autoAllowed{false};
  std::atomic<bool> rotationEnabled{false};
  std::atomic<bool> tiltEnabled{false};
  double capturedAzimuth = 0.0; // the calculating thread's
  std::atomic<bool> captureAzimuth{true};

private:
  bool ApplyHeadingMode(CVector3& h, CGeoRoadIterator* road, const TiltrotatorGeometry& geometry);
  bool SurfaceTargetNormal(CVector3& m, CGeoSurfaceIterator* surface, const CVector3& q, const CVector3& h,
                           geosurf_IntersectionType type);
};
