/*
 * Stands in for a compass module at the far end of a pseudo-terminal and makes the sentences it
 * streams. Bytes from the compass reach Answer, which cuts them into lines, checks and records
 * them and returns the acknowledgements; the query methods read those records under the same
 * m_lock. SyntheticField turns a heading into a reading, Sentence turns that into text, and
 * Deliver repeats the text until the compass holds its values.
 */
#include "dovrel/tests/support/compass/CompassPeer.h"

#include "dovrel/compass/TnrCompass.h"
#include "testsupport/WaitFor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace compasstest {

namespace {

constexpr testsupport::LineSettings kModuleLine{19200, 8, 0 /*NOPARITY*/, 0 /*ONESTOPBIT*/};

// Configured compares against this set's size, and Answer matches the whole text before "*", so an
// entry must be spelled exactly as the compass sends it.
const std::set<std::string>& ConfigurationCommands()
{
  static const std::set<std::string> commands = {
      "@F29.2=0", "@F13.0=1", "@F13.1=1", "@F0.3=1", "@B14=0", "@F2.2=0", "@F2.3=0",
      "@F2.4=0",  "@B3=2",    "@B4=2",    "@B5=2",   "@B15=7", "@B7=0",   "@B8=0",
      "@B9=0",    "@BA=0",    "@BB=0",    "@BC=12",  "@BD=0",  "@B17=0",  "@F19.0=0",
  };
  return commands;
}

} // namespace

C3Vector SyntheticField::Raw(double heading) const
{
  // The earth's field in the levelled frame: its direction gives the heading back.
  const C3Vector earth(strength * static_cast<float>(std::cos(heading)),
                       strength * static_cast<float>(std::sin(heading)), 0);
  // Read right to left: turn into the soft iron's axes, scale there, turn back. With the default
  // values, heading 0 gives x = 600 * 1.1696 = 701.8, and the hard iron then moves it to 351.8.
  const C3MatrixTransform soft = C3MatrixTransform::Rotation(turn, C3Vector(0, 0, 1)) *
                                 C3MatrixTransform::Diagonal(major, minor, 1) *
                                 C3MatrixTransform::Rotation(-turn, C3Vector(0, 0, 1));
  C3Vector raw = soft * earth;
  raw.x += hardX;
  raw.y += hardY;
  // Set rather than added to: the levelled field has no vertical part, so z is the same at every
  // heading.
  raw.z = z;
  return raw;
}

CompassReading SyntheticField::Reading(double heading) const
{
  const C3Vector raw = Raw(heading);
  // The generator is drawn from only when noise is above 0, so a noiseless reading equals Raw
  // exactly.
  std::uniform_real_distribution<float> jitter(-noise, noise);
  CompassReading reading;
  reading.magX = raw.x + (noise > 0 ? jitter(m_random) : 0.0f);
  reading.magY = raw.y + (noise > 0 ? jitter(m_random) : 0.0f);
  reading.magZ = raw.z + (noise > 0 ? jitter(m_random) : 0.0f);
  return reading;
}

std::string SentenceOf(const std::string& body)
{
  char check[8];
  // The checksum covers the leading "$" but not the "*".
  std::snprintf(check, sizeof check, "*%02X\r\n", static_cast<unsigned>(CompassChecksum("$" + body)));
  return "$" + body + check;
}

std::string Sentence(const CompassReading& r)
{
  char body[160];
  // Slopes go out as whole steps of 1/32768 (0.25 becomes 8192) and field values with one decimal,
  // so the text can differ slightly from the reading.
  std::snprintf(body, sizeof body, "PTNTCCD,%.0f,%.0f,%.1f,%.1f,%.1f,0,0", r.pitchSlope * 32768.0,
                r.rollSlope * 32768.0, r.magX, r.magY, r.magZ);
  return SentenceOf(body);
}

CTnrCompass::Waits QuickPortWaits()
{
  CTnrCompass::Waits waits;
  waits.ReadGap = 2;
  return waits;
}

bool Deliver(CompassPeer& peer, const CTnrCompass& compass, const CompassReading& reading,
             std::chrono::milliseconds patience, std::chrono::milliseconds resend)
{
  const std::string sentence = Sentence(reading);
  CompassReading sent;
  // Comparing uses the values parsed back from the text: a magX of 351.776 is sent as 351.8, and
  // the compass would never show the unrounded number.
  if (!ParseCompassSentence(sentence, sent))
    return false;
  // A sentence sent before the compass streams falls with its last acknowledgement.
  if (!testsupport::WaitForQuickly([&] { return compass.Streaming(); }, patience,
                                   std::chrono::milliseconds(1)))
    return false;
  // Patience starts afresh here, after the wait for streaming, so the two waits together can last
  // about twice as long.
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < patience) {
    peer.Send(sentence);
    // The values come first and the heading, tick and calibration step after them: the reading
    // counts as delivered once no reading is in progress any more.
    if (testsupport::WaitForQuickly(
            [&] {
              return compass.GetMagX() == sent.magX && compass.GetMagY() == sent.magY &&
                     !compass.TakingReading();
            },
            resend, std::chrono::milliseconds(1)))
      return true;
  }
  return false;
}

CompassPeer::CompassPeer(int comPort) : m_name(comPort, m_line.SlavePath())
{
  m_peer = std::make_unique<testsupport::PtyPeer>(m_line, kModuleLine,
                                                  [this](std::string& heard) { return Answer(heard); });
}

CompassPeer::~CompassPeer()
{
  // Ends the callbacks into Answer while the lock and records they use still exist.
  m_peer.reset();
}

std::string CompassPeer::Answer(std::string& heard)
{
  std::string reply;
  // An unfinished line stays in `heard`; several complete ones are answered together in one reply.
  for (std::size_t end; (end = heard.find("\r\n")) != std::string::npos;) {
    const std::string line = heard.substr(0, end);
    heard.erase(0, end + 2);
    std::lock_guard hold(m_lock);
    m_lines.push_back(line + "\r\n");
    const std::size_t star = line.rfind('*');
    unsigned declared = 0;
    // A line with a missing or wrong checksum is kept in m_lines and counted, but gets no reply
    // and never becomes a command.
    if (star == std::string::npos || std::sscanf(line.c_str() + star + 1, "%2X", &declared) != 1 ||
        CompassChecksum(line.substr(0, star)) != declared) {
      ++m_badLines;
      continue;
    }
    const std::string command = line.substr(0, star);
    m_commands.push_back(command);
    // A refused command is still listed in m_commands, but does not count towards Configured.
    if (int& refusals = m_refusals[command]; refusals > 0) {
      --refusals;
      reply += "@!01\r\n";
      continue;
    }
    // Only an accepted first command restarts the count; a refused one leaves earlier progress
    // standing.
    if (command == "@F29.2=0")
      m_acknowledged.clear();
    if (ConfigurationCommands().count(command) &&
        std::find(m_acknowledged.begin(), m_acknowledged.end(), command) == m_acknowledged.end())
      m_acknowledged.push_back(command);
    reply += "@!00\r\n";
  }
  return reply;
}

std::vector<std::string> CompassPeer::Commands() const
{
  std::lock_guard hold(m_lock);
  return m_commands;
}

std::vector<std::string> CompassPeer::Lines() const
{
  std::lock_guard hold(m_lock);
  return m_lines;
}

std::size_t CompassPeer::CountOf(const std::string& command) const
{
  std::lock_guard hold(m_lock);
  return static_cast<std::size_t>(std::count(m_commands.begin(), m_commands.end(), command));
}

std::size_t CompassPeer::BadLines() const
{
  std::lock_guard hold(m_lock);
  return m_badLines;
}

void CompassPeer::Refuse(const std::string& command, int times)
{
  std::lock_guard hold(m_lock);
  // Replaces whatever count was left, so 0 cancels the refusals.
  m_refusals[command] = times;
}

bool CompassPeer::Configured() const
{
  std::lock_guard hold(m_lock);
  // Comparing sizes is enough because Answer stores only commands from the set, each once.
  return m_acknowledged.size() == ConfigurationCommands().size();
}

void CompassPeer::Send(const std::string& bytes)
{
  m_line.Write(bytes);
}

std::size_t CompassPeer::Noise() const
{
  return m_peer->Noise();
}

} // namespace compasstest
