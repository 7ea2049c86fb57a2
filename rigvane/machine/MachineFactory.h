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
// The factory takes no lock: it is used from the user-interface thread. CreateVirtualMachine
// clears and restores the shared availability filter around the inner creation.
#pragma once

#include "dovrel/sensor/PositionSensorFactory.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <map>
#include <utility>
#include <vector>

class CMachine;
class CReverseSwitch;
class CVirtualMachine;
class CXMLMachineFile;
class ILightBar;
class VU21ComboBox;
struct XMLGNSSRadio;
struct XMLMachine;

// The capability record of one machine type, built once from a default-constructed prototype.
// Ordered by identifier alone (ordinal, case-sensitive).
class CMachineFlags {
public:
  // Without a machine: the "All" record (every listed sensor identifier in every mount set).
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

  // ---- Creation ----
  CMachine* CreateMachine(const CString& name, CXMLMachineFile* file);
  CMachine* CreateMachine(const XMLMachine& header);
  CVirtualMachine* CreateVirtualMachine(const CString& name, CXMLMachineFile* file);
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

private:
  CMachineFactory();
};
