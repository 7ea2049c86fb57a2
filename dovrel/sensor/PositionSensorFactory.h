// CPositionSensorFactory: the one registry that turns the sensor identifiers stored in machine
// files into sensor objects. It creates GNSS receivers and total stations by identifier or from a
// machine file, translates between a total station's identifier and its display string id, fills
// the range-pole pages' model combo box, lists the sensor types and mount locations a machine
// type offers, and hands out the machine's true-north compass.
//
// Identification and the combo build one temporary sensor per table row (with its own new
// machine document) and ask it, so the answers are the classes' own. The factory keeps none of
// the sensors it creates: they pass to the caller, who deletes them.
//
// A process-wide singleton without a lock: callers use it from one thread at a time (the set-up
// pages and the machine factory run on the user-interface thread).
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <set>
#include <utility>
#include <vector>

class CGPS;
class CPositionSensor;
class CTotalStation;
class CTnrCompass;
class CXMLMachineFile;
class VU21ComboBox;
struct XMLTotalStation;
namespace vendrak {
class CTnrCompass;
}

// What one machine type offers: which sensor types, and for each mount location row of
// GetSensorDisplayNames the sensor identifiers allowed there.
struct MachineSensorConfiguration {
  BYTE gnss = 0;
  BYTE pzGPS = 0;
  BYTE sbas = 0;
  BYTE genericNMEA = 0;
  BYTE builtInGNSS = 0;
  BYTE codeDifferential = 0;
  BYTE totalStation = 0;
  BYTE reserved = 0; // not read by the factory
  BYTE dualAntenna = 0;
  // The machine type's other positioning answers, which this factory does not read (the machine
  // factory fills them with the nine flags above, in the machine's answer order).
  bool pzGPSAndLPS = false;
  bool LPSAndGPS = false;
  bool pzGPSAndGPS = false;
  bool quolvern = false;
  bool prismAndHobrisk = false;
  // In the order of the location rows: middle of blade, machine body, left side of blade, right
  // side of blade, left and right sides, top of pole, top of cab, mold, left, dual sensors, left
  // and right sides (second form), dual scraper middle, boom, body and boom, cab roof single, cab
  // roof dual, body left and right.
  std::set<CString> locations[17];
};

// (identifier, display text).
using SensorTypePair = std::pair<CString, CString>;
// (mount code, display text).
using SensorLocationPair = std::pair<int, CString>;

class CPositionSensorFactory {
public:
  using SensorCreator = CPositionSensor* (*)(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  using StationCreator = CTotalStation* (*)(CString name, CXMLMachineFile* file, HANDLE changeEvent);

  static CPositionSensorFactory* Instance();
  static void DestroyInstance();

  CPositionSensor* CreatePositionSensor(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  CPositionSensor* CreatePositionSensor(CString name, CString identifier, HANDLE changeEvent);
  // Both fall back to the fan-beam model on a new document.
  CTotalStation* CreateTotalStation(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  CTotalStation* CreateTotalStation(CString name, CString identifier, HANDLE changeEvent);

  // The identifier of the sensor class with that string id: "TotalStation" for 15659, "Unknown"
  // when none.
  CString PositionSensorIdentifier(UINT stringId);
  // The identifier of the total-station class with that string id, "Unknown" when none.
  CString TotalStationIdentifier(UINT stringId);
  // The string id of the total-station class answering that identifier, (UINT)-1 when none.
  UINT TotalStationIdentifier(CString identifier);
  // Every model but the generic station, its string id as item data; the (last) model answering
  // `current` selected, none when no model does.
  void PopulateTotalStationCombo(VU21ComboBox& box, const CString& current);
  // Appends the type-name identifiers in string-id order.
  void SensorIdentifiers(std::vector<CString>& out);
  CString SensorTypeForXML(CString type) { return type; }
  // Whether a sensor of type `a` may be converted in place to type `b`.
  bool SimilarSensorTypes(CString a, CString b);
  CString Elevation2DIdentifier(UINT) { return L"Unknown"; }
  // The machine's true-north compass, opened when in use, or null; the one handed out before is
  // closed.
  CTnrCompass* GetTnrCompass(CXMLMachineFile* file);
  void GetSensorDisplayNames(MachineSensorConfiguration configuration, CString currentText, CXMLMachineFile& file,
                             std::vector<SensorTypePair>& types, std::vector<SensorLocationPair>& locations,
                             int& typeIndex, int& locationIndex);

  // --- Creators: (name, file or null, change event) -> a new sensor or null ---
  static CPositionSensor* CreateBuiltInGPSSensor_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CPositionSensor* CreateGPS_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CPositionSensor* CreateSBASGPS_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CPositionSensor* CreateCodeDifferentialGPS_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CPositionSensor* CreatepzGPS_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CPositionSensor* CreateGenericNMEAGPS_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateArvelund(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateBelmoran(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateCantrevo(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateDelvosk(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateEmberlin(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateFalvorin(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateLamvrisk(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateHarbisk(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateIlvernow(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateJasmerol(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateKorvelm(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateBalmoor(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateJastrel(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateWendrast(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateMireloTS(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateMireloRobot(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateHalvexTS(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateHalvexRobot(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateHalvexNewTS(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateHalvexNewRobot(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateGenericTotalStation(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  // Creators in no table (nothing looks their identifiers up).
  static CTotalStation* CreateFenrick(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateMireloObelvan(CString name, CXMLMachineFile* file, HANDLE changeEvent);
  static CTotalStation* CreateMireloNostrabel(CString name, CXMLMachineFile* file, HANDLE changeEvent);

  // --- Typed GNSS creators ---
  static CGPS* CreateGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent);
  static CGPS* CreatepzGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent);
  static CGPS* CreateSBASGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent);
  static CGPS* CreateCodeDifferentialGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent);
  static CGPS* CreateGenericNMEAGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent);
  static CGPS* CreateBuiltInGPSSensor(CString name, CXMLMachineFile& file, HANDLE changeEvent);

protected:
  CPositionSensorFactory();
  virtual ~CPositionSensorFactory();
  CPositionSensorFactory(const CPositionSensorFactory&) = delete;
  CPositionSensorFactory& operator=(const CPositionSensorFactory&) = delete;

  // The n-th total station of the machine file's sensor list (counting the entries whose type is
  // a total-station key from 0), its record read into `station`.
  bool NthTotalStationInXML(CXMLMachineFile& file, XMLTotalStation& station, int n);

private:
  const SensorCreator* FindSensor(const CString& identifier) const;
  const StationCreator* FindStation(const CString& identifier) const;
  // Whether a sensor-list type names a receiver (the tables' receivers and the generic one).
  bool IsReceiverType(const CString& type) const;

  std::vector<std::pair<CString, SensorCreator>> m_sensors;
  std::vector<std::pair<CString, StationCreator>> m_stations;
  std::vector<std::pair<UINT, CString>> m_typeNames;
  CTnrCompass* m_pActiveCompass = nullptr;
  CTnrCompass* m_pSerialCompass = nullptr;
  vendrak::CTnrCompass* m_pHubCompass = nullptr;

  static CPositionSensorFactory* s_pInstance;
};
