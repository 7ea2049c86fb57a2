// CSurfaceMiner: a surface miner cutting rock with its drum, a GNSS receiver on each side. It
// keeps the depth of cut at the drum's left, middle and right as its controller reports them.
//
// The machine owns its drum (the cutting head, also its implement), its four tracks (also its
// propulsion), the two receivers (left: main antenna, primary sensor, signals the machine's
// position event; right: second antenna, the left one's auxiliary, signals the miner's own
// event), the machine network and the outside system's record (both in the control-interface
// list).
//
// Threads: the UI thread constructs, builds pages, draws and destroys; the event thread runs the
// control step and the steering. The network and the outside record guard their own state.
#pragma once

#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"

#include <array>
#include <memory>
#include <vector>

class C4Track;
class CCuttingHead;
class CExternalSurfaceMinerData;
class CGPS;
class CGNSSRadioDlg;
class CGPSCommsDlg;
class CGPSImplementDlg;
class CGPSPrecisionsDlg;
class CPaverTrackDlg;
class CPositionSensor;
class CSurfaceMinerDiagnosticsDlg;
class CWirtgenVAra;
struct GPSSimulatorSeams;

// What the diagnostics page shows, read between two passes of the event thread. Angles in
// radians, distances in metres; GEO_UNSET where the part gives nothing.
struct SurfaceMinerDiagnostics {
  double headHeading = GEO_UNSET;
  double trackAzimuth = GEO_UNSET;
  double azimuthLessHeading = GEO_UNSET;
  double mainSlope = GEO_UNSET;
  double crossSlope = GEO_UNSET;
  double bodyCrossTrack = GEO_UNSET;
  double midCrossTrack = GEO_UNSET;
  geo_nee leftReceiver{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee rightReceiver{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee leftEdge{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  geo_nee rightEdge{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  // Left, right, centre: depth, error, mode.
  std::array<int, 9> depths{};
};

class CSurfaceMiner : public CMachine {
public:
  CSurfaceMiner(const CString& name, CXMLMachineFile& file);
  ~CSurfaceMiner() override;

  static CString StaticIdentifier() { return L"SurfaceMiner"; }
  static constexpr UINT kStringId = 14037;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return 13293; }
  bool PlatformOK() const override { return true; }

  // Receivers' record names.
  static constexpr const wchar_t* kLeftReceiverName = L"Implement Left and Right";
  static constexpr const wchar_t* kRightReceiverName = L"Implement Right";
  // The left receiver's cross-slope sensor, which the drum takes.
  static constexpr const wchar_t* kBodyCrossName = L"Body Cross";
  // The one sensor-button combination, "Elevation : Elevation (3D)".
  static constexpr unsigned kComboElevation = 13007;
  // Body colour in every view: the machines' amber.
  static constexpr COLORREF kBodyColour = 45040;

  // ---- Persistence ----
  // The machine's records, then the inclinometer record (created when missing).
  void BuildXML(CXMLMachineFile& file) override;
  // The machine's values, the heading offset of the antenna base line and the left receiver's
  // dual-antenna vector from the drum's offsets, the inclinometer record, the network's
  // configuration and the profile outlines.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- Pages ----
  // Tracks, left antenna, right antenna, radio, precisions and comms, in this order.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;
  // A new diagnostics page (the previous one deleted) first, then the machine's pages.
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* parent) override;
  void EndDiagnostics() override;
  CSurfaceMinerDiagnosticsDlg* DiagnosticsPage() const { return m_diagnosticsPage.get(); }
  // The page's values, read under the pass lock (UI thread).
  SurfaceMinerDiagnostics ReadDiagnostics();

  // ---- Simulator ----
  // Both receivers become GNSS simulators built from a copy of the machine's records; the left
  // one's second-antenna base line runs across the drum. False without a drum.
  bool StartSimulator() override;
  // What the simulated receivers wait on and tick by (tests set a held clock).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // ---- Control and geometry (event thread) ----
  // GNSS state to the network, the machine's pass, the drum's right side, the outside system's
  // position and speed, the depths of cut and the position for the network; true only when both
  // the machine's pass and the right side are in control.
  bool CalcControlData() override;
  // The machine's steering, then the tracks' about the drum: the drum middle's cross-track, the
  // body cross-track and station, and the drum's heading for the outside system.
  void CalcSteering(CGeoPoint& point) override;
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  // One shape (code 128): the drum's left and right edges.
  bool GetAsBuiltShapes(std::vector<WORD>& shapes, std::vector<CGeoPoint>& points, bool edgeFlag,
                        bool world) override;
  void PopulateSensorButtonList() override;
  // The tracks' outlines across the drum and the profile outlines of body and drum.
  void CreateDrawingPolys() override;

  // ---- Drawing ----
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;

  bool CanUseGPS() override { return true; }
  bool SensorLeftAndRightMountOK(const CString&) override { return true; }
  bool UsesSoftwand() override { return true; }
  bool RaiseImplementViewPoint() override { return true; }
  // Topographic points may be taken with the machine.
  virtual bool AllowTopoPoints() { return true; }
  // Tells the machine network what it is controlled from: machine type 4, sensor type 1,
  // mounting 1, track configuration 11, second sensor type 1. Nothing without a network.
  virtual void SetupMachineConfiguration();
  // The body across the drum in the section view, the design slopes beside it, the drum's edges
  // and, with blade control, the elevation control point.
  virtual void SectionDrawBody(CDC* dc, CGeo7PTrans& viewTrans);

  double MidCrossTrack() const { return m_midCrossTrack; }
  double LeftExtent() const { return m_leftExtent; }
  double RightExtent() const { return m_rightExtent; }
  CCuttingHead* CuttingHead() const { return m_head; }
  C4Track* Tracks() const { return m_tracks; }
  CGPS* LeftReceiver() const { return m_leftReceiver; }
  CGPS* RightReceiver() const { return m_rightReceiver; }
  CWirtgenVAra* Controller() const { return m_controller.get(); }
  CExternalSurfaceMinerData* ExternalData() const { return m_external.get(); }
  HANDLE MinerEvent() const { return m_minerEvent; }
  const XMLInclinometer& Inclinometer() const { return m_inclinometer; }
  std::vector<CGeoPoint> ProfileBody() const { return m_profileBody; }
  std::vector<CGeoPoint> ProfileDrum() const { return m_profileDrum; }
  // Depth of cut at the drum's left, middle and right as the controller reports it, with its
  // error and mode bytes.
  unsigned short DepthOfCutLeft() const { return m_depthOfCut[0]; }
  unsigned short DepthOfCutMid() const { return m_depthOfCut[1]; }
  unsigned short DepthOfCutRight() const { return m_depthOfCut[2]; }
  BYTE DepthOfCutLeftError() const { return m_depthOfCutError[0]; }
  BYTE DepthOfCutMidError() const { return m_depthOfCutError[1]; }
  BYTE DepthOfCutRightError() const { return m_depthOfCutError[2]; }
  BYTE DepthOfCutLeftMode() const { return m_depthOfCutMode[0]; }
  BYTE DepthOfCutMidMode() const { return m_depthOfCutMode[1]; }
  BYTE DepthOfCutRightMode() const { return m_depthOfCutMode[2]; }

  // The angle between the antenna base line and the machine's heading, from the antennas' ahead
  // offsets on the drum and the drum's width: π/2 when they sit side by side, else
  // atan(width / (right ahead − left ahead)), taken into [0, π).
  static double HeadingOffset(double leftAhead, double rightAhead, double drumWidth);

  // One control pass's depth-of-cut step: for left, right and centre in this order, a depth the
  // controller has newer than the last pass is kept and handed to the outside system's record
  // (when there is one); a side with nothing new keeps both as they are.
  void ReadDepthsOfCut(CWirtgenVAra& controller, CExternalSurfaceMinerData* external);

  // Tells the right receiver whether the drum's right side is in the design, only when that
  // changed since this machine last told it (first report: a change from "not within").
  void ReportWithinDesign(CPositionSensor* right, bool within);

  // One control pass's step for the outside system: the drum middle (its grid position; null
  // when the head has none), with the site's localization attached, goes out as WGS84 latitude,
  // longitude and height when it has a 3D grid position and the site a localization to take it
  // to WGS84; the speed goes out as 0 on every pass.
  void PassDrumMiddle(CGeoPoint* middle, CExternalSurfaceMinerData& external);

  // The profile outlines in the body frame (north ahead, east right, elevation up; metres) from
  // the drum sensor's offsets above and ahead and the body's length: the body from 0.4 m to
  // 1.5 m above its base at −(ahead + length/2), the drum a 2 m by 0.7 m block at −ahead.
  static void ProfileShapes(double sensorAbove, double sensorAhead, double bodyLength,
                            std::vector<CGeoPoint>& body, std::vector<CGeoPoint>& drum);

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CSurfaceMiner();

  // The body frame sits on the drum: its slopes and the machine's heading at the point.
  void UpdateBodyTrans(CGeoPoint& position) override;

  // Applies the motion limits every receiver of the miner takes.
  static void SetReceiverMotion(CPositionSensor& receiver);
  // Deletes every part the miner made and points the machine's lists at the placeholders.
  void ReleaseMinerParts();

  // The machine's CAN network; none until the machine builds it.
  std::unique_ptr<CWirtgenVAra> m_controller;
  std::unique_ptr<CExternalSurfaceMinerData> m_external;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
  std::unique_ptr<CSurfaceMinerDiagnosticsDlg> m_diagnosticsPage;
  CCuttingHead* m_head = nullptr;
  C4Track* m_tracks = nullptr;
  CGPS* m_leftReceiver = nullptr;
  CGPS* m_rightReceiver = nullptr;
  HANDLE m_minerEvent = nullptr;
  XMLInclinometer m_inclinometer;
  std::vector<CGeoPoint> m_profileBody, m_profileDrum;
  // The pages of the last GetSetupPages (owned by the wizard's list).
  CPaverTrackDlg* m_trackPage = nullptr;
  CGPSImplementDlg* m_leftAntennaPage = nullptr;
  CGPSImplementDlg* m_rightAntennaPage = nullptr;
  CGNSSRadioDlg* m_radioPage = nullptr;
  CGPSPrecisionsDlg* m_precisionsPage = nullptr;
  CGPSCommsDlg* m_commsPage = nullptr;

private:
  // The extents and the body's length and width from the tracks' legs and the drum's width.
  void TakeBodyFromLegs();

  double m_leftExtent = 0.0, m_rightExtent = 0.0;
  double m_midCrossTrack = 0.0;
  unsigned short m_depthOfCut[3] = {};
  // What the right receiver was last told of the design area. Each machine keeps its own: two
  // miners in one process do not silence each other's reports.
  bool m_reportedWithinDesign = false;
  BYTE m_depthOfCutError[3] = {};
  BYTE m_depthOfCutMode[3] = {};
};
