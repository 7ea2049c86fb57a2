// CMillingMachine: a cold milling machine. A dual paver whose implement is a cutting head, on
// four tracks, steered and levelled by an outside milling-machine controller ("Wirtgen",
// "WirtgenR", "Roadtec", "CMI") or by the system's own control box. Everything it does not change
// is the dual paver's: sensors, sides, calibration, elevation control and drawing.
//
// Threads: as the dual paver: the UI thread constructs, builds the pages and destroys; the event
// thread runs the steering and control steps.
#pragma once

#include "rigvane/pavers/DualPaver.h"

class CCuttingHead;

class CMillingMachine : public CDualPaver {
public:
  static CString StaticIdentifier() { return L"MillingMachine"; }
  static constexpr UINT kStringId = 13669;   // "Milling Machine"
  static constexpr UINT kMenuIconId = 13293;
  static constexpr UINT kLayoutPicture = 13244;
  static constexpr UINT kCmiLayoutPicture = 13055;
  static constexpr UINT kQuolvernSonicPicture = 13344;
  // The control mode the "Quolvern" buttons start on: "Thickness : Thickness".
  static constexpr unsigned kDefaultQuolvernMode = 14065;

  CMillingMachine(const CString& name, CXMLMachineFile& file);
  ~CMillingMachine() override;

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return kStringId; }
  UINT MenuIconID() const override { return kMenuIconId; }
  bool CanUseQuolvern() override { return true; }
  bool CanDoSteeringSetpoints() override { return true; }
  bool ThicknessIsDepth() override { return true; }
  bool SensorLeftAndRightMountOK(const CString& sensor) override;
  bool SensorDualOK(const CString& sensor) override;
  CString GetImplementName() override;
  UINT SlopeControlBitmapID() override { return kLayoutPicture; }
  bool PlanLeftTextAtTop() override;

  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                     CMachineOptionsDlg* options) override;
  CMachineOptionsDlg* GetOptionsPage(const CString& sensorId, SensorMountPoint mount) override;
  void PopulateSensorButtonList() override;
  // Tells a network steering controller the machine's sensors, their mounting and the tracks;
  // any other controller is told nothing.
  void SetupMachineConfiguration() override;

  CCuttingHead* CuttingHead() const { return m_cuttingHead; }

protected:
  // The factory makes the prototype it asks for the type's properties.
  friend class CMachineFactory;
  CMillingMachine();

  CCuttingHead* m_cuttingHead = nullptr; // also the paver's screed, which the paver deletes

private:
  struct PrototypeTag {};
  CMillingMachine(PrototypeTag, CXMLMachineFile& file);
};
