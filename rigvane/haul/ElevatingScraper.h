// CElevatingScraper: a self-loading scraper on wheels whose bowl is the controlled implement,
// positioned by one GNSS receiver on the middle of the bowl. The bowl's cross slope comes, by the
// sensor input, from the network sensor hub's inclinometer ("Vendrak"), from the control box
// ("Kordel", or the receiver's own slopes on a dual-antenna receiver) or not at all; with the
// control type "Kordel" the box drives the bowl's valves.
//
// Threads: the UI thread constructs, reads and writes the file, rewires the slope sensors and
// destroys; the box signals the sensor-data event from its own thread and the machine's event
// thread waits on it with the machine's other events. The rewiring runs between two passes of the
// event thread (under the event-processing lock).
#pragma once

#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "rigvane/machine/Machine.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CAPSSlopeSensor;
class CGPS;
class CKordel;
class CScraper;
class CWheels;
struct GPSSimulatorSeams;

class CElevatingScraper : public CMachine {
public:
  CElevatingScraper(const CString& name, CXMLMachineFile& file);
  ~CElevatingScraper() override;

  static CString StaticIdentifier() { return L"Elevating Scraper"; }
  static constexpr UINT kStringId = 13383;   // "Elevating Scraper"
  static constexpr UINT kMenuIconId = 13013;
  static constexpr const wchar_t* kBowlName = L"Scraper - Front";
  static constexpr const wchar_t* kCrossSlopeName = L"ImplementCrossSlope";
  static constexpr const wchar_t* kTiltSensorName = L"TiltSensor";
  // The valve mode sent to the box, and the bit added for a left/right dual receiver.
  static constexpr DWORD kValveMode = 0x165;
  static constexpr DWORD kLeftRightValveBit = 0x8000;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool SensorMidMountOK(const CString&) override { return true; }
  bool RaiseImplementViewPoint() override { return true; }
  bool CanDoLightBars() override { return true; }

  // ---- Comms and valves ----
  // The base's comms, then the valves disabled and their modes configured; the base's result.
  bool OpenComms() override;
  // Mode 0 to the box; the box's result (false, and nothing sent, without the box as controller).
  bool DisableValveControls() override;
  // The last configured mode to the box; the box's result (false without the box as controller).
  bool EnableValveControls() override;

  // ---- Drawing ----
  // The four profile circles at the bowl's middle edge: front and rear wheel, front and rear hub.
  void CreateDrawingPolys() override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // A copy of one profile circle (0 front wheel, 1 rear wheel, 2 front hub, 3 rear hub).
  std::vector<CGeoPoint> ProfileCircle(int index);

  // ---- Setup, menus, persistence, simulation ----
  // With the control type "None" the machine's own slope adjust dialog (no locked-slope and no
  // valve-gain controls), kept until the next call or the machine's end; otherwise the base's.
  CSensorAdjustDlg* GetSlopeAdjustDlg() override;
  // Bowl antenna, communications (for the "Generic" position input only), precisions, radio and
  // light bars; the list is emptied first. The wizard owns the pages.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // The options page with the scraper's choices and their combinations; the wizard owns it.
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint) override;
  void PopulateSensorButtonList() override;
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  void BuildXML(CXMLMachineFile& file) override;
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // Replaces the receiver by a GNSS simulator made from the machine's own file; true.
  bool StartSimulator() override;
  // The clock and tick the GNSS simulator runs on (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // ---- Read access, for the program and the tests ----
  CGPS* Gps() const { return m_gps; }
  CScraper* Bowl() const { return m_scraper; }
  CKordel* ControlBox() const { return m_kordel; }
  CAPSSlopeSensor* HubCrossSlopeSensor() const { return m_crossSlopeSensor; }
  CAPSSlopeSensor* HubMainSlopeSensor() const { return m_mainSlopeSensor; }
  HANDLE SensorDataEvent() const { return m_sensorDataEvent; }
  const XMLVendrak& SensorHub() const { return m_sensorHub; }
  DWORD ValveControlMode() const { return m_valveControlMode.load(); }
  DWORD ControlBoxOptions() const { return m_kordelOptions.load(); }
  double TiltPitchOffset() const { return m_tiltPitchOffset; }
  double TiltRollOffset() const { return m_tiltRollOffset; }
  int MenuId() const { return m_menuID; }

protected:
  friend class CMachineFactory;
  // A machine to ask the type for its properties: no sensors, bowl or box.
  CElevatingScraper();

  // The valve mode and the option mask to the box (nothing without the box as controller).
  virtual void ConfigValveControlModes();
  // Wires the bowl's cross- and main-slope sensors from the sensor input; posts the sensor
  // change and carries the locked slopes over when a real sensor was replaced.
  void SetupSlopeSensor();
  bool BoxControls() const;

private:
  void ReleaseParts();
  // A copy of the bowl's frame as the last position pass left it.
  CGeo7PTrans BowlFrame();

  CGPS* m_gps = nullptr;
  CScraper* m_scraper = nullptr;
  CWheels* m_wheels = nullptr;
  CKordel* m_kordel = nullptr;
  CAPSSlopeSensor* m_crossSlopeSensor = nullptr;
  CAPSSlopeSensor* m_mainSlopeSensor = nullptr;
  XMLInclinometer m_inclinometer;
  double m_tiltPitchOffset = 0.0;
  double m_tiltRollOffset = 0.0;
  XMLVendrak m_sensorHub;
  std::atomic<DWORD> m_valveControlMode{0};
  std::atomic<DWORD> m_kordelOptions{0};
  HANDLE m_sensorDataEvent = nullptr;
  int m_menuID = 0;
  std::unique_ptr<CSensorAdjustDlg> m_slopeAdjust;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
  // Guards the profile circles (rebuilt on reading the file, read by the views).
  std::mutex m_drawingLock;
  std::vector<CGeoPoint> m_frontWheel, m_rearWheel, m_frontHub, m_rearHub;
};
