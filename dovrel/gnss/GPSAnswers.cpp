// The receiver's answers: "RE" and "ER" text messages tagged with a command number. The polls
// that arrive without a command in flight (PPP state and report, the base position) are taken
// first; every other answer is read by the command in flight and signals its sender. An answer
// is interpreted, and the caller's slots and buffers written, only while its exchange waits and
// only when it carries that exchange's number: a late answer of an earlier command changes
// nothing but ends no wait.
#include "dovrel/gnss/GPS.h"

#include "platform/base/Sync.h"
#include "zentha/Ellipsoid.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

bool Contains(std::string_view text, std::string_view what)
{
  return text.find(what) != std::string_view::npos;
}

// The first `n` characters contain `what`.
bool HeadContains(std::string_view text, std::size_t n, std::string_view what)
{
  return Contains(text.substr(0, std::min(n, text.size())), what);
}

std::string_view SkipBlanks(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  return text;
}

// The decimal number at the start of `text` (after blanks; a leading '+' is allowed), as the
// C++ reader takes it.
std::from_chars_result ReadNumber(std::string_view text, double& value)
{
  const std::string_view t = SkipBlanks(text);
  const char* begin = t.data();
  if (!t.empty() && t.front() == '+')
    ++begin;
  return std::from_chars(begin, t.data() + t.size(), value);
}

// A decimal number at the start of `text` (after blanks); `used` is the count of characters
// read, 0 when none was.
double Number(std::string_view text, std::size_t* used = nullptr)
{
  double value = 0.0;
  const auto result = ReadNumber(text, value);
  if (used)
    *used = result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - text.data()) : 0;
  return result.ec == std::errc() ? value : 0.0;
}

// Whether a field read as `value` was "nan" or "inf" or lay beyond a double's range: such a field
// is no value of the receiver's, and what the driver held before stays.
bool NoValue(const std::from_chars_result& result, double value)
{
  return result.ec == std::errc::result_out_of_range || (result.ec == std::errc() && !std::isfinite(value));
}

// The number at the start of `text` as Number() reads it (0 when none is there), or false when
// it is no value.
bool FiniteNumber(std::string_view text, double& value)
{
  double read = 0.0;
  const auto result = ReadNumber(text, read);
  if (NoValue(result, read))
    return false;
  value = result.ec == std::errc() ? read : 0.0;
  return true;
}

int Integer(std::string_view text)
{
  const std::string_view t = SkipBlanks(text);
  int value = 0;
  const char* begin = t.data();
  if (!t.empty() && t.front() == '+')
    ++begin;
  std::from_chars(begin, t.data() + t.size(), value);
  return value;
}

// `count` numbers, the first starting at `text`, each further one one character after the end of
// the previous one; false when one is missing. `noValue`, when given, tells whether a field read
// up to there was no value (see NoValue).
bool Numbers(std::string_view text, int count, double* out, bool* noValue = nullptr)
{
  if (noValue)
    *noValue = false;
  for (int i = 0; i < count; ++i) {
    double value = 0.0;
    const auto result = ReadNumber(text, value);
    if (noValue && NoValue(result, value))
      *noValue = true;
    if (result.ec != std::errc()) {
      out[i] = 0.0;
      return false;
    }
    out[i] = value;
    text.remove_prefix(std::min(text.size(), static_cast<std::size_t>(result.ptr - text.data()) + 1));
  }
  return true;
}

std::string_view AfterBrace(std::string_view text)
{
  const std::size_t brace = text.find('{');
  return brace == std::string_view::npos ? std::string_view() : text.substr(brace + 1);
}

// Without its first and last characters (the quotes).
CString Unquoted(std::string_view text)
{
  text = SkipBlanks(text);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  if (text.size() < 2)
    return CString();
  const std::string inner(text.substr(1, text.size() - 2));
  return CString(inner.c_str());
}

CString Trimmed(std::string_view text)
{
  text = SkipBlanks(text);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return CString(std::string(text).c_str());
}

std::string_view SkipPercent(std::string_view text)
{
  while (!text.empty() && text.front() == '%')
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// A number of an answer as an integer of the driver: kept within the type's range (an answer is
// outside input; a conversion beyond the range would be undefined).
template <typename T> T Whole(double v)
{
  if (!std::isfinite(v))
    return T{0};
  const double low = static_cast<double>(std::numeric_limits<T>::min());
  const double high = static_cast<double>(std::numeric_limits<T>::max());
  return static_cast<T>(std::clamp(v, low, high));
}

constexpr std::size_t kMaxLogFiles = 4096;

double Clamp1(double v)
{
  return std::clamp(v, -1.0, 1.0);
}

// The receiver models, searched in this order; a later match overrides an earlier one.
struct ModelText {
  const char* Text;
  int Code;
};
constexpr ModelText kModels[] = {
    {"Wolvarne", 0},  {"Quellix", 3},  {"Nelvoda", 1},   {"Pavrosk", 2},    {"DREMO", 4},          {"BRASMUND_E", 5},
    {"Zandrel", 6},   {"Ustovin", 12}, {"Varnoc", 7},    {"Afrenta", 8},    {"Ibrast", 8},         {"Dembrol", 9},
    {"Kelbrun", 10},  {"Stremvo", 13}, {"Sulvane", 14},  {"Drosvel ", 14},  {"Eldrovan", 14},     {"Famrok", 19},
    {"Ostwin", 15},   {"Norbisk", 17}, {"Tulvare", 17},  {"Mardek", 16},    {"Lestrovan_OEM", 18}, {"Kormask", 20},
    {"Pontrel", 21},  {"Vimbrel", 21},
};

} // namespace

int JGPSReceiverTypeOfModel(std::string_view answer)
{
  const std::string_view head = answer.substr(0, std::min<std::size_t>(29, answer.size()));
  int code = 0;
  for (const ModelText& model : kModels)
    if (Contains(head, model.Text))
      code = model.Code;
  return code;
}

void CGPS::SignalAnswer(DWORD id, DWORD type)
{
  m_response.store((std::uint64_t{id} << 32) | type);
  ::SetEvent(m_hResponseEvent);
}

void CGPS::PPPCountUp()
{
  const bool wasConnected = m_nPPPState.load() == 4;
  const int counter = std::min(m_nPPPCounter.load() + 1, 3);
  m_nPPPCounter.store(counter);
  if (counter == 3)
    m_nPPPState.store(4);
  if (wasConnected)
    return;
  NotifyAll(counter == 3 ? PSM_PPP_CONNECTED : PSM_PPP_STATE_CHANGED, 0, 0);
}

void CGPS::PPPCountDown()
{
  const bool wasConnected = m_nPPPState.load() == 4;
  const int counter = std::max(m_nPPPCounter.load() - 1, 0);
  m_nPPPCounter.store(counter);
  if (wasConnected)
    return;
  if (counter == 0)
    m_nPPPState.store(2);
  NotifyAll(PSM_PPP_STATE_CHANGED, 0, 0);
}

void CGPS::HandlePollAnswers(const std::string& text, bool& handled, const JGPSMessage& m)
{
  handled = false;
  if ((Contains(text, "%PPP_STATE%") || Contains(text, "%08D%")) && m_bPPPOverModem) {
    handled = true;
    const bool wasConnected = m_nPPPState.load() == 4;
    if (Contains(text, "connected") && !Contains(text, "disconnected") && !Contains(text, "connecting"))
      PPPCountUp();
    else if (Contains(text, "connecting"))
      PPPCountDown();
    else if (!wasConnected)
      m_nPPPState.store(0);
    return;
  }
  if ((Contains(text, "%PPP_REPORT%") || Contains(text, "%08E%")) && m_bPPPProfile) {
    handled = true;
    if (Contains(text, "M121#") || Contains(text, "M204#") || Contains(text, "PPP connected"))
      PPPCountUp();
    else if (Contains(text, "M122#") || Contains(text, "M203#") || Contains(text, "PPP disconnected"))
      m_nPPPState.store(0);
    else
      PPPCountDown();
    return;
  }
  if (Contains(text, "%REF_POS%")) {
    handled = true;
    Trace(m.ChecksumGood ? "REF_POS checksum OK\r\n" : "REF_POS checksum bad\r\n");
    const std::string_view t(text);
    const std::size_t brace = t.find('{');
    const std::size_t comma = brace == std::string_view::npos ? brace : t.find(',', brace);
    double xyz[3];
    if (comma == std::string_view::npos || !Numbers(t.substr(comma + 1), 3, xyz) ||
        t.find('}', comma) == std::string_view::npos)
      return;
    const geo_vector v{xyz[0], xyz[1], xyz[2]};
    geo_llh base{};
    if (_xyz2llh(&v, &base, 5e-11) != 0) {
      std::lock_guard lock(m_csPosition);
      m_basePosition = base;
    }
    char line[96];
    std::snprintf(line, sizeof line, "%0.3f, %0.3f, %0.3f\r\n", base.lat, base.lon, base.height);
    Trace(line);
  }
}

void CGPS::HandleAnswer(const JGPSMessage& m)
{
  const DWORD id = m.ResponseID >= 0 ? static_cast<DWORD>(m.ResponseID) : 0xFFFFFFFF;
  if (m.Type == JGPS_ResponseER) {
    std::lock_guard lock(m_answerLock);
    if (!m_bAwaitingAnswer)
      return;
    SignalAnswer(id, JGPS_ErrorResponse);
    return;
  }
  if (!m.Body)
    return;
  const std::string whole(reinterpret_cast<const char*>(m.Body), m.Received);
  bool handled = false;
  HandlePollAnswers(whole, handled, m);
  if (!handled)
    HandleCommandAnswer(std::string(m.Text), m);
}

void CGPS::HandleCommandAnswer(const std::string& answer, const JGPSMessage& m)
{
  const DWORD id = m.ResponseID >= 0 ? static_cast<DWORD>(m.ResponseID) : 0xFFFFFFFF;
  std::lock_guard lock(m_answerLock);
  if (!m_bAwaitingAnswer)
    return; // nothing waits: an answer after its exchange ended changes nothing
  const jgps_CommandType command = m_dwCommandID;
  if (command != JGPS_UnknownCommand && id != command) {
    // Another command's answer: its sender is gone; this one keeps waiting.
    SignalAnswer(id, JGPS_ResponseRE);
    return;
  }
  JCommandParameters& slots = *m_pParams;
  const std::string_view text(answer);

  // The free-text commands copy the answer into the caller's buffer.
  static constexpr jgps_CommandType kGeneric[] = {0x011, 0x062, 0x06A, 0x077, 0x091, 0x092, 0x095, 0x0BB, 0x0CE,
                                                  0x0CF, 0x0F9, 0x10F, 0x110, 0x111, 0x116, 0x11C, 0x1DE, 0x1DF,
                                                  0x1E0, 0x1E1, 0x1E2};
  if (command == JGPS_UnknownCommand || command > JGPS_UnknownCommand ||
      std::find(std::begin(kGeneric), std::end(kGeneric), command) != std::end(kGeneric)) {
    if (slots.AnswerBuffer && slots.AnswerLength > 0) {
      const std::size_t n = std::min<std::size_t>(text.size(), slots.AnswerLength);
      std::memcpy(slots.AnswerBuffer, text.data(), n);
      slots.AnswerBuffer[n] = '\0';
    }
    slots.AnswerBuffer = nullptr;
    SignalAnswer(id, JGPS_ResponseRE);
    return;
  }

  DWORD type = JGPS_AcceptedResponse; // the default: every command without its own handling
  auto signal = [&type] { type = JGPS_ResponseRE; };
  auto values = [this]() -> std::unique_lock<std::mutex> { return std::unique_lock(m_answerValueLock); };
  switch (command) {
  case 0x000:
  case 0x12E:
  case 0x172:
  case 0x173:
  case 0x181:
  case 0x183:
  case 0x184:
  case 0x185:
  case 0x186:
  case 0x187:
  case 0x188:
  case 0x189:
    signal();
    break;
  case 0x001:
    if (!IsWrapped()) {
      std::lock_guard port(m_portLock);
      const std::string_view name = SkipPercent(text);
      m_strCurrentTerminal.assign(name.data(), name.size());
    }
    signal();
    break;
  case 0x002:
    m_nReceiverType.store(JGPSReceiverTypeOfModel(text));
    signal();
    break;
  case 0x005:
    slots.PortRate = Integer(text);
    signal();
    break;
  case 0x008:
    m_nElevationMask.store(Integer(text));
    signal();
    break;
  case 0x013:
    if (slots.InputMode) {
      int mode = *slots.InputMode;
      const std::pair<const char*, int> kModes[] = {{"none", 0x014}, {"cmd", 0x015},   {"cmr", 0x01F},
                                                    {"rtcm", 0x01D}, {"rtcm3", 0x01E}, {"nelq", 0x020}};
      for (const auto& [name, number] : kModes)
        if (Contains(text, name))
          mode = number;
      *slots.InputMode = mode;
    }
    signal();
    break;
  case 0x055: {
    auto lock = values();
    m_strReceiverId = Trimmed(text);
    signal();
    break;
  }
  case 0x056: {
    auto lock = values();
    m_strFirmware = Trimmed(text);
    m_dFirmwareVersion.store(Number(text));
    signal();
    break;
  }
  case 0x059:
  case 0x05A: {
    auto lock = values();
    m_dBattery[command - 0x059] = Number(text);
    signal();
    break;
  }
  case 0x078: {
    // One answer per line of the caster's table; the end of the table ends the wait.
    if (Contains(text, "ENDSOURCETABLE")) {
      slots.MountPoints = nullptr;
      SignalAnswer(id, JGPS_ResponseRE);
      return;
    }
    const std::size_t str = text.find("STR;");
    if (str == std::string_view::npos || !slots.MountPoints)
      return;
    std::string_view rest = text.substr(str + 4);
    CGPSNTRIPMountPoint point;
    const std::size_t nameEnd = rest.find(';');
    const std::string_view name = rest.substr(0, nameEnd);
    std::memcpy(point.Name, name.data(), std::min(name.size(), sizeof point.Name - 1));
    if (nameEnd == std::string_view::npos) {
      slots.MountPoints = nullptr;
      SignalAnswer(id, JGPS_ResponseRE);
      return;
    }
    rest.remove_prefix(nameEnd + 1);
    // The identifier field, then the format field.
    const std::size_t formatStart = rest.find(';');
    const std::string_view format = formatStart == std::string_view::npos ? std::string_view() : rest.substr(formatStart + 1);
    if (format.substr(0, 4) == "CMR+")
      point.Format = 2;
    else if (format.substr(0, 3) == "CMR")
      point.Format = 0;
    else if (format.substr(0, 6) == "RTCM 2" || format.substr(0, 5) == "RTCM2")
      point.Format = 1;
    else
      point.Format = 3;
    // After the format field, seven more fields: the next is the NMEA flag, the one after it
    // the network-solution flag.
    const std::size_t formatEnd = format.find(';');
    std::string_view after = formatEnd == std::string_view::npos ? std::string_view() : format.substr(formatEnd + 1);
    for (int i = 0; i < 7; ++i) {
      const std::size_t semicolon = after.find(';');
      if (semicolon == std::string_view::npos) {
        slots.MountPoints = nullptr;
        SignalAnswer(id, JGPS_ResponseRE);
        return;
      }
      after.remove_prefix(semicolon + 1);
    }
    point.NMEARequired = !after.empty() && after[0] == '1';
    point.NetworkSolution = after.size() > 2 && after[2] == '1';
    slots.MountPoints->push_back(point);
    ::SetEvent(m_hMountPointEvent);
    return;
  }
  case 0x0B7: {
    for (double& v : slots.LaserReference)
      v = JGPS_UnsetDouble;
    const std::size_t w84 = text.find("{W84,");
    const std::size_t brace = text.find('{');
    if (brace != std::string_view::npos) {
      double xyz[3] = {};
      const std::string_view start = text.substr(w84 != std::string_view::npos ? w84 + 5 : brace + 1);
      if (Numbers(start, 3, xyz)) {
        const geo_vector v{xyz[0], xyz[1], xyz[2]};
        geo_llh llh{};
        if (geo_vector_len(v) > 6000000.0 && _xyz2llh(&v, &llh, 5e-11) != 0) {
          slots.LaserReference[0] = llh.lat;
          slots.LaserReference[1] = llh.lon;
          slots.LaserReference[2] = llh.height;
        }
      }
    }
    signal();
    break;
  }
  case 0x0B8:
  case 0x0B9:
    slots.LaserReferenceRMS = Number(text);
    signal();
    break;
  case 0x0BF:
    JGPS_GetSorvikConservatismHandler(Integer(text));
    signal();
    break;
  case 0x0C1: {
    // A time correlation that is no number ("nan", "inf") reads as an answer without a number
    // does, 0: the diagnostics page shows it and sends it back on apply.
    double value = 0.0;
    FiniteNumber(text, value);
    JGPS_GetSorvikTCORHandler(
        static_cast<float>(std::clamp(value, -static_cast<double>(std::numeric_limits<float>::max()),
                                      static_cast<double>(std::numeric_limits<float>::max()))));
    signal();
    break;
  }
  case 0x0C6:
  case 0x0D6:
    slots.Count = Integer(text);
    signal();
    break;
  case 0x0CD:
    type = Contains(text, "on") || Contains(text.substr(std::min<std::size_t>(1, text.size())), "off")
               ? JGPS_AcceptedResponse
               : JGPS_ErrorResponse;
    break;
  case 0x0D7: {
    const std::string key(text.substr(std::min<std::size_t>(1, text.size())));
    JGPS_GetEncryptionKeyHandler(key.c_str());
    signal();
    break;
  }
  case 0x0E5:
    type = Contains(text, "on") ? JGPS_AcceptedResponse : JGPS_ErrorResponse;
    break;
  case 0x0E6: {
    const std::size_t brace = text.find('{');
    const std::size_t comma = brace == std::string_view::npos ? brace : text.find(',', brace);
    double xyz[3];
    if (comma != std::string_view::npos && Numbers(text.substr(comma + 1), 3, xyz) && std::isfinite(xyz[0]) &&
        std::isfinite(xyz[1]) && std::isfinite(xyz[2])) {
      const geo_vector v{xyz[0], xyz[1], xyz[2]};
      geo_llh base{};
      if (_xyz2llh(&v, &base, 5e-11) != 0) {
        std::lock_guard position(m_csPosition);
        m_basePosition = base;
      }
    }
    signal();
    break;
  }
  case 0x0EE:
  case 0x0EF: {
    auto lock = values();
    (command == 0x0EE ? m_strBaseAntennaId : m_strBaseAntennaOffsets) = Trimmed(text);
    signal();
    break;
  }
  case 0x0F8: {
    auto lock = values();
    const std::string_view name = text.size() > 5 ? text.substr(5) : std::string_view();
    m_strCurrentLogFile = Trimmed(name.substr(0, std::min<std::size_t>(255, name.size())));
    signal();
    break;
  }
  case 0x0FA: {
    std::string_view list = SkipBlanks(text);
    if (!list.empty() && list.front() == '{')
      list.remove_prefix(1);
    {
      auto lock = values();
      while (!list.empty()) {
        while (!list.empty() && (list.front() == '{' || list.front() == ',' || list.front() == ' '))
          list.remove_prefix(1);
        const std::size_t comma = list.find(',');
        if (list.empty() || list.front() == '}' || comma == std::string_view::npos)
          break;
        GPSLogFile file;
        const std::string name(list.substr(0, std::min<std::size_t>(comma, 255)));
        file.Name = CString(name.c_str());
        list.remove_prefix(comma + 1);
        // Sizes are unsigned 32-bit like times: one of 2 GiB or more does not fit an int.
        file.Size = Whole<unsigned>(Number(list));
        const std::size_t comma2 = list.find(',');
        if (comma2 == std::string_view::npos)
          break;
        list.remove_prefix(comma2 + 1);
        file.Time = Whole<unsigned>(Number(list));
        // A receiver's folder holds far fewer files; a listing without end is not kept whole.
        if (m_answers.LogFiles.size() < kMaxLogFiles)
          m_answers.LogFiles.push_back(file);
        const std::size_t close = list.find('}');
        if (close == std::string_view::npos)
          break;
        list.remove_prefix(close + 1);
      }
    }
    if (Contains(text, "}}"))
      SignalAnswer(id, JGPS_ResponseRE);
    return;
  }
  case 0x10E: {
    const std::string_view head = text.substr(0, std::min<std::size_t>(4, text.size()));
    m_nAntennaInput.store(Contains(head, "int") ? GPS_ANTENNA_INTERNAL : Contains(head, "ext") ? GPS_ANTENNA_EXTERNAL
                                                                                              : GPS_ANTENNA_AUTO);
    signal();
    break;
  }
  case 0x134:
  case 0x13A:
  case 0x13D:
  case 0x13F:
  case 0x142:
  case 0x144:
  case 0x179:
  case 0x17B:
  case 0x17D: {
    // Blade offsets in blade-sensor mode, body and frame offsets in mastless mode.
    const bool blade = command == 0x134 || command == 0x13A || command == 0x13D;
    if ((blade && m_bRazorivMode) || (!blade && m_bMastlessMode)) {
      int index = 0;
      switch (command) {
      case 0x134: index = 0; break;
      case 0x13A: index = 1; break;
      case 0x13D: index = 2; break;
      case 0x13F: index = 3; break;
      case 0x142: index = 4; break;
      case 0x144: index = 5; break;
      case 0x17B: index = 6; break;
      case 0x179: index = 7; break;
      default: index = 8; break;
      }
      // An offset that is no number is refused: the calibration sends the yaw offsets it holds
      // back to the receiver.
      double value = 0.0;
      if (FiniteNumber(text, value)) {
        auto lock = values();
        m_answers.Offsets[index] = (index == 0 || index == 1) ? Clamp1(value) : value;
      }
    }
    signal();
    break;
  }
  case 0x150: {
    double v[4] = {};
    const std::string_view inner = AfterBrace(text);
    Numbers(inner, 4, v);
    auto lock = values();
    for (int i = 0; i < 4; ++i)
      m_answers.ValveOffsets[i] = Whole<int>(v[i]);
    signal();
    break;
  }
  case 0x158:
    slots.CalibrationRound = Integer(text);
    signal();
    break;
  case 0x15B: {
    const std::size_t n = std::min(text.size(), JCommandParameters::kCalibrationDataSize);
    std::memcpy(slots.CalibrationData, text.data(), n);
    slots.CalibrationData[n] = '\0';
    signal();
    break;
  }
  case 0x16F:
  case 0x170: {
    // The fetched offsets go back to the receiver and into the machine file: an answer with one
    // that is no value is one the fetch cannot read, and the stored offsets stay.
    double v[9] = {};
    bool noValue = false;
    Numbers(AfterBrace(text), 9, v, &noValue);
    if (noValue) {
      type = JGPS_ErrorResponse;
      break;
    }
    auto lock = values();
    std::copy(std::begin(v), std::end(v), m_answers.BladeAngleCorrection);
    signal();
    break;
  }
  case 0x182: {
    double v[2] = {};
    Numbers(AfterBrace(text), 2, v);
    auto lock = values();
    m_nFileInit[0] = Whole<int>(v[0]);
    m_nFileInit[1] = Whole<int>(v[1]);
    signal();
    break;
  }
  case 0x192:
  case 0x193:
  case 0x197:
  case 0x198: {
    auto lock = values();
    GPSAnswerValues::ValveModel& model = command < 0x197 ? m_answers.Elevation : m_answers.Slope;
    bool& flag = (command == 0x192 || command == 0x197) ? model.Upper : model.Lower;
    if (Contains(text, "on"))
      flag = true;
    else if (Contains(text, "off"))
      flag = false;
    signal();
    break;
  }
  case 0x194:
  case 0x199: {
    auto lock = values();
    (command == 0x194 ? m_answers.Elevation : m_answers.Slope).State = Integer(text);
    signal();
    break;
  }
  case 0x195:
  case 0x19A: {
    double v[4] = {};
    Numbers(AfterBrace(text), 4, v);
    auto lock = values();
    GPSAnswerValues::ValveModel& model = command == 0x195 ? m_answers.Elevation : m_answers.Slope;
    for (int i = 0; i < 4; ++i)
      model.Result[i] = Whole<int>(v[i]);
    signal();
    break;
  }
  case 0x196:
  case 0x19B: {
    double v[6] = {};
    if (Numbers(AfterBrace(text), 6, v)) {
      auto lock = values();
      auto& set = (command == 0x196 ? m_answers.Elevation : m_answers.Slope).FOPDT[slots.CalibrationRound];
      std::copy(std::begin(v), std::end(v), set.begin());
    }
    signal();
    break;
  }
  case 0x1A4:
  case 0x1A9:
  case 0x1AB:
  case 0x1BB:
  case 0x1C2:
  case 0x1CB: {
    auto lock = values();
    CString* target = command == 0x1A4   ? &m_answers.BTAddress
                      : command == 0x1A9 ? &m_answers.BTName
                      : command == 0x1AB ? &m_answers.BTPin
                      : command == 0x1BB ? &m_answers.BTClientAddress
                      : command == 0x1C2 ? &m_answers.BTClientPin
                                         : &m_answers.BTComment;
    *target = Unquoted(text);
    target->TrimLeft();
    signal();
    break;
  }
  case 0x1A5: {
    auto lock = values();
    const std::string_view port = SkipPercent(text);
    m_answers.BTPort = CString(std::string(port).c_str());
    signal();
    break;
  }
  case 0x1A6: {
    auto lock = values();
    m_answers.BTModeBcsp = HeadContains(text, 5, "bcsp");
    signal();
    break;
  }
  case 0x1AF:
  case 0x1B1: {
    auto lock = values();
    (command == 0x1AF ? m_answers.BTInquiryTimeout : m_answers.BTResults) = Integer(text);
    signal();
    break;
  }
  case 0x1B3: {
    auto lock = values();
    m_answers.BTFilterSr = HeadContains(text, 3, "sr");
    signal();
    break;
  }
  case 0x1B6: {
    auto lock = values();
    int state = 1;
    const std::pair<const char*, int> kStates[] = {{"inquiry", 0}, {"error", 1}, {"ready", 2}, {"off", 3}};
    for (const auto& [name, value] : kStates)
      if (HeadContains(text, 8, name))
        state = value;
    m_answers.BTState = state;
    signal();
    break;
  }
  case 0x1BD: {
    auto lock = values();
    m_answers.BTClientSvc = HeadContains(text, 3, "svc");
    signal();
    break;
  }
  case 0x1C0: {
    auto lock = values();
    m_answers.BTClientServiceSb = HeadContains(text, 3, "sb");
    signal();
    break;
  }
  case 0x1C6: {
    auto lock = values();
    if (HeadContains(text, 5, "sb"))
      m_answers.BTServiceType = 1;
    else if (HeadContains(text, 5, "none"))
      m_answers.BTServiceType = 0;
    signal();
    break;
  }
  case 0x1C9: {
    auto lock = values();
    m_answers.BTServiceId = Integer(text);
    signal();
    break;
  }
  case 0x1CD: {
    // Hemisphere, degrees "d", minutes "m", seconds, for latitude and longitude, then the height.
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
      std::string_view t = text.substr(comma + 1);
      double angles[2] = {0.0, 0.0};
      bool ok = true;
      for (double& angle : angles) {
        t = SkipBlanks(t);
        if (t.empty()) {
          ok = false;
          break;
        }
        const char hemisphere = t.front();
        t.remove_prefix(1);
        std::size_t used = 0;
        const double d = Number(t, &used);
        t.remove_prefix(std::min(t.size(), used + 1));
        const double mi = Number(t, &used);
        t.remove_prefix(std::min(t.size(), used + 1));
        const double s = Number(t, &used);
        t.remove_prefix(std::min(t.size(), used + 2));
        angle = d + mi / 60.0 + s / 3600.0;
        if (hemisphere == 'S' || hemisphere == 'W')
          angle = -angle;
      }
      if (ok) {
        t = SkipBlanks(t);
        const bool negative = !t.empty() && t.front() == '-';
        if (!t.empty() && (t.front() == '-' || t.front() == '+'))
          t.remove_prefix(1);
        const double height = Number(t);
        // "nan" or "inf" in a field is no position: the base keeps the one it had.
        if (std::isfinite(angles[0]) && std::isfinite(angles[1]) && std::isfinite(height)) {
          std::lock_guard position(m_csPosition);
          m_basePosition = {angles[0], angles[1], negative ? -height : height};
        }
      }
    }
    signal();
    break;
  }
  case 0x1D1: {
    auto lock = values();
    m_answers.LogRotation = HeadContains(text, 3, "on");
    signal();
    break;
  }
  case 0x1D5: {
    auto lock = values();
    m_answers.LogRotationCount = Integer(text);
    signal();
    break;
  }
  case 0x1E3:
  case 0x1E4:
  case 0x1E5:
  case 0x1E6:
  case 0x1E7:
  case 0x1E8: {
    auto lock = values();
    m_answers.IMURevisions[command - 0x1E3] = Integer(text);
    signal();
    break;
  }
  case 0x20D: {
    auto lock = values();
    if (Contains(text, "on"))
      m_answers.ELCMode = true;
    else if (Contains(text, "off"))
      m_answers.ELCMode = false;
    signal();
    break;
  }
  case 0x212: {
    auto lock = values();
    int mode = 3;
    if (HeadContains(text, 9, "level"))
      mode = 0;
    if (HeadContains(text, 9, "compass"))
      mode = 1;
    if (HeadContains(text, 9, "compassA"))
      mode = 2;
    m_answers.ELCCalibrationMode = mode;
    signal();
    break;
  }
  case 0x213: {
    auto lock = values();
    m_answers.ELCRunTime = Integer(text);
    signal();
    break;
  }
  case 0x214:
  case 0x215:
  case 0x216: {
    std::string date(SkipBlanks(text));
    while (!date.empty() && (date.back() == '\r' || date.back() == '\n'))
      date.pop_back();
    for (char& c : date) {
      if (c == 'Y' || c == 'M')
        c = '/';
      else if (c == 'D')
        c = ' ';
      else if (c == 'h' || c == 'm')
        c = ':';
    }
    const std::size_t s = date.find('s');
    if (s != std::string::npos)
      date.erase(s);
    auto lock = values();
    m_answers.ELCDates[command - 0x214] = CString(date.c_str());
    signal();
    break;
  }
  case 0x217:
  case 0x218:
  case 0x219: {
    auto lock = values();
    m_answers.ELCNeeded[command - 0x217] = HeadContains(text, 2, "y");
    signal();
    break;
  }
  default:
    break;
  }
  SignalAnswer(id, type);
}

void CGPS::BeginAnswerFor(jgps_CommandType command)
{
  StartAnswerValues(command);
  std::lock_guard lock(m_answerLock);
  m_dwCommandID = command;
  m_bAwaitingAnswer = true;
}

void CGPS::StartAnswerValues(jgps_CommandType command)
{
  // The log list is the answer of its own exchange: each listing starts it anew.
  if (command == 0x0FA) {
    std::lock_guard lock(m_answerValueLock);
    m_answers.LogFiles.clear();
  }
}

void CGPS::EndAnswer()
{
  std::lock_guard lock(m_answerLock);
  m_bAwaitingAnswer = false;
  m_pParams->AnswerBuffer = nullptr;
  m_pParams->MountPoints = nullptr;
}

void CGPS::InterpretAnswerFor(jgps_CommandType command, const JGPSMessage& answer)
{
  BeginAnswerFor(command);
  HandleMessage(answer, nullptr);
  EndAnswer();
}

GPSAnswerValues CGPS::AnswerValues() const
{
  std::lock_guard lock(m_answerValueLock);
  return m_answers;
}

CString CGPS::BaseAntennaId() const
{
  std::lock_guard lock(m_answerValueLock);
  return m_strBaseAntennaId;
}
