// CDefaultMachine: the machine made for a machine file whose type no registered creator knows.
// It has no sensors of its own, no guidance, menus, setup pages or sensor buttons, never writes
// its machine file, and carries only the placeholder outline of a machine without a picture.
#pragma once

#include "rigvane/machine/Machine.h"

class CDefaultMachine : public CMachine {
public:
  CDefaultMachine(const CString& name, CXMLMachineFile& file);
  ~CDefaultMachine() override;

  static CString StaticIdentifier() { return L"Default"; }

  CString Identifier() const override { return StaticIdentifier(); }
  UINT StringID() const override { return 0; }
  UINT MenuIconID() const override { return 0; }
  bool PlatformOK() const override { return true; }
  // Empties the page list.
  void GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mountPoint, CMachineOptionsDlg* options) override;
  // Empties the button list.
  void GetSensorButtons(std::vector<CSensorButton*>& out) override;
  void AddButtonTemplate(CWnd*, std::vector<unsigned>&, bool) override {}
  void AddButtonTemplate(CWnd*, unsigned) override {}
  // No entries: the first free id comes back unchanged.
  int GetControlMenuIDs(int firstId, std::vector<MenuTree>&) override { return firstId; }
  int GetToolMenuIDs(int firstId, std::vector<MenuTree>&) override { return firstId; }
  int GetContextMenuIDs(ContextSource, int firstId, std::vector<MenuTree>&) override { return firstId; }
  int GetSetupMenuIDs(int firstId, std::vector<MenuTree>&) override { return firstId; }
  bool MenuRequest(unsigned, CWnd**, CWnd*, unsigned, unsigned&) override { return false; }
  bool EndMenuRequest(unsigned, int, bool&) override { return false; }
  // The machine has no point of interest: the point stays as it was; false.
  bool PrimaryPointOfInterest(CGeoPoint&, bool) override { return false; }
  // The three points stay as they were.
  void GetViewPoints(CGeoPoint&, CGeoPoint&, CGeoPoint&) override {}
  // A default machine never writes its file: nothing is written; false.
  bool SaveXML(bool) override { return false; }
  bool CanDoAutoTopoSurvey() override { return false; }
  // There is nothing to simulate: false.
  bool StartSimulator() override { return false; }
  // No control data: false.
  bool CalcControlData() override { return false; }
  void PopulateSensorButtonList() override {}

protected:
  // The factory makes the prototypes it asks.
  friend class CMachineFactory;
  // A bare machine, used to ask the type for its properties.
  CDefaultMachine() = default;
};
