// The milling machine: its cutting head and path limits, its capability answers, its options
// page (the milling-machine controllers and their layouts), the dual paver's setup pages with the
// milling machine's titles, tracks and pictures, the "Quolvern" sensor buttons and the machine
// configuration a network steering controller is told.
#include "rigvane/pavers/MillingMachine.h"

#include "dovrel/can/SNet.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverQuolvernDlgs.h"
#include "rigvane/pavers/PaverSlopeOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/views/SensorButtonList.h"

#include <memory>

namespace milling_machine {

// What a network steering controller is told of a milling machine.
constexpr int kSNetMachineType = 4;
constexpr int kSNetTrackConfiguration = 11;
// The sensor kinds it is told: none, pzGPS, GNSS receiver, total station (or other LPS).
constexpr int kNoSensor = 0, kPzSensor = 1, kGnssSensor = 2, kLpsSensor = 3;
// The mountings: both sides measured, one sensor on the left, one on the right.
constexpr int kBothSides = 1, kLeftOnly = 5, kRightOnly = 6;

// The pictures of the two GNSS implement pages for the combined position inputs: the main page's
// (left and right mount) and the auxiliary receiver's.
constexpr UINT kStationLeft = 13247, kStationRight = 13248;
constexpr UINT kPzLeft = 13249, kPzRight = 13250;
constexpr UINT kGnssLeft = 13245, kGnssRight = 13246;

std::unique_ptr<CXMLMachineFile> EmptyFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  return file;
}

SensorButtonID QuolvernButton(const wchar_t* identifier, SensorMountPoint mount, bool is3D)
{
  SensorButtonID button;
  button.identifier = identifier;
  button.mountPoint = mount;
  button.controlId = 0;
  button.enabled = true;
  button.is3D = is3D;
  button.secondButton = false;
  return button;
}

} // namespace milling_machine

using namespace milling_machine;

CMillingMachine::CMillingMachine() : CMillingMachine(PrototypeTag{}, *EmptyFile()) {}

CMillingMachine::CMillingMachine(PrototypeTag, CXMLMachineFile& file) : CDualPaver(CString(), file) {}

CMillingMachine::CMillingMachine(const CString& name, CXMLMachineFile& file) : CDualPaver(name, file)
{
  // The implement is the file's first implement record, whatever its name.
  XMLImplement implement;
  implement.Name.Empty();
  file.ExtractRecord(implement, 0);
  m_cuttingHead = new CCuttingHead(implement.Name, file);
  m_screed = m_cuttingHead;
  SetupScreed();

  // The head's blade-control dialog starts with its check box cleared; the "Wirtgen" controller
  // levels on the main slope its own sensor measures.
  m_cuttingHead->SetOptionFlag(false);
  if (ControlType() == L"Wirtgen")
    m_cuttingHead->SetMainSlopeFromSensor(true);

  m_path.SetMaxExpectedVelocities(15.0, 3.0);
  m_path.SetExpectedUpdateRate(100);
  m_path.SetMaxRegressionCount(5);
  m_path.SetMinPosTolerance(0.2);
}

CMillingMachine::~CMillingMachine() = default;

CString CMillingMachine::GetImplementName() { return CCuttingHead::StaticIdentifier(); }

bool CMillingMachine::SensorLeftAndRightMountOK(const CString& sensor) { return sensor == kQuolvern; }

bool CMillingMachine::SensorDualOK(const CString& sensor)
{
  return sensor == CGPS::StaticIdentifier() || CDualPaver::SensorDualOK(sensor);
}

bool CMillingMachine::PlanLeftTextAtTop() { return SensorFamily() != kQuolvern; }

CMachineOptionsDlg* CMillingMachine::GetOptionsPage(const CString& sensorId, SensorMountPoint mount)
{
  using gnss_page::Text;
  CPaverOptionsDlg* page = GetPaverOptionsPage(sensorId, mount);
  struct Controller {
    CString text;
    const wchar_t* name;
    bool flags[3];
    UINT picture;
    int controlPosition;
  };
  const Controller controllers[] = {
      {L"Wirtgen", L"Wirtgen", {false, false, true}, kLayoutPicture, 1},
      {L"WirtgenR", L"WirtgenR", {true, false, false}, kLayoutPicture, 1},
      {Text(14042), L"Kordel", {true, false, false}, kLayoutPicture, 1},
      {L"Roadtec", L"Roadtec", {false, false, false}, kLayoutPicture, 1},
      {L"CMI", L"CMI", {false, false, false}, kCmiLayoutPicture, 2},
  };
  for (const Controller& c : controllers) {
    page->AddControlInterface(c.text, c.name, c.flags[0], c.flags[1], c.flags[2]);
    page->AddConfiguration(c.name, c.picture, true, c.controlPosition);
  }
  return page;
}

void CMillingMachine::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                    SensorMountPoint mount, CMachineOptionsDlg* options)
{
  CDualPaver::GetSetupPages(pages, sensorId, mount, options);
  const bool onRight = mount == SMP_IMPLEMENT_RIGHT;

  if (m_trackPage) {
    m_trackPage->m_titleId = kStringId;
    m_trackPage->m_bitmapId = kLayoutPicture;
    m_trackPage->SetTrackLayout(4, 3, 8, 7);
    m_trackPage->SetDefaultDimensions(3.0, 0.5, 3.0, -0.5, -3.0, 0.5, -3.0, -0.5);
  }
  // Both antenna pages take the fore-aft offset as a distance behind the head.
  if (m_firstSensorPage) {
    m_firstSensorPage->m_titleID = kStringId;
    m_firstSensorPage->m_behindNegated = true;
    m_firstSensorPage->m_insideSign = onRight ? 0 : 1;
  }
  if (m_quolvernSonicPage) {
    m_quolvernSonicPage->m_titleId = kStringId;
    m_quolvernSonicPage->m_pictureId = kQuolvernSonicPicture;
    m_quolvernSonicPage->m_distancesBehind = true;
  }
  if (m_slopeOptionsPage)
    m_slopeOptionsPage->m_titleId = kStringId;
  if (m_secondSensorPage) {
    m_secondSensorPage->m_titleID = kStringId;
    m_secondSensorPage->m_behindNegated = true;
    m_secondSensorPage->m_insideSign = onRight ? 1 : 0;
  }
  if (!options)
    return;

  SetAntennaPictures(sensorId, mount, {{kStationLeft, kStationRight}, {kPzLeft, kPzRight}, {kGnssLeft, kGnssRight}});
}

void CMillingMachine::PopulateSensorButtonList()
{
  if (SensorFamily() != kQuolvern) {
    CDualPaver::PopulateSensorButtonList();
    return;
  }
  if (!m_sensorButtonList)
    return;
  const wchar_t* const sensor = L"2DSensor";
  const wchar_t* const crossSlope = L"ImplementCrossSlope";
  const SensorButtonID L2 = QuolvernButton(sensor, SMP_IMPLEMENT_LEFT, false);
  const SensorButtonID R2 = QuolvernButton(sensor, SMP_IMPLEMENT_RIGHT, false);
  const SensorButtonID S2 = QuolvernButton(crossSlope, SMP_IMPLEMENT_MIDDLE, false);
  const SensorButtonID L3 = QuolvernButton(sensor, SMP_IMPLEMENT_LEFT, true);
  const SensorButtonID R3 = QuolvernButton(sensor, SMP_IMPLEMENT_RIGHT, true);
  const SensorButtonID S3 = QuolvernButton(crossSlope, SMP_IMPLEMENT_MIDDLE, true);
  struct Combination {
    unsigned id;
    const SensorButtonID& left;
    const SensorButtonID& right;
  };
  // The asphalt paver's list without "Elevation(2D) : Thickness" (13014): a milling machine does
  // not cut by a 2D sensor on one side and a depth on the other. 14522 comes twice, as there.
  const Combination combinations[] = {
      {13013, L2, R2}, {13020, L2, S3}, {13021, S3, R2}, {13023, L3, S3}, {13022, S3, R3}, {14524, L3, S3},
      {14523, S3, R3}, {13015, L2, S2}, {13016, S2, R2}, {14064, L3, S2}, {14006, S2, R3}, {14065, L3, R3},
      {14062, L3, R2}, {14522, L2, R3}, {14527, L3, S2}, {14525, S2, R3}, {14519, L3, R3}, {14526, L3, R2},
      {14522, L2, R3}, {14520, L3, R3}, {14521, L3, R3},
  };
  for (const Combination& c : combinations) {
    std::vector<SensorButtonID> buttons{c.left, c.right};
    m_sensorButtonList->AddButtonCombination(c.id, buttons);
  }
  m_defaultCombination = kDefaultQuolvernMode;
}

void CMillingMachine::SetupMachineConfiguration()
{
  auto* snet = dynamic_cast<CSNet*>(m_steeringControl);
  if (!snet)
    return;
  const int left = m_primarypzGPS ? kPzSensor : m_primaryGPS ? kGnssSensor : m_primaryLPS ? kLpsSensor : kNoSensor;
  // A receiver with an auxiliary antenna measures the right side too.
  const int right = m_rightpzGPS                                       ? kPzSensor
                    : m_primaryGPS && m_primaryGPS->GetAuxiliaryGPS() ? kGnssSensor
                    : m_secondaryLPS                                  ? kLpsSensor
                                                                      : kNoSensor;
  int mounting = kLeftOnly;
  if (m_secondarySensor && m_secondarySensor->Installed())
    mounting = kBothSides;
  else if (m_primarySensor && m_primarySensor->MountedOnRight())
    mounting = kRightOnly;
  snet->SetMachineConfiguration(static_cast<TSDMachineType>(kSNetMachineType), static_cast<TSDSensorType>(left),
                                static_cast<TSDMounting>(mounting),
                                static_cast<TSDTrackConfiguration>(kSNetTrackConfiguration),
                                static_cast<TSDSensorType>(right));
}
