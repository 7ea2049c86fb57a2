/*
 * Plays the instrument's end of the serial line with two threads. The reader cuts incoming bytes
 * into frames at ETX, checks each checksum, records the frame and then picks one outcome: a
 * scripted fault, a refusal, an answer from the extra command set or a built-in one. The streamer
 * sends tracking messages at the set period while a command has switched streaming on. Both share
 * the settings under m_lock, and a second lock keeps their writes from mixing.
 */
#include "dovrel/tests/support/totalstation/TotalStationPeer.h"

#include "testsupport/WaitFor.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr char kETX = 0x03;
constexpr char kSTX = 0x02;
// Metres in one foot; the default 25 m target reads about 82.021 in feet.
constexpr double kFoot = 0.3048006096012192;

std::string Printf(const char* format, auto... args)
{
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

// An empty prefix matches every text, and a text shorter than the prefix does not match.
bool StartsWith(const std::string& s, const std::string& prefix)
{
  return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

TotalStationPeer::TotalStationPeer(testsupport::PtyLine& line, Model model)
    : m_line(line), m_listening(line), m_model(model), m_wake(::eventfd(0, EFD_CLOEXEC))
{
  // The threads start in the body, once every member they use has been constructed.
  m_reader = std::thread([this] { Run(); });
  m_streamer = std::thread([this] { Stream(); });
}

TotalStationPeer::~TotalStationPeer()
{
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Set under m_lock so that the streamer cannot check the flag, miss the notification and then
    // sleep through another period.
    m_stop = true;
  }
  m_changed.notify_all();
  const uint64_t one = 1;
  (void)!::write(m_wake, &one, sizeof one);
  // Both threads are joined before m_wake is closed, because the reader polls that descriptor
  // until it returns.
  m_reader.join();
  m_streamer.join();
  ::close(m_wake);
}

// --- Settings ---

void TotalStationPeer::SetModel(Model model)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_model = model;
}

void TotalStationPeer::SetTarget(const Target& target)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_target = target;
}

TotalStationPeer::Target TotalStationPeer::GetTarget() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_target;
}

void TotalStationPeer::SetSetup(const Setup& setup)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_setup = setup;
}

void TotalStationPeer::SetAngleReplyLength(int length)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_angleReplyLength = length;
}

void TotalStationPeer::SetPrismConstant(int millimetres)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_prismMillimetres = millimetres;
}

void TotalStationPeer::SetTrackingPeriod(std::chrono::milliseconds period)
{
  std::lock_guard<std::mutex> hold(m_lock);
  // A wait already in progress keeps its old deadline; the new period counts from the next one.
  m_period = period;
}

void TotalStationPeer::HoldStream(bool hold)
{
  m_hold.store(hold);
  m_changed.notify_all();
}

void TotalStationPeer::HoldTurnEnd(bool hold)
{
  // Read only when a TTA or TTR is answered, so lifting the hold sends nothing for a turn
  // acknowledged while it was on.
  m_holdTurnEnd.store(hold);
}

void TotalStationPeer::SetMute(bool mute)
{
  // Silences answers only: commands are still recorded and still use up scripted actions, and a
  // running stream goes on.
  m_mute.store(mute);
}

void TotalStationPeer::Script(const std::string& prefix, Action action, int times)
{
  // Repeated calls for one prefix queue up behind each other, and a count of zero or less adds
  // nothing.
  std::lock_guard<std::mutex> hold(m_lock);
  for (int i = 0; i < times; ++i)
    m_script[prefix].push_back(action);
}

// --- What it heard ---

std::vector<TotalStationPeer::Frame> TotalStationPeer::Heard() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_heard;
}

size_t TotalStationPeer::Count(const std::string& prefix) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  size_t n = 0;
  for (const Frame& f : m_heard)
    n += StartsWith(f.text, prefix) ? 1 : 0;
  return n;
}

std::vector<std::string> TotalStationPeer::Texts(const std::string& prefix) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<std::string> texts;
  for (const Frame& f : m_heard)
    if (StartsWith(f.text, prefix))
      texts.push_back(f.text);
  return texts;
}

bool TotalStationPeer::AwaitCount(const std::string& prefix, size_t count, std::chrono::milliseconds patience) const
{
  // Count takes m_lock on each look, so the caller must not hold it.
  return testsupport::WaitForQuickly([&] { return Count(prefix) >= count; }, patience,
                                     std::chrono::milliseconds(1));
}

void TotalStationPeer::ClearHeard()
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_heard.clear();
}

// --- Texts ---

std::string TotalStationPeer::Checksum(const std::string& text)
{
  // An XOR of bytes is at most 255, so three digits always hold it. "C" is 67 and gives "067"; the
  // single bytes 06 and 15 hex give the "006" and "021" written out elsewhere.
  unsigned x = 0;
  for (char c : text)
    x ^= static_cast<unsigned char>(c);
  return Printf("%03u", x % 1000);
}

// Gon go out in ten-thousandths: 0.5 rad is 31.8310 gon, "00318310" at width 8. Degrees are packed
// as DDDMMSS: 1.5 rad is 85°56'37", "0855637" at width 7. The degree form drops the sign. The
// width pads but never cuts, so a larger value would shift the fields after it.
std::string TotalStationPeer::Angle(double radians, char unit, int width)
{
  long long value = 0;
  if (unit == 'g') {
    value = std::llround(radians * 200.0 / std::numbers::pi * 10000.0);
  } else {
    const double degrees = std::fabs(radians) * 180.0 / std::numbers::pi;
    long long d = static_cast<long long>(degrees);
    const double minutes = (degrees - d) * 60.0;
    long long m = static_cast<long long>(minutes);
    long long s = std::llround((minutes - m) * 60.0);
    // Rounding can give 60 seconds, which must carry: 12°59'59.7" becomes 130000, not 125960.
    if (s == 60) {
      s = 0;
      ++m;
    }
    if (m == 60) {
      m = 0;
      ++d;
    }
    value = d * 10000 + m * 100 + s;
  }
  return Printf("%0*lld", width, value);
}

std::string TotalStationPeer::Distance(int width, double unitsPerMetre) const
{
  if (!m_target.hasDistance)
    return std::string(static_cast<size_t>(width), '*');
  // With 1000 units per metre and width 9, 25 m gives "000025000".
  const double d = m_target.distanceUnit == 'f' ? m_target.distance / kFoot : m_target.distance;
  return Printf("%0*lld", width, std::llround(d * unitsPerMetre));
}

// Takes no lock, like the other reply builders: Answer calls them with m_lock held, and that mutex
// is not recursive. A length other than 27 or 30 gives the 22-character form. The distance field
// holds zeros or asterisks, never the measured distance.
std::string TotalStationPeer::AngleReply(int length) const
{
  const Target& t = m_target;
  const std::string field = t.hasDistance ? "00000" : "*****";
  if (length == 30)
    return std::string("<") + Angle(t.vertical, t.angleUnit, 7) + "0" + Angle(t.horizontal, t.angleUnit, 8) + "0" + field + "0" +
           t.angleUnit + "00" + t.status + t.face + t.target;
  std::string reply = std::string("<") + Angle(t.vertical, t.angleUnit, 7) + Angle(t.horizontal, t.angleUnit, 8) + field + t.angleUnit;
  if (length == 27)
    reply += std::string("00") + t.status + t.face + t.target;
  return reply;
}

std::string TotalStationPeer::DistanceReply() const
{
  const Target& t = m_target;
  switch (m_model) {
  case Model::Conventional:
    return std::string("?") + Distance(9, 1000.0) + t.distanceUnit + Angle(t.vertical, t.angleUnit, 7) +
           Angle(t.horizontal, t.angleUnit, 8) + t.angleUnit + std::string(9, '0') + t.target + "12" + "000" + "250";
  case Model::Robotic:
    return std::string("?") + Distance(9, 1000.0) + t.distanceUnit + Angle(t.vertical, t.angleUnit, 7) +
           Angle(t.horizontal, t.angleUnit, 8) + t.angleUnit + std::string(18, '0') + t.battery + "0" + t.status +
           t.face + t.target;
  // The fine form carries the distance in ten-thousandths and one more digit, always 0, after each
  // angle.
  case Model::RoboticFine:
    return std::string("(") + Distance(10, 10000.0) + t.distanceUnit + Angle(t.vertical, t.angleUnit, 7) + "0" +
           Angle(t.horizontal, t.angleUnit, 8) + "0" + t.angleUnit + std::string(24, '0') + t.battery + "0" + t.status +
           t.face + t.target;
  }
  return {};
}

std::string TotalStationPeer::TrackingMessage() const
{
  const Target& t = m_target;
  return std::string("DX") + Distance(9, 1000.0) + t.distanceUnit + Angle(t.vertical, t.angleUnit, 7) +
         Angle(t.horizontal, t.angleUnit, 8) + t.angleUnit + t.battery + "0" + t.status + t.face + t.target;
}

std::string TotalStationPeer::StationSetupLine() const
{
  const Setup& s = m_setup;
  // Coordinates always carry a sign and ten digits in ten-thousandths: 1000.0 becomes
  // "+0010000000". Heights are unsigned with eight digits: 1.5 becomes "00015000".
  return std::string("L") + Printf("%09lld", std::llround(s.angle * s.angleScale)) + s.angleUnit +
         Printf("%+011.0f", s.northing * 10000.0) + Printf("%+011.0f", s.easting * 10000.0) +
         Printf("%+011.0f", s.elevation * 10000.0) + s.distanceUnit + std::string(10, '0') + "00" +
         Printf("%08lld", std::llround(s.instrumentHeight * 10000.0)) +
         Printf("%08lld", std::llround(s.secondHeight * 10000.0)) + "0";
}

// --- Link ---

void TotalStationPeer::Write(const std::string& bytes)
{
  // The reader, the streamer and the tests all write, so the lock keeps each frame whole. A failed
  // write is dropped, since an exception leaving a thread's function would end the process.
  std::lock_guard<std::mutex> hold(m_writeLock);
  try {
    m_line.Write(bytes);
  } catch (const std::exception&) {
  }
}

void TotalStationPeer::SendRaw(const std::string& bytes)
{
  Write(bytes);
}

void TotalStationPeer::SendMessage(const std::string& text)
{
  Write(text + Checksum(text) + kETX);
}

void TotalStationPeer::Ack()
{
  Write(std::string("\x06") + "006" + kETX);
}

void TotalStationPeer::Run()
{
  // Kept across reads, because a frame may arrive in pieces or several may come at once.
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{m_line.Master(), POLLIN, 0}, {m_wake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    // Looked at before the line, so a stop takes effect even with input still waiting.
    if (fds[1].revents)
      return;
    if (!(fds[0].revents & POLLIN))
      return;
    char buffer[256];
    const long n = m_line.Hear(buffer, sizeof buffer);
    if (n <= 0)
      return;
    pending.append(buffer, static_cast<size_t>(n));
    // Its destructor reports to the line at the end of each pass, after every complete frame in
    // the buffer was handled, and also when the bytes completed none.
    struct Answered {
      testsupport::PtyLine& line;
      ~Answered() { line.Answered(); }
    } answered{m_line};
    for (size_t end; (end = pending.find(kETX)) != std::string::npos;) {
      std::string frame = pending.substr(0, end);
      pending.erase(0, end + 1);
      const size_t start = frame.find_first_not_of("\r\n");
      frame.erase(0, start == std::string::npos ? frame.size() : start);
      bool ok = false;
      std::string text = frame;
      // The last three characters are the checksum: "C067" splits into "C" and a matching "067". A
      // shorter frame cannot hold one, so it stays whole and counts as failed.
      if (frame.size() >= 3) {
        text = frame.substr(0, frame.size() - 3);
        ok = Checksum(text) == frame.substr(frame.size() - 3);
      }
      Handle(text, ok);
    }
  }
}

void TotalStationPeer::Handle(const std::string& text, bool checksumOk)
{
  Action action{};
  bool scripted = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_heard.push_back({text, checksumOk, std::chrono::steady_clock::now()});
    // The map is walked in sorted order and one action is taken per command, so for "C50" an
    // action queued under "C" goes before one queued under "C50".
    for (auto& [prefix, actions] : m_script) {
      if (!actions.empty() && StartsWith(text, prefix)) {
        action = actions.front();
        actions.pop_front();
        scripted = true;
        break;
      }
    }
  }
  m_changed.notify_all();
  if (text == "N" || text == "ACK" || m_mute.load())
    return;
  // A scripted action comes before the checksum check, so it also applies to a damaged frame.
  if (scripted) {
    switch (action) {
    case Action::Nak:
      Write(std::string("\x15") + "021" + kETX);
      return;
    case Action::Wait:
      Write(std::string("W") + kETX);
      return;
    case Action::Silent:
      return;
    case Action::StxData:
      Write(std::string(1, kSTX) + "DATA" + "xx" + kETX);
      return;
    }
  }
  if (!checksumOk) {
    Write(std::string("\x15") + "021" + kETX);
    return;
  }
  Answer(text);
}

void TotalStationPeer::SetExtraAnswers(ExtraAnswers answers)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_extra = std::move(answers);
}

void TotalStationPeer::Answer(const std::string& text)
{
  ExtraAnswers extra;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Copied so that the callback runs without m_lock and may itself call the peer's setters.
    extra = m_extra;
  }
  if (extra) {
    // A command claimed here never reaches the built-in answers, so it changes neither the mode
    // nor the tracking state.
    if (const auto answer = extra(text)) {
      Ack();
      if (!answer->empty())
        SendMessage(*answer);
      return;
    }
  }
  // State changes and the reply are settled under the lock, but sent after it is released, so a
  // slow write does not hold up the other users of the state.
  std::string reply;
  bool turnEnd = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (text == "Z10") {
      m_mode = '0';
    } else if (text == "Z34") {
      m_mode = '4';
      m_streaming.store(false);
    } else if (text == "Z36") {
      m_mode = '6';
    } else if (text == "C50") {
      reply = std::string("Q") + m_autoTrack.load() + "00";
    } else if (text == "C") {
      // Continuous mode with tracking on gets only the acknowledgement, and the stream supplies
      // the measurements. With tracking off it gets a single distance reply, as in mode '4'.
      if (m_mode == '0')
        reply = AngleReply(m_angleReplyLength);
      else if (m_mode == '6' && m_autoTrack.load() != '0')
        m_streaming.store(true);
      else
        reply = DistanceReply();
    } else if (text == "LR1") {
      reply = StationSetupLine();
    } else if (text == "PMR") {
      // A constant of -30 gives "PMR-030"; only the last three digits are kept.
      reply = Printf("PMR%c%03d", m_prismMillimetres < 0 ? '-' : '+', std::abs(m_prismMillimetres) % 1000);
    } else if (text == "T30") {
      m_autoTrack.store('0');
      m_streaming.store(false);
    } else if (text == "T34") {
      m_autoTrack.store('1');
    } else if (text == "T31") {
      m_autoTrack.store('2');
    } else if (text == "T32") {
      m_autoTrack.store('3');
    } else if (StartsWith(text, "TTA") || StartsWith(text, "TTR")) {
      turnEnd = !m_holdTurnEnd.load();
    } else if (text == "TMS") {
      reply = "TMS0000";
    }
  }
  m_changed.notify_all();
  Ack();
  if (!reply.empty())
    SendMessage(reply);
  if (turnEnd)
    SendMessage("TMS0000");
}

void TotalStationPeer::Stream()
{
  std::unique_lock<std::mutex> hold(m_lock);
  for (;;) {
    // Only a stop ends this wait early. Other notifications leave the deadline as it is, so
    // commands do not hurry the stream.
    m_changed.wait_for(hold, m_period, [&] { return m_stop; });
    if (m_stop)
      return;
    if (!m_streaming.load() || m_hold.load())
      continue;
    const std::string message = TrackingMessage();
    // The message is composed under the lock from one consistent target, then sent without it so
    // that commands and setters can proceed meanwhile.
    hold.unlock();
    SendMessage(message);
    m_streamed.fetch_add(1);
    hold.lock();
  }
}
