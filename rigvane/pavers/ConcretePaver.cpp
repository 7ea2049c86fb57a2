// The concrete paver's construction, its control step with the pzLPS assist, the assist event,
// its points of interest and the machine configuration of a "VAra" family controller.
#include "rigvane/pavers/ConcretePaver.h"

#include "dovrel/can/SNet.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/propulsion/Propulsion.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/pavers/ConcretepzLPSDiagnosticsDlg.h"
#include "rigvane/views/InserterDlg.h"
#include "pemrin/NumericKeypad.h"
#include "zentha/GeoTypes.h"

#include <numeric>

namespace concrete_paver {
namespace {

std::unique_ptr<CXMLMachineFile> EmptyFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  return file;
}

// Appends a sample, keeping the newest `limit`.
void Push(std::deque<double>& history, double sample, std::size_t limit)
{
  history.push_back(sample);
  while (history.size() > limit)
    history.pop_front();
}

double Mean(const std::deque<double>& history)
{
  return std::accumulate(history.begin(), history.end(), 0.0) / static_cast<double>(history.size());
}

// The elevation of a grid point taken back into the frame it was placed with.
double UntransformedElevation(CGeoPoint point, CGeo7PTrans* trans)
{
  geo_nee grid{};
  point.GetGrid(grid);
  if (trans)
    trans->Untransform(grid);
  return grid.elev;
}

// The station's current position: one it measures now. A station that has lost its prism stays
// connected and keeps answering with the last position it measured, which is no longer the
// screed's: it says so by its position's validity or, a robotic station, by searching.
bool TrackedPosition(CPositionSensor& station, CGeoPoint& position)
{
  CString reason;
  if (!station.GetPosition(position) || !station.PositionDataValid(reason, true))
    return false;
  auto* totalStation = dynamic_cast<CTotalStation*>(&station);
  return !totalStation || !totalStation->IsSearching();
}

} // namespace
} // namespace concrete_paver

using namespace concrete_paver;

CConcretePaver::CConcretePaver() : CConcretePaver(PrototypeTag{}, *EmptyFile()) {}

CConcretePaver::CConcretePaver(PrototypeTag, CXMLMachineFile& file) : CDualPaver(CString(), file) {}

CConcretePaver::CConcretePaver(const CString& name, CXMLMachineFile& file) : CDualPaver(name, file)
{
  const CString& control = ControlType();
  if (control != L"Wirtgen SP" && control != L"Wirtgen PLC" && m_propulsion)
    m_propulsion->SetUseRearSoftwand(true);

  m_assistEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // No sensor signals it yet: it waits with the machine's events, so that a station that does
  // (or a test) reaches its path.
  AddEvent(m_assistEvent);

  // The implement is the file's first implement record, whatever its name.
  XMLImplement implement;
  implement.Name.Empty();
  file.ExtractRecord(implement, 0);
  m_screed = new CScreed(implement.Name, file);
  SetupScreed();
  if (IsGrey())
    m_screed->ChangeToGrey();
  m_screed->SetPaverControlTitle(true);

  if ((control == L"Guntert and Zimmerman" || control == L"Power Paver") && m_propulsion)
    m_propulsion->SetIgnoreOffsetAheadForLegAngle(true);
}

CConcretePaver::~CConcretePaver()
{
  // The event thread calls this class's overrides and waits on the assist event: it stops
  // before either goes.
  StopAvoidanceThread();
  ShutDownEventThread(false);
  if (m_pzLPSPage && m_pzLPSPage->GetSafeHwnd())
    m_pzLPSPage->DestroyWindow();
  m_pzLPSPage.reset();
  m_inserterDlg.reset();
  m_keypad.reset();
  if (m_assistEvent)
    ::CloseHandle(m_assistEvent);
  m_assistEvent = nullptr;
}

bool CConcretePaver::HasCompletepzLPSSet() const
{
  return m_primarypzGPS && m_rightpzGPS && m_secondaryLPS;
}

// ---- Control and events ----

bool CConcretePaver::CalcControlData()
{
  const bool result = CDualPaver::CalcControlData();
  RunpzLPSAssist();
  return result;
}

void CConcretePaver::RunpzLPSAssist()
{
  if (!HasCompletepzLPSSet() || !m_screed)
    return;
  CGeoPoint lps, left, right, leftAssist, rightAssist;
  const bool tracking = TrackedPosition(*m_secondaryLPS, lps);
  const bool receivers = m_primarypzGPS->GetPosition(left) && m_rightpzGPS->GetPosition(right);
  const bool assist = m_screed->GetPOI(CScreed::kLeftAssist, leftAssist, true) &&
                      m_screed->GetPOI(CScreed::kRightAssist, rightAssist, true);
  if (!receivers || !assist)
    return;
  if (tracking) {
    double lA = 0.0, lH = 0.0, lR = 0.0, rA = 0.0, rH = 0.0, rR = 0.0;
    m_screed->GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
    Push(m_leftAssistHistory, lA + UntransformedElevation(leftAssist, m_screed->LeftTrans()), kAssistSamples);
    Push(m_rightAssistHistory, rA + UntransformedElevation(rightAssist, m_screed->RightTrans()), kAssistSamples);
    m_primarypzGPS->SetElevationBias(0.0);
    m_rightpzGPS->SetElevationBias(0.0);
    m_screed->UseAssistForLeftAndRightEdge(true);
    return;
  }
  // The prism is lost: a full history hands its mean to the receiver of its side.
  if (m_leftAssistHistory.size() >= kAssistSamples)
    m_primarypzGPS->SetElevationBias(Mean(m_leftAssistHistory));
  if (m_rightAssistHistory.size() >= kAssistSamples)
    m_rightpzGPS->SetElevationBias(Mean(m_rightAssistHistory));
  m_screed->UseAssistForLeftAndRightEdge(false);
}

void CConcretePaver::EventOccurred(HANDLE event)
{
  if (!event || event != m_assistEvent) {
    CDualPaver::EventOccurred(event);
    return;
  }
  if ((In2DMode() && !DisplaySurfaceIn2D()) || CalcControlConditionNotMet() || !m_screed)
    return;
  CGeoPoint position;
  if (m_secondaryLPS && TrackedPosition(*m_secondaryLPS, position)) {
    // The screed's assist points stand on its middle frame, which only the sensor named as its
    // middle one places: the right station is that sensor (else its position would move the
    // screed's main frame and the assist points would never follow the station).
    m_screed->SetMiddlePositionSensorName(m_secondaryLPS->Name());
    m_screed->UpdateTrans(position, m_secondaryLPS->Name(), 0.0, 0.0, false, 0.0, 0.0);
    m_screed->UseAssistForLeftAndRightEdge(true);
  } else {
    m_screed->UseAssistForLeftAndRightEdge(false);
  }
}

void CConcretePaver::SetupMachineConfiguration()
{
  auto* network = dynamic_cast<CSNet*>(m_steeringControl);
  if (!network)
    return;
  int left = m_primarypzGPS ? 1 : m_primaryLPS ? 3 : m_primaryGPS ? 2 : 0;
  int right = m_rightpzGPS ? 1 : m_secondaryLPS ? 3 : m_secondaryGPS ? 2 : 0;
  int mounting = 5;
  CPositionSensor* secondary = m_secondarySensor;
  CPositionSensor* primary = PrimarySensor();
  if (secondary && secondary->Installed())
    mounting = 1;
  else if (primary && (primary->MountPosition() == 2 || primary->MountPosition() == 6))
    mounting = 6;
  const int tracks = m_fourTrack ? 11 : 10;
  // The side the current control mode runs in 2D takes the 2D sensor code.
  if (m_currentCombination == 13013)
    left = right = 4;
  else if (m_currentCombination == 13018)
    right = 4;
  else if (m_currentCombination == 13019)
    left = 4;
  network->SetMachineConfiguration(static_cast<TSDMachineType>(2), static_cast<TSDSensorType>(left),
                                   static_cast<TSDMounting>(mounting), static_cast<TSDTrackConfiguration>(tracks),
                                   static_cast<TSDSensorType>(right));
}

UINT CConcretePaver::SlopeControlBitmapID()
{
  if (m_fourTrack)
    return IsGrey() ? kFourTrackGreyBitmap : kFourTrackBitmap;
  return IsGrey() ? kTwoTrackGreyBitmap : kTwoTrackBitmap;
}

// ---- Points of interest ----

CGeo7PTrans* CConcretePaver::GetTransForPOI(CString name)
{
  if (!m_screed)
    return CDualPaver::GetTransForPOI(name);
  return HasCompletepzLPSSet() ? m_screed->MidTrans() : m_screed->GetTransForPOI(name);
}

CPositionSensor* CConcretePaver::GetPositionSensorForPOI(const CString& implement, const CString& point)
{
  if (HasCompletepzLPSSet())
    return m_secondaryLPS;
  return CDualPaver::GetPositionSensorForPOI(implement, point);
}

bool CConcretePaver::GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point, bool grid)
{
  if (!implement.IsEmpty() && !grid && HasCompletepzLPSSet() && m_screed) {
    if (name == kImplementLeft)
      return m_screed->GetPOI(CScreed::kLeftAssist, point, false);
    if (name == kImplementRight)
      return m_screed->GetPOI(CScreed::kRightAssist, point, false);
    if (name == L"Implement Middle")
      return m_screed->GetPOI(CScreed::kMidAssist, point, false);
  }
  return CMachine::GetPointOfInterest(implement, name, point, grid);
}

void CConcretePaver::GetpzLPSPoints(CGeoPoint& leftpzGPS, CGeoPoint& rightpzGPS, CGeoPoint& implementLeft,
                                    CGeoPoint& implementRight, CGeoPoint& lps, CGeoPoint& leftAssist,
                                    CGeoPoint& rightAssist, double& mainSlope, double& crossSlope)
{
  if (!HasCompletepzLPSSet() || !m_screed)
    return;
  m_primarypzGPS->GetPosition(leftpzGPS);
  m_rightpzGPS->GetPosition(rightpzGPS);
  m_screed->GetPOI(kImplementLeft, implementLeft, true);
  m_screed->GetPOI(kImplementRight, implementRight, true);
  m_secondaryLPS->GetPosition(lps);
  m_screed->GetPOI(CScreed::kLeftAssist, leftAssist, true);
  m_screed->GetPOI(CScreed::kRightAssist, rightAssist, true);
  m_screed->GetMainSlope(mainSlope);
  m_screed->GetCrossSlope(crossSlope);
}
