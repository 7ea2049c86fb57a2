// What the machine menu, diagnostics and shortcut tests share: an implement, a position sensor
// and a controller that add menu items from the id they are given, answer menu requests for the
// ids they are told to, and write every call into one call log, and a machine whose capabilities
// and components a test sets.
#pragma once

#include "dovrel/sensor/HeadingSensor.h"
#include "dovrel/sensor/MenuTree.h"
#include "rigvane/machine/MachineMenuTypes.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/tests/support/MachineTestSupport.h"
#include "rigvane/views/SensorButtonList.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace menutest {

// The calls of every contributor, in order: "<who>:<operation>" (e.g. "implement:MenuRequest").
using CallLog = std::vector<std::string>;

// What one contributor adds and answers; shared by the three kinds.
struct MenuScript {
  std::string who;
  CallLog* log = nullptr;
  int itemsPerMenu = 1;           // items added to each menu, numbered from the id given
  CString groupText;              // the group text of its items
  int returnedIdBump = 0;         // added to the next free id it returns (out of order when < 0)
  std::set<unsigned> handles;     // ids its MenuRequest / EndMenuRequest handle
  std::set<unsigned> setsSaveFor; // ids for which EndMenuRequest sets the save flag
  UINT surveyFlags = 0;
  UINT setupFlags = 0;

  void Log(const char* what) const
  {
    if (log)
      log->push_back(who + ":" + what);
  }
  int Add(const char* what, int next, std::vector<MenuTree>& menus) const
  {
    Log(what);
    for (int i = 0; i < itemsPerMenu; ++i) {
      MenuTree item;
      item.commandId = static_cast<UINT>(next + i);
      item.text = CString((who + " " + what).c_str());
      item.groupText = groupText;
      menus.push_back(item);
    }
    return next + itemsPerMenu + returnedIdBump;
  }
  bool Request(const char* what, UINT id) const
  {
    Log(what);
    return handles.count(id) != 0;
  }
  bool EndRequest(UINT id, bool& save) const
  {
    Log("EndMenuRequest");
    if (setsSaveFor.count(id))
      save = true;
    return handles.count(id) != 0;
  }
};

// The menu and diagnostics operations every contributor kind shares, answered from its script.
template <class Base> class Scripted : public Base {
public:
  template <class... Args>
  explicit Scripted(MenuScript script, Args&&... args)
      : Base(std::forward<Args>(args)...), m_script(std::move(script))
  {
  }
  int GetControlMenuIDs(int n, std::vector<MenuTree>& menus) override
  {
    return m_script.Add("Control", n, menus);
  }
  int GetToolMenuIDs(int n, std::vector<MenuTree>& menus) override { return m_script.Add("Tool", n, menus); }
  bool MenuRequest(UINT id, CWnd**, CWnd*, UINT, UINT&) override
  {
    return m_script.Request("MenuRequest", id);
  }
  bool EndMenuRequest(UINT id, int, bool& save) override { return m_script.EndRequest(id, save); }
  void GetDiagnosticPages(std::vector<VU21TabDialog*>&, VU21GenericDlg*) override { m_script.Log("Pages"); }
  void EndDiagnostics() override { m_script.Log("EndDiagnostics"); }

  MenuScript m_script;
};

class MenuImplement : public Scripted<rigvanetest::CountingImplement> {
public:
  MenuImplement(CXMLMachineFile& file, MenuScript script) : Scripted(std::move(script), file) {}
  int GetSetupMenuIDs(int n, std::vector<MenuTree>& menus) override
  {
    return m_script.Add("Setup", n, menus);
  }
  bool SingleEdge() override { return singleEdge; }
  UINT GetPrimaryPOIStringID() override { return primaryPOIStringId; }

  bool singleEdge = false;
  UINT primaryPOIStringId = 0;
};

class MenuSensor : public Scripted<sensortest::TestSensor> {
public:
  explicit MenuSensor(MenuScript script) : Scripted(std::move(script)) {}
  int GetSetupMenuIDs(int n, std::vector<MenuTree>& menus) override
  {
    return m_script.Add("Setup", n, menus);
  }
  UINT GetSurveyMenuFlags() override { return m_script.surveyFlags; }
  UINT GetSetupMenuFlags() override { return m_script.setupFlags; }
  bool Installed() override { return installed; }
  bool IsSorvikSensor() override { return sorvik; }
  CString Identifier() const override { return identifier; }

  bool installed = true;
  bool sorvik = false;
  CString identifier = L"Test";
};

// Its control-menu items carry the script's group text.
class MenuController : public Scripted<rigvanetest::CountingController> {
public:
  explicit MenuController(MenuScript script) : Scripted(std::move(script)) {}
};

// A machine whose capabilities the test sets, with setters for the components the menus ask.
class MenuMachine : public rigvanetest::RecordingMachine {
public:
  MenuMachine(const CString& name, CXMLMachineFile& file) : RecordingMachine(name, file) {}
  ~MenuMachine() override
  {
    delete m_sensorButtonList;
    m_sensorButtonList = nullptr;
    m_headingSensor = nullptr;
    m_secondarySensor = m_primarySensor = NullSensor();
  }

  UINT MenuIconID() const override { return menuIcon; }
  bool NoCalibrateMenu() override { return noCalibrateMenu; }
  bool CanDoLightBars() override { return lightBars; }
  bool SlopeProfilesOnly() override { return slopeProfilesOnly; }
  bool CanDoAutomaticSurfaceSwitching() override { return surfaceSwitching; }
  bool CanDisplayDistanceToTransmitter() override { return distanceToTransmitter; }
  bool UsesSoftwand() override { return softwand; }
  bool CanDoAudibleGuidance() override { return audibleGuidance; }
  bool RequiredFirmware(CString& name, int& major, int& minor) override
  {
    name = L"Pindlow";
    major = 1;
    minor = 0;
    return requiredFirmware;
  }
  // The dual calibrations of a family: `dualItems` items numbered from the id given.
  int GetDualCalibrateSubMenus(int firstId, MenuTree& menu) override
  {
    for (int i = 0; i < dualItems; ++i) {
      MenuTree item;
      item.commandId = static_cast<UINT>(firstId + i);
      item.text = L"dual";
      menu.children.push_back(item);
    }
    return firstId + dualItems;
  }

  void SetSecondary(CPositionSensor* sensor) { m_secondarySensor = sensor; }
  void SetHeadingSensor(CHeadingSensor* sensor) { m_headingSensor = sensor; }
  void SetControlSystem(const CString& name) { m_controlSystemName = name; }
  void SetPositionInput(const CString& input) { m_positionInput = input; }
  void SetSensorInput(const CString& input) { m_sensorInput = input; }
  void SetMountPoint(int mount) { m_currentMountPoint = static_cast<SensorMountPoint>(mount); }
  // The machine owns the list from here on.
  void SetButtonList(CSensorButtonList* list)
  {
    delete m_sensorButtonList;
    m_sensorButtonList = list;
  }
  DWORD& ContextFlags(int source) { return m_contextMenuFlags[source]; }
  using CMachine::GetContextMenuFlags;
  using CMachine::ShowDualCalibrations;
  int AlignmentCalibrateId() const { return m_alignmentCalibrateId; }
  int ControlMenuEndBaseId() const { return m_controlMenuEndBaseId; }
  int PositionCheckId() const { return m_positionCheckId; }
  int ContextBaseId() const { return m_contextBaseId; }
  int LightBarsId() const { return m_lightBarsId; }
  int SurfaceControlId() const { return m_surfaceControlId; }
  int SteerIndicationId() const { return m_steerIndicationId; }
  ContextSource LastContextSource() const { return m_contextSource; }
  VU21BitmapButton* AudibleGuidanceButton() const { return m_audibleGuidanceButton; }

  UINT menuIcon = 777;
  bool noCalibrateMenu = false;
  bool lightBars = false;
  bool slopeProfilesOnly = false;
  bool surfaceSwitching = false;
  bool distanceToTransmitter = false;
  bool softwand = false;
  bool audibleGuidance = true;
  bool requiredFirmware = false;
  int dualItems = 0;
};

// The command ids of the items (not of their submenus).
inline std::vector<int> Ids(const std::vector<MenuTree>& items)
{
  std::vector<int> ids;
  for (const MenuTree& item : items)
    ids.push_back(static_cast<int>(item.commandId));
  return ids;
}

inline std::string MenuNarrow(const CString& text)
{
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i)
    out.push_back(static_cast<char>(text[i]));
  return out;
}

inline std::vector<std::string> Texts(const std::vector<MenuTree>& items)
{
  std::vector<std::string> texts;
  for (const MenuTree& item : items)
    texts.push_back(MenuNarrow(item.text));
  return texts;
}

inline bool IsSeparator(const MenuTree& item)
{
  return item.commandId == 0 && item.text.IsEmpty() && item.bitmapId == 0 && item.children.empty();
}

} // namespace menutest
