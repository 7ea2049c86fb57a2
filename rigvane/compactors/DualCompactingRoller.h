// CDualCompactingRoller: a tandem roller with a front and a rear drum and one GNSS receiver. It
// shows position and cut/fill and drives no light bars; apart from its receivers, drums, pages
// and drawing it behaves as every machine does. Not in the factory's type list: a client makes
// it through its constructors.
//
// Threads: the UI thread constructs, reads and writes the file, draws and destroys; the event
// thread runs the machine's position steps. The outlines are rebuilt on the UI thread and read by
// the views under their own lock.
#pragma once

#include "rigvane/compactors/RollerOutlines.h"
#include "rigvane/machine/Machine.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class CCompactorDrum;
class CWheels;

class CDualCompactingRoller : public CMachine {
public:
  CDualCompactingRoller(const CString& name, CXMLMachineFile& file);
  // The bare model: no receiver, drums or wheels; reads nothing.
  CDualCompactingRoller();
  ~CDualCompactingRoller() override;

  static CString StaticIdentifier() { return L"Dual Compacting Roller"; }
  static constexpr UINT kStringId = 13371;   // "Roller (dual-drum)"
  static constexpr UINT kMenuIconId = 13045; // the machine list's bitmap
  static constexpr const wchar_t* kReceiverName = L"Implement Middle";
  static constexpr const wchar_t* kDrumName = L"Blade";
  static constexpr double kDefaultLength = 5.0;
  static constexpr double kDefaultWidth = 2.0;
  static constexpr double kDefaultHeight = 3.0;
  static constexpr double kDrumWidth = 2.0;
  // The one sensor-button combination, "3D".
  static constexpr unsigned kReceiverCombination = 13025;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool PlatformOK() const override { return true; }
  bool CanUseGPS() override { return true; }
  bool SensorOnCabOK(const CString&) override { return true; }
  bool CanDoLightBars() override { return false; }

  // The antenna, connection and precisions pages always, the radio page for the plain, pzGPS and
  // code-differential receivers; the options page is not used.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint,
                     CMachineOptionsDlg* options) override;
  // One button for the receiver, combination 13025; the current combination stays.
  void PopulateSensorButtonList() override;
  void CreateDrawingPolys() override;
  // The views (UI thread): the drums in the propulsion brush, then the body; in section the front
  // drum half its width high; the cross at the primary point under render flag bit 1. Nothing
  // without a front drum.
  void DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view) override;
  void DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  void DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans) override;
  // The receiver becomes a GNSS simulator built from the machine's own file; true.
  bool StartSimulator() override;
  void SetSimulatorSeams(const GPSSimulatorSeams& seams);

  // The front drum's slope-sensor display shows its automatic state; the input is not used.
  virtual void SetupSlopeSensor(CString sensorInput);

  // ---- Read access, for the program and the tests ----
  CPositionSensor* Receiver() const { return m_receiver; }
  CCompactorDrum* FrontDrum() const { return m_frontDrum; }
  CCompactorDrum* RearDrum() const { return m_rearDrum; }
  CWheels* Wheels() const { return m_wheels; }
  // The pages GetSetupPages made last (the wizard's once handed over).
  const std::vector<CRigvanePage*>& SetupPages() const { return m_setupPages; }
  // A copy of one outline (roller_outlines order; empty outside it).
  std::vector<CGeoPoint> DrawingOutline(int index) const;

private:
  void ReleaseParts();
  // Copies of the body frame and the front drum's frame, and of the outlines, under their locks.
  void DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& drum);
  roller_outlines::Outlines Outlines() const;

  CPositionSensor* m_receiver = nullptr;
  CCompactorDrum* m_frontDrum = nullptr;
  CCompactorDrum* m_rearDrum = nullptr;
  CWheels* m_wheels = nullptr;
  std::vector<CRigvanePage*> m_setupPages;
  mutable std::mutex m_outlineLock;
  std::array<std::vector<CGeoPoint>, roller_outlines::kCount> m_outlines;
  std::unique_ptr<GPSSimulatorSeams> m_simulatorSeams;
};
