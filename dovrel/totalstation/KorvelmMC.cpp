/*
 * Runs a robotic total station over a serial radio, from finding the radio's rate and setting its
 * channel to turning streamed records into grid positions. Commands pass through
 * SendCommandAndCheck, which holds the request lock and waits on events until the exchange is
 * settled. Tracking records take another path: ExtractMeasurement stores the record and signals an
 * event, then EventOccurred reduces it to a position and notifies the listeners. Starting goes
 * from StartFastPositioning through StartTracking to SetAutoTrackingMode, and stopping goes down
 * the same layers. Tracking state is shared as atomics, while the transport pointer changes only
 * under a TransportHold.
 */
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/LPSStatusDlg.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/elevation2d/2DElevationSensor.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/slope/SlopeSensor.h"
#include "dovrel/totalstation/HalvexZinvorel.h"
#include "dovrel/totalstation/KorvelmDiagnosticsDlg.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/SensorMountPoint.h"
#include "platform/net/Serial.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/base/Sync.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoLine.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// The one rate used for normal work; a radio found at another rate by the search is set to this
// one.
constexpr unsigned long kRadioRate = 38400;
constexpr size_t kRadioLine = 512;
constexpr UINT IDS_CHECK_PORT = 15166; // "Check com port and serial connection"
constexpr UINT IDS_NO_CHANNEL = 15226; // "Could not set radio channel"
constexpr int kChannelAttempts = 10;
constexpr int kConnectionAttempts = 5;
constexpr int kStationAttempts = 3;

// fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn: -pi/2
// becomes 3pi/2, and 5pi/2 becomes pi/2.
double Wrap2Pi(double a)
{
  a = std::fmod(a, 2.0 * kPi);
  return a < 0.0 ? a + 2.0 * kPi : a;
}

// A decimal number: spaces, a sign, digits and at most one point; nothing else.
bool Decimal(std::string_view text, double& out)
{
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos)
    return false;
  if (text[i] == '+' || text[i] == '-')
    ++i;
  bool digits = false, point = false;
  // Spaces are accepted only in front: "  1234" passes, while "12 34" and "1234 " are refused. On
  // a refusal out keeps its earlier value.
  for (size_t k = i; k < text.size(); ++k) {
    if (text[k] >= '0' && text[k] <= '9')
      digits = true;
    else if (text[k] == '.' && !point)
      point = true;
    else
      return false;
  }
  if (!digits)
    return false;
  out = std::strtod(std::string(text).c_str(), nullptr);
  return true;
}

// The pointer is loaded once, so the test and the call see the same log even if another thread
// swaps it between them.
void Log(std::atomic<CLogFile*>& log, const char* text)
{
  if (CLogFile* file = log.load())
    file->SBText(text, 1);
}

} // namespace

namespace korvelmmc {

bool ReadRecord(std::string_view line, Record& out)
{
  // The fixed length makes each position read below valid; a line of any other length is refused
  // with out untouched.
  if (line.size() != 33)
    return false;
  out = Record{};
  out.first = std::string(line.substr(7, 7));
  out.second = std::string(line.substr(14, 7));
  out.status = line[26];
  out.mode = line[27];
  double hundredths = 0.0;
  // A distance is optional. With '*' in position 2, or with text that is no number, the record is
  // still accepted for its angles and hasDistance stays false. The text "012345" gives 123.45.
  if (line[2] != '*' && Decimal(line.substr(1, 6), hundredths)) {
    out.distance = hundredths / 100.0;
    out.hasDistance = true;
  }
  return true;
}

std::string SearchWindowCommand(double verticalRad, double horizontalRad)
{
  // Whole degrees, truncated; a ten-thousandth of a degree keeps a range of whole degrees that
  // comes back a hair short of it (made of radians, or stored with six decimals) on its degree.
  auto degrees = [](double rad) {
    // 45 degrees stored as 0.785398 rad comes back as 44.99999; adding 0.0001 before truncating
    // gives 45 instead of 44.
    const double d = rad * 180.0 / kPi;
    return static_cast<int>(std::trunc(d + (d < 0.0 ? -1e-4 : 1e-4)));
  };
  const int v = degrees(verticalRad);
  const int h = degrees(horizontalRad);
  char text[64];
  // Each angle fills four places, in the order vertical, horizontal, vertical, horizontal: 10 and
  // 45 degrees give 0010004500100045. A minus sign takes one of the four places, so -5 becomes
  // -005.
  std::snprintf(text, sizeof text, "ZSE11+21*0000510%04i%04i%04i%04i1d", v, h, v, h);
  return text;
}

bool ReadStation(const std::string& reply, double& north, double& east, double& elevation)
{
  return zinvorel::ReadStationReply(reply, 13, north, east, elevation);
}

bool ReadHeight(const std::string& reply, double& height)
{
  return zinvorel::ReadHeightReply(reply, height);
}

std::string AckText()
{
  // The text is the ACK control character followed by the digits 006: four characters and the
  // terminator.
  char text[8];
  std::snprintf(text, sizeof text, "%c006", 0x06);
  return text;
}

} // namespace korvelmmc

// --- Construction ---

CKorvelmMC::CKorvelmMC(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CKorvelmExtLink(name, file, wakeEvent)
{
  m_bSearchSpiralGS.store(false);
  XMLTotalStation record;
  record.Name = name;
  if (file.ExtractRecord(record))
    m_radioPort = record.Comms.ComPortNum;
  // Without a stored record the home angles keep the values they already had.
  XMLKorvelmMC home;
  if (file.ExtractRecord(name, home)) {
    m_dHomeH.store(home.HomeH);
    m_dHomeV.store(home.HomeV);
  }
  // The transport is made anew on every connection, on the radio port.
  if (CCommsAbstractionLayer* made = SwapTransport(nullptr)) {
    made->CommsClose();
    delete made;
  }
  m_bRadioLinkGood.store(true);
}

CKorvelmMC::~CKorvelmMC()
{
  // Set before the close, because SendCommandAndCheck tests it on each pass and then gives up
  // instead of using its whole time limit.
  m_bUserCancelled.store(true);
  CKorvelmMC::CloseComms();
  // A thread that did not end within the join wait still calls this station's overrides: it is
  // waited for before the base classes' destruction begins.
  ReapStuckThreads(INFINITE);
  // The tab holds a pointer to this station, so it has to go before the station's members do.
  EndDiagnostics();
}

CCommsAbstractionLayer* CKorvelmMC::SwapTransport(CCommsAbstractionLayer* next)
{
  // The caller becomes the owner of the returned transport and closes and deletes it itself. The
  // one passed in belongs to the station from here on.
  TransportHold transport(*this);
  CCommsAbstractionLayer* previous = m_pComms;
  m_pComms = next;
  return previous;
}

CCommsAbstractionLayer* CKorvelmMC::MakeRadioTransport(std::initializer_list<unsigned long> rates)
{
  XMLComms comms;
  comms.ConnectionType = L"Serial Radio";
  comms.ComPortNum = m_radioPort;
  comms.DataBits = 8;
  comms.Parity = 0;
  comms.StopBits = 0;
  comms.BaudRateIndex = 0;
  comms.BaudRate = {};
  size_t i = 0;
  // Rates are tried in list order, and slots beyond the list stay zero. The list must fit the
  // BaudRate array; the longest one passed in this code has ten entries.
  for (unsigned long rate : rates)
    comms.BaudRate[i++] = static_cast<DWORD>(rate);
  // Stays null if no transport is made, so callers must test the result. The caller owns it.
  CCommsAbstractionLayer* transport = nullptr;
  CCommsAbstractionLayer::CreateCommsObject(comms, &transport);
  ApplyRadioReadTimeOuts(transport);
  return transport;
}

void CKorvelmMC::ApplyRadioReadTimeOuts(CCommsAbstractionLayer* transport) const
{
  const DWORD read = m_mcWaits.RadioRead;
  // A zero setting leaves the transport's own time-outs in force.
  if (!transport || read == 0)
    return;
  // Windows adds a time per byte to a constant: a write of 10 bytes may take 2 * 10 + 5 = 25 ms,
  // and a read of n bytes read * n + read ms.
  const COMMTIMEOUTS timeOuts{read, read, read, 2, 5};
  transport->SetCommTimeOuts(timeOuts);
}

// --- Machine file ---

void CKorvelmMC::BuildXML(CXMLMachineFile& file)
{
  // One range per axis stands for two limits: left and right take the horizontal range, up and
  // down the vertical one. They are copied before the base call so that it works with the current
  // values.
  m_dSearchLimitL.store(m_dSearchRangeH.load());
  m_dSearchLimitR.store(m_dSearchRangeH.load());
  m_dSearchLimitU.store(m_dSearchRangeV.load());
  m_dSearchLimitD.store(m_dSearchRangeV.load());
  CTotalStation::BuildXML(file);
  const XMLKorvelmMC home{m_dHomeH.load(), m_dHomeV.load()};
  file.ModifyRecord(m_strName, home);
}

void CKorvelmMC::UpdateParametersFromXML(CXMLMachineFile& file, bool& changed)
{
  CKorvelmExtLink::UpdateParametersFromXML(file, changed);
  // This has to follow the base call, which brings in the file's values. BuildXML writes both
  // limits of an axis equal, so one of each pair is enough to restore the range.
  m_dSearchRangeH.store(m_dSearchLimitL.load());
  m_dSearchRangeV.store(m_dSearchLimitU.load());
  XMLKorvelmMC home;
  if (file.ExtractRecord(m_strName, home)) {
    m_dHomeH.store(home.HomeH);
    m_dHomeV.store(home.HomeV);
  }
}

// --- Status forwarding ---

void CKorvelmMC::SetRadioLinkGood(bool good)
{
  m_bRadioLinkGood.store(good);
  UpdateRadioLink(good);
}

void CKorvelmMC::UpdateDisplayAuto(bool on)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateDisplayAuto(on); });
  m_bDisplayAuto = on;
}

void CKorvelmMC::UpdateAuto(bool on)
{
  WithButton([&](CTSElevationControlButton& b) { b.UpdateAuto(on); });
}

void CKorvelmMC::UpdateSlope3DButton(CSlopeSensor* sensor)
{
  if (!sensor)
    return;
  // Both values are passed on under the button lock, so they do not interleave with the button
  // changes CloseComms makes under the same lock.
  std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
  sensor->UpdatePositionDataValid(m_bPositionValid.load());
  sensor->Update3DSensorConnection(Connected());
}

void CKorvelmMC::Update2DElevation3DButton(C2DElevationSensor* sensor)
{
  if (!sensor)
    return;
  std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
  sensor->Update3DPositionDataValid(m_bPositionValid.load());
  sensor->Update3DSensorConnection(Connected());
}

void CKorvelmMC::SetStatus(CImplementControlInterface* controller)
{
  if (!controller)
    return;
  std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
  const SensorMountPoint mount = SensorMountPointFromIdentifier(MountedOn());
  // Only a station mounted on the left or right of the implement reports to the controller; for
  // any other mount nothing is changed.
  if (mount != SMP_IMPLEMENT_LEFT && mount != SMP_IMPLEMENT_RIGHT)
    return;
  const ImplementControlPosition system =
      mount == SMP_IMPLEMENT_LEFT ? IMPLEMENT_CONTROL_LEFT : IMPLEMENT_CONTROL_RIGHT;
  controller->SetLPSSystemInUse(system, true);
  controller->SetLPSTracking(system, m_bTargetLocked.load());
}

bool CKorvelmMC::GetPosition(CGeoPoint& out)
{
  // The base call runs first, so out may already be written when the validity flag turns the
  // answer to false. Callers must go by the result.
  return CPositionSensor::GetPosition(out) && m_bPositionValid.load();
}

int CKorvelmMC::AllowableBaudRates(unsigned long rates[], int& count)
{
  return seriesmodel::FillRates({kRadioRate}, 0, rates, count);
}

bool CKorvelmMC::SetSearchRange(TS_SearchMode mode, double vertical, double horizontal)
{
  // The ranges are kept only once the base has accepted them. OpenSensorComms builds the search
  // window from them on the next connection.
  if (!CHalvexRoboticTS::SetSearchRange(mode, vertical, horizontal))
    return false;
  m_dSearchRangeV.store(vertical);
  m_dSearchRangeH.store(horizontal);
  return true;
}

void CKorvelmMC::SetHomePosition()
{
  double h = 0.0, v = 0.0;
  // A failed reading keeps the earlier home position.
  if (ReadAngles(h, v))
    SetHomePosition(h, v);
}

void CKorvelmMC::SetHomePosition(double horizontal, double vertical)
{
  m_dHomeH.store(horizontal);
  m_dHomeV.store(vertical);
}

// --- Command exchange ---

bool CKorvelmMC::SendCommandAndCheck()
{
  // The command text must already be in m_szCommand. The lock is recursive, so a caller that holds
  // it from filling the buffer until the answer can still enter here.
  std::lock_guard<std::recursive_mutex> hold(m_requestLock);
  // The order matters: the branches below tell the events apart by index, from 0 for the
  // acknowledgement to 4 for the end of the read thread.
  const HANDLE set[] = {m_hAckEvent, m_hNakEvent, m_hWaitEvent, m_hReplyEvent, m_hReadEndedEvent};
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  const bool replyExpected = m_bReplyExpected.load();
  // Cleared before the command goes out, otherwise a late answer to an earlier command would
  // settle this one.
  for (HANDLE h : set)
    ::ResetEvent(h);
  m_bCommandInFlight.store(true);
  m_bArmed.store(true);
  bool acknowledged = false;
  bool send = true;
  int result = -1; // -1 running, 0 false, 1 true
  bool sendFailed = false;
  while (result < 0) {
    // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The limit is tested between waits, so an exchange may overrun it by about one wait.
    if (clock.TickCount() - start >= m_mcWaits.ExchangeLimit || m_bUserCancelled.load()) {
      result = 0;
      break;
    }
    if (send && !SendCommandStringWithChecksum(m_szCommand)) {
      sendFailed = true;
      result = 0;
      break;
    }
    send = false;
    const DWORD r = clock.WaitAny(5, set, m_mcWaits.ExchangeWait);
    if (r == WAIT_OBJECT_0) {
      // An acknowledgement ends the exchange only when no reply is due. Otherwise the loop goes on
      // waiting for the reply, and this flag stops the command from being repeated on a wait event
      // or a time-out.
      acknowledged = true;
      if (!replyExpected)
        result = 1;
    } else if (r == WAIT_OBJECT_0 + 1) {
      // A refusal leads to a repeat after a pause, even if the command had been acknowledged
      // earlier.
      clock.Sleep(m_mcWaits.NakPause);
      send = true;
    } else if (r == WAIT_OBJECT_0 + 2) {
      send = !acknowledged;
    } else if (r == WAIT_OBJECT_0 + 3) {
      // A reply is enough on its own, even when no acknowledgement was seen before it.
      result = 1;
    } else if (r == WAIT_TIMEOUT) {
      if (m_bUserCancelled.load())
        result = 0;
      send = !acknowledged;
    } else {
      result = 0; // the read thread ended, or the wait failed
    }
  }
  m_bArmed.store(false);
  m_bCommandInFlight.store(false);
  // Only a failed write marks the link bad and only a success marks it good. A time-out, a cancel
  // or the end of the read thread leaves the link state as it was.
  if (sendFailed)
    SetRadioLinkGood(false);
  else if (result == 1)
    SetRadioLinkGood(true);
  return result == 1;
}

bool CKorvelmMC::SendAck(const char* reply)
{
  // Only replies that begin with "C6" are acknowledged; for the others there is nothing to send,
  // and that counts as success.
  if (!reply || std::strncmp(reply, "C6", 2) != 0)
    return true;
  // The acknowledgement uses the same buffer as the commands, so it must not be written while an
  // exchange may still resend from it.
  std::lock_guard<std::recursive_mutex> hold(m_requestLock);
  const std::string ack = korvelmmc::AckText();
  std::snprintf(m_szCommand, sizeof m_szCommand, "%s", ack.c_str());
  return SendCommandString();
}

// --- Tracking record ---

bool CKorvelmMC::ExtractMeasurement(const char* line, bool)
{
  korvelmmc::Record r;
  if (!line || !korvelmmc::ReadRecord(line, r))
    return false;
  // One time stamp serves both the stored record and the streaming check, so the two agree.
  const DWORD now = Now();
  {
    std::lock_guard<std::mutex> hold(m_measurementLock);
    TS_Measurement& m = m_trackMeasurement;
    m.time = now;
    // The first angle is the elevation above the horizon: the zenith angle is its complement.
    m.verticalAngle = Wrap2Pi(kPi / 2.0 - tsformat::ParseAngle(r.first, TS_ANGLE_DDDMMSS));
    m.horizontalAngle = Wrap2Pi(tsformat::ParseAngle(r.second, TS_ANGLE_DDDMMSS));
    // Assigned, not added: a record without a distance thereby withdraws the validity of the
    // previous one, although the old number stays in slopeDistance.
    m.flags = TS_ANGLES_VALID;
    if (r.hasDistance) {
      m.slopeDistance = r.distance;
      m.flags |= TS_DISTANCE_VALID;
    }
    // Any other character leaves the last known status in place, both here and in m_cStatus.
    if (r.status == '*' || r.status == '?' || r.status == 't')
      m.target = r.status;
    m.status = r.mode;
    m.flags |= TS_STATUS_VALID;
  }
  if (r.status == '*' || r.status == '?' || r.status == 't')
    m_cStatus.store(r.status);
  m_cTrackMode.store(r.mode);
  // SetAutoTrackingMode reads this time to tell whether records are still arriving. The event is
  // signalled only after the record is stored, since its handler reads the record back.
  m_dwNewMeasurement.store(now);
  ::SetEvent(NewTrackEvent());
  NotifyAll(PSM_NEW_POSITION, 0, 0);
  return true;
}

bool CKorvelmMC::ReadAngles(double& horizontal, double& vertical)
{
  TS_Measurement m;
  const bool ok = CHalvexExtLinkTS::ReadAngles(m);
  // Both outputs are written even when the reading failed, so callers must test the result before
  // using them, as SetHomePosition does.
  horizontal = m.horizontalAngle;
  vertical = m.verticalAngle;
  return ok;
}

// --- Station ---

bool CKorvelmMC::SetStation(geo_nee& station, double instrumentHeight)
{
  return CTotalStation::SetStation(station, instrumentHeight);
}

bool CKorvelmMC::GetStationCoords()
{
  std::string reply;
  if (!Request("C93", true, &reply))
    return false;
  geo_nee p{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  const bool station = korvelmmc::ReadStation(reply, p.north, p.east, p.elev);
  if (station) {
    // The coordinates are set at once with the height known so far, or 0.0 if none is set, so they
    // are in place even if the height request below fails.
    const double current = GetInstrumentHeight();
    SetStation(p, current == GEO_UNSET ? 0.0 : current);
  }
  if (!Request("C94", true, &reply))
    return false;
  double height = 0.0;
  // Set again, now with the height from the station. If that height cannot be read, the earlier
  // one stays and the result is still true.
  if (station && korvelmmc::ReadHeight(reply, height))
    SetStation(p, height);
  return station;
}

// --- Radio ---

bool CKorvelmMC::CheckRadioVersion()
{
  // Held over the whole dialogue, so that no station command falls between a question to the radio
  // and its answer. The request lock is taken before the port.
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  PortHold port(m_mainPort);
  if (!WriteMainLocked("@BCL\r\n"))
    return false;
  std::string line;
  if (!ReadUntilLF(line, kRadioLine, false) || line.find("P0") == std::string::npos)
    return false;
  if (!WriteMainLocked("@VER\r\n"))
    return false;
  // The answer is looked for in everything read since: a line read in chunks may carry the start
  // of the next one (an earlier command's late "P0" shifts the version line across two reads).
  std::string heard;
  // At most ten reads are made, and the first failed read ends the search. "Program Ver" in one
  // read and "sion" in the next still match, because the pieces are joined.
  for (int i = 0; i < 10; ++i) {
    if (!ReadUntilLF(line, kRadioLine, false))
      return false;
    heard += line;
    if (heard.find("Program Version") != std::string::npos)
      return true;
  }
  return false;
}

bool CKorvelmMC::ResetRadio(bool flag)
{
  // A reset counts as successful only once the radio has also answered with its version.
  return CHalvexExtLinkTS::ResetRadio(flag) && CheckRadioVersion();
}

bool CKorvelmMC::EstablishSerialConnection()
{
  if (!Comms())
    return false;
  // A port that is already open counts as established, without asking the radio.
  if (MainPortOpen())
    return true;
  bool answered = false;
  bool restart = true;
  // An answer from the radio returns at once, so the restart flag handed to CycleComms over the
  // five attempts runs true, false, true, true, true.
  for (int attempt = 0; attempt < kConnectionAttempts; ++attempt) {
    if (Aborted())
      return false;
    bool wrapped = false;
    if (!Comms()->CycleComms(wrapped, restart))
      return false;
    const bool now = CheckRadioVersion();
    if (now)
      return true;
    // The same answer twice: begin the rate cycle again.
    restart = attempt > 0 && now == answered;
    answered = now;
  }
  return false;
}

bool CKorvelmMC::FindExternalRadioBaudRateAndReset()
{
  static constexpr std::initializer_list<unsigned long> kSearch = {9600, 300,   600,   1200,  2400,
                                                                   4800, 19200, 38400, 57600, 115200};
  // A serial port can be opened by one handle at a time, so the earlier transport is closed before
  // the search uses the radio port. It is kept, not deleted, and put back at the end.
  CCommsAbstractionLayer* earlier = SwapTransport(nullptr);
  if (earlier)
    earlier->CommsClose();
  CCommsAbstractionLayer* search = MakeRadioTransport(kSearch);
  SwapTransport(search);
  bool found = false;
  bool aborted = false;
  unsigned long rate = 0;
  bool restart = true;
  for (size_t i = 0; i < kSearch.size(); ++i) {
    if (Aborted()) {
      aborted = true;
      break;
    }
    bool wrapped = false;
    // A rate counts as found only when the port could be cycled and the radio answered at that
    // rate. After the first pass restart is false, so the cycle moves on through the list.
    if (search && search->CycleComms(wrapped, restart) && CheckRadioVersion()) {
      found = true;
      rate = search->CurrentSpeed();
      break;
    }
    restart = false;
    if (wrapped)
      break;
  }
  bool ok = found && !aborted;
  // A radio already at 38400 needs no change. One found at 9600, say, has its registers set, is
  // reset and is left, and the search fails if any of these steps does.
  if (ok && rate != kRadioRate) {
    // The radio comes back at 38400 after its reset: nothing is asked at the old rate afterwards.
    ok = SetRadioRegistersToDefaults(kRadioRate) && CHalvexExtLinkTS::ResetRadio(false) &&
         DisconnectFromRadio();
  }
  // The earlier transport goes back, and the search's is closed and deleted, in one hold of the
  // port and transport locks: a close on another thread (CloseComms) closes the one or the other,
  // never one being deleted.
  TransportHold transport(*this);
  m_pComms = earlier;
  if (search) {
    search->CommsClose();
    delete search;
  }
  // Reopened whether or not the radio was found, so the caller gets back the transport it had.
  if (earlier)
    earlier->CommsOpen();
  return ok;
}

// --- Connection ---

bool CKorvelmMC::RestartEventThreadBounded()
{
  // The old thread is taken out of the member first, then signalled and waited for.
  if (CWinThread* old = TakeThread(m_pEventThread)) {
    ::SetEvent(m_hStopEvent);
    StopThread(old, "event");
  }
  // An event thread that did not end keeps its stop signal, and renews it from its handlers
  // until it has ended; a new one would run beside it.
  if (!ReapStuckThreads(0)) {
    // The flag is set before the signal because Retiring renews the signal only while the flag is
    // up.
    m_bRetireEventThread.store(true);
    ::SetEvent(m_hStopEvent);
    return false;
  }
  // Both the flag and the stop signal must be cleared before the new thread starts, or it would be
  // told to stop at once.
  m_bRetireEventThread.store(false);
  ::ResetEvent(m_hStopEvent);
  CWinThread* thread = StartThread(&CTotalStation::EventThreadProc, THREAD_PRIORITY_NORMAL);
  std::lock_guard<std::mutex> hold(m_threadLock);
  m_pEventThread = thread;
  return thread != nullptr;
}

bool CKorvelmMC::OpenSensorComms(bool)
{
  std::lock_guard<std::recursive_mutex> events(m_eventLock);
  ClearCancelUnlessConnecting();
  // The constructor leaves the station without a transport, so the first connection makes one
  // here, with the single rate 38400.
  if (!Comms()) {
    XMLComms comms = m_comms;
    comms.ConnectionType = L"Serial Radio";
    comms.ComPortNum = m_radioPort;
    comms.BaudRateIndex = 0;
    comms.BaudRate = {};
    comms.BaudRate[0] = kRadioRate;
    comms.DataBits = 8;
    comms.Parity = 0;
    comms.StopBits = 0;
    m_comms = comms;
    bool replaced = false;
    // ChangeCommsObject gets the address of m_pComms and may replace the object, so the hold keeps
    // other threads away from the pointer meanwhile.
    TransportHold transport(*this);
    CCommsAbstractionLayer::ChangeCommsObject(comms, &m_pComms, replaced);
  }
  ApplyRadioReadTimeOuts(Comms());
  bool wrapped = false;
  if (!Comms() || !Comms()->CycleComms(wrapped, true))
    return false;
  ProgressConnection(1);
  if (Aborted())
    return false;
  Comms()->PurgeTXRX();

  // If the radio does not answer after a reset, its rate is searched for: through m_pKordel first
  // when that is set, then over the whole rate list. Only when both fail is the port closed and
  // the user told to check it.
  if (!ResetRadio(false)) {
    bool found = false;
    if (m_pKordel)
      found = FindKordelRadioBaudRateAndReset();
    if (!found)
      found = FindExternalRadioBaudRateAndReset();
    if (!found) {
      Comms()->CommsClose();
      WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(false); });
      SetProgressString(IDS_CHECK_PORT);
      return false;
    }
    ResetRadio(false);
  }

  UpdateRadioLink(false);
  WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(true); });
  if (!MainPortOpen() && !Comms()->CommsOpen())
    return false;

  bool channel = false;
  // The first success ends the loop, and a cancel is looked for before each of the ten tries.
  for (int attempt = 0; attempt < kChannelAttempts && !channel; ++attempt) {
    ProgressConnection(2);
    if (Aborted())
      return false;
    Comms()->PurgeTXRX();
    if (SetRadioChannel(Channel())) {
      channel = true;
      ResetRadio(false);
    }
  }
  Comms()->PurgeTXRX();
  if (!channel) {
    WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(false); });
    SetProgressString(IDS_NO_CHANNEL);
    StopFastPositioning();
    CloseComms();
    return false;
  }

  if (Aborted())
    return false;
  ProgressConnection(3);
  if (!OpenTotalStationComms())
    return false;
  if (!RestartEventThreadBounded())
    return false;

  if (Aborted())
    return false;
  SetAutoTrackOff();
  if (Aborted())
    return false;
  ProgressConnection(4);
  const bool ping = PingConnection();
  if (!ping) {
    // The radio itself has answered by now, so the button keeps its comms status; only the link to
    // the station is reported as bad.
    m_bRadioLinkGood.store(ping);
    UpdateRadioLink(false);
    WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(true); });
    SetProgressString(tsstrings::kNoResponse);
    return false;
  }

  ProgressConnection(5);
  NotifyAll(PSM_CONNECTED, 0, 0);
  CompleteConnection();
  StopRotating(true);
  StopRotating(false);
  // Sent a second time after CompleteConnection, so handlers of this message must put up with a
  // repeat.
  NotifyAll(PSM_CONNECTED, 0, 0);
  // StartTracking refuses to work unless Connected() is true, so the state is set before
  // positioning starts below.
  SetCommsState(COMMS_CONNECTED);
  ProgressConnection(6);
  ReleaseConnectionDlg();
  WithButton([](CTSElevationControlButton& b) { b.UpdateCommsStatus(true); });

  // The results of this command and the next are not used: neither a failed search window nor
  // failed station coordinates end the connection.
  Request(korvelmmc::SearchWindowCommand(m_dSearchRangeV.load(), m_dSearchRangeH.load()), false);
  const CStationClock& clock = StationClock();
  clock.Sleep(m_mcWaits.WindowSettle);
  SendChecked("ZP3+0001034");
  for (int attempt = 0; attempt < kStationAttempts; ++attempt) {
    if (GetStationCoords())
      break;
    clock.Sleep(m_mcWaits.StationRetry);
  }
  // The base's stop is named explicitly, which leaves out StopTracking. It comes first because
  // StartFastPositioning returns early, without any command, while fast positioning still counts
  // as active.
  CPositionSensor::StopFastPositioning();
  StartFastPositioning();
  ProgressConnection(7);
  return true;
}

bool CKorvelmMC::CloseComms()
{
  // Tracking is stopped while the link is still up, because the stop commands have to reach the
  // station before the base closes it.
  if (Connected()) {
    if (!StopFastPositioning()) {
      m_bTrackingActive.store(false);
      m_bTargetLocked.store(false);
      m_bTracking.store(false);
    }
    if (GetCommsType() == SerialRemote)
      SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
  }
  {
    std::lock_guard<std::recursive_mutex> hold(m_buttonLock);
    if (m_pButton) {
      m_pButton->UpdateSupposedlyTracking(false);
      if (!Measuring())
        m_pButton->UpdateTracking(false);
    }
  }
  m_bTracking.store(false);
  return CTotalStation::CloseComms();
}

// --- Tracking ---

bool CKorvelmMC::SetAutoTrackingMode(TS_AutoTrackMode mode, int waitMs)
{
  const CStationClock& clock = StationClock();
  bool result = false;
  if (mode == TS_AUTOTRACK_OFF) {
    const DWORD start = clock.TickCount();
    // The off command is repeated only while records keep coming and the time limit has not run
    // out. If the stream is already silent, the loop is skipped and just T30 is sent.
    while (clock.TickCount() - start < m_mcWaits.ModeLimit &&
           clock.TickCount() - m_dwNewMeasurement.load() < m_mcWaits.StillStreaming) {
      SendChecked("C4A0");
      clock.Sleep(m_mcWaits.ModeRepeat);
    }
    result = Request("T30", false);
  } else if (mode == TS_AUTOTRACK_SEARCH) {
    // The last record's time is moved back by the whole limit, so that only a record arriving from
    // now on ends the loop. A recent record from before the call would otherwise pass for a
    // started stream and no command would be sent.
    m_dwNewMeasurement.store(clock.TickCount() - m_mcWaits.ModeLimit);
    clock.Sleep(m_mcWaits.ModeOnSettle);
    const DWORD start = clock.TickCount();
    while (clock.TickCount() - start < m_mcWaits.ModeLimit &&
           clock.TickCount() - m_dwNewMeasurement.load() >= m_mcWaits.Streaming) {
      SendChecked("C4A1");
      clock.Sleep(m_mcWaits.ModeRepeat);
    }
    // Gives LostTarget a full rearm period before it may send T34.
    m_dwRearm.store(clock.TickCount());
    // True even if no record arrived within the limit; a caller that needs to know passes a wait
    // time and gets the polled answer below.
    result = true;
  } else {
    return false;
  }
  if (waitMs == 0 || !result)
    return result;
  const DWORD start = clock.TickCount();
  for (;;) {
    if (!Connected())
      return false;
    const TS_AutoTrackMode now = AutoTrackingMode();
    // Searching and lost count as search mode being on, since the station need not have a target
    // yet. Off has to match exactly.
    const bool on = mode == TS_AUTOTRACK_SEARCH &&
                    (now == TS_AUTOTRACK_SEARCH || now == TS_AUTOTRACK_SEARCHING || now == TS_AUTOTRACK_LOST);
    if (now == mode || on)
      return Connected();
    // waitMs must not be negative: the cast would turn -1 into 4294967295 ms.
    if (clock.TickCount() - start >= static_cast<DWORD>(waitMs))
      return false;
    clock.Sleep(m_mcWaits.ModePoll);
  }
}

void CKorvelmMC::PrepareTracking()
{
  m_cTrackMode.store('0');
  m_bTargetLocked.store(false);
  // Backdated so that a search wait measured from it has one second left: with a wait of 30 s, the
  // last track is put 29 s in the past.
  m_dwLastTrack.store(Now() - static_cast<DWORD>(GetSearchWaitTime()) * 1000u + 1000u);
  m_nCounter1.store(0);
  m_nCounter2.store(0);
  m_dwTrackLossWait.store(3000);
}

bool CKorvelmMC::StartTracking()
{
  // Each refusal leaves the same state behind: button off, no tracking, no valid position.
  auto refuse = [&] {
    WithButton([](CTSElevationControlButton& b) { b.UpdateTracking(false); });
    m_bTracking.store(false);
    m_bPositionValid.store(false);
    return false;
  };
  if (!Connected())
    return refuse();
  // Already tracking counts as success, and no command is sent again.
  if (m_bTrackingActive.load())
    return true;
  PrepareTracking();
  if (!SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 0))
    return refuse();
  // Raised only after the mode change, so EventOccurred ignores the records that arrive before it.
  m_bTrackingActive.store(true);
  m_bTrackingHold.store(false);
  if (FastPositioningActive())
    UpdateTracking(true);
  return true;
}

bool CKorvelmMC::StopTracking()
{
  const bool connected = Connected();
  if (connected && m_bTrackingActive.load()) {
    // Cleared before the command, so that EventOccurred drops the records still arriving while the
    // station switches off.
    m_bTrackingActive.store(false);
    SetAutoTrackingMode(TS_AUTOTRACK_OFF, static_cast<int>(m_mcWaits.StopTrackingWait));
    m_bTargetLocked.store(false);
  }
  // Done without a connection too, so the display and the flags never show tracking after a stop.
  // The result only tells whether the station was connected.
  UpdateTracking(false);
  m_bTracking.store(false);
  m_bPositionValid.store(false);
  return connected;
}

bool CKorvelmMC::StartFastPositioning()
{
  if (FastPositioningActive())
    return true;
  // Tracking comes first: if it is refused, the base's positioning is not started.
  const bool ok = StartTracking() && CPositionSensor::StartFastPositioning();
  UpdateTracking(ok);
  return ok;
}

bool CKorvelmMC::StopFastPositioning()
{
  if (!FastPositioningActive())
    return true;
  CPositionSensor::StopFastPositioning();
  StopTracking();
  UpdateTracking(false);
  m_bPositionValid.store(false);
  return true;
}

bool CKorvelmMC::SetTrackingSpeed(int speed)
{
  m_nTrackingSpeed.store(speed);
  // Without a connection the speed is only remembered, and the call succeeds.
  if (!Connected())
    return true;
  static const char* const kSpeeds[] = {"ZD20", "ZD21", "ZD22"};
  if (speed < 0 || speed > 2)
    return false;
  return Request(kSpeeds[speed], false);
}

bool CKorvelmMC::IsTurning()
{
  // A station locked on a target moves its head to follow it, which does not count as turning.
  if (!Connected() || (m_bTrackingActive.load() && m_bTargetLocked.load()))
    return false;
  return m_cTrackMode.load() == '5';
}

bool CKorvelmMC::RotateHead(double horizontal, double vertical, bool absolute, bool restart)
{
  // The base is always told not to restart, because the restart is done below with this station's
  // own mode commands.
  if (!CHalvexRoboticTS::RotateHead(horizontal, vertical, absolute, false))
    return false;
  // Without a restart the call returns once the command is accepted, while the head may still be
  // turning.
  if (!restart)
    return true;
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  // Searching begins only when the mode has left '5', the connection is lost or the turn limit has
  // run out.
  while (Connected() && clock.TickCount() - start < m_mcWaits.TurnLimit && m_cTrackMode.load() == '5')
    clock.Sleep(m_mcWaits.TurnPoll);
  m_dwNewMeasurement.store(clock.TickCount());
  PrepareTracking();
  if (!SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, 0)) {
    UpdateTracking(false);
    m_bPositionValid.store(false);
    return false;
  }
  // StartTracking is not used for this, since it returns without sending anything while tracking
  // is active; the flags are therefore set here.
  m_bTrackingActive.store(true);
  m_bTrackingHold.store(false);
  m_bFastPositioning.store(true);
  return true;
}

bool CKorvelmMC::RotateToHomePosition(bool restart)
{
  return RotateHead(m_dHomeH.load(), m_dHomeV.load(), true, restart);
}

bool CKorvelmMC::RotateToPosition(const double& north, const double& east, const double& elevation,
                                  bool restart)
{
  geo_nee station;
  GetStation(station);
  CGeoLine line(CGeoPoint(station.north, station.east, station.elev), CGeoPoint(north, east, elevation));
  // The head takes a zenith angle, so the grade is turned into its complement: a level line with
  // grade 0 gives pi/2.
  return RotateHead(line.GridAzimuth(), kPi / 2.0 - line.GeoidGrade(), true, restart);
}

bool CKorvelmMC::RotateToLastTrackPosition()
{
  CGeoPoint p;
  // Without a complete three-dimensional grid position the head is not moved.
  if (!ExtrapolatePosition(0, 0.0, p) || !p.Ok3DGrid())
    return false;
  return RotateToPosition(p.Northing(), p.Easting(), p.Elevation(), true);
}

// --- Events ---

void CKorvelmMC::LostTarget()
{
  m_bTargetLocked.store(false);
  Log(m_pLog, "Not tracking target");
  // The sound marks the change from valid to lost, so it must come before the flag is cleared
  // below; further losses stay silent.
  if (m_bPositionValid.load())
    _failurebeep();
  const DWORD now = Now();
  // T34 is sent only in mode '0' and not again until the rearm period has passed, however often
  // the loss is reported.
  if (m_cTrackMode.load() == '0' && now - m_dwRearm.load() > m_mcWaits.Rearm) {
    SendChecked("T34");
    m_dwRearm.store(now);
  }
  m_bPositionValid.store(false);
  NotifyAll(PSM_TRACKING_LOST, 0, 0);
  NotifyAll(PSM_NO_POSITION, 0, 0);
  UpdateTracking(false);
  UpdateInstrumentIsLevel(m_cStatus.load() != '?');
}

bool CKorvelmMC::Retiring()
{
  if (!m_bRetireEventThread.load())
    return false;
  ::SetEvent(m_hStopEvent);
  return true;
}

void CKorvelmMC::EventOccurred(HANDLE event)
{
  if (Retiring())
    return;
  m_bRadioLinkGood.store(true);
  const bool measurement = event == NewTrackEvent();
  if (measurement)
    UpdateRadioLink(true);
  bool refresh = !measurement;
  if (measurement) {
    const DWORD now = Now();
    // Records that come too soon after the last accepted one are dropped. If the spacing were 100
    // ms and records came every 40 ms, those at 0 and 120 would be used and those at 40 and 80
    // skipped.
    const bool spaced = now - m_dwLastAccepted.load() >= m_mcWaits.Spacing;
    if (spaced && m_bTrackingActive.load()) {
      m_dwLastAccepted.store(now);
      TS_Measurement m;
      GetTrackHVD(m);
      if (m.HasDistance() && m.HasAngles()) {
        m_bTargetLocked.store(true);
        const geo_hvd hvd{m.horizontalAngle, m.verticalAngle, m.slopeDistance};
        SetTargetHVD(hvd);
        if (m_pLog.load()) {
          char text[96];
          std::snprintf(text, sizeof text, "H=%.6f V=%.6f D=%.4f", hvd.h, hvd.v, hvd.d);
          Log(m_pLog, text);
        }
        geo_nee grid;
        ReduceToGrid(hvd, grid);
        CGeoPoint point(grid);
        // The offset goes on before the path and the new position are updated, so both work with
        // the same corrected point.
        applyCurrentTransitionOffset(point);
        UpdatePath(point, 0.01);
        // The record's own time is used, not the time of handling, so the loss check below
        // measures from when the target was last seen.
        m_dwLastTrack.store(m.time);
        m_nCounter1.store(0);
        m_nCounter2.store(0);
        NewPosition(point);
        UpdateTracking(true);
        if (!m_bPositionValid.load())
          _successbeep();
        // Set after the sound, which marks only the change to valid, and before the notification,
        // so that a listener calling GetPosition on it is not refused by this flag.
        m_bPositionValid.store(true);
        NotifyAll(PSM_TRACKING_GAINED, 0, 0);
        UpdateInstrumentIsLevel(m_cStatus.load() != '?');
        m_dwLastValid.store(now);
        refresh = true;
      } else {
        Log(m_pLog, "Obs is not 3D");
        // A single record without a distance is tolerated; the target is given up only when the
        // last full one is old enough.
        if (now - m_dwLastTrack.load() >= m_mcWaits.TrackLost)
          LostTarget();
      }
    }
  }
  // Other events refresh the validity each time, a measurement only when it gave a position.
  if (refresh)
    UpdatePositionDataValid(m_bPositionValid.load());
}

void CKorvelmMC::EventTimeout()
{
  if (Retiring())
    return;
  // Silence counts as a loss only while tracking is active, not on hold and in mode '0'; a turning
  // head, for example, is left alone.
  if (m_bTrackingHold.load() || !m_bTrackingActive.load() || m_cTrackMode.load() != '0')
    return;
  m_bTargetLocked.store(false);
  m_bLostWhileSearching.store(false);
  m_bPositionValid.store(false);
  Log(m_pLog, "Not tracking target");
  UpdateTracking(false);
  // The flags are cleared in any case; only the notices to listeners can be held back.
  if (!m_bSuppressLost.load() && FastPositioningActive()) {
    NotifyAll(PSM_TRACKING_LOST, 0, 0);
    NotifyAll(PSM_NO_POSITION, 0, 0);
  }
}

// --- Diagnostics ---

void CKorvelmMC::GetDiagnosticPages(std::vector<VU21TabDialog*>& pages, VU21GenericDlg* sheet)
{
  // The station owns the tab and keeps one at a time, so asking for new pages destroys the earlier
  // tab. The sheet must not delete the page it receives.
  EndDiagnostics();
  m_pDiagnostics = new CKorvelmDiagnosticsDlg(this, sheet);
  pages.push_back(m_pDiagnostics);
}

void CKorvelmMC::EndDiagnostics()
{
  // The window is destroyed while the dialog object is still whole, so that its OnDestroy handler
  // runs; once the destructor has begun, the derived part no longer receives messages.
  if (m_pDiagnostics && m_pDiagnostics->GetSafeHwnd())
    m_pDiagnostics->DestroyWindow();
  delete m_pDiagnostics;
  // Cleared so that a second call, such as the one from the destructor, finds nothing left to do.
  m_pDiagnostics = nullptr;
}

CSensorAdjustDlg* CKorvelmMC::GetAdjustmentDlg(CImplement* implement, CWnd* parent, UINT id)
{
  // The function object keeps plain pointers to this station and the implement, so both must live
  // for as long as it may be called.
  return MakeAdjustmentDlg(implement, parent, id, [this, implement](CSensorAdjustDlg* adjust) {
    return std::unique_ptr<CSensorStatusDlg>(std::make_unique<CLPSStatusDlg>(this, implement, adjust, 0));
  });
}
