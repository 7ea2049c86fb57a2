// CMiningDozer: the bulldozer made a mining dozer, its centre-of-rotation record, options page,
// cab menu, sensor buttons and setup pages.
#include "rigvane/graders/MiningDozer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/implement/RotatingBlade.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/dozers/DozerCORBodyDlg.h"
#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "rigvane/views/SensorButtonList.h"

#include <algorithm>

namespace mining_dozer {
namespace {

constexpr const wchar_t* kBlade = L"Blade";
constexpr const wchar_t* kFrontAndRear = L"Body Front and Rear";
constexpr const wchar_t* kDostrelSLR4 = L"Dostrel-SLR4";

// The motion limits of the sensor and the path, as the motor grader's.
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
// Given to both the sensor and the path; 100 ms means ten positions a second.
constexpr DWORD kUpdateMs = 100;
constexpr int kSensorRegression = 20;
constexpr double kSensorTolerance = 0.015;
constexpr int kPathRegressionCount = 6;
constexpr double kPathTolerance = 0.6;

// The options page's entries (the string table's 14304 holds another text in this library, so
// "Farnook (Tervasc)" is built in).
constexpr const wchar_t* kTervascText = L"Farnook (Tervasc)";
constexpr UINT kFarnookText = 14305;
constexpr UINT kNoneText = 13707;

// The setup pages: titles and pictures.
constexpr UINT kTitleGPS = 13196;
constexpr UINT kTitleLPS = 13197;
constexpr UINT kTitlePzGPS = 13198;
constexpr UINT kTitleFront = 13636;
constexpr UINT kTitleRear = 13637;
constexpr UINT kPictureGPS = 13140;
constexpr UINT kPictureLPS = 13144;
constexpr UINT kPicturePzGPS = 13145;
constexpr UINT kPictureFront = 13232;
constexpr UINT kPictureRear = 13233;
constexpr int kSideRight = 3;
// The default antenna offsets for the setup pages. GetSetupPages chooses the sign of kInside by
// the mount point.
constexpr double kAbove = 3.2;
constexpr double kInside = 1.6;
constexpr UINT kLPSRadioTitle = 14177;

// An id that can't be loaded gives an empty string.
CString LoadedText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

} // namespace
} // namespace mining_dozer

using namespace mining_dozer;

CMiningDozer::CMiningDozer(const CString& name, CXMLMachineFile& file) : CBullDozer(name, file)
{
  // The dozer's sensor stays the machine's current one, owned by the bulldozer, but it is not
  // one of the machine's listed sensors and answers for no switches.
  if (m_positionSensor) {
    // The search may find nothing, and erasing end() is undefined, hence the test. Only the list
    // entry goes; m_positionSensor still points to the sensor.
    auto listed = std::find(m_positionSensors.begin(), m_positionSensors.end(), m_positionSensor);
    if (listed != m_positionSensors.end())
      m_positionSensors.erase(listed);
  }
  m_switchStates = nullptr;
  m_2DElevationSensors.clear();

  if (m_blade) {
    m_blade->SetControlInterface(nullptr);
    m_blade->SetCanDoBladeControl(false);
    m_blade->OverrideRotates(true);
  }
  m_currentMountPoint = SensorMountPointFromIdentifier(kFrontAndRear);

  // The sensor and the path share the speed limits and the update rate, but each has its own
  // regression count and tolerance: 20 and 0.015 for the sensor, 6 and 0.6 for the path.
  if (m_positionSensor)
    m_positionSensor->SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kSensorRegression,
                                          kSensorTolerance);
  m_path.SetMaxExpectedVelocities(kMaxHorizontalSpeed, kMaxVerticalSpeed);
  m_path.SetExpectedUpdateRate(kUpdateMs);
  m_path.SetMaxRegressionCount(kPathRegressionCount);
  m_path.SetMinPosTolerance(kPathTolerance);
  m_twinBaselineAngle = 0.0;
  // BuildXML and UpdateParametersFromXML find the record by this name, so it must be set before
  // either runs.
  m_bodyCOR.Name = kBodyCORName;
}

CMiningDozer::~CMiningDozer() = default;

// ---- Persistence ----

void CMiningDozer::BuildXML(CXMLMachineFile& file)
{
  CBullDozer::BuildXML(file);
  // The file keeps exactly one record of that name: modifying the first of several would leave
  // the stale ones for the next reader.
  XMLOffset3D second;
  // Index 1 asks for a second record of the name. The name is compared again after the read, so
  // that a record with another name does not count as a duplicate.
  second.Name = m_bodyCOR.Name;
  const bool several = file.ExtractRecord(second, 1) && second.Name == m_bodyCOR.Name;
  // With one record in the file, ModifyRecord updates it in place and the block is skipped. With
  // none, ModifyRecord fails, the loop removes nothing and one record is created. With three,
  // ModifyRecord is not even called: the loop removes all three and one is created.
  if (several || !file.ModifyRecord(m_bodyCOR, 0)) {
    XMLOffset3D named;
    named.Name = m_bodyCOR.Name;
    // Index 0 is removed again and again because the next record of the name takes its place; the
    // loop ends when RemoveRecord reports failure.
    while (file.RemoveRecord(named, 0)) {
    }
    file.CreateRecord(m_bodyCOR);
  }
}

void CMiningDozer::UpdateParametersFromXML(CXMLMachineFile& file)
{
  // Held to the end of the method, so that the event thread does not work with a mixture of old
  // and new parameters.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // Read into a local first: if the file has no such record, m_bodyCOR keeps its present offset.
  XMLOffset3D cor;
  cor.Name = m_bodyCOR.Name;
  if (file.ExtractRecord(cor, 0) && cor.Name == m_bodyCOR.Name)
    m_bodyCOR = cor;
  XMLInclinometer inclinometer;
  if (file.ExtractRecord(inclinometer, 0))
    m_inclinometer = inclinometer;
  // A missing tilt record resets the offsets to zero, unlike the two records above, whose absence
  // leaves the old values in place.
  XMLTiltOffset tilt;
  tilt.Name = kTiltSensorName;
  if (file.ExtractRecord(tilt, 0))
    SetTiltOffsets(tilt.Pitch, tilt.Roll);
  else
    SetTiltOffsets(0.0, 0.0);
  XMLMachine header;
  header.Name = m_name;
  file.ExtractHeader(header, true);
  // The machine base's reading, not the bulldozer's: the mining dozer has no slope sources to
  // choose.
  CMachine::UpdateParametersFromXML(file);
  // The base reads the header's mount point again: the receivers stay at the front and rear.
  m_currentMountPoint = SensorMountPointFromIdentifier(kFrontAndRear);
  if (m_blade)
    m_blade->OverrideRotates(false);
  CreateDrawingPolys();
}

// This goes straight to CMachine, so whatever the bulldozer does at this point is skipped for this
// machine.
void CMiningDozer::PostloadProject() { CMachine::PostloadProject(); }
void CMiningDozer::UpdateBodyTrans(CGeoPoint& position) { CMachine::UpdateBodyTrans(position); }

// ---- Options page, cab menu and sensor buttons ----

CMachineOptionsDlg* CMiningDozer::GetOptionsPage(const CString&, SensorMountPoint)
{
  // Both arguments are ignored: the same choices are offered for every sensor and mount point. No
  // pointer to the page is kept here, so it passes to the caller.
  auto* page = new CDozerOptionsDlg();
  page->m_implementName = kBlade;
  // The position input and the auxiliary system are listed under different texts but carry the
  // same name, kDostrelSLR4.
  page->AddPositionInput(kTervascText, kDostrelSLR4);
  page->AddAuxiliarySystem(LoadedText(kFarnookText), kDostrelSLR4);
  page->AddControlInterface(LoadedText(kNoneText), L"None", false, false, false);
  return page;
}

int CMiningDozer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  for (auto& dialog : m_cabMenuDialogs)
    dialog.reset();
  // The base numbers its entries from firstId and returns the next free id. This class keeps that
  // one as its own base id and returns the one after it. If the base returns 105, m_cabMenuBaseId
  // becomes 105 and the caller goes on from 106.
  const int next = CMachine::GetControlMenuIDs(firstId, menus);
  m_cabMenuBaseId = static_cast<unsigned>(next);
  return next + 1;
}

void CMiningDozer::PopulateSensorButtonList()
{
  if (!m_sensorButtonList)
    return;
  // The ids are collected first, so the list is not changed while it is being walked. Clearing it
  // also means that a repeated call does not leave old combinations beside the new one.
  std::vector<unsigned> ids;
  m_sensorButtonList->Combinations(ids);
  for (unsigned id : ids)
    m_sensorButtonList->RemoveButtonCombination(id);
  // The single button takes its name and mount from m_primarySensor, which must be set by the time
  // a button list exists.
  SensorButtonID position;
  position.identifier = m_primarySensor->Name();
  position.mountPoint = static_cast<SensorMountPoint>(m_primarySensor->MountPosition());
  position.enabled = true;
  position.is3D = true;
  position.secondButton = false;
  std::vector<SensorButtonID> buttons{position};
  // The combination is added before it is named as the default, so the default refers to an entry
  // the list already has.
  m_sensorButtonList->AddButtonCombination(kComboElevation3DOnly, buttons);
  m_defaultCombination = kComboElevation3DOnly;
  m_sensorButtonList->SetDefaultCombination(kComboElevation3DOnly);
}

// ---- Setup pages ----

void CMiningDozer::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                 SensorMountPoint mountPoint, CMachineOptionsDlg* options)
{
  // The caller's list is replaced, not extended. It holds plain pointers, so clear() deletes no
  // pages that were in it.
  pages.clear();
  const CString mount = IdentifierFromSensorMountPoint(mountPoint);
  const bool pz = sensorId == CpzGPS::StaticIdentifier();
  const bool station = sensorId == CTotalStation::StaticIdentifier();
  const bool frontAndRear = mountPoint == SMP_BODY_FRONT_AND_REAR;

  auto* first = new CGPSImplementDlg();
  first->m_gpsName = mount;
  first->m_antennaName = mount;
  first->m_gpsType = sensorId;
  first->m_implementName = kBlade;
  first->m_mountedOn = kBlade;
  first->m_implementType = CRotatingBlade::StaticIdentifier();
  // The picture follows the sensor type here, but a front-and-rear mount replaces it below.
  first->m_bitmapID = pz ? kPicturePzGPS : station ? kPictureLPS : kPictureGPS;
  // A left-and-right mount starts with an inside offset of 1.6, every other mount with -1.6.
  first->SetDefaults(kAbove, mountPoint == SMP_IMPLEMENT_LEFT_AND_RIGHT ? kInside : -kInside, 0.0, false);

  CGPSImplementDlg* second = nullptr;
  // Two antennas need two pages. Both carry the same m_gpsName and sensor type, and differ in
  // antenna name, title and picture.
  if (frontAndRear) {
    first->m_gpsName = kFrontAndRear;
    first->m_antennaName = L"Implement Left";
    first->m_listSecondAntennas = false;
    first->m_bitmapID = kPictureFront;
    // The sensor's title below replaces this one, as the pages have always been titled.
    first->m_titleID = kTitleFront;
    first->m_insideSign = kSideRight;
    first->m_behindNegated = true;
    second = new CGPSImplementDlg();
    second->m_listSecondAntennas = false;
    second->m_gpsName = kFrontAndRear;
    second->m_gpsType = sensorId;
    second->m_implementName = kBlade;
    second->m_mountedOn = kBlade;
    second->m_antennaName = L"Implement Right";
    second->m_implementType = CRotatingBlade::StaticIdentifier();
    second->m_insideSign = kSideRight;
    second->m_titleID = kTitleRear;
    second->m_bitmapID = kPictureRear;
    second->m_behindNegated = true;
    // Marks the page as the one for the second antenna; its width field is hidden.
    second->m_firstAntenna = false;
    second->m_hideWidth = true;
    second->SetDefaults(kAbove, -kInside, 0.0, false);
  }

  // Any identifier outside these four, not just the total station's, takes the last branch and
  // gets the LPS communication page.
  const bool gnss = sensorId == CGPS::StaticIdentifier() || pz || sensorId == CHalvexSBASGPS::StaticIdentifier() ||
                    sensorId == CHalvexCodeDifferentialGPS::StaticIdentifier();
  // SBAS corrections arrive from satellites, so that receiver needs no radio page.
  const bool withRadio = gnss && sensorId != CHalvexSBASGPS::StaticIdentifier();
  first->m_titleID = pz ? kTitlePzGPS : station ? kTitleLPS : kTitleGPS;
  if (station)
    first->m_totalStation = true;

  // The centre-of-rotation page goes between the front and rear pages. A pz receiver mounted front
  // and rear, with no options page, gets seven pages in this order: front, centre of rotation,
  // rear, communications, precisions, radio, beam receiver.
  pages.push_back(first);
  pages.push_back(new CDozerCORBodyDlg());
  if (second)
    pages.push_back(second);
  // Taken only now, after the front-and-rear branch may have changed the name. It is a reference
  // into the first page, which must stay alive while the rest are built.
  const CString& text = first->m_gpsName;
  if (gnss) {
    // The communications page appears when there is no options page, or when the position input
    // shared by the pages is "Generic"; with any other choice it is left out.
    if (!options || CRigvanePage::m_positionInput == L"Generic") {
      auto* comms = new CGPSCommsDlg();
      comms->m_gpsName = text;
      comms->m_gpsType = sensorId;
      pages.push_back(comms);
    }
    auto* precisions = new CGPSPrecisionsDlg();
    precisions->m_gpsName = text;
    precisions->m_gpsType = sensorId;
    pages.push_back(precisions);
    if (withRadio) {
      auto* radio = new CGNSSRadioDlg();
      radio->m_gpsName = text;
      radio->m_gpsType = sensorId;
      radio->m_implementName = kBlade;
      pages.push_back(radio);
    }
    if (pz) {
      auto* beam = new CSorvikReceiverDlg();
      beam->m_name = text;
      beam->m_receiverType = sensorId;
      pages.push_back(beam);
    }
  } else {
    // One radio page serves a single station; its mount is given as the blade, whatever mount
    // point was asked for.
    auto* radio = new CLPSCommsDlg();
    radio->m_singleStation = true;
    radio->m_primaryName = text;
    radio->m_primaryType = sensorId;
    radio->m_primaryMount = kBlade;
    radio->m_titleId = kLPSRadioTitle;
    pages.push_back(radio);
  }
}
