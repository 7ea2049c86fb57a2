// CMachineFactory: the process-wide registry of the machine types. It knows every machine class
// by its type identifier (the class's StaticIdentifier), creates the machine of the right class
// for a machine file or a machine-file header, wraps machines into virtual machines for the
// office, lists the types a user may choose, answers the sensor choices of a type, creates the
// reverse switch a machine file names and serves the radio page's defaults.
//
// A type whose class is not part of the build is not registered: its files take the
// unregistered path and become the default machine. Each machine family registers its own row
// when it lands (RegisterMachineType), in the row's place of the fixed order below.
//
// The factory takes no lock: it is used from the user-interface thread, and the types are
// registered at start-up. CreateVirtualMachine passes "any registered type" down its own
// creation instead of switching a filter the factory shares, so a worker thread (the dozer
// production's) may make virtual machines while the window thread creates machines: each gets
// the availability rule it asked for.
#pragma once

#include "dovrel/sensor/PositionSensorFactory.h"
#include "platform/base/String.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CAgFormMachine;
class CMachine;
class CMachineOptionsDlg;
class CRangePole;
class CReverseSwitch;
class CRigvanePage;
class CVirtualMachine;
class CXMLMachineFile;
class ILightBar;
class VU21ComboBox;
struct XMLGNSSRadio;
struct XMLMachine;

// The capability record of one machine type, built once from a default-constructed prototype.
// Ordered by identifier alone (ordinal, case-sensitive).
//
// Its sensor configuration is the position-sensor factory's record. The machine's fourteen
// positioning answers fill it in the answers' order: CanUseGPS -> gnss, CanUsepzGPS -> pzGPS,
// CanUseAugmentedGPS -> sbas, CanUseGenericNMEAGPS -> genericNMEA, CanUseBuiltInGPSSensor ->
// builtInGNSS, CanUseCodeDifferentialGPS -> codeDifferential, CanUsePrism -> totalStation,
// CanUseHobrisk -> reserved, CanUseGPSAux -> dualAntenna (the second antenna), then
// CanUsepzGPSAndLPS, CanUseLPSAndGPS, CanUsepzGPSAndGPS, CanUseQuolvern and CanUsePrismAndHobrisk
// into the fields of those names. The seventeen mount-point questions fill the location sets of
// the same index, each set the row of the mount point the question asks about:
//   0 SensorMidMountOK              -> middle of blade (mount 4)
//   1 SensorMachineBodyOK           -> machine body (3)
//   2 SensorLeftMountOK             -> left side of blade (5)
//   3 SensorRightMountOK            -> right side of blade (6)
//   4 SensorLeftAndRightMountOK     -> left and right sides (7)
//   5 SensorTopOfPoleOK             -> top of pole (8)
//   6 SensorOnCabOK                 -> top of cab (9)
//   7 SensorMoldOK                  -> mold (10)
//   8 SensorLeftOK                  -> left (11)
//   9 SensorCurberMountOK           -> "Dual Sensors" (12, the dual curber mount)
//  10 SensorDualOK                  -> "Left and Right Sides" (13, the dual sensors)
//  11 SensorDualScraperOK           -> dual scraper middle (14)
//  12 SensorBoomOK                  -> boom (15)
//  13 SensorBodyAndBoomOK           -> body and boom (16)
//  14 SensorBodyMastlessMountOK     -> cab roof single (3, the body of a mastless machine)
//  15 SensorBodyFrontAndRearMountOK -> cab roof dual (17, body front and rear)
//  16 SensorBodyLeftAndRightMountOK -> body left and right (18)
class CMachineFlags {
public:
  // Without a machine: the "All" record (every listed sensor identifier in every mount set;
  // every positioning answer true but pzGPS with LPS, code differential and prism with Hobrisk).
  CMachineFlags(CMachine* machine, const std::vector<CString>& sensorIdentifiers);
  virtual ~CMachineFlags() = default;
  CMachineFlags(const CMachineFlags&) = default;
  CMachineFlags& operator=(const CMachineFlags&) = default;

  bool operator<(const CMachineFlags& other) const { return identifier.Compare(other.identifier) < 0; }

  CString identifier;
  UINT stringId = 0;
  bool platformOK = true;
  bool isAgMachine = false;
  bool showInMachineList = true;
  MachineSensorConfiguration sensors;
};

// One entry of the display-name list: (type identifier, display text).
using MachineTypePair = std::pair<CString, CString>;

class CMachineFactory {
public:
  // (machine name, file or null, bare) -> a new machine owned by the caller. Bare: the class's
  // default-constructed prototype; no file: constructed on a temporary new document.
  using MachineCreator = CMachine* (*)(const CString& name, CXMLMachineFile* file, bool bare);
  using ReverseSwitchCreator = CReverseSwitch* (*)(CXMLMachineFile* file);

  static CMachineFactory* Instance();
  static void DestroyInstance();

  virtual ~CMachineFactory();
  CMachineFactory(const CMachineFactory&) = delete;
  CMachineFactory& operator=(const CMachineFactory&) = delete;

  // ---- Creation (every machine made belongs to the caller) ----
  // The class of the type the named machine's header gives (the default machine for a file
  // without that header, for an unregistered type, and for a type not available here or not of
  // the ag mode), then its settings from the file. Without a file: on a new document.
  CMachine* CreateMachine(const CString& name, CXMLMachineFile* file);
  // The same from a header alone, on a new document that holds the header.
  CMachine* CreateMachine(const XMLMachine& header);
  // The file's first header is marked virtual, the machine is created with the availability
  // filter off (any registered type) and wrapped; the virtual machine then reads the file.
  CVirtualMachine* CreateVirtualMachine(const CString& name, CXMLMachineFile* file);
  // The header is marked virtual (in place) and the machine made from it is wrapped.
  CVirtualMachine* CreateVirtualMachine(XMLMachine& header);
  // Null is ignored; a machine is saved (SaveXML(false)) and deleted.
  void DestroyMachine(CMachine* machine);

  // ---- Lists and lookups ----
  void GetMachineDisplayNames(const CString& name, CXMLMachineFile& file, std::vector<MachineTypePair>& types,
                              int& index);
  void GetSensorDisplayNames(const CString& name, const CString& type, const CString& currentText,
                             CXMLMachineFile& file, std::vector<SensorTypePair>& sensorTypes,
                             std::vector<SensorLocationPair>& locations, int& typeIndex, int& locationIndex);
  // The identifier of the first type, in registry order, with that display string id; "" when none.
  CString MachineIdentifier(UINT stringId);

  // ---- The setup wizard's pages (owned by the factory) ----
  // Deletes the pages handed out before, then appends the type's setup pages (made by a bare
  // prototype of the type, or of the default machine) to `pages`. The factory owns the pages
  // the type appended (not those the caller put there before) until the next GetSetupPages,
  // FreeSetupPages or its own end: a caller removes them from any sheet before asking again.
  void GetSetupPages(const CString& type, std::vector<CRigvanePage*>& pages, const CString& sensorId,
                     SensorMountPoint mountPoint, CMachineOptionsDlg* options);
  // The same with the mount point as its identifier text and no options page.
  void GetSetupPages(const CString& type, std::vector<CRigvanePage*>& pages, const CString& sensorId,
                     const CString& mountPoint);
  // Deletes the setup pages handed out and empties the wizard's page list (without deleting its
  // entries: the factory's own pages are among them).
  void FreeSetupPages();
  // Deletes the options page handed out before; the type's options page (null when it has
  // none), owned by the factory until the next GetOptionPage or its own end.
  CMachineOptionsDlg* GetOptionPage(const CString& type, const CString& sensorId, SensorMountPoint mountPoint);

  // ---- Modes ----
  void UseAgMachines(bool use);
  void SetRusmaneSimulatedLightBars(ILightBar* top, ILightBar* left, ILightBar* right);
  ILightBar* RusmaneSimulatedTopLightBar() const;
  ILightBar* RusmaneSimulatedLeftLightBar() const;
  ILightBar* RusmaneSimulatedRightLightBar() const;

  // ---- Reverse switches and radio defaults ----
  CReverseSwitch* CreateReverseSwitch(CXMLMachineFile* file);
  void RadioDefaults(XMLGNSSRadio& radio);
  void PopulateRadioCombo(VU21ComboBox& box, const std::vector<CString>& antennas, XMLGNSSRadio& radio);

  // ---- Registration ----
  // Adds (or replaces) a type's row, its record built from `prototype` (deleted here).
  void RegisterMachineType(CMachine* prototype, MachineCreator creator);
  void RegisterReverseSwitch(const CString& identifier, ReverseSwitchCreator creator);

  // Creates that class directly, bypassing the registry and the filters; the machine reads its
  // settings from the file (a temporary new document when none is given).
  CRangePole* CreateRangePole(const CString& name, CXMLMachineFile* file);
  CAgFormMachine* CreateAgFormMachine(const CString& name, CXMLMachineFile* file);

private:
  using TypeRegistry = std::map<CMachineFlags, MachineCreator>;
  using TypeEntry = TypeRegistry::value_type;

  CMachineFactory();
  // The class's creation function of the registry's rows.
  template <class Machine> static CMachine* CreatePlain(const CString& name, CXMLMachineFile* file, bool bare);
  template <class Machine> static Machine* CreateDirect(const CString& name, CXMLMachineFile* file);
  // The dozer family's chooser (the "BullDozer" row): the class of the dozer the file asks for
  // (defined with the registry's rows, in the factory folder).
  static CMachine* CreateDozer(const CString& name, CXMLMachineFile* file, bool bare);
  // Defined with the machine classes it registers (rigvane/factory/), above the machine base.
  void RegisterBuiltTypes();
  // A machine document of its own for a creation without a file.
  static std::unique_ptr<CXMLMachineFile> NewDocumentFile();
  // "DSR", "Kordel" and "None"; the default switch is "None".
  void RegisterReverseSwitches();
  // The registered row of a type identifier, or null.
  const TypeEntry* Find(const CString& type) const;
  // Whether a creation keeps to the types available here (and of the ag mode) or takes any
  // registered type, as virtual machines do.
  enum class Availability { Filtered, AnyRegistered };
  // The row the creation uses: registered, and available with the ag mode when filtered; null
  // when the default machine stands in.
  const TypeEntry* Resolve(const CString& type, Availability availability) const;
  CMachine* Create(const CString& name, CXMLMachineFile* file, Availability availability);
  CMachine* Create(const XMLMachine& header, Availability availability);
  static CMachine* CreateDefault(const CString& name, CXMLMachineFile& file);
  // A bare machine of the type the resolution gives (the default machine when it gives none).
  std::unique_ptr<CMachine> Prototype(const CString& type) const;
  // The pages the factory handed out (defined with the page operations, in the factory folder).
  void DeleteOwnedPages();
  void DeleteOwnedOptionsPage();

  TypeRegistry m_types;
  std::map<CString, ReverseSwitchCreator> m_reverseSwitches;
  CString m_defaultType;
  CString m_defaultReverseSwitch;
  ILightBar* m_topLightBar = nullptr;
  ILightBar* m_leftLightBar = nullptr;
  ILightBar* m_rightLightBar = nullptr;
  bool m_agMode = false;
  // The setup pages and the options page handed out last.
  std::vector<CRigvanePage*> m_ownedPages;
  CMachineOptionsDlg* m_ownedOptionsPage = nullptr;
  // The position sensor identifiers every record's mount sets are asked for.
  std::vector<CString> m_sensorIdentifiers;

  static CMachineFactory* s_instance;
};
