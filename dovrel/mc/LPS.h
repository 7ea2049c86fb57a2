// mc::CLPS: the robotic total station of a machine whose control box runs the machine-control
// component runtime. The instrument is driven by a component of the runtime (by default
// "total_station"); this class reads the component's position port ("positionOutput") and its
// metadata port ("metaDataOutput") and calls the component's operations (tracking, head
// rotation, search window, reflectorless mode and measurement). To the machine it is a full
// robotic total station and position sensor; with a second runtime station attached as its
// auxiliary it derives a slope from the two prism positions and offers it as the slope sensor
// "LPS".
//
// Angles inside are radians, the component takes and reports degrees.
//
// Threads: OpenSensorComms runs on the sensor's connect thread; the port handlers
// (ProcessSensor, ProcessSensorInfo, CalculatePosition) on the runtime client's port-data thread;
// the operations on the caller's thread (usually the UI thread). The current measurement is
// written only under the base's measurement lock and read under it (ReadAngles, GetTrackHVD); the
// station set-up and the last tracked angles under the target lock; the search window and the
// home angles are atomics. The owner closes the station (CloseComms) before deleting it.
#pragma once

#include "dovrel/mc/SensorSystem.h"
#include "dovrel/sensor/SlopeControlInterface.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CLPSDiagnosticsDlg;

namespace mc {

class DeploymentManager;

// The station's waits, defaulting to the system's values.
struct LPSWaits {
  // The connect loop's pause between passes while the component is missing or offline.
  DWORD ConnectRetry = 250;
  // The passes of the connect loop before it gives up.
  int ConnectPasses = 1000000;
  // The wait between a rotation and the "startTracking" a rotation with track-after sends.
  DWORD TrackAfterRotate = 3000;
};

using LPSSensorSystem = CSensorSystem<CLPSPositionSensor, CLPSPositionData, CLPSConfiguration>;

class CLPS : public CHalvexRoboticTS, public LPSSensorSystem, public CSlopeControlInterface {
public:
  // `manager` null: the process's deployment manager.
  CLPS(CString name, CXMLMachineFile& file, void* wakeEvent, DeploymentManager* manager = nullptr);
  ~CLPS() override;

  static CString StaticIdentifier() { return L"TotalStation"; }
  static CString StaticSubIdentifier() { return L"Vendrak"; }
  static constexpr const char* kDefaultComponent = "total_station";

  void SetLPSWaits(const LPSWaits& waits) { m_lpsWaits = waits; }

  // --- Operations the class adds ---
  void SetDeploymentName(const std::string& name);
  std::string DeploymentName() const;
  void SetIsPrimary(bool primary) { m_bPrimary.store(primary); }
  bool IsPrimary() const { return m_bPrimary.load(); }
  void ResetDeploymentLoaded() { m_bDeploymentLoaded.store(false); }
  CPositionSensor* GetAuxiliaryLPS() const { return m_pAuxiliary.load(); }
  bool IsAnAuxiliaryLPS() const { return m_bIsAuxiliary.load(); }
  void SetDualLPSVector(const geo_vector& vector);
  geo_vector GetDualLPSVector() const;
  void SetHasAName() { m_bHasName.store(true); }
  bool IsSearchingWithGPS() { return IsSearching() && m_bSearchingWithGPS.load(); }
  bool StartTracking() override;
  bool StopTracking() override;
  bool MetadataReceived() const { return m_bMetadataReceived.load(); }
  CSlopeSensor* LPSSlopeSensor() const { return m_pSlopeSensor; }

  virtual bool EnableSlopeControl(bool) { return true; }
  virtual void SetAuxiliaryLPS(CLPS* auxiliary, bool optionA, bool optionB);
  virtual bool IsSensorOnline() const;
  virtual void CalculatePosition(ULONGLONG& timestamp);

  // --- Position sensor and total station ---
  bool CloseComms() override;
  CConnectingToSensorDlg* ConnectionDialog(CString title, CWnd* parent) override;
  CSensorButton* GetButton(CWnd* parent, UINT id) override;
  CSensorAdjustDlg* GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id) override;
  void GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet) override;
  void EndDiagnostics() override;
  using CPositionSensor::PositionDataValid;
  bool PositionDataValid(CString& message, bool flag) override;
  CString Identifier() const override { return StaticIdentifier(); }
  CString SubIdentifier() const override { return StaticSubIdentifier(); }
  void BuildXML(CXMLMachineFile& file) override;
  using CPositionSensor::UpdateParametersFromXML;
  void UpdateParametersFromXML(CXMLMachineFile& file, bool& changed) override;
  UINT StringID() const override { return tsstrings::kHalvexManual; }
  void UpdateAuto(bool on) override;
  void UpdateDisplayAuto(bool on) override;
  int GetToolMenuIDs(int first, std::vector<MenuTree>& tree) override;
  bool MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&) override { return false; }
  bool EndMenuRequest(UINT, int, bool&) override { return false; }
  void SetWithinDesignArea(bool within) override;
  bool StartFastPositioning() override;
  bool StopFastPositioning() override { return true; }
  bool MakeObservation(SensorObservation& observation) override;
  void SetStatus(CImplementControlInterface* controller) override;
  bool ReconnectEvenIfUserCancelled() override { return true; }
  bool SetStation(double, double, double) override { return false; }
  bool SetStation(geo_nee&, double) override { return false; }
  bool SetReflectorlessMode(bool on) override;
  bool TakeReflectorlessMeasurement() override;
  bool HasRadio() override { return false; }
  bool RotateHead(double horizontal, double vertical, bool absolute, bool trackAfter) override;
  bool RotateToPosition(const double& northing, const double& easting, const double& elevation,
                        bool trackAfter) override;
  bool GetStationSetupData(double&, double&, double&, double&, double&, double&, double&) override { return true; }
  bool ReadAngles(TS_Measurement& m) override;
  bool SetSearchRange(TS_SearchMode mode, double vertical, double horizontal) override;
  double SearchRangeH() override { return m_dSearchRangeH.load(); }
  double SearchRangeV() override { return m_dSearchRangeV.load(); }
  double HomeH() override { return m_dHomeH.load(); }
  double HomeV() override { return m_dHomeV.load(); }
  bool RotateToHomePosition() override { return RotateToHomePosition(false); }
  virtual bool RotateToHomePosition(bool trackAfter);
  bool IsConnected() override { return GetCommsState() == COMMS_CONNECTED; }
  using CHalvexRoboticTS::SetHomePosition;
  virtual void SetHomePosition(double horizontal, double vertical);
  bool RotateToLastTrackPosition() override { return RotateToLastTrackPosition(false); }
  virtual bool RotateToLastTrackPosition(bool trackAfter);

  // --- Sensor system ---
  void ProcessSensor(const CLPSPositionData& record) override;
  void ProcessSensorInfo() override;

  // --- Slope control and control interface ---
  CSlopeSensor* GetSlopeSensor(SlopeSensorAxis axis, CString name, SlopeSensorMountPoint mount) override;
  void ReleaseSlopeSensor(SlopeSensorAxis, CString, SlopeSensorMountPoint) override {}
  void GetSlopeSensors(std::vector<CSlopeSensor*>& out) override;
  using CPositionSensor::OpenComms;
  bool OpenComms() override { return true; }
  void UpdateParametersFromXML(CXMLMachineFile&) override {}

  // The auto-track mode of a component tracking status.
  static TS_AutoTrackMode TrackingMode(int trackingStatus);

protected:
  bool OpenSensorComms(bool flag) override;
  void CalculatePositionJavaTime() override {}
  TS_AutoTrackMode GetTrackingStatus(int trackingStatus) { return TrackingMode(trackingStatus); }
  // A call that needs the component online and the station connected; false without sending
  // otherwise.
  bool CallWhenConnected(const std::string& name, const Json::Value& parameter);
  // "startTracking" after the track-after wait, when asked for and the rotation succeeded.
  bool TrackAfter(bool rotated, bool trackAfter);
  // What the metadata handler does with one record of the component (measurement, tracking
  // state, station, search window, notifications), ending with CalculatePosition.
  void ApplySensorInfo(const CLPSPositionData& record);
  void ClearMetadataReceived() { m_bMetadataReceived.store(false); }

private:
  std::atomic<double> m_dHomeH{0.0};
  std::atomic<double> m_dHomeV{1.5707963267948966};
  std::atomic<bool> m_bSearchingWithGPS{false};
  std::atomic<double> m_dSearchRangeH{0.0};
  std::atomic<double> m_dSearchRangeV{0.0};
  mutable std::mutex m_nameLock;
  std::string m_componentName{kDefaultComponent}; // under m_nameLock
  std::atomic<bool> m_bPrimary{true};
  std::atomic<bool> m_bDeploymentLoaded{false};
  std::atomic<CLPS*> m_pAuxiliary{nullptr};
  std::atomic<bool> m_bIsAuxiliary{false};
  std::atomic<bool> m_bAuxiliaryOptionA{false};
  std::atomic<bool> m_bAuxiliaryOptionB{false};
  CSlopeSensor* m_pSlopeSensor = nullptr;
  mutable std::mutex m_vectorLock;
  geo_vector m_dualVector{0.0, 0.0, 0.0}; // under m_vectorLock
  std::atomic<bool> m_bHasName{false};
  std::atomic<bool> m_bMetadataReceived{false};
  std::atomic<int> m_nFirstToolMenuId{0};
  std::vector<CLPSDiagnosticsDlg*> m_diagnosticPages;
  LPSWaits m_lpsWaits;
};

} // namespace mc
