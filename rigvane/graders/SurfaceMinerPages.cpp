// The surface miner's setup pages, its options page and its simulator start.
#include "rigvane/graders/SurfaceMiner.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/machine_controllers/WirtgenVAra.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "tessam/GeoLine.h"

namespace surface_miner_pages {
namespace {

constexpr const wchar_t* kLeftPoint = L"Implement Left";
constexpr const wchar_t* kRightPoint = L"Implement Right";
constexpr double kAntennaHeight = 3.277;
// Track layout codes: 4 Ahead/Inside, 3 Ahead/Inside negated, 8 Behind/Inside, 7 Behind/Inside
// negated; the legs 3 m ahead and 3 m behind the drum when the file has none.
constexpr int kTrackLayout[] = {4, 3, 8, 7};
constexpr double kLegAhead = 3.0;

} // namespace
} // namespace surface_miner_pages

// Fills the vector in display order: track layout, left antenna, right antenna, radio, precisions,
// communications. The mount point and options arguments are unnamed because the page set does not
// depend on them.
void CSurfaceMiner::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint,
                                  CMachineOptionsDlg*)
{
  using namespace surface_miner_pages;
  using gnss_page::Text;
  // This drops the raw pointers without deleting them, so a caller that still owns pages in the
  // vector must delete them first.
  pages.clear();

  m_trackPage = new CPaverTrackDlg();
  m_trackPage->m_titleId = kStringId;
  m_trackPage->m_implementName = CCuttingHead::StaticIdentifier();
  m_trackPage->SetTrackLayout(kTrackLayout[0], kTrackLayout[1], kTrackLayout[2], kTrackLayout[3]);
  // Four pairs, each a leg distance and a zero: two legs at +3.0, then two at -3.0, in the order
  // of the layout codes above.
  m_trackPage->SetDefaultDimensions(kLegAhead, 0, kLegAhead, 0, -kLegAhead, 0, -kLegAhead, 0);
  pages.push_back(m_trackPage);

  // Both antenna pages describe the same drum and carry the left receiver's name; they differ in
  // the antenna point and the label.
  const auto antennaPage = [&](const wchar_t* point, UINT label) {
    auto* page = new CGPSImplementDlg();
    page->m_titleID = kStringId;
    page->m_gpsName = kLeftReceiverName;
    page->m_gpsType = sensorId;
    page->m_antennaName = point;
    page->m_implementName = CCuttingHead::StaticIdentifier();
    page->m_implementType = CCuttingHead::StaticIdentifier();
    page->m_mountedOn = CCuttingHead::StaticIdentifier();
    page->m_insideLabel = Text(label);
    page->m_behindNegated = false;
    page->m_slantAbove = false;
    page->SetDefaults(kAntennaHeight, 0.0, 0.0, false);
    return page;
  };
  m_leftAntennaPage = antennaPage(kLeftPoint, 13245);
  pages.push_back(m_leftAntennaPage);
  m_rightAntennaPage = antennaPage(kRightPoint, 13246);
  m_rightAntennaPage->m_hideWidth = true;
  pages.push_back(m_rightAntennaPage);

  // A reference into the left antenna page, so that page must outlive the assignments below. The
  // three remaining pages all address this receiver.
  const CString& receiver = m_leftAntennaPage->m_gpsName;
  m_radioPage = new CGNSSRadioDlg();
  m_radioPage->m_gpsName = receiver;
  m_radioPage->m_gpsType = sensorId;
  pages.push_back(m_radioPage);
  m_precisionsPage = new CGPSPrecisionsDlg();
  m_precisionsPage->m_gpsName = receiver;
  m_precisionsPage->m_gpsType = sensorId;
  pages.push_back(m_precisionsPage);
  m_commsPage = new CGPSCommsDlg();
  m_commsPage->m_gpsName = receiver;
  m_commsPage->m_gpsType = sensorId;
  pages.push_back(m_commsPage);
}

// Makes a new page on each call and keeps no pointer to it. The choices are the same whatever
// sensor or mount point is passed.
CMachineOptionsDlg* CSurfaceMiner::GetOptionsPage(const CString&, SensorMountPoint)
{
  using gnss_page::Text;
  auto* page = new CDozerOptionsDlg();
  page->m_titleId = kStringId;
  page->m_implementName = CCuttingHead::StaticIdentifier();
  page->AddPositionInput(Text(13319), L"Generic");
  page->AddPositionInput(Text(13645), L"Hublen");
  page->AddPositionInput(Text(13492), L"DO1");
  page->AddPositionInput(Text(13344), L"None");
  page->AddControlInterface(CWirtgenVAra::StaticIdentifier(), CWirtgenVAra::StaticIdentifier(), false, false,
                            false);
  return page;
}

void CSurfaceMiner::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  // Keeps a copy, so the caller's object need not live on. It is read at the next StartSimulator;
  // a later call replaces it.
  m_simulatorSeams = std::make_unique<GPSSimulatorSeams>(seams);
}

// Replaces both receivers with simulators built from the machine's own records. Returns false
// without a cutting head, before anything has changed.
bool CSurfaceMiner::StartSimulator()
{
  if (!m_head)
    return false;
  // The receivers' links close first: a read thread ending may want the locks below.
  if (m_leftReceiver)
    m_leftReceiver->CloseComms();
  if (m_rightReceiver)
    m_rightReceiver->CloseComms();
  {
    // The event thread reads the sensors between its wake-ups and the views draw the receivers'
    // positions under the machine lock: the swap happens within neither.
    CSingleLock pass(&m_eventProcessingLock, TRUE);
    // Taken after the event-processing lock; code that needs both must keep this order or risk a
    // deadlock. Both are released at the end of the block.
    CSingleLock hold(&m_machineLock, TRUE);
    // The placeholder stands in first, so the primary sensor does not point at a deleted receiver
    // during the swap.
    m_primarySensor = m_noPositionSensor;

    CXMLMachineFile document;
    document.NewDocument();
    // The records are written while the old receivers still exist; the simulators and the drum
    // offset below are read from this document.
    BuildXML(document);
    // The head may hold a slope sensor that belongs to the left receiver, so it lets go before
    // that receiver is deleted.
    m_head->SetCrossSlopeSensor(nullptr);
    m_positionSensors.clear();
    delete m_leftReceiver;
    m_leftReceiver = nullptr;
    delete m_rightReceiver;
    m_rightReceiver = nullptr;

    CGeoPoint origin(0.0, 0.0, 0.0);
    const GPSSimulatorSeams seams = m_simulatorSeams ? *m_simulatorSeams : GPSSimulatorSeams();
    auto* right = new CGPSSimulator(kRightReceiverName, document, m_minerEvent, origin, {}, false, CGPS::ButtonFactory{},
                                    CGPS::AdjustmentDlgFactory{}, seams);
    // Stored at once: should building the left one throw, the next start still finds this one to
    // delete.
    m_rightReceiver = right;
    auto* left = new CGPSSimulator(kLeftReceiverName, document, m_positionEvent, origin, {}, false, CGPS::ButtonFactory{},
                                   CGPS::AdjustmentDlgFactory{}, seams);
    m_leftReceiver = left;

    XMLImplement drum;
    drum.Name = m_head->Name();
    // The record is sought by the name set above. With fewer than two points of interest the
    // offset is left unset.
    if (document.ExtractRecord(drum, 0) && drum.PointsOfInterest.size() >= 2) {
      const XMLOffset3D& first = drum.PointsOfInterest[0];
      const XMLOffset3D& second = drum.PointsOfInterest[1];
      // Only the second point is shifted by the drum width: with a width of 2.0 and Right values
      // of 0.1 and -0.1, the line runs from 0.1 to 1.9.
      left->SetOstrevelOffset(CGeoLine(CGeoPoint(first.Ahead, first.Right, first.Above),
                                       CGeoPoint(second.Ahead, second.Right + drum.Width, second.Above)));
    }

    m_primarySensor = m_leftReceiver;
    m_leftReceiver->SetMountPosition(SMP_IMPLEMENT_LEFT);
    m_rightReceiver->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    SetReceiverMotion(*m_leftReceiver);
    SetReceiverMotion(*m_rightReceiver);
    m_positionSensors = {m_leftReceiver, m_rightReceiver};
    m_leftReceiver->SetAuxiliaryGPS(m_rightReceiver, true, true, true, false);
    // The drum takes the simulated receiver's cross slope, as it took the real one's.
    if (CSlopeSensor* cross = m_leftReceiver->GetSlopeSensor(SLOPE_AXIS_CROSS, kBodyCrossName, SLOPE_MOUNT_ANY))
      m_head->SetCrossSlopeSensor(cross);
    // The links open last, once mounts, motion limits, the auxiliary pairing and the cross slope
    // are in place.
    m_leftReceiver->OpenComms(true);
    m_rightReceiver->OpenComms(true);
  }
  // Reapplies the current combination now that the new receivers are installed, after both locks
  // have been released.
  ComboIDChange(m_currentCombination);
  return true;
}
