// The dual-drum roller model: its receiver by type, its two drums and wheels, its setup pages,
// its sensor button, its outlines and its simulator.
#include "rigvane/compactors/DualCompactingRoller.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/CompactorDrum.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/slope/SlopeSensor.h"
#include "pemrin/SensorMountPoint.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "platform/base/Sync.h"
#include "rigvane/compactors/CompactorReceiver.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/views/SensorButtonList.h"

namespace dual_roller {

constexpr const wchar_t* kPageReceiverName = L"Implement Right";

CString PageText(UINT id, const wchar_t* builtIn)
{
  const CString text = gnss_page::Text(id);
  return text.IsEmpty() ? CString(builtIn) : text;
}

} // namespace dual_roller

using namespace dual_roller;

CDualCompactingRoller::CDualCompactingRoller(const CString& name, CXMLMachineFile& file)
    : CMachine(name, file), m_simulatorSeams(std::make_unique<GPSSimulatorSeams>())
{
  XMLVehicleDimensions dimensions;
  dimensions.Length = kDefaultLength;
  dimensions.Width = kDefaultWidth;
  dimensions.Height = kDefaultHeight;
  file.ExtractRecord(dimensions, 0);
  m_bodyLength = dimensions.Length;
  m_bodyWidth = dimensions.Width;
  m_bodyHeight = dimensions.Height;

  XMLPositionSensor record;
  file.ExtractRecord(record, 0);
  const CString receiverName = record.Name.IsEmpty() ? CString(kReceiverName) : record.Name;
  try {
    compactor_receiver::MotionLimits limits{};
    m_receiver = compactor_receiver::Make(record.Type, receiverName, file, m_positionEvent, true, limits);
    m_receiver->UpdateDisplayAuto(true);
    m_positionSensors.push_back(m_receiver);
    m_primarySensor = m_receiver;
    compactor_receiver::Apply(limits, *m_receiver, m_path);

    m_wheels = new CWheels(file);
    m_propulsion = m_wheels;
    m_frontDrum = new CCompactorDrum(kDrumName, file);
    m_rearDrum = new CCompactorDrum(kDrumName, file);
    m_implement = m_frontDrum;
    m_frontDrum->SetWidth(kDrumWidth);
  } catch (...) {
    // No destructor runs for a constructor that failed part-way.
    ReleaseParts();
    throw;
  }
}

CDualCompactingRoller::CDualCompactingRoller() : m_simulatorSeams(std::make_unique<GPSSimulatorSeams>()) {}

CDualCompactingRoller::~CDualCompactingRoller()
{
  // The workers and the event thread reach the receiver, the drums and the wheels: they stop
  // before those go. The setup pages are the wizard's.
  StopAvoidanceThread();
  ShutDownEventThread(true);
  ReleaseParts();
}

void CDualCompactingRoller::ReleaseParts()
{
  m_primarySensor = m_noPositionSensor;
  m_positionSensors.clear();
  m_propulsion = m_noPropulsion;
  m_implement = m_noImplement;
  delete m_receiver;
  m_receiver = nullptr;
  delete m_frontDrum;
  m_frontDrum = nullptr;
  delete m_rearDrum;
  m_rearDrum = nullptr;
  delete m_wheels;
  m_wheels = nullptr;
}

void CDualCompactingRoller::SetupSlopeSensor(CString)
{
  if (!m_frontDrum)
    return;
  if (CSlopeSensor* cross = m_frontDrum->CrossSlopeSensor())
    cross->UpdateDisplayAuto(true);
}

void CDualCompactingRoller::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                          SensorMountPoint, CMachineOptionsDlg*)
{
  pages.clear();
  m_setupPages.clear();
  auto* antenna = new CGPSImplementDlg();
  antenna->m_titleID = 13261; // "Compactor Antenna"
  antenna->m_gpsName = kPageReceiverName;
  antenna->m_gpsType = sensorId;
  antenna->m_implementName = kDrumName;
  antenna->m_implementType = CCompactorDrum::StaticIdentifier();
  antenna->m_bitmapID = 13044;
  antenna->m_insideLabel = PageText(13848, L"Right") + L"(2)";
  antenna->m_behindLabel = PageText(13134, L"Behind") + L"(3)";
  antenna->SetDefaults(3.0, 1.5, -3.0, false);
  pages.push_back(antenna);

  auto* comms = new CGPSCommsDlg();
  comms->m_gpsName = kPageReceiverName;
  comms->m_gpsType = sensorId;
  pages.push_back(comms);
  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = kPageReceiverName;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);
  if (sensorId == CGPS::StaticIdentifier() || sensorId == CpzGPS::StaticIdentifier() ||
      sensorId == CHalvexCodeDifferentialGPS::StaticIdentifier()) {
    auto* radio = new CGNSSRadioDlg();
    radio->m_gpsName = antenna->m_gpsName;
    radio->m_gpsType = sensorId;
    radio->m_implementName = antenna->m_implementName;
    pages.push_back(radio);
  }
  m_setupPages = pages;
}

void CDualCompactingRoller::PopulateSensorButtonList()
{
  if (!m_sensorButtonList || !m_receiver)
    return;
  SensorButtonID receiver;
  receiver.identifier = m_receiver->Name();
  receiver.mountPoint = static_cast<SensorMountPoint>(m_receiver->MountPosition());
  receiver.enabled = true;
  receiver.is3D = true;
  std::vector<SensorButtonID> buttons{receiver};
  m_sensorButtonList->AddButtonCombination(kReceiverCombination, buttons);
}

void CDualCompactingRoller::CreateDrawingPolys()
{
  std::array<std::vector<CGeoPoint>, roller_outlines::kCount> outlines;
  if (m_frontDrum)
    outlines = roller_outlines::Build(*m_frontDrum, m_bodyLength);
  std::lock_guard<std::mutex> hold(m_outlineLock);
  m_outlines = std::move(outlines);
}

std::vector<CGeoPoint> CDualCompactingRoller::DrawingOutline(int index) const
{
  if (index < 0 || index >= roller_outlines::kCount)
    return {};
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines[index];
}

roller_outlines::Outlines CDualCompactingRoller::Outlines() const
{
  std::lock_guard<std::mutex> hold(m_outlineLock);
  return m_outlines;
}

void CDualCompactingRoller::DrawingFrames(CGeo7PTrans& body, CGeo7PTrans& drum)
{
  // The position pass moves both frames under the machine lock.
  CSingleLock pass(&m_machineLock, TRUE);
  body = m_bodyTrans;
  drum = m_frontDrum ? m_frontDrum->Trans() : m_bodyTrans;
}

void CDualCompactingRoller::DrawPlanToDC(CDC* dc, COLORREF background, MachineToWindowFn toWindow, void* view)
{
  if (!dc || !m_frontDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  roller_outlines::Outlines outlines = Outlines();
  roller_outlines::DrawPlan(*this, dc, background, toWindow, view, outlines, body);
}

void CDualCompactingRoller::DrawProfileToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_frontDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  roller_outlines::Outlines outlines = Outlines();
  roller_outlines::DrawProfile(*this, dc, background, viewTrans, outlines, body, true);
}

void CDualCompactingRoller::DrawSectionToDC(CDC* dc, COLORREF background, CGeo7PTrans& viewTrans)
{
  if (!dc || !m_frontDrum)
    return;
  CGeo7PTrans body, drum;
  DrawingFrames(body, drum);
  roller_outlines::DrawSection(*this, dc, background, viewTrans, *m_frontDrum, drum, false);
}

bool CDualCompactingRoller::StartSimulator()
{
  StartReceiverSimulator(m_receiver, kReceiverName, *m_simulatorSeams, SimulatorInPlaybackMode());
  return true;
}

void CDualCompactingRoller::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  *m_simulatorSeams = seams;
}
