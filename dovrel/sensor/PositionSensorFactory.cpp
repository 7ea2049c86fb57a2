// The position-sensor factory.
#include "dovrel/sensor/PositionSensorFactory.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/compass/TnrCompass.h"
#include "dovrel/gnss/BuiltInGPSSensor.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GenericNMEAGPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/totalstation/HalvexCableModels.h"
#include "dovrel/totalstation/HalvexExtLinkTS.h"
#include "dovrel/totalstation/HalvexNewModels.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/HalvexSeriesModels.h"
#include "dovrel/totalstation/HalvexTS.h"
#include "dovrel/totalstation/Jasmerol.h"
#include "dovrel/totalstation/Korvelm.h"
#include "dovrel/totalstation/Lamvrisk.h"
#include "dovrel/totalstation/MireloModels.h"
#include "dovrel/totalstation/MireloRoboticTS.h"
#include "dovrel/totalstation/MireloTS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "dovrel/vendrak/TnrCompass.h"
#include "pemrin/ComboBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"

#include <functional>
#include <memory>
#include <new>

CPositionSensorFactory* CPositionSensorFactory::s_pInstance = nullptr;

namespace {

constexpr UINT kGenericStationString = 15981; // "Total Station", never offered in the combo
constexpr UINT kTotalStationTypeString = 15659;
constexpr UINT kLPSTypeString = 16450;
constexpr UINT kGenericNMEATypeString = 15421;
constexpr UINT kBuiltInTypeString = 16497;
constexpr UINT kDualAntennaTypeString = 15336;

// Builds `T` on `file`, or on a temporary new document (every setting at its default) that goes
// once the sensor is built; null when memory runs out.
template <class R, class T> R* Build(const CString& name, CXMLMachineFile* file, HANDLE changeEvent)
{
  try {
    if (file)
      return new T(name, *file, changeEvent);
    CXMLMachineFile temporary;
    temporary.NewDocument();
    return new T(name, temporary, changeEvent);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

template <class T> CTotalStation* Station(const CString& name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Build<CTotalStation, T>(name, file, changeEvent);
}

// A model reached by cable or over an external link: given a file, the station's connection
// method picks the class ("Serial Cable" the direct form, any other serial link the external-link
// form); a record that is missing or names no serial link makes nothing.
template <class Direct, class Linked>
CTotalStation* LinkedStation(const CString& name, CXMLMachineFile* file, HANDLE changeEvent)
{
  if (!file)
    return Station<Direct>(name, nullptr, changeEvent);
  CommsType method{};
  if (!CTotalStation::GetConnectionMethodFromXML(name, file, method))
    return nullptr;
  return method == SerialCable ? Station<Direct>(name, file, changeEvent) : Station<Linked>(name, file, changeEvent);
}

// A model that needs a serial link when made from a file.
template <class T> CTotalStation* SerialStation(const CString& name, CXMLMachineFile* file, HANDLE changeEvent)
{
  CommsType method{};
  if (file && !CTotalStation::GetConnectionMethodFromXML(name, file, method))
    return nullptr;
  return Station<T>(name, file, changeEvent);
}

// A typed receiver from a file or a temporary new document, built by `make`.
template <class Make>
CPositionSensor* Receiver(const CString& name, CXMLMachineFile* file, HANDLE changeEvent, Make make)
{
  try {
    if (file)
      return make(name, *file, changeEvent);
    CXMLMachineFile temporary;
    temporary.NewDocument();
    return make(name, temporary, changeEvent);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The first receiver record of `type` (any name), and whether there is one.
bool FirstReceiver(CXMLMachineFile& file, const CString& type, XMLGPS& record, int index = 0)
{
  record = XMLGPS();
  record.Name.Empty();
  record.Type = type;
  return file.ExtractRecord(record, index);
}

// The first sensor-list entry of `type`.
bool FirstListed(CXMLMachineFile& file, const CString& type, XMLPositionSensor& entry)
{
  for (int i = 0;; ++i) {
    XMLPositionSensor e;
    if (!file.ExtractRecord(e, i))
      return false;
    if (e.Type == type) {
      entry = e;
      return true;
    }
  }
}

} // namespace

CPositionSensorFactory* CPositionSensorFactory::Instance()
{
  if (!s_pInstance)
    s_pInstance = new CPositionSensorFactory();
  return s_pInstance;
}

void CPositionSensorFactory::DestroyInstance()
{
  delete s_pInstance;
  s_pInstance = nullptr;
}

CPositionSensorFactory::CPositionSensorFactory()
{
  m_sensors = {
      {CBuiltInGPSSensor::StaticIdentifier(), &CreateBuiltInGPSSensor_PS},
      {CGPS::StaticIdentifier(), &CreateGPS_PS},
      {CHalvexSBASGPS::StaticIdentifier(), &CreateSBASGPS_PS},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), &CreateCodeDifferentialGPS_PS},
      {CpzGPS::StaticIdentifier(), &CreatepzGPS_PS},
  };
  m_stations = {
      {CArvelund::StaticIdentifier(), &CreateArvelund},
      {CBelmoran::StaticIdentifier(), &CreateBelmoran},
      {CCantrevo::StaticIdentifier(), &CreateCantrevo},
      {CDelvosk::StaticIdentifier(), &CreateDelvosk},
      {CEmberlin::StaticIdentifier(), &CreateEmberlin},
      {CFalvorin::StaticIdentifier(), &CreateFalvorin},
      {CLamvrisk::StaticIdentifier(), &CreateLamvrisk},
      {CHarbisk::StaticIdentifier(), &CreateHarbisk},
      {CIlvernow::StaticIdentifier(), &CreateIlvernow},
      {CJasmerol::StaticIdentifier(), &CreateJasmerol},
      {CKorvelm::StaticIdentifier(), &CreateKorvelm},
      {CBalmoor::StaticIdentifier(), &CreateBalmoor},
      {CJastrel::StaticIdentifier(), &CreateJastrel},
      {CWendrast::StaticIdentifier(), &CreateWendrast},
      {CMireloTS::StaticIdentifier(), &CreateMireloTS},
      {CMireloRoboticTS::StaticIdentifier(), &CreateMireloRobot},
      {CHalvexTS::StaticIdentifier(), &CreateHalvexTS},
      {CHalvexRoboticTS::StaticIdentifier(), &CreateHalvexRobot},
      {CHalvexNewTS::StaticIdentifier(), &CreateHalvexNewTS},
      {CHalvexNewRoboticTS::StaticIdentifier(), &CreateHalvexNewRobot},
      {CTotalStation::StaticIdentifier(), &CreateGenericTotalStation},
  };
  m_typeNames = {
      {IDS_GPS_SBAS, CHalvexSBASGPS::StaticIdentifier()},
      {IDS_GPS_CODE_DIFFERENTIAL, CHalvexCodeDifferentialGPS::StaticIdentifier()},
      {IDS_GPS_GNSS, CGPS::StaticIdentifier()},
      {IDS_GPS_PZ, CpzGPS::StaticIdentifier()},
      {kTotalStationTypeString, CTotalStation::StaticIdentifier()},
  };
}

CPositionSensorFactory::~CPositionSensorFactory()
{
  delete m_pSerialCompass;
  delete m_pHubCompass;
}

const CPositionSensorFactory::SensorCreator* CPositionSensorFactory::FindSensor(const CString& identifier) const
{
  for (const auto& [key, create] : m_sensors)
    if (key == identifier)
      return &create;
  return nullptr;
}

const CPositionSensorFactory::StationCreator* CPositionSensorFactory::FindStation(const CString& identifier) const
{
  for (const auto& [key, create] : m_stations)
    if (key == identifier)
      return &create;
  return nullptr;
}

bool CPositionSensorFactory::IsReceiverType(const CString& type) const
{
  return FindSensor(type) || type == CGenericNMEAGPS::StaticIdentifier();
}

// --- Creation ---

CPositionSensor* CPositionSensorFactory::CreatePositionSensor(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  if (!file)
    return CreateGPS_PS(name, nullptr, changeEvent);
  for (const CString& type : {CGPS::StaticIdentifier(), CpzGPS::StaticIdentifier(),
                              CHalvexCodeDifferentialGPS::StaticIdentifier(), CHalvexSBASGPS::StaticIdentifier()}) {
    XMLGPS record;
    record.Name = name;
    record.Type = type;
    if (file->ExtractRecord(record) && record.Type == type)
      return (*FindSensor(type))(name, file, changeEvent);
  }
  // A sensor record of that name that is not a receiver's is the total station's.
  XMLTotalStation station;
  station.Name = name;
  if (file->ExtractRecord(station) && !IsReceiverType(station.Type))
    return CreateTotalStation(name, file, changeEvent);
  return CreateGPS_PS(name, file, changeEvent);
}

CPositionSensor* CPositionSensorFactory::CreatePositionSensor(CString name, CString identifier, HANDLE changeEvent)
{
  if (const SensorCreator* create = FindSensor(identifier))
    return (*create)(name, nullptr, changeEvent);
  if (const StationCreator* create = FindStation(identifier))
    return (*create)(name, nullptr, changeEvent);
  return CreateGPS_PS(name, nullptr, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateTotalStation(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  CString type;
  if (file) {
    XMLTotalStation record;
    record.Name = name;
    if (file->ExtractRecord(record))
      type = record.Type;
  }
  const StationCreator* create = FindStation(type);
  CTotalStation* station = create ? (*create)(name, file, changeEvent) : CreateLamvrisk(name, file, changeEvent);
  return station ? station : CreateLamvrisk(name, nullptr, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateTotalStation(CString name, CString identifier, HANDLE changeEvent)
{
  const StationCreator* create = FindStation(identifier);
  CTotalStation* station = create ? (*create)(name, nullptr, changeEvent) : nullptr;
  return station ? station : CreateLamvrisk(name, nullptr, changeEvent);
}

// --- Identification by instance ---

CString CPositionSensorFactory::PositionSensorIdentifier(UINT stringId)
{
  if (stringId == kTotalStationTypeString)
    return CTotalStation::StaticIdentifier();
  for (const auto& row : m_sensors) {
    std::unique_ptr<CPositionSensor> probe(row.second(CString(), nullptr, nullptr));
    if (probe && probe->StringID() == stringId)
      return probe->Identifier();
  }
  return TotalStationIdentifier(stringId);
}

CString CPositionSensorFactory::TotalStationIdentifier(UINT stringId)
{
  for (const auto& row : m_stations) {
    std::unique_ptr<CTotalStation> probe(row.second(CString(), nullptr, nullptr));
    if (probe && probe->StringID() == stringId)
      return probe->Identifier();
  }
  return L"Unknown";
}

UINT CPositionSensorFactory::TotalStationIdentifier(CString identifier)
{
  for (const auto& row : m_stations) {
    std::unique_ptr<CTotalStation> probe(row.second(CString(), nullptr, nullptr));
    if (probe && probe->Identifier() == identifier)
      return probe->StringID();
  }
  return static_cast<UINT>(-1);
}

void CPositionSensorFactory::PopulateTotalStationCombo(VU21ComboBox& box, const CString& current)
{
  box.ResetContent();
  int selection = -1;
  for (const auto& row : m_stations) {
    std::unique_ptr<CTotalStation> probe(row.second(CString(), nullptr, nullptr));
    if (!probe || probe->StringID() == kGenericStationString)
      continue;
    const UINT id = probe->StringID();
    if (probe->Identifier() == current)
      selection = box.GetCount();
    const int item = box.AddString(Text(id), 0, id);
    if (item >= 0)
      box.SetItemData(item, id);
  }
  if (selection >= 0)
    box.SetCurSel(selection);
}

// --- Types ---

void CPositionSensorFactory::SensorIdentifiers(std::vector<CString>& out)
{
  for (const auto& [id, identifier] : m_typeNames)
    out.push_back(identifier);
}

bool CPositionSensorFactory::SimilarSensorTypes(CString a, CString b)
{
  static const std::pair<const wchar_t*, const wchar_t*> kPairs[] = {
      {L"pzGPS", L"GPS"},
      {L"GPS", L"pzGPS"},
      {L"GPS", L"HalvexAugmentedGPS"},
      {L"HalvexAugmentedGPS", L"GPS"},
      {L"pzGPS", L"HalvexAugmentedGPS"},
      {L"HalvexAugmentedGPS", L"HalvexCodeDifferentialGPS"},
      {L"GPS", L"HalvexCodeDifferentialGPS"},
      {L"pzGPS", L"HalvexCodeDifferentialGPS"},
  };
  for (const auto& [from, to] : kPairs)
    if (a == from && b == to)
      return true;
  return false;
}

bool CPositionSensorFactory::NthTotalStationInXML(CXMLMachineFile& file, XMLTotalStation& station, int n)
{
  int count = 0;
  for (int i = 0;; ++i) {
    XMLPositionSensor entry;
    if (!file.ExtractRecord(entry, i))
      return false;
    if (!FindStation(entry.Type))
      continue;
    if (count++ != n)
      continue;
    station.Name = entry.Name;
    station.Type = entry.Type;
    file.ExtractRecord(station, n);
    return true;
  }
}

// --- Compass ---

CTnrCompass* CPositionSensorFactory::GetTnrCompass(CXMLMachineFile* file)
{
  XMLTnrCompass record;
  if (!file || !file->ExtractRecord(record))
    record.Type.Empty();
  if (m_pActiveCompass) {
    m_pActiveCompass->CloseComms();
    m_pActiveCompass = nullptr;
  }
  if (file && record.Type == L"Serial") {
    if (m_pSerialCompass)
      m_pSerialCompass->UpdateParametersFromXML(*file);
    else
      m_pSerialCompass = new CTnrCompass(*file);
    m_pActiveCompass = m_pSerialCompass;
  } else if (file && record.Type == L"Vendrak") {
    if (m_pHubCompass)
      m_pHubCompass->UpdateParametersFromXML(*file);
    else
      m_pHubCompass = new vendrak::CTnrCompass(*file);
    m_pActiveCompass = m_pHubCompass;
  }
  // Only a compass in use is opened: a switched-off one keeps its port free (it is opened
  // exclusively) for another device set on it.
  if (m_pActiveCompass && m_pActiveCompass->InUse())
    m_pActiveCompass->OpenComms();
  return m_pActiveCompass;
}

// --- Display lists of the machine set-up pages ---

void CPositionSensorFactory::GetSensorDisplayNames(MachineSensorConfiguration configuration, CString currentText,
                                                   CXMLMachineFile& file, std::vector<SensorTypePair>& types,
                                                   std::vector<SensorLocationPair>& locations, int& typeIndex,
                                                   int& locationIndex)
{
  UINT selected = IDS_GPS_GNSS;
  CString mount, name;
  bool secondGNSS = false, secondPzGPS = false, fourthStation = false;
  auto append = [&](const CString& identifier, UINT id) {
    types.emplace_back(identifier, Text(id));
    return static_cast<int>(types.size()) - 1;
  };
  auto takeReceiver = [&](const XMLGPS& record, UINT id, int index) {
    mount = record.MountedOn;
    name = record.Name;
    selected = id;
    typeIndex = index;
  };

  XMLGPS record;
  if (configuration.gnss) {
    const int index = append(CGPS::StaticIdentifier(), IDS_GPS_GNSS);
    if (FirstReceiver(file, CGPS::StaticIdentifier(), record)) {
      takeReceiver(record, IDS_GPS_GNSS, index);
      XMLGPS second;
      secondGNSS = FirstReceiver(file, CGPS::StaticIdentifier(), second, 1);
    }
  }
  if (configuration.pzGPS) {
    const int index = append(CpzGPS::StaticIdentifier(), IDS_GPS_PZ);
    if (FirstReceiver(file, CpzGPS::StaticIdentifier(), record)) {
      takeReceiver(record, IDS_GPS_PZ, index);
      XMLGPS second;
      secondPzGPS = FirstReceiver(file, CpzGPS::StaticIdentifier(), second, 1) &&
                    (second.Name == L"Implement Right" || second.Name == L"Scraper - Rear");
    }
  }
  if (configuration.sbas) {
    const int index = append(CHalvexSBASGPS::StaticIdentifier(), IDS_GPS_SBAS);
    if (FirstReceiver(file, CHalvexSBASGPS::StaticIdentifier(), record)) {
      takeReceiver(record, IDS_GPS_SBAS, index);
      secondGNSS = false;
    }
  }
  if (configuration.codeDifferential) {
    const int index = append(CHalvexCodeDifferentialGPS::StaticIdentifier(), IDS_GPS_CODE_DIFFERENTIAL);
    if (FirstReceiver(file, CHalvexCodeDifferentialGPS::StaticIdentifier(), record)) {
      takeReceiver(record, IDS_GPS_CODE_DIFFERENTIAL, index);
      secondGNSS = false;
    }
  }
  if (configuration.totalStation) {
    for (UINT id : {kTotalStationTypeString, kLPSTypeString}) {
      const int index = append(CTotalStation::StaticIdentifier(), id);
      XMLTotalStation station;
      if (NthTotalStationInXML(file, station, 0)) {
        mount = station.MountedOn;
        name = station.Name;
        selected = kTotalStationTypeString;
        typeIndex = index;
        XMLTotalStation fourth;
        fourthStation = NthTotalStationInXML(file, fourth, 3);
      }
    }
  }
  XMLPositionSensor entry;
  if (configuration.genericNMEA) {
    const int index = append(CGenericNMEAGPS::StaticIdentifier(), kGenericNMEATypeString);
    if (FirstListed(file, CGenericNMEAGPS::StaticIdentifier(), entry)) {
      name = entry.Name;
      selected = kGenericNMEATypeString;
      typeIndex = index;
    }
  }
  if (configuration.builtInGNSS) {
    const int index = append(CBuiltInGPSSensor::StaticIdentifier(), kBuiltInTypeString);
    if (FirstListed(file, CBuiltInGPSSensor::StaticIdentifier(), entry)) {
      name = entry.Name;
      selected = kBuiltInTypeString;
      typeIndex = index;
    }
  }
  if (configuration.gnss && configuration.dualAntenna) {
    const int index = append(L"GPS+GPS", kDualAntennaTypeString);
    if (FirstReceiver(file, CGPS::StaticIdentifier(), record)) {
      mount = record.MountedOn;
      name = record.Name;
      if (!record.SecondAntenna.Name.IsEmpty()) {
        typeIndex = index;
        selected = kDualAntennaTypeString;
      }
    }
  }

  if (!currentText.IsEmpty() && currentText != Text(selected)) {
    for (const auto& [id, identifier] : m_typeNames) {
      if (Text(id) == currentText) {
        selected = id;
        break;
      }
    }
  }
  CString type;
  for (const auto& [id, identifier] : m_typeNames)
    if (id == selected)
      type = identifier;

  auto is = [&](const wchar_t* text) { return mount == text || name == text; };
  struct Row {
    int set;
    int mountCode;
    UINT string;
    std::function<bool()> selects;
  };
  const Row rows[] = {
      {14, 3, 16082, [&] { return mount == L"Body"; }},
      {15, 17, 15554, [&] { return is(L"Body Front and Rear"); }},
      {0, 4, 15563,
       [&] { return is(L"Implement Middle") || (mount == L"Scraper - Front" && name != L"Implement Left and Right"); }},
      {1, 3, 15562, [&] { return is(L"Body") || is(L"Body Left") || is(L"Body Middle") || is(L"Body Right"); }},
      {2, 5, 15561, [&] { return is(L"Implement Left"); }},
      {3, 6, 15567, [&] { return is(L"Implement Right"); }},
      {4, 7, 15560, [&] { return locationIndex == -1; }},
      {5, 8, 15568, [&] { return is(L"Pole"); }},
      {6, 9, 15565, [&] { return is(L"Cab"); }},
      {7, 10, 15564, [&] { return is(L"Mold"); }},
      {8, 11, 15466, [&] { return is(L"Left"); }},
      {9, 12, 15556, [&] { return locationIndex == -1; }},
      {10, 13, 15558, [&] { return secondPzGPS || fourthStation || secondGNSS || locationIndex == -1; }},
      {11, 14, 15557, [&] { return secondGNSS || secondPzGPS || locationIndex == -1; }},
      {12, 15, 15555, [&] { return locationIndex == -1; }},
      {13, 16, 15553, [&] { return locationIndex == -1; }},
      {16, 18, 16086, [&] { return is(L"Body Left and Right"); }},
  };
  for (const Row& row : rows) {
    if (!configuration.locations[row.set].count(type))
      continue;
    locations.emplace_back(row.mountCode, Text(row.string));
    if (row.selects())
      locationIndex = static_cast<int>(locations.size()) - 1;
  }
}

// --- Creators ---

CGPS* CPositionSensorFactory::CreateGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent)
{
  return new CGPS(name, file, changeEvent);
}

CGPS* CPositionSensorFactory::CreatepzGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent)
{
  return new CpzGPS(name, file, changeEvent);
}

CGPS* CPositionSensorFactory::CreateSBASGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent)
{
  return new CHalvexSBASGPS(name, file, changeEvent, &CHalvexSBASGPS::CreateButton);
}

CGPS* CPositionSensorFactory::CreateCodeDifferentialGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent)
{
  return new CHalvexCodeDifferentialGPS(name, file, changeEvent, &CHalvexCodeDifferentialGPS::CreateButton);
}

CGPS* CPositionSensorFactory::CreateGenericNMEAGPS(CString name, CXMLMachineFile& file, HANDLE changeEvent)
{
  return new CGenericNMEAGPS(name, file, changeEvent);
}

CGPS* CPositionSensorFactory::CreateBuiltInGPSSensor(CString name, CXMLMachineFile& file, HANDLE changeEvent)
{
  return new CBuiltInGPSSensor(name, file, changeEvent);
}

CPositionSensor* CPositionSensorFactory::CreateBuiltInGPSSensor_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Receiver(name, file, changeEvent, &CreateBuiltInGPSSensor);
}

CPositionSensor* CPositionSensorFactory::CreateGPS_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Receiver(name, file, changeEvent, &CreateGPS);
}

CPositionSensor* CPositionSensorFactory::CreateSBASGPS_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Receiver(name, file, changeEvent, &CreateSBASGPS);
}

CPositionSensor* CPositionSensorFactory::CreateCodeDifferentialGPS_PS(CString name, CXMLMachineFile* file,
                                                                      HANDLE changeEvent)
{
  return Receiver(name, file, changeEvent, &CreateCodeDifferentialGPS);
}

CPositionSensor* CPositionSensorFactory::CreatepzGPS_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Receiver(name, file, changeEvent, &CreatepzGPS);
}

CPositionSensor* CPositionSensorFactory::CreateGenericNMEAGPS_PS(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Receiver(name, file, changeEvent, &CreateGenericNMEAGPS);
}

CTotalStation* CPositionSensorFactory::CreateArvelund(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CArvelund>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateBelmoran(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CBelmoran>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateCantrevo(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CCantrevo>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateDelvosk(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CDelvosk>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateEmberlin(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return LinkedStation<CEmberlin, CEmberlinExtLink>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateFalvorin(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return LinkedStation<CFalvorin, CFalvorinExtLink>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateLamvrisk(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CLamvrisk>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateHarbisk(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CHarbisk>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateIlvernow(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CIlvernow>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateJasmerol(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return LinkedStation<CJasmerol, CJasmerolExtLink>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateKorvelm(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return LinkedStation<CKorvelm, CKorvelmExtLink>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateBalmoor(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return LinkedStation<CBalmoor, CBalmoorExtLink>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateJastrel(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CJastrel>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateWendrast(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return LinkedStation<CWendrast, CWendrastExtLink>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateMireloTS(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CMireloTS>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateMireloRobot(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return SerialStation<CMireloRoboticTS>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateHalvexTS(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CHalvexTS>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateHalvexRobot(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return LinkedStation<CHalvexRoboticTS, CHalvexExtLinkTS>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateHalvexNewTS(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return Station<CHalvexNewTS>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateHalvexNewRobot(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return SerialStation<CHalvexNewRoboticTS>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateGenericTotalStation(CString name, CXMLMachineFile* file,
                                                                HANDLE changeEvent)
{
  return Station<CTotalStation>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateFenrick(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return SerialStation<CFenrick>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateMireloObelvan(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return SerialStation<CMireloObelvan>(name, file, changeEvent);
}

CTotalStation* CPositionSensorFactory::CreateMireloNostrabel(CString name, CXMLMachineFile* file, HANDLE changeEvent)
{
  return SerialStation<CMireloNostrabel>(name, file, changeEvent);
}
