/*
 * Plays the instrument's end of the line: a reader thread cuts the incoming bytes into commands at
 * CR, records them and writes the answers, while the test's threads set what it reports and look
 * at what it heard. The settings and the record are shared under m_lock and copied out before a
 * reply is written, so that lock is not held during a write. Writes from both sides pass through
 * m_writeLock. A scripted fault wins over the checksum check, which wins over an override, which
 * wins over the built-in answer.
 */
#include "dovrel/tests/support/totalstation/MireloPeer.h"

#include "testsupport/WaitFor.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr char kCR = 0x0D;
constexpr char kACK = 0x06;
constexpr char kNAK = 0x15;
constexpr double kPi = std::numbers::pi;
// Metres in one foot, so a target at 25.0 m is reported as 82.021 when its feet flag is set.
constexpr double kFoot = 0.3048006096012192;

std::string Format(const char* format, auto... args)
{
  // Text beyond 255 characters is cut off without an error.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

bool Begins(const std::string& s, const std::string& prefix)
{
  // A text shorter than the prefix does not match, and an empty prefix matches everything, which
  // is how Texts() returns the whole record by default.
  return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

MireloPeer::MireloPeer(testsupport::PtyLine& line) : m_line(line), m_wake(::eventfd(0, EFD_CLOEXEC))
{
  // Started in the body, when every member the thread uses has been made.
  m_reader = std::thread([this] { Run(); });
}

MireloPeer::~MireloPeer()
{
  // The reader's poll has no timeout, so this write is what ends its wait. An eventfd takes an
  // eight-byte integer, and the descriptor is closed after the join because the thread still polls
  // it until then.
  const uint64_t one = 1;
  (void)!::write(m_wake, &one, sizeof one);
  m_reader.join();
  ::close(m_wake);
}

void MireloPeer::SetTarget(const Target& target)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_target = target;
}

MireloPeer::Target MireloPeer::GetTarget() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_target;
}

void MireloPeer::SetSetup(const Setup& setup)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_setup = setup;
}

void MireloPeer::SetSearch(Search result)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_search = result;
}

void MireloPeer::ChecksumReplies(bool on)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_checksumReplies = on;
}

void MireloPeer::AckWithCR(bool on)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_ackWithCR = on;
}

void MireloPeer::SetMute(bool mute)
{
  m_mute.store(mute);
}

void MireloPeer::Script(const std::string& prefix, Action action, int times)
{
  std::lock_guard<std::mutex> hold(m_lock);
  for (int i = 0; i < times; ++i)
    m_script[prefix].push_back(action);
}

void MireloPeer::Override(const std::string& prefix, const std::string& reply)
{
  std::lock_guard<std::mutex> hold(m_lock);
  // A second override for the same prefix replaces one that has not been used yet.
  m_override[prefix] = reply;
}

// --- Heard ---

std::vector<MireloPeer::Frame> MireloPeer::Heard() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_heard;
}

size_t MireloPeer::Count(const std::string& prefix) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  size_t n = 0;
  for (const Frame& f : m_heard)
    n += Begins(f.text, prefix) ? 1 : 0;
  return n;
}

std::vector<std::string> MireloPeer::Texts(const std::string& prefix) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<std::string> out;
  for (const Frame& f : m_heard)
    if (Begins(f.text, prefix))
      out.push_back(f.text);
  return out;
}

bool MireloPeer::AwaitCount(const std::string& prefix, size_t count, std::chrono::milliseconds patience) const
{
  // Count takes the lock anew on every look, so the reader can record commands in between.
  return testsupport::WaitForQuickly([&] { return Count(prefix) >= count; }, patience,
                                     std::chrono::milliseconds(1));
}

void MireloPeer::ClearHeard()
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_heard.clear();
}

// --- Texts ---

std::string MireloPeer::Sum(const std::string& text)
{
  unsigned sum = 0;
  // Sign extension of bytes above 0x7F does not matter, since the low eight bits alone are kept.
  // "Ea" gives 0x45 + 0x61, sent as "A6".
  for (char c : text)
    sum += static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c)));
  return Format("%02X", sum & 0xffu);
}

bool MireloPeer::CarriesChecksum(const std::string& t)
{
  if (t.empty())
    return false;
  if (t[0] == '/' || (t.size() > 1 && t[1] == '/'))
    return true;
  return t[0] == '*' && t.size() > 1 &&
         (t[1] == 'J' || t[1] == 'R' || t[1] == 'D' || Begins(t.substr(1), "SJ"));
}

std::string MireloPeer::Angle(double radians, int code)
{
  if (code == 1)
    return Format("%.4f", radians * 200.0 / kPi);
  if (code == 2)
    return Format("%.4f", radians * 180.0 / kPi);
  // DDD.MMSS with whole seconds.
  const long total = std::lround(std::fabs(radians) * 180.0 / kPi * 3600.0);
  // Rounding to whole seconds before splitting keeps 60 from appearing in the minutes or seconds.
  // 0.5 radians is 103132 seconds, which gives "28.3852", or 28 degrees 38 minutes 52 seconds.
  return Format("%s%ld.%02ld%02ld", radians < 0 ? "-" : "", total / 3600, (total / 60) % 60, total % 60);
}

std::string MireloPeer::MeasurementLine(const char* head) const
{
  // Works on a copy, so all fields come from the same target. The error text wins over the
  // distance, and with neither the last field stays empty after its comma. The default target
  // gives "*ST3 1,80,28.3852,85.5637,25.000".
  const Target t = GetTarget();
  std::string distance;
  if (!t.errorField.empty())
    distance = t.errorField;
  else if (t.hasDistance)
    distance = Format("%.3f", t.feet ? t.distance / kFoot : t.distance);
  return Format("%s %d,%d,", head, t.statusNumber, t.battery) + Angle(t.horizontal, t.angleCode) + "," +
         Angle(t.vertical, t.angleCode) + "," + distance;
}

// --- Writing ---

void MireloPeer::Write(const std::string& bytes)
{
  std::lock_guard<std::mutex> hold(m_writeLock);
  // An exception leaving the reader thread would end the whole test program, so a failed write is
  // dropped.
  try {
    m_line.Write(bytes);
  } catch (const std::exception&) {
  }
}

void MireloPeer::SendRaw(const std::string& bytes)
{
  Write(bytes);
}

void MireloPeer::SendLine(const std::string& text)
{
  Write(text + kCR);
}

void MireloPeer::Reply(const std::string& text)
{
  bool sum = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    sum = m_checksumReplies;
  }
  if (sum) {
    // The comma is part of the sum: "OK" goes out as "OK,C6".
    const std::string body = text + ",";
    SendLine(body + Sum(body));
  } else {
    SendLine(text);
  }
}

void MireloPeer::Ack()
{
  bool cr = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    cr = m_ackWithCR;
  }
  Write(cr ? std::string{kACK, kCR} : std::string(1, kACK));
}

void MireloPeer::Nak()
{
  Write(std::string(1, kNAK));
}

void MireloPeer::EmitTrackingLine()
{
  SendLine(MeasurementLine("*ST3"));
}

void MireloPeer::SendSearchResult()
{
  Search result;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    result = m_search;
  }
  // Goes through SendLine, so a search result carries no checksum even when replies do.
  // Search::None sends nothing.
  if (result == Search::Found)
    SendLine("OK");
  else if (result == Search::Failed)
    SendLine("E 1");
}

// --- Reading ---

void MireloPeer::Run()
{
  // Keeps an unfinished command until a later read brings its CR.
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{m_line.Master(), POLLIN, 0}, {m_wake, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    if (fds[1].revents || !(fds[0].revents & POLLIN))
      return;
    char buffer[256];
    // Read through the line, which counts what the device heard: a muted peer that has heard
    // all is known to have nothing more to do (it does not listen, as it may answer late).
    const long n = m_line.Hear(buffer, sizeof buffer);
    if (n <= 0)
      return;
    pending.append(buffer, static_cast<size_t>(n));
    // The destructor reports to the line at the end of the pass, after every complete command of
    // this read has been handled and its replies written.
    struct Answered {
      testsupport::PtyLine& line;
      ~Answered() { line.Answered(); }
    } answered{m_line};
    for (size_t end; (end = pending.find(kCR)) != std::string::npos;) {
      Frame frame;
      frame.raw = pending.substr(0, end + 1);
      frame.text = pending.substr(0, end);
      pending.erase(0, end + 1);
      // A command that carries a checksum ends in ',' and two digits summed over all before.
      const std::string& t = frame.text;
      if (t.size() >= 3 && t[t.size() - 3] == ',' && CarriesChecksum(t)) {
        frame.hadChecksum = true;
        // The sum covers the comma but not the two digits. "*R,A8" passes, as 0x2A + 0x52 + 0x2C
        // is 0xA8, and its text becomes "*R".
        frame.checksumOk = Sum(t.substr(0, t.size() - 2)) == t.substr(t.size() - 2);
        frame.text = t.substr(0, t.size() - 3);
      }
      Handle(std::move(frame));
    }
  }
}

void MireloPeer::Handle(Frame frame)
{
  const std::string text = frame.text;
  const bool needsSum = CarriesChecksum(text);
  // A command that needs a checksum and came without one counts as wrong.
  const bool sumOk = frame.hadChecksum ? frame.checksumOk : !needsSum;
  std::optional<Action> action;
  std::optional<std::string> replaced;
  Setup s;
  {
    // Recording the command and taking its scripted action and override happen under one lock.
    // Both are used up here, even if the peer is muted or the checksum turns out wrong. When
    // several prefixes match, the first in map order is taken, so "*S" comes before "*ST1".
    std::lock_guard<std::mutex> hold(m_lock);
    m_heard.push_back(frame);
    for (auto& [prefix, actions] : m_script) {
      if (!actions.empty() && Begins(text, prefix)) {
        action = actions.front();
        actions.pop_front();
        break;
      }
    }
    for (auto it = m_override.begin(); it != m_override.end(); ++it) {
      if (Begins(text, it->first)) {
        replaced = it->second;
        m_override.erase(it);
        break;
      }
    }
    s = m_setup;
  }
  m_changed.notify_all();
  // Comes before the mute check, so a muted peer still stops its output.
  if (text == std::string(1, 0x12)) {
    m_streaming.store(false);
    return;
  }
  if (text == "N" || text == "ACK" || m_mute.load())
    return;
  // Silent falls through both tests and sends nothing. A faulted command also has no effect: a
  // refused "*ST3" does not start the output.
  if (action) {
    if (*action == Action::Nak)
      Nak();
    else if (*action == Action::Busy)
      Reply("!");
    return;
  }
  if (!sumOk) {
    Nak();
    return;
  }
  // The built-in effects are skipped along with the reply, so an overridden "*ST0" leaves the
  // output running.
  if (replaced) {
    Reply(*replaced);
    return;
  }
  const Target t = GetTarget();
  if (text == "A") {
    Reply("A 1");
  } else if (text == "B") {
    Reply(Format("B  %d,,,,%d,,,,,,%d", s.unitsFeet, s.unitsAngle, s.unitsOrder));
  } else if (text == "Da") {
    Reply(Format("Da %.3f,%.3f,%.3f", s.north, s.east, s.elevation));
  } else if (text == "De") {
    Reply(Format("De %.3f,%.3f,0,0,0", s.instrumentHeight, s.targetHeight));
  } else if (text == "*PG") {
    Reply(Format("*PG %d,%d,0", s.reflectorType, s.reflectorConstant));
  } else if (text == "*PA") {
    Reply(Format("*PA %d,%d,", s.pattern, s.autoPointing) + s.windowWidth + "," + s.windowHeight);
  } else if (text == "Ea") {
    std::string distance = t.hasDistance ? Format("%.3f", t.feet ? t.distance / kFoot : t.distance) : "";
    if (!t.errorField.empty())
      distance = t.errorField;
    // Here the vertical angle precedes the horizontal one, the reverse of the "*ST" lines.
    Reply(Format("Ea %d%d,0,0.000,0,", t.feet ? 1 : 0, t.angleCode) + distance + "," +
          Angle(t.vertical, t.angleCode) + "," + Angle(t.horizontal, t.angleCode));
  } else if (text == "*ST1") {
    Reply(Format("*ST1 5,%d,", t.battery) + Angle(t.horizontal, t.angleCode) + "," +
          Angle(t.vertical, t.angleCode));
  } else if (text == "*ST2") {
    Reply(MeasurementLine("*ST2"));
  } else if (text == "*ST3") {
    Reply(MeasurementLine("*ST3"));
    // Set after the reply, so a test that sees Streaming() turn true knows the first line has been
    // written.
    m_streaming.store(true);
  } else if (text == "*ST0") {
    m_streaming.store(false);
    Ack();
  } else if (text == "*TBON" || Begins(text, "*SJ000000")) {
    // This branch must stay ahead of the general "*SJ" one, which sends the result without an ACK.
    Ack();
    SendSearchResult();
  } else if (Begins(text, "*SJ")) {
    SendSearchResult();
  } else if (Begins(text, "*DHA")) {
    Reply("OK");
  } else {
    Ack();
  }
}
