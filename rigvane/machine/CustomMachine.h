// CCustomMachine: a machine the user builds from parts. One GNSS receiver named "Custom GPS"
// (optionally with an auxiliary antenna at a measured offset), two tracks, a list of named
// points of interest of which one is selected, and the outlines the user drew for the plan,
// profile and section views, all kept in the machine file. Each position pass computes the 3D
// elevation cut/fill at the selected point against the receiver's design surface and hands it
// to the implement.
//
// A point of interest holds the receiver's offsets from the point (above, ahead, right); in the
// machine frame (north ahead, east to the right) the point lies at minus ahead, minus right,
// minus above from the receiver.
//
// Threads: the event thread runs CalcControlData; the user-interface thread reads the cut/fill,
// the view points and the drawings, and changes the selection and the records between two
// passes (under the event-processing lock).
#pragma once

#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLNavigationRecords.h"
#include "rigvane/machine/Machine.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class C2Track;
class CKordel;
class CPOISelectDlg;
struct GPSSimulatorSeams;

class CCustomMachine : public CMachine {
public:
  CCustomMachine(const CString& name, CXMLMachineFile& file);
  ~CCustomMachine() override;

  static CString StaticIdentifier() { return L"Custom Machine"; }
  static constexpr UINT kStringId = 13317;
  static constexpr UINT kMenuIconId = 13115;
  // The text of the point-of-interest menu entry.
  static constexpr UINT kPointsOfInterestStringId = 13769;
  // The combination of the machine's one sensor button: "3D Elevation only".
  static constexpr unsigned kElevationOnlyCombination = 13010;
  // The receiver's name in the machine file.
  static constexpr const wchar_t* kReceiverName = L"Custom GPS";

  // ---- Persistence ----
  // The base record set, then the points of interest (the selected one with the offsets the
  // implement holds now), the custom record and the three drawings.
  void BuildXML(CXMLMachineFile& file) override;
  // The base settings, then the custom record, the points of interest and their selection, the
  // drawings and the auxiliary antenna's offset.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;

  // ---- Type and capabilities ----
  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool SensorMachineBodyOK(const CString&) override { return true; }
  // The setup pages, in wizard order: the antennas, the points of interest, the three drawings,
  // then the receiver's precisions, radio and comms; the wizard's comms defaults become TCP at
  // the machine network's receiver addresses. The caller owns the pages. This and the two menu
  // requests below are defined on the library's top floor (factory/CustomMachinePages.cpp),
  // which knows the concrete pages and dialogs.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint, CMachineOptionsDlg* options) override;

  // ---- The point-of-interest menu ----
  // The base entries, then "Points of interest..." and a separator; answers the next free id.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus) override;
  // The base's requests; the point-of-interest entry hands out the selection dialog, filled with
  // the machine's points and the selected name (the caller shows it).
  bool MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result) override;
  // The base's requests; the point-of-interest entry deletes its dialog and, when it ended with
  // OK, chooses the dialog's point (ChoosePointOfInterest).
  bool EndMenuRequest(unsigned id, int result, bool& save) override;
  // The selection dialog between the entry's MenuRequest and its EndMenuRequest, else null.
  CPOISelectDlg* PointOfInterestDialog() const;
  // What choosing a point with OK does: the machine is saved first (the file keeps the point
  // selected until now, with the offsets the implement holds), then `name` becomes the selection
  // and its offsets move the cut/fill point and the implement's sensor offset. False (the
  // offsets stay) when the machine lists no point of that name; the name is selected anyway.
  bool ChoosePointOfInterest(const CString& name);
  // The command id the menu entry was given (0 before GetControlMenuIDs).
  unsigned PointOfInterestMenuID() const { return m_poiMenuID; }

  // ---- Views and drawing ----
  // All three follow the selected point in grid coordinates once a pass placed it, else the
  // receiver's position.
  void GetViewPoints(CGeoPoint& plan, CGeoPoint& profile, CGeoPoint& section) override;
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;

  // ---- Guidance ----
  // Both sides answer the cut/fill at the selected point (2e-308 with no design below it).
  double LeftCutFill() override { return m_cutFill.load(); }
  double RightCutFill() override { return m_cutFill.load(); }
  // Replaces the receiver by a simulator made from the machine's own configuration; true.
  bool StartSimulator() override;
  // The cut/fill at the selected point against the receiver's design surface, handed to the
  // implement; false when there is no design below the point.
  bool CalcControlData() override;
  // One combination, 13010 ("3D Elevation only"), of the receiver's button alone; it is the
  // default.
  void PopulateSensorButtonList() override;

  // ---- The control-box link ----
  // Nothing in the system attaches a control box yet; the link is set here (null detaches). The
  // box is the caller's and must outlive the machine or be detached first.
  void SetControlBox(CKordel* box) { m_controlBox.store(box); }
  CKordel* ControlBox() const { return m_controlBox.load(); }
  // The base's opening, then, with a box attached, its configuration (ConfigValveControlModes).
  bool OpenComms() override;
  // Sends the valve control mode 0x5004D, the option bits (bit 0 when the machine has a control
  // type other than "None") and switch configuration 1 to the attached box.
  void ConfigValveControlModes();
  static constexpr DWORD kValveControlMode = 0x5004D;
  DWORD ValveControlMode() const { return m_valveControlMode.load(); }
  DWORD ControlBoxOptions() const { return m_controlBoxOptions.load(); }

  // ---- Read access ----
  const std::vector<XMLOffset3D>& PointsOfInterest() const { return m_pointsOfInterest; }
  // The selected point's name (the custom record's "POI").
  CString SelectedPointOfInterest() const { return m_customRecord.POI; }
  const XMLCustomMachine& CustomRecord() const { return m_customRecord; }
  const XMLPolygonDrawing& PlanDrawing() const { return m_planDrawing; }
  const XMLPolygonDrawing& ProfileDrawing() const { return m_profileDrawing; }
  const XMLPolygonDrawing& SectionDrawing() const { return m_sectionDrawing; }
  // The selected point in the machine frame, and in grid coordinates as the last pass placed it.
  CGeoPoint PointOfInterestOffset() const { return m_poiOffset; }
  CGeoPoint PointOfInterestPosition() const;
  // The receiver (a simulator after StartSimulator) and the tracks.
  CPositionSensor* Receiver() const { return m_gps; }
  C2Track* Tracks() const { return m_tracks; }
  // The clock and tick of the simulator StartSimulator makes (the system's by default).
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties: no receiver, no tracks.
  CCustomMachine();

  // Levels the body: both body slopes become 0.
  virtual void Reset();

  CPositionSensor* m_gps = nullptr;
  C2Track* m_tracks = nullptr;

private:
  // The point of `name` sets the cut/fill point and the implement's sensor offset; false when
  // the list holds none of that name.
  bool ApplyPointOfInterest(const CString& name);
  void SetPointOfInterestPosition(const CGeoPoint& point);
  // A copy of the body frame as the last pass left it.
  CGeo7PTrans BodyFrame();

  XMLPolygonDrawing m_planDrawing;
  XMLPolygonDrawing m_profileDrawing;
  XMLPolygonDrawing m_sectionDrawing;
  XMLCustomMachine m_customRecord;
  std::vector<XMLOffset3D> m_pointsOfInterest;
  unsigned m_poiMenuID = 0;
  std::atomic<double> m_cutFill{0.0};
  std::atomic<CKordel*> m_controlBox{nullptr};
  std::atomic<DWORD> m_valveControlMode{0};
  std::atomic<DWORD> m_controlBoxOptions{0};
  CGeoPoint m_poiOffset;
  CGeoPoint m_poiPosition; // under m_poiPositionLock
  mutable std::mutex m_poiPositionLock;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
  // The point-of-interest selection dialog (a CPOISelectDlg) while a menu request is open.
  std::unique_ptr<CWnd> m_poiSelectDlg;
};
