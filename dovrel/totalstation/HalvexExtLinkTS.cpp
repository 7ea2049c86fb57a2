/*
 * Runs a robotic total station over a radio modem, a remote-controller unit or a serial remote.
 * Instrument requests and modem commands share one command buffer guarded by the recursive request
 * lock, which is taken before a port lock. Modem commands go through SendRadioCommand, which
 * either frames them for the remote-controller unit or writes them plainly, and the text is built
 * and parsed by the extlink functions. Positions arrive in two ways: ExtractMeasurement publishes
 * streamed tracking records, while TrackAndReadHVD asks for single readings. Atomic flags tell the
 * threads about tracking, stopping, paused reading and use of the second port.
 */
#include "dovrel/totalstation/HalvexExtLinkTS.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "dovrel/comms/SerialComms.h"
#include "dovrel/totalstation/KorvelmMCRadioDlg.h"
#include "pemrin/FeedbackSounds.h"
#include "pemrin/ProgressCtrl.h"
#include "pemvis/TSElevationControlButton.h"
#include "platform/gui/WinUser.h"
#include "sabrel/LogFile.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// ReadUntilLF keeps six bytes of this in reserve, so a line ends at 506 bytes at the latest.
constexpr size_t kRadioBuffer = 512;

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

} // namespace

// The constructor puts this value into the station's waits; types without a case of their own get
// the shortest one.
DWORD CHalvexExtLinkTS::EventTimeoutFor(CommsType type)
{
  switch (type) {
  case SerialRemote:
    return 4000;
  case SerialModem:
  case SerialQuillonModem:
    return 3000;
  default:
    return 1500;
  }
}

CHalvexExtLinkTS::CHalvexExtLinkTS(CString name, CXMLMachineFile& file, void* wakeEvent)
    : CHalvexZinvorel(name, file, wakeEvent)
{
  CommsType type = SerialCable;
  // The type is set again after a failed lookup, so whatever the call left in it does not count.
  if (!GetConnectionMethodFromXML(name, &file, type))
    type = SerialCable;
  // The waits are copied, changed in one member and put back, which keeps the other members as the
  // base class set them.
  StationWaits waits = Waits();
  waits.EventTimeout = EventTimeoutFor(type);
  SetWaits(waits);
}

CHalvexExtLinkTS::~CHalvexExtLinkTS()
{
  // The dialog was built with a pointer to this station, so it goes before anything it could use
  // is closed.
  m_pRadioConfigDlg.reset();
  CloseRCComms();
  // The connect sequence and the read thread call this class's overrides: they end while it
  // still exists, not in a base class's destructor.
  CHalvexExtLinkTS::CloseComms();
  ReapStuckThreads(INFINITE);
}

CDialog* CHalvexExtLinkTS::GetRadioConfigurationDialog()
{
  // The station owns the dialog: the returned pointer is valid until the next call or the
  // station's destruction.
  m_pRadioConfigDlg.reset();
  if (IsQuillonModem())
    m_pRadioConfigDlg = std::make_unique<CKorvelmMCRadioTovexDlg>(this, nullptr, 0);
  else
    m_pRadioConfigDlg = std::make_unique<CKorvelmMCRadioDlg>(this, nullptr, 0);
  return m_pRadioConfigDlg.get();
}

CHalvexExtLinkTS& CHalvexExtLinkTS::operator=(const CHalvexExtLinkTS& other)
{
  if (this == &other)
    return *this;
  CHalvexZinvorel::operator=(other);
  // Atomic members cannot be assigned from one another, so each is loaded and stored. The second
  // port and the dialog are not assigned here.
  m_bOutputUnconfirmed.store(other.m_bOutputUnconfirmed.load());
  m_bRadioLinkUp.store(other.m_bRadioLinkUp.load());
  m_linkWaits = other.m_linkWaits;
  m_settings = other.m_settings;
  return *this;
}

// Gives a modem time after a setting; on other links it returns at once.
void CHalvexExtLinkTS::ModemSettle()
{
  if (OnModemLink())
    StationClock().Sleep(m_linkWaits.ModemSettle);
}

void CHalvexExtLinkTS::ShowStopped()
{
  // While a measurement runs the tracking display is left alone and just the supposed state is
  // cleared.
  const bool measuring = m_bMeasuring.load();
  WithButton([&](CTSElevationControlButton& b) {
    b.UpdateSupposedlyTracking(false);
    if (!measuring)
      b.UpdateTracking(false);
  });
}

unsigned long CHalvexExtLinkTS::GetSendCommandRetryTimeout()
{
  // Without a transport the link type is not asked for.
  if (!Comms())
    return 500;
  switch (GetCommsType()) {
  case SerialRemote:
    return 6000;
  case SerialExternal:
  case SerialQuillonModem:
    return 800;
  default:
    return 500;
  }
}

UINT CHalvexExtLinkTS::GetSurveyMenuFlags()
{
  UINT flags = CTotalStation::GetSurveyMenuFlags();
  flags = (flags & ~0x2u) | 0x5u | 0x30u;
  const CommsType type = GetCommsType();
  if ((IsMireloTS() && type == SerialExternal && IsUseRC()) || (!IsMireloTS() && type == SerialQuillonModem))
    flags |= 0x20000000u;
  // Both bits are cleared first so that exactly one of them is set afterwards, whatever the base
  // class returned.
  flags &= ~0xC0u;
  flags |= type == SerialRemote ? 0x40u : 0x80u;
  return flags;
}

bool CHalvexExtLinkTS::IsRCLink() { return IsQuillonModem() || IsMireloTS(); }

// Narrower than IsRCLink: an IsMireloTS station on a SerialModem link sends its controller frames
// through the main port, yet its modem commands go out as plain register text.
bool CHalvexExtLinkTS::IsRCRadioLink()
{
  return IsQuillonModem() || (IsMireloTS() && GetCommsType() != SerialModem);
}

bool CHalvexExtLinkTS::MainPortOpen()
{
  // This takes the main port's write lock, a plain mutex that cannot be taken twice by one thread.
  // Code that already holds the port must not call it; WriteMainLocked makes its own test for that
  // reason.
  std::lock_guard<std::mutex> hold(m_mainPort.write);
  return m_pComms && m_pComms->CommsIsOpen();
}

int CHalvexExtLinkTS::MainPortNumber()
{
  std::lock_guard<std::mutex> hold(m_mainPort.write);
  // Without a transport the configured number is returned.
  return m_pComms ? m_pComms->GetParameters().ComPortNum : GetComPortNumber();
}

// The caller must hold the main port. A write that sends fewer bytes than asked counts as a
// failure.
bool CHalvexExtLinkTS::WriteMainLocked(const std::string& bytes)
{
  if (!m_pComms || !m_pComms->CommsIsOpen())
    return false;
  DWORD written = 0;
  return m_pComms->WriteBytes(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                              &written) &&
         written == bytes.size();
}

// --- The remote-controller frame ---

bool CHalvexExtLinkTS::SendRCCommandStringWithChecksum(char*, bool wait)
{
  // The frame is built from the command buffer, never from the argument: callers copy their
  // command there first, under the request lock.
  std::lock_guard<std::recursive_mutex> hold(m_requestLock);
  // An acknowledgement left from an earlier exchange would otherwise end the loop below before the
  // frame is sent.
  ClearReply();
  const std::string frame = extlink::RCFrame(m_szCommand);
  // On a remote-controller link the unit shares the main port; elsewhere it has the second port,
  // which may not exist.
  const bool mainPort = IsRCLink();
  // The port lock is held for a single write, so it is free during the pauses between repeats.
  auto write = [&](const std::string& bytes) {
    DWORD written = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (mainPort) {
      std::lock_guard<std::mutex> port(m_mainPort.write);
      return m_pComms && m_pComms->WriteBytes(data, static_cast<DWORD>(bytes.size()), &written) &&
             written == bytes.size();
    }
    std::lock_guard<std::mutex> port(m_rcPort.write);
    return m_pRCComms && m_pRCComms->WriteBytes(data, static_cast<DWORD>(bytes.size()), &written) &&
           written == bytes.size();
  };
  if (!mainPort && !RCPortPresent())
    return false;
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  // The frame is repeated every RCRepeat until an acknowledgement shows in the reply or the limit
  // passes. The unsigned difference stays right when the tick counter wraps.
  while (clock.TickCount() - start < m_linkWaits.RCAckLimit) {
    if (extlink::IsRCAck(ReplyText()))
      break;
    if (!write(frame))
      return false;
    // Without waiting, one successful write is the whole job; the caller then looks at the reply
    // itself, as GetQuicklockStatus does.
    if (!wait)
      return true;
    clock.Sleep(m_linkWaits.RCRepeat);
  }
  // Tested once more because the acknowledgement may have come during the last pause.
  const bool acknowledged = extlink::IsRCAck(ReplyText());
  write(extlink::RCAckFrame());
  // The acknowledgement just seen must not pass for the answer to the next command.
  ClearReply();
  return acknowledged;
}

bool CHalvexExtLinkTS::RCRequest(const std::string& command, bool wait)
{
  std::lock_guard<std::recursive_mutex> hold(m_requestLock);
  // A command longer than the buffer is cut, with one byte kept for the terminating zero. The
  // request lock is recursive, so the nested call may take it again while the buffer stays
  // protected.
  const size_t n = std::min(command.size(), sizeof m_szCommand - 1);
  std::memcpy(m_szCommand, command.data(), n);
  m_szCommand[n] = 0;
  return SendRCCommandStringWithChecksum(m_szCommand, wait);
}

bool CHalvexExtLinkTS::TryToRestartStream()
{
  // Sends a framed ACK twice without looking at the result of either write, so the return value
  // does not say that the stream has resumed.
  const std::string ack(1, tsformat::kACK);
  const std::string frame = tsformat::Frame(ack, true, m_wTerminators.load());
  WriteString(frame.data(), static_cast<unsigned long>(frame.size()));
  WriteString(frame.data(), static_cast<unsigned long>(frame.size()));
  return true;
}

// --- Answer lines and modem commands ---

bool CHalvexExtLinkTS::ReadUntilLF(std::string& out, size_t capacity, bool skipFirst)
{
  // Called with the main-port lock held. On a remote-controller link ETX, CR and LF each end the
  // line (the first of them skipped on request); elsewhere only LF does.
  out.clear();
  if (!m_pComms)
    return false;
  const bool rc = IsRCLink();
  // A capacity of 6 or less gives a limit of 0, and the call then fails without reading.
  const size_t limit = capacity > 6 ? capacity - 6 : 0;
  int empty = 0;
  bool skip = skipFirst;
  while (out.size() < limit) {
    unsigned char chunk[5];
    DWORD got = 0;
    // The last chunk is shortened to what is left, so the line never passes the limit.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(sizeof chunk, limit - out.size()));
    if (!m_pComms->ReadBytes(chunk, want, &got, static_cast<int>(m_linkWaits.ReadChunk)))
      return false;
    if (got == 0) {
      // The count is not reset by later data: five empty reads within one call end it, consecutive
      // or not.
      if (++empty >= 5)
        return false;
      continue;
    }
    bool ended = false;
    for (DWORD i = 0; i < got; ++i) {
      const char c = static_cast<char>(chunk[i]);
      const bool end = c == '\n' || (rc && (c == tsformat::kETX || c == '\r'));
      if (end && skip)
        skip = false;
      else if (end)
        ended = true;
    }
    // The whole chunk is kept, including up to four bytes that follow the line end, so callers
    // search the text instead of expecting an exact line.
    out.append(reinterpret_cast<const char*>(chunk), got);
    if (ended)
      return true;
  }
  return false;
}

bool CHalvexExtLinkTS::SendRadioCommand(const std::string& command, std::string* answer, bool readAnswer)
{
  // The request lock comes first, then the port, and both are held from the write to the end of
  // the answer, so another thread's command cannot slip in between. With `readAnswer` false the
  // result is that of the write; a null `answer` still has the line read, then dropped.
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  PortHold port(m_mainPort);
  const bool rc = IsRCRadioLink();
  std::string sent = command;
  bool dataExpected = true;
  bool ok = false;
  if (rc) {
    const extlink::RadioCommand t = extlink::TranslateRadioCommand(command);
    sent = t.text;
    dataExpected = t.expectsAnswer;
    // RCFrame works from the zero-terminated buffer, so the text is cut to fit it first.
    const size_t n = std::min(sent.size(), sizeof m_szCommand - 1);
    std::memcpy(m_szCommand, sent.data(), n);
    m_szCommand[n] = 0;
    ok = WriteMainLocked(extlink::RCFrame(m_szCommand));
  } else {
    ok = WriteMainLocked(command);
  }
  if (!readAnswer || !ok)
    return ok;
  const CStationClock& clock = StationClock();
  // The text actually sent is compared. On a remote-controller link "@VER" has become "Y" and a
  // channel write "V3..", so these pauses apply there to the 'K' commands and to register writes
  // that kept their form.
  if (sent.rfind("@REG02:", 0) == 0)
    clock.Sleep(m_linkWaits.RegisterSettle);
  else if (sent == "@VER\r\n" || sent.rfind('K', 0) == 0)
    clock.Sleep(m_linkWaits.VersionSettle);
  std::string line;
  // When data is expected on a remote-controller link, the first line end is passed over and
  // reading goes on to the next.
  if (!ReadUntilLF(line, kRadioBuffer, dataExpected && rc))
    return false;
  if (rc)
    line = extlink::CleanRCAnswer(line, dataExpected);
  if (answer)
    *answer = line;
  return true;
}

// --- Tracking record and measurements ---

void CHalvexExtLinkTS::StoreReading(const extlink::ExtLinkReading& r, TS_Measurement& m)
{
  m.time = StationClock().TickCount();
  // The flags are replaced, not added to, so a distance flag from an earlier reading is dropped.
  // The old slopeDistance may remain; HasDistance tells whether it counts.
  m.flags = TS_ANGLES_VALID;
  m.horizontalAngle = r.horizontal;
  m.verticalAngle = r.vertical;
  if (r.distanceValid) {
    m.slopeDistance = r.distance;
    m.flags |= TS_DISTANCE_VALID;
  }
  // A state of 0 means that none was recognised, and the earlier target is kept.
  if (r.measurementState)
    m.target = r.measurementState;
  // The raw character is stored; TrackAndReadHVD compares it with '0' to '3' as characters.
  m.status = r.trackingState;
  m.flags |= TS_STATUS_VALID;
  LearnFace(r.face);
}

bool CHalvexExtLinkTS::ExtractMeasurement(const char* record, bool)
{
  // A null record becomes an empty text, which the parser refuses.
  std::string_view text = record ? std::string_view(record) : std::string_view();
  // The read thread hands the record over with the instrument's checksum digits still on it: a
  // record followed by its own checksum is the record.
  const size_t checksum = static_cast<size_t>(std::max(m_nChecksumLength.load(), 0));
  // With a checksum length of 2, a text of 68 characters is cut to 66 when its last two match.
  // Otherwise the text stays as it is and fails the parser's length test.
  if (checksum != 0 && text.size() == 66 + checksum && tsformat::Checksum(text.substr(0, 66)) == text.substr(66))
    text = text.substr(0, 66);
  const auto r = extlink::ParseTrackingRecord(text);
  if (!r)
    return false;
  if (m_settings.handheldModel == 9 || m_settings.handheldModel == 10 || m_settings.handheldModel == 18) {
    // The slow handhelds keep only one record in each spacing interval.
    if (Comms())
      Comms()->PurgeRX();
    const DWORD now = StationClock().TickCount();
    // A record inside the interval is accepted but neither answered nor published. The seen flag
    // lets the first record through, when there is no earlier time to compare with.
    if (m_bRecordSeen.load() && now - m_dwLastRecord.load() < m_linkWaits.RecordSpacing)
      return true;
    m_dwLastRecord.store(now);
    m_bRecordSeen.store(true);
  }
  // While a stop is pending, a record that still arrives is answered with another "N". Otherwise,
  // as long as the output switch is unconfirmed, it is answered with ACK.
  if (m_bStopping.load()) {
    const std::string frame = tsformat::Frame("N", true, m_wTerminators.load());
    WriteString(frame.data(), static_cast<unsigned long>(frame.size()));
  } else if (m_bOutputUnconfirmed.load()) {
    const std::string frame = tsformat::Frame(std::string(1, tsformat::kACK), true, m_wTerminators.load());
    WriteString(frame.data(), static_cast<unsigned long>(frame.size()));
  }
  TS_Measurement m;
  StoreReading(*r, m);
  // The measurement is stored before the event is set, so a thread woken by the event finds the
  // new values.
  SetTrackMeasurement(m);
  ApplyBattery(static_cast<char>(r->battery ? '0' + r->battery : 0), false);
  SetEvent(NewTrackEvent());
  return true;
}

bool CHalvexExtLinkTS::ReadAngles(TS_Measurement& m)
{
  // Cleared first, so that a failed read leaves no angles marked valid. The status member is not
  // touched by a failure.
  m.flags = 0;
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  bool read = false;
  while (clock.TickCount() - start <= m_waits.ReadAnglesLimit) {
    std::string reply;
    // A failed request ends the loop; an answer of another shape leads to a retry until
    // ReadAnglesLimit.
    if (!Request("C31", true, &reply))
      break;
    if (reply.size() == 29 && reply[0] == 'Q') {
      const auto r = extlink::ParseC31Answer(reply);
      if (!r)
        return false;
      StoreReading(*r, m);
      read = true;
      break;
    }
    clock.Sleep(m_waits.ReadAnglesRetry);
  }
  DrainLateReply('Q');
  return read;
}

TS_AutoTrackMode CHalvexExtLinkTS::AutoTrackingMode()
{
  // While tracking runs, the mode is worked out from local state and the instrument is not asked:
  // a held target gives SEARCH, and a stream silent for less than the search wait gives LOST. A
  // wait of 10 s allows 10000 ticks; after that "C50" is sent.
  if (m_bTrackingActive.load()) {
    if (m_bTargetLocked.load())
      return TS_AUTOTRACK_SEARCH;
    const DWORD since = StationClock().TickCount() - m_dwLastReceive.load();
    if (since < static_cast<DWORD>(m_nSearchWaitTime.load()) * 1000u)
      return TS_AUTOTRACK_LOST;
  }
  std::string reply;
  if (!Request("C50", true, &reply))
    return TS_AUTOTRACK_NONE;
  const auto mode = extlink::ParseC50Answer(reply);
  // The received character is cast directly to the enumeration, so its values have to match the
  // characters the instrument sends.
  return mode ? static_cast<TS_AutoTrackMode>(*mode) : TS_AUTOTRACK_NONE;
}

bool CHalvexExtLinkTS::SetAutoTrackingMode(TS_AutoTrackMode mode, int waitMs)
{
  const char* command = mode == TS_AUTOTRACK_OFF         ? "T30"
                        : mode == TS_AUTOTRACK_SEARCH    ? "T34"
                        : mode == TS_AUTOTRACK_SEARCHING ? "T31"
                        : mode == TS_AUTOTRACK_LOST      ? "T32"
                                                         : nullptr;
  // A mode without a command is refused before anything is sent or changed.
  if (!command)
    return false;
  // The flag goes up before the request, so other threads see the search while it is being asked
  // for. A refusal, or a confirmed OFF, takes it down again.
  if (mode == TS_AUTOTRACK_SEARCH)
    m_bSearchRequested.store(true);
  const CStationClock& clock = StationClock();
  clock.Sleep(m_linkWaits.TrackModePause);
  const bool ok = Request(command, false);
  if (ok) {
    ProgressConnection(4);
    if (mode == TS_AUTOTRACK_OFF)
      m_bSearchRequested.store(false);
  } else if (mode == TS_AUTOTRACK_SEARCH) {
    m_bSearchRequested.store(false);
  }
  // Without a wait the request's own result is returned. With one, the polled mode decides.
  if (waitMs == 0)
    return ok;
  const DWORD start = clock.TickCount();
  for (;;) {
    if (!MainPortOpen())
      break;
    const TS_AutoTrackMode now = AutoTrackingMode();
    if (now == mode)
      break;
    // A search that is under way or has lost its target counts as started, so the wait ends. If
    // the mode is OFF with reflector type 1, the wait is given up at once.
    if (mode == TS_AUTOTRACK_SEARCH) {
      if (now == TS_AUTOTRACK_SEARCHING || now == TS_AUTOTRACK_LOST)
        break;
      if (now == TS_AUTOTRACK_OFF && ReflectorType() == 1)
        return false;
    }
    // The time is tested after the query, so the mode is read at least once however short the
    // wait.
    if (clock.TickCount() - start >= static_cast<DWORD>(waitMs))
      return false;
    clock.Sleep(m_waits.AutoTrackPoll);
  }
  // Reached on success and on a closed port alike; the connection state tells them apart.
  return Connected();
}

bool CHalvexExtLinkTS::SwitchMeasurementOutput(bool on)
{
  // Set before the request and cleared after confirmation. In between, or after a refusal,
  // ExtractMeasurement acknowledges incoming records itself.
  m_bOutputUnconfirmed.store(true);
  if (!Request(on ? "ZB811" : "ZB800", false))
    return false;
  m_bOutputUnconfirmed.store(false);
  return true;
}

bool CHalvexExtLinkTS::StartContinuousMeasurement()
{
  // The result is ignored here: the tracking command below decides, and records of an unconfirmed
  // switch are still acknowledged.
  SwitchMeasurementOutput(true);
  StationClock().Sleep(m_linkWaits.ContinuousPause);
  if (Request(GetCommsType() == SerialRemote ? "F103" : "C66", false))
    return true;
  ::MessageBeep(MB_ICONHAND);
  return false;
}

// `start` is the beginning of the whole sequence, so the loops that call this share one time
// limit.
bool CHalvexExtLinkTS::MayGoOn(DWORD start)
{
  return !Cancelled() && MainPortOpen() && StationClock().TickCount() - start < m_linkWaits.TrackReadLimit;
}

// Works in two stages. A first "C12" may bring the distance at once; if it does not and automatic
// lock is on, the angles are read until the tracking state allows a second "C12". If tracking was
// off at the start, several of the early exits also switch it off again.
bool CHalvexExtLinkTS::TrackAndReadHVD(TS_Measurement& m, TS_EDMLevel)
{
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  const bool wasTracking = m_bTrackingActive.load();
  m.flags = 0;
  const bool remote = GetCommsType() == SerialRemote;
  // A search is started only when nothing tracks yet and the link is not a serial remote.
  if (!remote && !wasTracking) {
    StopFastPositioning();
    if (AutoLockOnMeasure() && !ReflectorlessMode()) {
      const bool longWait = ReflectorType() == 1 && IsMireloTS();
      if (!SetAutoTrackingMode(TS_AUTOTRACK_SEARCH, longWait ? 6000 : 3000)) {
        SetAutoTrackingMode(TS_AUTOTRACK_OFF, 3000);
        // With reflector type 1 on an IsMireloTS station the measurement goes on even after a
        // failed search; in other cases it ends here.
        if (!longWait)
          return false;
      }
    }
  }
  ClearReply();
  clock.Sleep(m_linkWaits.MeasurePause);
  if (GetCommsType() == SerialExternal) {
    // The pauses add up: an external link without reflector waits for both.
    if (ReflectorlessMode())
      clock.Sleep(m_linkWaits.ReflectorlessPause);
    clock.Sleep(m_linkWaits.ExternalPause);
  }
  std::string reply;
  if (!Request("C12", true, &reply))
    return false;
  // An answer of the right shape that cannot be parsed ends the measurement. One of another shape
  // falls through to the second stage.
  if (reply.size() == 35 && reply[0] == 'Q') {
    const auto r = extlink::ParseC12Answer(reply);
    if (!r)
      return false;
    StoreReading(*r, m);
    ApplyBattery(static_cast<char>(r->battery ? '0' + r->battery : 0), false);
    if (m.HasDistance())
      return true;
  }
  // The second stage depends on a lock, so without automatic lock there is nothing to wait for.
  if (!AutoLockOnMeasure())
    return false;
  // Tracking is switched off only if it was off when this call began; tracking started by the user
  // is left running.
  if (!wasTracking && m.status == '2') {
    SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
    return false;
  }
  // The waits below end on the cancel flag, a closed port or the bound of the whole sequence:
  // an instrument that never reaches the state must not hold the caller for ever.
  bool anglesRead = ReadAngles(m);
  if (!wasTracking && m.status == '2') {
    SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
    return false;
  }
  clock.Sleep(m_linkWaits.AnglesPause);
  // Leaves once an angle reading has succeeded and the state is no longer '3', or when MayGoOn
  // refuses.
  while (!anglesRead || m.status == '3') {
    if (!MayGoOn(start))
      return false;
    anglesRead = ReadAngles(m);
    clock.Sleep(m_linkWaits.AnglesRepeat);
  }
  if (!wasTracking && (m.status == '3' || m.status == '2')) {
    SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
    return false;
  }
  // Without a reflector there is no lock to wait for, so a pause takes the place of the loop.
  if (ReflectorlessMode()) {
    clock.Sleep(IsMireloTS() ? 250 : m_linkWaits.ReflectorlessPause);
  } else {
    while (m.status != '1') {
      // State '0', or no state at all, ends the wait at once. A failed angle reading keeps the
      // previous state, so the loop then runs on until MayGoOn refuses.
      if (m.status == '0' || m.status == 0 || !MayGoOn(start))
        return false;
      clock.Sleep(m_linkWaits.LockPause);
      ReadAngles(m);
      clock.Sleep(m_linkWaits.AnglesPause);
    }
  }
  // The first answer had no distance; this reading must bring one, or the call fails.
  if (!Request("C12", true, &reply))
    return false;
  const auto r = extlink::ParseC12Answer(reply);
  if (!r)
    return false;
  StoreReading(*r, m);
  return m.HasDistance();
}

// --- Connection test ---

bool CHalvexExtLinkTS::SendRaw(const std::string& text)
{
  // Puts the text into the command buffer unframed, so callers supply STX and checksum themselves.
  // Text beyond the buffer is cut.
  std::lock_guard<std::recursive_mutex> hold(m_requestLock);
  const size_t n = std::min(text.size(), sizeof m_szCommand - 1);
  std::memcpy(m_szCommand, text.data(), n);
  m_szCommand[n] = 0;
  return SendCommandString();
}

// Each link type has its own way to reach the instrument. The serial remote must get an
// acknowledgement and then a lock; the Quillon modem must get a settled "O" answer. That modem and
// the remaining types then share the request test at the end.
bool CHalvexExtLinkTS::PingConnection()
{
  ClearCancelUnlessConnecting();
  const CStationClock& clock = StationClock();
  auto progress = [&] { NotifyAll(PSM_RADIO_LINK_STATE, 0, 0); };
  const CommsType type = GetCommsType();
  bool result = false;
  if (type == SerialRemote) {
    // The terminators are set to 0 before the raw texts go out, which already hold their own
    // checksum.
    m_wTerminators.store(0);
    int attempts = 0;
    for (;;) {
      progress();
      ClearReply();
      // "93" is the checksum of "Kt": 2 + 75 + 116 = 193, modulo 100.
      SendRaw(std::string(1, tsformat::kSTX) + "Kt93");
      clock.Sleep(m_linkWaits.PingAnswer);
      if (extlink::IsRCAck(ReplyText()))
        break;
      clock.Sleep(m_linkWaits.PingRetry);
      // The fifth attempt without an acknowledgement gives up.
      if (++attempts > 4)
        return false;
    }
    for (;;) {
      progress();
      if (Cancelled())
        return false;
      ClearReply();
      SendRaw(std::string(1, tsformat::kSTX) + "O81");
      clock.Sleep(m_linkWaits.PingAnswer);
      const std::string answer = ReplyText();
      // Answers that start STX 'O' '0' are acknowledged, whatever digit follows.
      if (answer.size() >= 3 && answer[0] == tsformat::kSTX && answer[1] == 'O' && answer[2] == '0')
        SendRaw(std::string{tsformat::kSTX, tsformat::kACK} + "08");
      // Index 3 is the second digit after 'O', since STX is still in front. STX "O02" therefore
      // ends the wait, the same code that GetQuicklockStatus reports as done.
      if (answer.size() >= 4 && answer[3] == '2')
        break;
      clock.Sleep(m_linkWaits.PingLockRetry);
      // The count goes on from the first loop, so attempts used up there shorten this one.
      if (++attempts > 29)
        return false;
    }
    progress();
    result = Request("ZBA0", false);
    progress();
    return result;
  }
  if (type == SerialQuillonModem) {
    m_wTerminators.store(0);
    bool reached = false;
    // At most 30 polls. Answers here have been through CleanRCAnswer, so 'O' is at index 0 and the
    // deciding digit at index 2, one place lower than on the serial remote.
    for (int pass = 0; pass < 30 && !reached; ++pass) {
      progress();
      if (Cancelled())
        return false;
      std::string answer;
      SendRadioCommand("O", &answer);
      clock.Sleep(m_linkWaits.PingAnswer);
      if (!answer.empty() && answer[0] == 'O' && answer.size() >= 3 && (answer[2] == '2' || answer[2] == '0'))
        reached = true;
      else if (!answer.empty() && answer[0] == 'O')
        SendRadioCommand(std::string(1, tsformat::kACK), nullptr, false);
      else if (!answer.empty())
        Request("N", false);
    }
    if (!reached)
      return false;
    SendRadioCommand(std::string(1, tsformat::kACK), nullptr, false);
  }
  progress();
  result = Request("ZBA0", false);
  if (!result) {
    progress();
    // Recovery in steps: stop the instrument and try "ZP1+00"; if "N" is refused, send "C4A0"
    // without waiting for a reply and try again; if that fails too, stop both axes and try a last
    // time.
    if (Request("N", false)) {
      result = Request("ZP1+00", false);
    } else {
      const std::string wake = tsformat::Frame("C4A0", true, m_wTerminators.load());
      if (WriteString(wake.data(), static_cast<unsigned long>(wake.size())))
        result = Request("ZP1+00", false);
      if (!result) {
        Request("T1B+000", false);
        Request("T1A+000", false);
        result = Request("ZP1+00", false);
      }
    }
  }
  progress();
  return result;
}

// --- Reflector ---

bool CHalvexExtLinkTS::SetReflectorType(int type, double constant, bool save)
{
  if (!IsMireloTS())
    return true;
  // A station that is not IsMireloTS reports success above without any command being sent.
  if (!CanChangeReflectorType()) {
    // Only the prism constant can change: the automatic-positioning station's command.
    CHalvexZinvorel::SetPrismConstant(constant, save);
    return true;
  }
  // GEO_UNSET asks for the present constant; if that is unset too, 0 is used.
  const double use = constant == GEO_UNSET ? PrismConstant() : constant;
  const auto command = extlink::ReflectorTypeCommand(type, use == GEO_UNSET ? 0.0 : use);
  if (!command)
    return true;
  // When the type is refused the constant alone is still passed on, but the call reports failure.
  if (!Request(*command, false)) {
    CHalvexZinvorel::SetPrismConstant(constant, save);
    return false;
  }
  // Without `save` the instrument is changed while the remembered type and constant stay; the
  // reflectorless flag below follows the instrument either way.
  if (save) {
    m_prism.SetConstant(use == GEO_UNSET ? 0.0 : use);
    m_nReflectorType.store(type);
  }
  m_bReflectorless.store(type == 2);
  StationClock().Sleep(m_linkWaits.ReflectorSettle);
  return true;
}

bool CHalvexExtLinkTS::GetReflectorType()
{
  // Where the type cannot be asked for, this returns true and the stored type stays as it was.
  if (!IsMireloTS() || !CanChangeReflectorType())
    return true;
  std::string reply;
  if (!Request("ZP4", true, &reply))
    return false;
  const auto type = extlink::ParseReflectorType(reply);
  if (!type)
    return false;
  m_nReflectorType.store(*type);
  return true;
}

bool CHalvexExtLinkTS::GetPrismConstant(double* constant)
{
  // The pause comes before the query. On failure the caller's value is not written, and a null
  // pointer is allowed.
  StationClock().Sleep(m_linkWaits.PrismPause);
  std::string reply;
  if (!Request("ZP2", true, &reply))
    return false;
  ProgressConnection(6);
  const auto value = extlink::ParsePrismConstantAnswer(reply);
  if (!value)
    return false;
  if (constant)
    *constant = *value;
  return true;
}

bool CHalvexExtLinkTS::SetReflectorlessMode(bool on)
{
  StopFastPositioning();
  // Leaving reflectorless mode restores the remembered reflector type, after asking the instrument
  // if none is known. Type 2 is itself reflectorless, so it cannot be restored; in that case, or
  // after a refusal, "ZBA0" is sent instead.
  if (!on && IsMireloTS()) {
    if (m_nReflectorType.load() == TS_INT_UNSET)
      GetReflectorType();
    if (m_nReflectorType.load() != 2 && SetReflectorType(m_nReflectorType.load(), PrismConstant(), true)) {
      m_bReflectorless.store(false);
      return true;
    }
  }
  if (!Request(on ? "ZBA1" : "ZBA0", false))
    return false;
  m_bReflectorless.store(on);
  return true;
}

// --- Radio modem ---

bool CHalvexExtLinkTS::SetRadioRegistersToDefaults(unsigned long baud)
{
  // One operation of several exchanges holds the request lock throughout, so that a command of
  // another thread never lands between its writes.
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  if (!MainPortOpen())
    return false;
  for (const std::string& command : extlink::RegisterDefaultCommands(baud, m_settings.languageCode)) {
    std::string answer;
    if (!SendRadioCommand(command, &answer))
      return false;
    // A register counts as written when the answer contains "P0". The first failure ends the call,
    // and registers written before it keep their new values.
    if (answer.empty() || !Contains(answer, "P0"))
      return false;
  }
  return true;
}

bool CHalvexExtLinkTS::SetRadioChannel(int channel)
{
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  if (!MainPortOpen())
    return false;
  std::string answer;
  if (!SendRadioCommand(extlink::ChannelCommand(channel), &answer) || answer.empty())
    return false;
  // The unit behind this modem takes the channel in one command, so an answer that is not empty is
  // enough.
  if (IsQuillonModem())
    return true;
  if (!Contains(answer, "P0"))
    return false;
  // A plain modem needs a second register. Channel 14 puts 0E in register 2 and 04 in register 6,
  // and both answers must contain "P0". The port can be taken here because SendRadioCommand has
  // already released it.
  PortHold port(m_mainPort);
  if (!WriteMainLocked(extlink::ChannelHighCommand(channel)))
    return false;
  std::string high;
  return ReadUntilLF(high, kRadioBuffer, false) && Contains(high, "P0");
}

bool CHalvexExtLinkTS::GetRadioVersionInfo(wchar_t* text, int size)
{
  // `size` counts wide characters including the terminating zero, so a buffer of 65 holds 64.
  if (!MainPortOpen() || !text || size <= 0)
    return false;
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  if (m_settings.handheldModel == 6)
    StationClock().Sleep(m_linkWaits.ModemVersionPause);
  std::string answer;
  if (!SendRadioCommand("@VER\r\n", &answer))
    return false;
  const auto version = extlink::ParseRadioVersion(answer);
  const bool plain = Contains(answer, "Program Version");
  // The unit's answer and every answer that is no version are acknowledged.
  if (!plain)
    SendRadioCommand(std::string(1, tsformat::kACK), nullptr, false);
  // An answer that is no version is still copied out for display, while the result is false.
  const std::string shown = version ? *version : answer;
  const size_t n = std::min(shown.size(), static_cast<size_t>(size - 1));
  // Widened through unsigned char, so a byte above 0x7F stays below 256.
  for (size_t i = 0; i < n; ++i)
    text[i] = static_cast<unsigned char>(shown[i]);
  text[n] = 0;
  return version.has_value();
}

bool CHalvexExtLinkTS::CheckRadioVersion()
{
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  PortHold port(m_mainPort);
  // Written plainly, without the translation for a remote-controller link. Up to ten lines are
  // read, because other output may come before the version line.
  if (!WriteMainLocked("@VER\r\n"))
    return false;
  for (int i = 0; i < 10; ++i) {
    std::string line;
    if (!ReadUntilLF(line, kRadioBuffer, false))
      return false;
    if (Contains(line, "Program Version"))
      return true;
  }
  return false;
}

bool CHalvexExtLinkTS::StartRadioConnectionTest()
{
  bool ok = false;
  {
    // The read thread is told to leave the port to the test output (until the reset) before the
    // test starts, so that it does not take the modem's first answer: a read it began before the
    // pause ends before the test is written, and it reads no more.
    const bool paused = m_bReadingPaused.exchange(true);
    {
      std::lock_guard<CLinkLock> settled(m_mainPort.read);
    }
    std::lock_guard<std::mutex> port(m_mainPort.write);
    ok = WriteMainLocked("@DI2\r\n");
    if (ok)
      m_bRadioTestMode.store(true);
    else
      m_bReadingPaused.store(paused);
  }
  // Outside the block above because the transmission command takes the port's write lock again,
  // and that lock cannot be taken twice.
  if (ok)
    EnableRadioTransmission(true);
  return ok;
}

bool CHalvexExtLinkTS::EnableRadioTransmission(bool on)
{
  if (!MainPortOpen())
    return false;
  // No answer is read, so the result says that the command was written, not that the modem obeyed.
  return SendRadioCommand(on ? "@RON\r\n" : "@ROF\r\n", nullptr, false);
}

int CHalvexExtLinkTS::GetRadioTestOutput(wchar_t* text, int size)
{
  // One place is needed for the terminating zero, so a size of 1 could hold no output.
  if (!text || size <= 1)
    return 0;
  PortHold port(m_mainPort);
  if (!m_pComms || !m_pComms->CommsIsOpen())
    return 0;
  // One read of what came within the read time-out, however much the buffer could hold.
  COMMTIMEOUTS timeOuts{0, 0, m_linkWaits.RadioTestRead, 0, 0};
  m_pComms->SetCommTimeOuts(timeOuts);
  std::string bytes(static_cast<size_t>(size - 1), '\0');
  DWORD got = 0;
  if (!m_pComms->ReadBytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<DWORD>(size - 1), &got,
                           static_cast<int>(m_linkWaits.RadioTestRead)))
    got = 0;
  for (DWORD i = 0; i < got; ++i)
    text[i] = static_cast<unsigned char>(bytes[i]);
  text[got] = 0;
  return static_cast<int>(got);
}

bool CHalvexExtLinkTS::ResetRadio(bool)
{
  // The flags are cleared before the port is tested, so the read thread is released even when the
  // port is closed.
  m_bRadioTestMode.store(false);
  m_bReadingPaused.store(false);
  if (!MainPortOpen())
    return false;
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  // Each attempt writes the language register before the reset, and a missing answer to the first
  // skips the second. Success needs "P0" from "@RST"; then the modem gets time to restart and its
  // transmission is switched off.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::string language;
    if (!RawExchange(extlink::ResetLanguageCommand(m_settings.languageCode), language))
      continue;
    std::string reset;
    if (RawExchange("@RST\r\n", reset) && Contains(reset, "P0")) {
      StationClock().Sleep(m_linkWaits.ResetSettle);
      EnableRadioTransmission(false);
      return true;
    }
  }
  return false;
}

bool CHalvexExtLinkTS::RawExchange(const std::string& command, std::string& answer)
{
  // Sends the text as it is, without translation for a remote-controller link. The port is held
  // over write and answer, and an empty answer counts as failure.
  PortHold port(m_mainPort);
  answer.clear();
  return WriteMainLocked(command) && ReadUntilLF(answer, kRadioBuffer, false) && !answer.empty();
}

bool CHalvexExtLinkTS::IsConnectedToRadio() { return MainPortOpen(); }

bool CHalvexExtLinkTS::DisconnectFromRadio()
{
  // The link name is read before the port is closed and decides afterwards which displays change.
  const CString link = PortString();
  {
    PortHold port(m_mainPort);
    if (m_pComms)
      m_pComms->CommsClose();
  }
  const bool radio = IsQuillonModem() || link == L"Serial Radio";
  if (radio)
    m_bRadioLinkUp.store(false);
  WithButton([radio](CTSElevationControlButton& b) {
    if (radio)
      b.UpdateRadioLink(false);
    b.UpdateCommsStatus(false);
  });
  SetCommsState(COMMS_DISCONNECTED);
  m_bFastPositioning.store(false);
  m_bPositionValid.store(false);
  return true;
}

bool CHalvexExtLinkTS::QueryVersion()
{
  // Room for 64 characters and the zero; the text itself is discarded.
  wchar_t text[65] = {};
  return GetRadioVersionInfo(text, 65);
}

bool CHalvexExtLinkTS::ReopenMainPort(int port)
{
  // Windows reads these as no interval limit, 5 ms for each requested byte and a constant on top.
  // A chunk of 5 bytes may therefore take ReadChunk plus 25 ms.
  COMMTIMEOUTS timeOuts{0, 5, m_linkWaits.ReadChunk, 0, 0};
  // The change may replace the transport.
  TransportHold hold(*this);
  if (!m_pComms)
    return false;
  XMLComms comms = m_pComms->GetParameters();
  // A negative port keeps the present parameters. Otherwise the port is set to 8 data bits, no
  // parity (0) and one stop bit (0).
  if (port >= 0) {
    comms.ComPortNum = static_cast<BYTE>(port);
    comms.DataBits = 8;
    comms.Parity = 0;
    comms.StopBits = 0;
    comms.UseRTS = false;
  }
  bool reopen = false;
  CCommsAbstractionLayer::ChangeCommsObject(comms, &m_pComms, reopen);
  // Tested again because the change may have replaced the transport through the pointer.
  if (!m_pComms)
    return false;
  // Closed first so that CommsOpen below starts from a closed port with the new time-outs already
  // given.
  m_pComms->CommsClose();
  m_pComms->SetCommTimeOuts(timeOuts);
  const bool open = m_pComms->CommsOpen();
  if (!open)
    m_pComms->PurgeTXRX();
  return open;
}

bool CHalvexExtLinkTS::ConnectToRadio(wchar_t* const, unsigned long, bool retry)
{
  // A Quillon modem that is open and still answers the version query is left as it is.
  if (MainPortOpen() && IsQuillonModem() && QueryVersion())
    return true;
  // The port object is replaced below: the station's threads, which read through it, stop first.
  CloseRCComms();
  if (m_pReadThread || m_pEventThread)
    CTotalStation::CloseComms();
  {
    PortHold port(m_mainPort);
    if (m_pComms)
      m_pComms->CommsClose();
  }
  // The port name and speed of the signature are unnamed and have no effect: the internal radio
  // port is used, or the present one for a Quillon modem.
  const int port = IsQuillonModem() ? -1 : InternalRadioPort();
  if (ReopenMainPort(port) && QueryVersion())
    return true;
  // With `retry`, up to ten more openings follow the first, each tested by a version query.
  for (int attempt = 0; retry && attempt < 10; ++attempt)
    if (ReopenMainPort(port) && QueryVersion())
      return true;
  return false;
}

bool CHalvexExtLinkTS::EstablishSerialConnection()
{
  // A port that is already open is accepted without a probe.
  if (MainPortOpen())
    return true;
  if (!m_pComms)
    return false;
  COMMTIMEOUTS timeOuts{0, 5, m_linkWaits.ReadChunk, 0, 0};
  m_pComms->SetCommTimeOuts(timeOuts);
  bool opened = false;
  int wraps = 0;
  // A transport whose cycle never reports its end (a link type without a transport of its own)
  // stops after as many openings as five cycles of a port's whole rate table take.
  constexpr int kOpenings = 5 * static_cast<int>(std::tuple_size_v<decltype(XMLComms::BaudRate)>) + 1;
  // Each pass opens the port with the next settings and asks for the modem's version. The loop
  // ends at the first version line, after five complete cycles, or at the bound on openings.
  for (int opening = 0; wraps < 5 && opening < kOpenings; ++opening) {
    const bool first = opening == 0;
    bool wrapped = false;
    {
      // The hold ends before CheckRadioVersion, which takes the port for itself.
      PortHold port(m_mainPort);
      opened = m_pComms->CycleComms(wrapped, first);
    }
    if (wrapped)
      ++wraps;
    if (opened && CheckRadioVersion())
      break;
  }
  m_wTerminators.store(0);
  return opened;
}

// --- Remote-controller unit and quick lock ---

bool CHalvexExtLinkTS::SetVesbrikSensitivity(int value)
{
  if (value != 0 && value != 1)
    return false;
  if (!MainPortOpen())
    return false;
  // Write and read-back stay together under the request lock; the setting counts only when the
  // unit reports the same value.
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  std::string answer;
  if (!SendRadioCommand("I0" + std::to_string(value), &answer) || answer.empty())
    return false;
  int read = 0;
  return GetVesbrikSensitivity(read, false) && read == value;
}

bool CHalvexExtLinkTS::SetVesbrikChannel(int channel)
{
  if (!MainPortOpen())
    return false;
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  std::string answer;
  // The number goes out without padding: channel 7 is "V07" and channel 12 is "V012". The channel
  // is then read back and compared.
  if (!SendRadioCommand("V0" + std::to_string(channel), &answer) || answer.empty())
    return false;
  int read = 0;
  return GetVesbrikChannel(read, false) && read == channel;
}

// Sends the query and lets `again` judge the answer, repeating while it returns true and the limit
// allows. Reaching the limit also returns true, so callers must check whether they got a value.
bool CHalvexExtLinkTS::RepeatedRadioQuery(const std::string& command, bool purge,
                                          const std::function<bool(const std::string&)>& again)
{
  if (!MainPortOpen())
    return false;
  std::lock_guard<std::recursive_mutex> request(m_requestLock);
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  for (bool first = true;; first = false) {
    // Stale input is dropped before a repeat, not before the first query.
    if (!first && purge) {
      PortHold port(m_mainPort);
      if (m_pComms)
        m_pComms->PurgeRX();
    }
    std::string answer;
    if (!SendRadioCommand(command, &answer))
      return false;
    if (!again(answer) || clock.TickCount() - start >= m_linkWaits.ChannelLimit)
      return true;
  }
}

bool CHalvexExtLinkTS::UnitQuery(const char* command, int& value, bool purge, bool repeat,
                                 std::optional<int> (*parse)(std::string_view))
{
  // The unset value marks "nothing read" for the repeat test and for the result.
  value = TS_INT_UNSET;
  const bool answered = RepeatedRadioQuery(command, purge, [&](const std::string& answer) {
    if (const auto found = parse(answer)) {
      value = *found;
      // Sent after SendRadioCommand has returned, so the port is free again; the request lock is
      // recursive and still held.
      SendRadioCommand(std::string(1, tsformat::kACK), nullptr, false);
    }
    return repeat && value == TS_INT_UNSET;
  });
  return answered && value != TS_INT_UNSET;
}

bool CHalvexExtLinkTS::GetVesbrikChannel(int& channel, bool purge)
{
  // A single pass, unlike battery and sensitivity, which are asked again until they parse or time
  // runs out.
  return UnitQuery("V1", channel, purge, false, &extlink::ParseUnitChannel);
}

bool CHalvexExtLinkTS::GetVesbrikBatteryStatus(int& level, bool purge)
{
  return UnitQuery("T", level, purge, true, &extlink::ParseUnitBattery);
}

bool CHalvexExtLinkTS::GetVesbrikSensitivity(int& value, bool purge)
{
  return UnitQuery("I1", value, purge, true, &extlink::ParseUnitSensitivity);
}

bool CHalvexExtLinkTS::GetRadioChannel(int& channel, bool purge)
{
  // 0 stands for no channel, so an answer that reads as channel 0 also gives false.
  channel = 0;
  const bool rc = IsRCRadioLink();
  const bool answered = RepeatedRadioQuery("@REG02\r\n", purge, [&](const std::string& answer) {
    if (const auto found = extlink::ParseRadioChannel(answer, rc)) {
      channel = *found;
      if (rc)
        SendRadioCommand(std::string(1, tsformat::kACK), nullptr, false);
    }
    // Only an instrument's answer in the way ("Q+") makes another pass worth while.
    return Contains(answer, "Q+");
  });
  return answered && channel != 0;
}

bool CHalvexExtLinkTS::GetRadioAndVesbrikChannel(int& radio, int& unit, bool purge)
{
  // On other links `unit` is left as the caller set it. A failed unit query ends the call before
  // the radio is asked.
  if (IsQuillonModem() && !GetVesbrikChannel(unit, purge))
    return false;
  return GetRadioChannel(radio, purge);
}

bool CHalvexExtLinkTS::PressVesbrikButtons(int button)
{
  // The index is the button number: Quicklock presses 2, "Kt". The range test below must follow
  // the length of this table.
  static const char* const kButtons[] = {"P", "Kn", "Kt", "Ki"};
  if (button < 0 || button > 3 || !MainPortOpen())
    return false;
  std::string answer;
  return SendRadioCommand(kButtons[button], &answer) && !answer.empty();
}

bool CHalvexExtLinkTS::RCPortPresent()
{
  // Tells whether the port object exists, not whether it is open: CloseRCComms closes the port but
  // keeps the object.
  std::lock_guard<std::mutex> hold(m_rcPort.write);
  return m_pRCComms != nullptr;
}

bool CHalvexExtLinkTS::OpenDaskoPort(int port)
{
  {
    std::lock_guard<std::mutex> hold(m_rcPort.write);
    // The same port already open is reused and only marked active.
    if (m_pRCComms && m_pRCComms->CommsIsOpen() && m_pRCComms->GetParameters().ComPortNum == port) {
      m_bRCInUse.store(true);
      return true;
    }
  }
  // The read thread leaves the remote-controller port alone while it is not active; a read
  // already under way is woken by the close and waited for before the port is deleted.
  m_bRCInUse.store(false);
  DeleteRCPort();
  XMLComms comms;
  comms.ConnectionType = CSerialComms::StaticIdentifier();
  comms.ComPortNum = static_cast<BYTE>(port);
  // The rate table is emptied before its first entry is set, which leaves a single rate: 4800 for
  // ports 6 and 7, 9600 for the others.
  comms.BaudRate = {};
  comms.BaudRate[0] = port == 6 || port == 7 ? 4800 : 9600;
  comms.DataBits = 8;
  bool open = false;
  {
    // Published whole: no read or write sees the new port before it is opened.
    PortHold hold(m_rcPort);
    delete m_pRCComms; // one another swap put here meanwhile
    m_pRCComms = new CSerialComms(comms);
    open = m_pRCComms->CommsOpen();
  }
  // Marked active only after a successful open, so the read thread does not turn to a port that
  // failed.
  if (open)
    m_bRCInUse.store(true);
  if (CLogFile* log = m_pLog.load())
    log->SBText("Opened another port", 1);
  return open;
}

// Three ways to the same key command: a button press over the modem, a controller frame on the
// main port, or a frame on the separate port opened here. GetQuicklockStatus then follows the
// progress.
bool CHalvexExtLinkTS::Quicklock(int port)
{
  StopFastPositioning();
  // A cancel left from an earlier run would otherwise stop this one at its first status query.
  m_bQuicklockCancel.store(false);
  if (IsMireloTS())
    return PressVesbrikButtons(2);
  if (IsQuillonModem())
    return RCRequest("Kt", false);
  Request("ZRC000000", false);
  if (!OpenDaskoPort(port))
    return false;
  // The separate port must acknowledge; if it does not, it is marked inactive again.
  if (!RCRequest("Kt", true)) {
    m_bRCInUse.store(false);
    return false;
  }
  return true;
}

TS_QuickLockReturn CHalvexExtLinkTS::GetQuicklockStatus()
{
  // The exchange reads and clears the cancel in one step, so one cancel is reported once.
  if (m_bQuicklockCancel.exchange(false)) {
    m_bRCInUse.store(false);
    return TS_QUICKLOCK_STOPPED;
  }
  // Sent without waiting for an acknowledgement: the answer is picked up from the reply after the
  // pause.
  if (!RCRequest("O", false)) {
    m_bRCInUse.store(false);
    return TS_QUICKLOCK_NONE;
  }
  StationClock().Sleep(m_linkWaits.QuicklockPoll);
  const std::string answer = ReplyText();
  // RCRequest clears the reply, so the answer is copied before this is called.
  auto acknowledge = [&] { RCRequest(std::string(1, tsformat::kACK), false); };
  // "O02" and "O12" end the search with a lock; "O00", "O10" and "QR00" end it with a call for
  // another try. Both groups release the second port. "O01" and "O11" are acknowledged and the
  // search runs on, as it does for an empty or unknown answer.
  if (Contains(answer, "O02") || Contains(answer, "O12")) {
    acknowledge();
    m_bRCInUse.store(false);
    return TS_QUICKLOCK_DONE;
  }
  if (Contains(answer, "O00") || Contains(answer, "O10") || Contains(answer, "QR00")) {
    acknowledge();
    m_bRCInUse.store(false);
    return TS_QUICKLOCK_RETRY;
  }
  if (Contains(answer, "O01") || Contains(answer, "O11"))
    acknowledge();
  return TS_QUICKLOCK_RUNNING;
}

bool CHalvexExtLinkTS::CancelQuicklock()
{
  // Set before the key is sent, so the next GetQuicklockStatus reports the stop even if the
  // command fails.
  m_bQuicklockCancel.store(true);
  if (m_bRCInUse.load() || IsQuillonModem())
    return RCRequest("Kn", true);
  if (IsMireloTS() && MainPortOpen()) {
    std::string answer;
    return SendRadioCommand("Kn", &answer) && !answer.empty();
  }
  return false;
}

void CHalvexExtLinkTS::CloseRCComms()
{
  // The port object is kept after closing. OpenDaskoPort deletes it before it creates another.
  std::lock_guard<std::mutex> hold(m_rcPort.write);
  if (m_pRCComms && m_pRCComms->CommsIsOpen()) {
    m_pRCComms->PurgeTXRX();
    m_pRCComms->CommsClose();
  }
  m_bRCInUse.store(false);
}

// --- Opening, closing, tracking on and off ---

bool CHalvexExtLinkTS::OpenSensorComms(bool flag)
{
  const bool radioLink = IsQuillonModem() || PortString() == L"Serial Radio";
  // With this modem already connected, the displays are brought up to date and the opening
  // sequence is skipped.
  if (IsQuillonModem() && CommsConnected()) {
    m_bRadioLinkUp.store(true);
    WithButton([](CTSElevationControlButton& b) {
      b.UpdateRadioLink(true);
      b.UpdateCommsStatus(true);
    });
    return true;
  }
  // The robotic opening sequence, with this link's connection test, tracking mode, reflector and
  // settings (the automatic-positioning station's own sequence is for the direct instrument).
  const bool ok = CHalvexRoboticTS::OpenSensorComms(flag);
  // The radio indicators follow the result, so a failed opening also clears a link shown earlier.
  if (radioLink) {
    m_bRadioLinkUp.store(ok);
    WithButton([ok](CTSElevationControlButton& b) {
      b.UpdateRadioLink(ok);
      b.UpdateCommsStatus(ok);
    });
  }
  return ok;
}

bool CHalvexExtLinkTS::CloseComms()
{
  if (Connected()) {
    // If the stream cannot be stopped properly, its flags are cleared here so that the closed
    // station does not appear to track. A serial remote is also told to switch tracking off while
    // the port is still open.
    if (FastPositioningActive() && !StopFastPositioning()) {
      m_bTrackingActive.store(false);
      m_bSearchRequested.store(false);
      m_bTargetLocked.store(false);
      m_bStopping.store(false);
      if (GetCommsType() == SerialRemote)
        SetAutoTrackingMode(TS_AUTOTRACK_OFF, 0);
    }
  }
  ShowStopped();
  m_bStopping.store(false);
  // A closed link publishes no position.
  m_bPositionValid.store(false);
  return CTotalStation::CloseComms();
}

bool CHalvexExtLinkTS::StartFastPositioning()
{
  // A start made during a measurement keeps the earlier starting time.
  if (!m_bMeasuring.load())
    m_dwTrackingStart.store(StationClock().TickCount());
  // A stop sent earlier must not answer the records of this new start with "N".
  m_bStopping.store(false);
  // StopFastPositioning sets level 3 again after a confirmed stop.
  if (IsMireloTS())
    CHalvexZinvorel::SetEDMLevel(TS_EDM_LEVEL_2);
  return CHalvexRoboticTS::StartFastPositioning();
}

bool CHalvexExtLinkTS::StopFastPositioning()
{
  // Also false when there was nothing to stop, so CloseComms checks for active positioning before
  // it takes false as a failure.
  if (!Connected() || !m_bTrackingActive.load())
    return false;
  if (Request("N", false)) {
    // Set after "N" is accepted: records still on their way are then answered with "N" by
    // ExtractMeasurement.
    m_bStopping.store(true);
    StationClock().Sleep(m_linkWaits.StopSettle);
    if (!CHalvexRoboticTS::StopFastPositioning())
      return false;
    if (IsMireloTS())
      CHalvexZinvorel::SetEDMLevel(TS_EDM_LEVEL_3);
    return true;
  }
  if (MainPortNumber() == InternalRadioPort()) {
    // The handheld's own radio does not carry the acknowledgement back: stop here.
    m_bTrackingActive.store(false);
    m_bTargetLocked.store(false);
    m_bStopping.store(false);
    ShowStopped();
    return true;
  }
  ::MessageBeep(MB_ICONHAND);
  return false;
}

// --- Settings ---

bool CHalvexExtLinkTS::SetSearchWindow(double l1, double l2, double l3, double l4, bool single)
{
  // The limits are stored before the connection test, so they are kept when no instrument is
  // connected.
  m_dSearchLimitL.store(l1);
  m_dSearchLimitR.store(l2);
  m_dSearchLimitD.store(l3);
  m_dSearchLimitU.store(l4);
  m_bSearchSpiralGS.store(single);
  if (!Connected())
    return true;
  // "ZC30" / "ZC31", then the robotic station's range; the range decides.
  const TS_SearchMode pattern = single ? TS_SEARCH_SPIRAL : TS_SEARCH_OTHER;
  SetSearchPattern(pattern);
  return CHalvexRoboticTS::SetSearchRange(pattern, l3, l2);
}

bool CHalvexExtLinkTS::SetTilt(TS_TiltMode mode)
{
  const bool ok = CHalvexZinvorel::SetTilt(mode);
  // The pause follows a refused command as well.
  ModemSettle();
  return ok;
}

bool CHalvexExtLinkTS::SetUnits(TS_DistUnits distance, TS_AngleUnits angle, TS_ZeroVertical zero)
{
  // The settings are stored even without a connection, and the call then reports success. Angle
  // unit 1 is sent as 'g', 2 as 'm' and other values as 'd'.
  m_nDistanceUnitSetting = distance;
  m_nCommandAngleUnit.store(angle);
  m_nZeroVertical.store(zero);
  if (!Connected())
    return true;
  ModemSettle();
  return Request(extlink::UnitsCommand(static_cast<int>(angle)), false);
}

bool CHalvexExtLinkTS::SetTrackingSensitivity(int n)
{
  m_nTrackingSensitivity.store(n);
  if (!Connected())
    return true;
  const bool ok = Request(extlink::SensitivityCommand(n), false);
  // The serial remote has a wait of its own; ModemSettle would do nothing there.
  if (GetCommsType() == SerialRemote)
    StationClock().Sleep(m_linkWaits.RemoteSensitivity);
  else
    ModemSettle();
  return ok;
}

bool CHalvexExtLinkTS::SetTrackingSpeed(int n)
{
  const bool ok = CHalvexZinvorel::SetTrackingSpeed(n);
  ModemSettle();
  return ok;
}

bool CHalvexExtLinkTS::SetTrackingIndicator(bool on)
{
  if (!MainPortOpen())
    return true;
  const bool ok = Request(on ? "ZD51" : "ZD50", false);
  // Stored after confirmation only. With a closed port the call returns true and the stored value
  // stays.
  if (ok)
    m_bTrackingIndicator.store(on);
  StationClock().Sleep(m_linkWaits.IndicatorSettle);
  return ok;
}

// --- Turning the head ---

bool CHalvexExtLinkTS::StartRotating(bool second, bool positive, int speed)
{
  // Tracking is ended before the turn command is sent; the result is ignored because false may
  // just mean that nothing was tracking.
  StopFastPositioning();
  return Request(extlink::RotateCommand(second, positive, speed), false);
}

// The zero speed is written out, since RotateCommand would leave the digits away for speed 0.
bool CHalvexExtLinkTS::StopRotating(bool second) { return Request(second ? "T1B+000" : "T1A+000", false); }

// --- Radio set-up on the handheld's internal radio port ---

bool CHalvexExtLinkTS::IsRadioInitialised()
{
  // A modem link at any rate but 38400 counts as not initialised, and no test is run.
  if (GetCommsType() == SerialModem && (!m_pComms || m_pComms->CurrentSpeed() != 38400))
    return false;
  const CStationClock& clock = StationClock();
  const DWORD start = clock.TickCount();
  StartRadioConnectionTest();
  bool answered = false, connected = false;
  std::wstring output;
  while (clock.TickCount() - start <= m_linkWaits.RadioTestLimit) {
    wchar_t text[256] = {};
    if (GetRadioTestOutput(text, 256) > 0) {
      // Output is collected over several reads, so a marker split between two of them is still
      // found. "N7" ends the test without success; "P0" ends it as answered.
      output += text;
      if (output.find(L"N7") != std::wstring::npos)
        break;
      if (output.find(L"P0") != std::wstring::npos)
        answered = true;
      if (answered) {
        connected = output.find(L"Connect") != std::wstring::npos;
        break;
      }
    }
    clock.Sleep(m_linkWaits.RadioTestPoll);
  }
  // Runs on all ways out of the loop: it ends the test mode and lets the read thread use the port
  // again.
  ResetRadio(false);
  return connected || answered;
}

void CHalvexExtLinkTS::ReadAndCorrectChannel(int wanted, int& channel)
{
  int unit = 0;
  GetRadioAndVesbrikChannel(channel, unit, true);
  // A channel that could not be read stays 0 and is corrected too. With 25 wanted, out of range,
  // channel 1 is written.
  if (channel < 1 || channel > 20) {
    channel = wanted >= 1 && wanted <= 20 ? wanted : 1;
    SetRadioChannel(channel);
  }
}

bool CHalvexExtLinkTS::InitialiseRadio(int wanted)
{
  VU21WaitCursor wait;
  // The port names stand for the handheld's ports (the platform maps "COMn" to its device); the
  // connection itself always takes the handheld's internal radio port.
  wchar_t first[] = L"COM1:";
  wchar_t second[] = L"COM2:";
  wchar_t third[] = L"COM3:";
  // Used for the second connection attempt; the name differs for handheld model 6.
  wchar_t* const internal = m_settings.handheldModel == 6 ? second : third;
  int channel = 0;
  // If the radio answers, its channel is checked first and its state tested after that; the
  // defaults are written only when the test fails.
  if (ConnectToRadio(first, 38400, true)) {
    ReadAndCorrectChannel(wanted, channel);
    if (!IsRadioInitialised()) {
      SetRadioRegistersToDefaults(38400);
      ResetRadio(false);
      DisconnectFromRadio();
      if (ConnectToRadio(internal, 38400, true)) {
        // The defaults have overwritten register 2, so the channel read earlier is written again.
        SetRadioChannel(channel);
        ResetRadio(false);
      }
    }
    DisconnectFromRadio();
    return true;
  }
  // Without a first connection, defaults and reset are tried on whatever port is open; with none
  // they return at once. A second connection then corrects the channel.
  SetRadioRegistersToDefaults(38400);
  ResetRadio(false);
  DisconnectFromRadio();
  if (ConnectToRadio(internal, 38400, true)) {
    ReadAndCorrectChannel(wanted, channel);
    ResetRadio(false);
  }
  return false;
}
