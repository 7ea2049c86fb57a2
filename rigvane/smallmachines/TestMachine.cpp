// The test machine's construction, its steering, control and right-receiver steps, its
// simulator start and its position logs.
#include "rigvane/smallmachines/TestMachine.h"

#include "dovrel/can/SNet.h"
#include "dovrel/gnss/LaserAugmentedSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NoImplement.h"
#include "dovrel/propulsion/NoPropulsion.h"
#include "rigvane/machine/NoPositionSensor.h"
#include "dovrel/implement/Screed.h"
#include "dovrel/propulsion/2Track.h"
#include "pemrin/XMLMachineFile.h"
#include "sabrel/LogFile.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

namespace test_machine {

constexpr double kStraight = 2e100;
constexpr double kUnset = 2e-308;
// The receivers' motion limits: horizontal and vertical speed, update rate, regression count and
// least position change.
constexpr double kMaxHorizontalSpeed = 15.0;
constexpr double kMaxVerticalSpeed = 3.0;
constexpr DWORD kUpdateMs = 100;
constexpr int kRegressionCount = 20;
constexpr double kTolerance = 0.005;
// The log's line buffer holds this many bytes of one write.
constexpr std::size_t kLogChunk = 256;

std::mutex g_folderLock;
CString g_logFolder = L"D:\\"; // under g_folderLock

// A text written whole, in chunks the log's line buffer holds, the line breaks after the last.
void WriteWhole(CLogFile& log, const std::string& text, WORD newlines)
{
  // Text of 600 bytes goes out as 256, 256 and 88, with the line breaks on the last chunk alone.
  // The loop runs at least once, so an empty text still writes its line breaks.
  std::size_t at = 0;
  do {
    const std::string chunk = text.substr(at, kLogChunk);
    at += chunk.size();
    log.SBText(chunk.c_str(), at >= text.size() ? newlines : 0);
  } while (at < text.size());
}

template <class... Values> std::string Format(const char* format, Values... values)
{
  // The first call only measures; the second writes into a string of exactly that length, its
  // terminator falling on the string's own. A failed measurement gives an empty text. The values
  // pass through varargs, so their types must match the format.
  const int size = std::snprintf(nullptr, 0, format, values...);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 0u, '\0');
  if (size > 0)
    std::snprintf(text.data(), text.size() + 1, format, values...);
  return text;
}

void SetMotion(CpzGPS& receiver)
{
  receiver.SetMotionParameters(kMaxHorizontalSpeed, kMaxVerticalSpeed, kUpdateMs, kRegressionCount, kTolerance);
}

} // namespace test_machine

using namespace test_machine;

void CTestMachine::SetLogFolder(const CString& folder)
{
  std::lock_guard hold(g_folderLock);
  g_logFolder = folder;
}

CString CTestMachine::LogFolder()
{
  std::lock_guard hold(g_folderLock);
  // The copy is made while the lock is still held, so a concurrent SetLogFolder cannot change it
  // halfway.
  return g_logFolder;
}

namespace {

CString InFolder(const CString& name)
{
  CString folder = CTestMachine::LogFolder();
  // Adds a separator only where one is missing: "D:\logs" gives "D:\logs\name", and "D:\" gives
  // "D:\name". An empty folder leaves the bare name, which is relative to the current directory.
  if (!folder.IsEmpty() && folder.Right(1) != L"\\" && folder.Right(1) != L"/")
    folder += L"\\";
  return folder + name;
}

} // namespace

CString CTestMachine::MainLogPath(int n)
{
  CString name;
  name.Format(L"PositionLogMain_%d.csv", n);
  return InFolder(name);
}

CString CTestMachine::ThinLogPath(int n)
{
  CString name;
  name.Format(L"PositionLog2s_%d.csv", n);
  return InFolder(name);
}

// The event is auto-reset and starts unsignalled. No receivers, screed or logs are made here,
// which is why the steps below check for them.
CTestMachine::CTestMachine() { m_ownEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr); }

CTestMachine::CTestMachine(const CString& name, CXMLMachineFile& file) : CMachine(name, file)
{
  m_ownEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  try {
    // The two receivers signal different events: the left one the machine's position event, the
    // right one m_ownEvent, by which EventOccurred recognises its passes.
    m_left = new CpzGPS(kLeftName, file, m_positionEvent);
    m_left->SetMountPosition(SMP_IMPLEMENT_LEFT);
    SetMotion(*m_left);
    m_positionSensors.push_back(m_left);
    m_primarySensor = m_left;

    m_right = new CpzGPS(kRightName, file, m_ownEvent);
    m_right->SetMountPosition(SMP_IMPLEMENT_RIGHT);
    SetMotion(*m_right);
    m_secondarySensor = m_right;
    // Needs both receivers to exist, as the left one is given the right one as its auxiliary.
    m_left->SetAuxiliaryGPS(m_right, false, true, false, false);

    m_screed = new CScreed(CScreed::StaticIdentifier(), file);
    m_implement = m_screed;
    AddEvent(m_ownEvent);

    m_path.SetMaxExpectedVelocities(5.0, 3.0);
    m_path.SetExpectedUpdateRate(100);
    m_path.SetMaxRegressionCount(5);
    m_path.SetMinPosTolerance(0.1);

    m_track = std::make_unique<C2Track>(file);
    m_propulsion = m_track.get();
    // A screed 3.0 wide gives a body width of 2.4, and a leg reaching 1.5 ahead gives a body
    // length of 3.0.
    m_bodyWidth = m_screed->Width() - 0.6;
    m_bodyLength = 2.0 * m_track->LeftLeg().ahead;

    // m_controller owns the interface; the propulsion, the screed and the list get plain pointers,
    // so ReleaseReceivers must take it off the list before destroying it.
    m_controller = std::make_unique<CSNet>(file);
    m_controller->SetDualpzGPS(true);
    m_propulsion->SetControlInterface(m_controller.get());
    m_screed->SetControlInterface(m_controller.get());
    m_controlInterfaces.push_back(m_controller.get());

    SetPrimaryPOI(static_cast<PointOfInterestType>(1), m_poiName[1], m_poiImplement[1]);
    CreateDrawingPolys();
    OpenLogs();
  } catch (...) {
    // The destructor does not run for a machine that was never made: what it would close goes here.
    ReleaseReceivers();
    CLogFile::DestroyLocalInstance(m_thinLog);
    m_thinLog = nullptr;
    if (m_ownEvent)
      ::CloseHandle(m_ownEvent);
    m_ownEvent = nullptr;
    throw;
  }
}

CTestMachine::~CTestMachine()
{
  // The event thread calls this machine's overrides: it stops before any part goes.
  StopAvoidanceThread();
  ShutDownEventThread(false);
  ReleaseReceivers();
  if (m_ownEvent)
    ::CloseHandle(m_ownEvent);
  CLogFile::DestroyLocalInstance(m_thinLog);
  m_thinLog = nullptr;
}

// Also runs after a construction that failed halfway, so every part may still be null; deleting a
// null pointer does nothing.
void CTestMachine::ReleaseReceivers()
{
  // The base's lists and active pointers let go of this machine's parts first.
  m_positionSensors.clear();
  // The base's own entries (its ASCII output) stay listed.
  if (m_controller)
    m_controlInterfaces.erase(std::remove(m_controlInterfaces.begin(), m_controlInterfaces.end(),
                                          static_cast<CControlInterface*>(m_controller.get())),
                              m_controlInterfaces.end());
  m_primarySensor = m_noPositionSensor;
  m_secondarySensor = m_noPositionSensor;
  m_implement = m_noImplement;
  m_propulsion = m_noPropulsion;
  // The left receiver goes before the right one, which it was given as its auxiliary.
  delete m_left;
  m_left = nullptr;
  delete m_right;
  m_right = nullptr;
  delete m_screed;
  m_screed = nullptr;
  m_controller.reset();
  m_track.reset();
}

// ---- Logs ----

void CTestMachine::OpenLogs()
{
  // The main log is the shared instance, so whatever it had open is closed first; the thin log
  // belongs to this machine.
  CLogFile* main = CLogFile::Instance();
  main->Close();
  main->Open(MainLogPath(0), 0, 1);
  m_nextMain = 1;
  m_thinLog = CLogFile::LocalInstance(nullptr, ThinLogPath(0));
  m_nextThin = 1;
  m_mainRows = m_thinRows = 0;
  // Both clocks start now, so the first thin row comes only after a full kThinInterval.
  m_lastRowTick = m_lastThinTick = Now();
  WriteWhole(*main, kMainHeader, 1);
  WriteWhole(*m_thinLog, kThinHeader, 1);
}

// Called before a row is written, so a file takes at most kMaxRows rows and the next row starts a
// new one. The numbers run on: after file 0 comes file 1, and m_nextMain then holds 2.
void CTestMachine::RollLogs()
{
  if (m_mainRows >= kMaxRows) {
    CLogFile* main = CLogFile::Instance();
    main->Close();
    main->Open(MainLogPath(m_nextMain++), 0, 1);
    m_mainRows = 0;
  }
  if (m_thinLog && m_thinRows >= kMaxRows) {
    m_thinLog->Close();
    m_thinLog->Open(ThinLogPath(m_nextThin++), 0, 1);
    m_thinRows = 0;
  }
}

void CTestMachine::WriteRows()
{
  if (!m_left || !m_right)
    return;
  RollLogs();
  CGeoPoint left, right;
  m_left->GetPosition(left);
  m_right->GetPosition(right);
  const WORD leftFix = m_left->PosFix();
  const WORD rightFix = m_right->PosFix();
  // One reading of the clock serves both logs, so their time differences are taken from the same
  // moment.
  const DWORD now = Now();
  WORD leftWeek = 0, rightWeek = 0;
  DWORD leftMs = 0, rightMs = 0;
  m_left->GPSTime(leftWeek, leftMs);
  m_right->GPSTime(rightWeek, rightMs);
  CGeoPoint sp = m_propulsion->SteerPoint();
  const double heading = Bearing();

  // The row begins with a comma because Time writes the time stamp in front of it. The order of
  // the values has to follow the header.
  const std::string row = Format(
      ", %d, %d, %d, %d, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %d, %d, %d",
      static_cast<int>(leftWeek), static_cast<int>(leftMs), static_cast<int>(rightWeek), static_cast<int>(rightMs),
      left.Easting(), left.Northing(), left.Elevation(), m_left->PosHeight(), m_left->HeightA(), right.Easting(),
      right.Northing(), right.Elevation(), m_right->PosHeight(), m_right->HeightA(), heading,
      sp.Easting(), sp.Northing(),
      sp.Elevation(), static_cast<int>(leftFix), static_cast<int>(rightFix),
      static_cast<int>(now - m_lastRowTick));
  CLogFile* main = CLogFile::Instance();
  main->Time(0);
  WriteWhole(*main, row, 1);
  ++m_mainRows;

  if (m_thinLog && now - m_lastThinTick >= kThinInterval) {
    // The thin row carries the columns its header names; its time difference is since the
    // previous thin row.
    const std::string thin = Format(", %f, %f, %f, %f, %f, %f, %f, %f, %f, %f, %d, %d, %d", left.Easting(),
                                    left.Northing(), left.Elevation(), right.Easting(), right.Northing(),
                                    right.Elevation(), heading, sp.Easting(),
                                    sp.Northing(), sp.Elevation(),
                                    static_cast<int>(leftFix), static_cast<int>(rightFix),
                                    static_cast<int>(now - m_lastThinTick));
    // Counted from this row and not from when it was due: a row 30 ms late moves the later ones by
    // 30 ms and causes no catching up.
    m_lastThinTick = now;
    m_thinLog->Time(0);
    WriteWhole(*m_thinLog, thin, 1);
    ++m_thinRows;
  }
  m_lastRowTick = now;
}

// ---- Cycles ----

bool CTestMachine::CalcControlData()
{
  // The left receiver's status is set before the base computes the control data.
  SetpzGPSStatus(m_left, true);
  return CMachine::CalcControlData();
}

void CTestMachine::CalcSteering(CGeoPoint&)
{
  if (!m_screed)
    return;
  CGeoRoadIterator* road = m_propulsion->SteeringSurfaceIterator();
  // Without a surface that has horizontal elements there is nothing to steer along; the pass ends
  // here and writes no log row.
  if (!road || !road->Surface() || road->Surface()->NumberHorizontalElements() == 0)
    return;
  CGeoPoint mid;
  m_screed->MidEdge(mid, true);
  double front = 0.0, body = 0.0, station = 0.0, rear = 0.0, radius = 0.0;
  if (!m_propulsion->CrossTrack(mid, Bearing(), front, body, station, rear, radius, 1.0, 1.0))
    return;
  // One unset result is enough to drop the pass, and the navigation data keeps its previous
  // values.
  if (station == kUnset || front == kUnset || radius == kUnset)
    return;
  // The marker for a straight line becomes radius 0, the form in which the navigation data and the
  // propulsion receive it.
  if (radius == kStraight)
    radius = 0.0;
  m_navigationDataFront->Set(station, front, radius);
  m_navigationDataRear->Set(0.0, 0.0, 0.0);
  m_bodyCrossTrack = front;
  m_propulsion->ChangeXTrackLegAngles(front, 0.0, 0.0, 0.0);
  m_propulsion->SetSteerRadius(radius);
  // Rows are written only at the end of a complete steering pass, so gaps in the logs are passes
  // that stopped earlier.
  WriteRows();
}

void CTestMachine::EventOccurred(HANDLE event)
{
  // Handles just the right receiver's event; other events return here without effect.
  if (event != m_ownEvent || !m_screed || !m_right)
    return;
  if (CalcControlConditionNotMet())
    return;
  CGeoPoint position;
  if (!m_right->GetPosition(position))
    return;
  // The order matters: the heading is computed and given to the screed, the right receiver's
  // position then places the screed, and only after that is the right side's control data
  // computed.
  CalcHeading(0.0);
  m_screed->SetHeading(Bearing());
  m_screed->UpdateTrans(position, m_right->Name(), 0.0, 0.0, false, 0.0, 0.0);
  const bool ok = m_screed->CalcControlDataRight(&m_right->ElevationIterator());
  // On failure no status or control data goes out, yet the cut is still updated and the listeners
  // are still notified below.
  if (ok) {
    SetpzGPSStatus(m_right, false);
    m_screed->SendControlDataRight();
  }
  // The receiver is told only when the result changes, not on each pass.
  if (ok != m_lastWithinDesign) {
    m_right->SetWithinDesignArea(ok);
    m_lastWithinDesign = ok;
  }
  m_right->UpdateCut(m_screed->GetRightElevation());
  NotifyAll(kRightSideMessage, 0, 0);
}

// Keeps its own constant copy, so the caller's object may go away. The copy is used the next time
// StartSimulator runs.
void CTestMachine::SetSimulatorSeams(const GPSSimulatorSeams& seams)
{
  m_simulatorSeams = std::make_shared<const GPSSimulatorSeams>(seams);
}

bool CTestMachine::StartSimulator()
{
  // Refused before anything is touched: without a screed there is no geometry to place the
  // receivers by.
  if (!m_screed)
    return false;
  // The receivers are swapped between two event passes.
  CSingleLock pass(&m_eventProcessingLock, TRUE);
  // Both receivers stop communicating before either is deleted.
  for (CpzGPS* receiver : {m_left, m_right})
    if (receiver)
      receiver->CloseComms();
  // The list and the active pointers let go first, so nothing here still refers to a receiver when
  // it is deleted.
  m_positionSensors.clear();
  m_primarySensor = m_noPositionSensor;
  m_secondarySensor = m_noPositionSensor;
  delete m_left;
  m_left = nullptr;
  delete m_right;
  m_right = nullptr;

  CXMLMachineFile document;
  document.NewDocument();
  // The simulators are configured from the machine's present settings, written into a temporary
  // document.
  BuildXML(document);
  double lA = 0.0, lH = 0.0, lR = 0.0, rA = 0.0, rH = 0.0, rR = 0.0;
  m_screed->GetDualCalibrationOffsets(lA, lH, lR, rA, rH, rR);
  // The right antenna's place relative to the left one. With a width of 4.0, lR 0.1 and rR 0.2 the
  // sideways part is 4.1; rA 0.5 less lA 0.3 gives 0.2 for the first part.
  CGeoPoint offset(rA - lA, m_screed->Width() - lR + rR, rH - lH);
  const GPSSimulatorSeams seams = m_simulatorSeams ? *m_simulatorSeams : GPSSimulatorSeams{};
  // Made before the left one, whose constructor takes it in its list. The left simulator sits at
  // the origin and this one at the offset.
  auto* right =
      new CpzGPSSimulator(kRightName, document, m_ownEvent, offset, {}, SimulatorInPlaybackMode(), seams);
  right->SetMountPosition(SMP_IMPLEMENT_RIGHT);
  SetMotion(*right);
  m_right = right;
  m_secondarySensor = right;
  CGeoPoint origin(0.0, 0.0, 0.0);
  auto* left =
      new CpzGPSSimulator(kLeftName, document, m_positionEvent, origin, {right}, SimulatorInPlaybackMode(), seams);
  left->SetMountPosition(SMP_IMPLEMENT_LEFT);
  SetMotion(*left);
  m_left = left;
  m_primarySensor = left;
  m_positionSensors.push_back(left);
  m_positionSensors.push_back(right);
  return true;
}
