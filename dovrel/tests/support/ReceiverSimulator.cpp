/*
 * Plays a GNSS receiver over a pseudo-terminal or a loopback TCP port. A reader thread takes bytes
 * in through Hear, cuts them into tunnel frames and command lines, and HandleLine records each
 * line, picks its answer and sends it. A streamer thread sleeps one interval at a time and sends
 * the message set that the last "em" command chose. Settings and readings sit behind lock_,
 * writing behind writeLock_, and building plus sending an epoch behind emitLock_. Functions that
 * take lock_ themselves must be called without it.
 */
#include "dovrel/tests/support/ReceiverSimulator.h"

#include "dovrel/gnss/GPSScrambler.h"
#include "testsupport/SendAtOnce.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gnsstest {

namespace {

// Each step turns the sum left by two bits and XORs the next byte in, so the order of the bytes
// counts. For "AB": 0x41, then 0x05 ^ 0x42 = 0x47, and the closing turn gives 0x1D.
std::uint8_t Checksum(const std::string& bytes)
{
  std::uint8_t sum = 0;
  for (unsigned char c : bytes)
    sum = static_cast<std::uint8_t>(((sum << 2) | (sum >> 6)) ^ c);
  // One more turn with no byte to add; leaving it out would give a different sum for every message
  // whose running sum is not unchanged by the turn.
  return static_cast<std::uint8_t>((sum << 2) | (sum >> 6));
}

// The length goes out as at least three upper-case hex digits, so 18 becomes "012". Keep the body
// to 4095 bytes: 4096 would print four digits and shift everything behind them.
std::string Header(const std::string& id, size_t length)
{
  char digits[8];
  std::snprintf(digits, sizeof digits, "%03X", static_cast<unsigned>(length));
  return id + digits;
}

// The leading tag "%XXX%" of a command line: its text between the percent signs and the rest.
bool SplitTag(const std::string& line, std::string& tag, std::string& command)
{
  // "%00A%print,x" gives the tag "00A" and the command "print,x". A line with no tag, or with an
  // opening percent sign but no closing one, is handed back whole as the command.
  if (line.empty() || line[0] != '%') {
    tag.clear();
    command = line;
    return false;
  }
  const size_t close = line.find('%', 1);
  if (close == std::string::npos) {
    tag.clear();
    command = line;
    return false;
  }
  tag = line.substr(1, close - 1);
  command = line.substr(close + 1);
  return true;
}

// Reads exactly three hex digits, so "01F" is 31. A tag of another length or with a stray
// character gives -1, which is also what an untagged line gets.
int TagNumber(const std::string& tag)
{
  if (tag.size() != 3)
    return -1;
  char* end = nullptr;
  const long n = std::strtol(tag.c_str(), &end, 16);
  return end && *end == '\0' ? static_cast<int>(n) : -1;
}

// compare cuts its range at the end of `s`, so a string shorter than the prefix is unequal and
// nothing throws.
bool StartsWith(const std::string& s, const std::string& prefix)
{
  return s.compare(0, prefix.size(), prefix) == 0;
}

// A path "/par<port>/<name>" of a port-addressed setting: the port and the rest.
bool PortSetting(const std::string& command, const std::string& verb, std::string& port, std::string& rest)
{
  // With "set,/par/dev/ser/a/rate,9600" the port is "/dev/ser/a" and the rest "rate,9600". The
  // port keeps its leading slash and loses "/par", which is the spelling that IsCommandPort and
  // the echo maps compare.
  const std::string head = verb + ",/par/dev/";
  if (!StartsWith(command, head) && !StartsWith(command, verb + ",/par/cur/term/"))
    return false;
  const bool current = StartsWith(command, verb + ",/par/cur/term/");
  const size_t start = verb.size() + 5; // after ",/par"
  // "/cur/term" is nine characters long, so its end is known. A device path has a kind and a
  // letter after "/dev/", so its end is the second slash found behind that.
  const size_t slash = current ? start + 9 : command.find('/', command.find('/', start + 5) + 1);
  if (slash == std::string::npos)
    return false;
  port = command.substr(start, slash - start);
  rest = command.substr(slash + 1);
  return true;
}

} // namespace

// The length counts the record and the checksum byte: a record of 18 bytes is announced as "013".
// The checksum runs over the header too, so it has to be computed once the header is in place.
std::string BinaryMessage(const std::string& id, const std::string& record)
{
  const std::string head = Header(id, record.size() + 1);
  const std::string message = head + record;
  return message + static_cast<char>(Checksum(message));
}

// Here the checksum goes out as two hex digits, hence the 2 added to the length. As in
// BinaryMessage, it covers the header as well as the text.
std::string ChecksummedTextMessage(const std::string& id, const std::string& text)
{
  const std::string message = Header(id, text.size() + 2) + text;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02X", Checksum(message));
  return message + digits;
}

// No checksum at all: ("RE", "17") gives "RE00217". Command answers are sent in this form.
std::string TextMessage(const std::string& id, const std::string& text)
{
  return Header(id, text.size()) + text;
}

// Opens the file-local checksum to other code, so frames put together elsewhere can carry the same
// sum.
std::uint8_t SimChecksum(const std::string& bytes)
{
  return Checksum(bytes);
}

namespace {

// The member pointer picks which one-byte field to gather. Bytes follow the order of the list, so
// the nth byte of each satellite message belongs to the same satellite.
std::string SatelliteBytes(const std::vector<SimSatellite>& satellites, std::uint8_t SimSatellite::*field)
{
  std::string bytes;
  for (const SimSatellite& s : satellites)
    bytes += static_cast<char>(s.*field);
  return bytes;
}

// The array reference fixes the size at six when compiling, and the explicit length keeps zero
// bytes inside the address.
std::string AddressBytes(const std::uint8_t (&address)[6])
{
  return std::string(reinterpret_cast<const char*>(address), 6);
}

// XOR of the characters between "$" and "*", neither included, as two upper-case hex digits.
// Mixing in a non-zero constant for a bad sum makes sure that it differs from the right one.
std::string SentenceChecksum(const std::string& body, bool good)
{
  std::uint8_t sum = 0;
  for (unsigned char c : body)
    sum ^= c;
  if (!good)
    sum ^= 0x5A;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%02X", sum);
  return digits;
}

} // namespace

std::string SatelliteIndices(const std::vector<SimSatellite>& satellites)
{
  return BinaryMessage("SI", SatelliteBytes(satellites, &SimSatellite::Id));
}

// Same order as SatelliteIndices, one byte each; the cast keeps the low eight bits of the
// elevation.
std::string SatelliteElevations(const std::vector<SimSatellite>& satellites)
{
  std::string bytes;
  for (const SimSatellite& s : satellites)
    bytes += static_cast<char>(s.Elevation);
  return BinaryMessage("EL", bytes);
}

std::string SatelliteAzimuths(const std::vector<SimSatellite>& satellites)
{
  return BinaryMessage("AZ", SatelliteBytes(satellites, &SimSatellite::Azimuth));
}

// The solution byte follows the last status, so the record is one byte longer than the satellite
// list. Two satellites make three bytes, announced as "004" with the checksum.
std::string SatelliteStatus(const std::vector<SimSatellite>& satellites, std::uint8_t solution)
{
  return BinaryMessage("SS", SatelliteBytes(satellites, &SimSatellite::Status) + static_cast<char>(solution));
}

// Apart from the number, the week and the inclination correction the figures are fixed; the fourth
// float also grows with the number (0.05 for 5), so almanacs of different satellites differ there.
std::string AlmanacMessage(std::uint8_t prn, std::int16_t week, float inclinationCorrection)
{
  std::string r(1, static_cast<char>(prn));
  r += Bytes(week) + Bytes<std::int32_t>(405504) + std::string(1, '\0') + std::string(1, '\0') +
       std::string(1, '\x1F');
  const float values[] = {1e-11f, 2e-5f, 5153.6f, 0.01f * prn, 0.5f, -0.8f, 0.9f, inclinationCorrection, -2.5e-9f};
  for (float v : values)
    r += Bytes(v);
  return BinaryMessage("GA", r);
}

// Nothing in the record says whether the frame values follow: a reader can tell the two forms by
// the message length.
std::string DozerNavMessage(const std::string& id, const SimDozerNav& n)
{
  std::string r = Bytes(n.TimeTag) + Bytes(n.X) + Bytes(n.Y) + Bytes(n.Z) + Bytes(n.Cross) + Bytes(n.Fall) +
                  Bytes(n.Heading) + Bytes(0.1f) + Bytes(0.2f) + Bytes(0.3f);
  r += static_cast<char>(n.First);
  r += static_cast<char>(n.Second);
  if (n.Frame) {
    r += std::string(2, '\0');
    for (float v : n.FrameValues)
      r += Bytes(v);
  }
  return BinaryMessage(id, r);
}

std::string MachineDataMessage(const SimMachineData& d)
{
  std::string r = Bytes(d.TimeTag);
  for (double v : d.Left)
    r += Bytes(v);
  // Four zero bytes stand between the second and third value, so Right cannot be written with a
  // loop as Left is.
  r += Bytes(d.Right[0]) + Bytes(d.Right[1]) + std::string(4, '\0') + Bytes(d.Right[2]);
  // The third body value is narrowed to float while the first two go out at their own width;
  // changing that would move the flags byte behind it.
  r += Bytes(d.BodyAPC[0]) + Bytes(d.BodyAPC[1]) + Bytes(static_cast<float>(d.BodyAPC[2]));
  r += static_cast<char>(d.Flags);
  return BinaryMessage("DM", r);
}

// Lengths travel as 16-bit whole numbers, rounded to the nearest step: 1.234 at a scale of 1000 is
// sent as 1234. At that scale a value has to stay within about 32.767 either way to fit.
std::string MachineInfoMessage(const SimMachineInfo& info)
{
  auto scaled = [](double value, double scale) {
    return Bytes(static_cast<std::int16_t>(std::lround(value * scale)));
  };
  std::string r;
  for (const auto& vector : info.Vectors)
    for (double v : vector)
      r += scaled(v, 1000.0);
  // Heights use a ten times finer step than the vectors, which leaves them a range of about 3.2767
  // either way.
  for (double h : info.Heights)
    r += scaled(h, 10000.0);
  r += static_cast<char>(info.ErrorCode);
  r += static_cast<char>(info.CylinderResetting);
  r += scaled(info.CuttingEdgeLength, 1000.0) + scaled(info.TrackRollerLinkageHeight, 1000.0) +
       scaled(info.ShoeWidth, 1000.0);
  r += static_cast<char>(info.BladeType);
  r += static_cast<char>(info.CalibrationIndex);
  r += scaled(info.CalibrationValue, 1000.0);
  r += static_cast<char>(info.AlarmSignal);
  r += static_cast<char>(info.Flag ? 1 : 0);
  return BinaryMessage("DI", r);
}

std::string HydraulicsMessage(const std::string& bytes)
{
  return BinaryMessage("Da", bytes);
}

// A `countByte` of zero or more replaces the true count, so a message can claim more or fewer
// words than it holds; a negative one sends the real number, which has to fit in one byte.
std::string ControlStatusMessage(const std::vector<std::uint16_t>& words, int countByte)
{
  std::string r(1, 'M');
  r += static_cast<char>(countByte >= 0 ? countByte : static_cast<int>(words.size()));
  for (std::uint16_t w : words)
    r += Bytes(w);
  return BinaryMessage("RR", r);
}

std::string LevelCompassMessage(std::uint8_t status, float a, float b, float c, std::uint16_t value)
{
  std::string r(1, static_cast<char>(status));
  r += Bytes(a) + Bytes(b) + Bytes(c) + Bytes(value);
  // Pads with zero bytes to a fixed record of 28, whatever the fields before it take up.
  r.resize(28, '\0');
  return BinaryMessage("LC", r);
}

// `fields` counts what follows the leading "PQelvR", fifteen in the full sentence. With 13 the
// loop cuts ",7" and then ",6". It must not be negative, for then no comma would be left to find
// and erase would throw.
std::string VisorSentence(double heading, double pitch, int fields, bool goodChecksum)
{
  char text[160];
  std::snprintf(text, sizeof text, "PQelvR,VHD,1.50,A,N,%.3f,%.3f,0.25,0.50,0.75,1.00,3,4,5,6,7", heading, pitch);
  std::string body = text;
  // Fewer fields: drop the last ones.
  for (int n = 15; n > fields; --n)
    body.erase(body.rfind(','));
  // The checksum is taken after the cut, so a shortened sentence is still valid and its reader has
  // to notice the missing fields by itself.
  return "$" + body + "*" + SentenceChecksum(body, goodChecksum) + "\r\n";
}

std::string AttitudeSentence(double heading, double pitch, bool goodChecksum)
{
  char text[120];
  std::snprintf(text, sizeof text, "PQelvR,ATT,R,2.50,%.3f,%.3f,F", heading, pitch);
  const std::string body = text;
  return "$" + body + "*" + SentenceChecksum(body, goodChecksum) + "\r\n";
}

std::string BaselineMessage(double x, double y, double z, double rms, std::uint8_t solution)
{
  return BinaryMessage("BL", Bytes(x) + Bytes(y) + Bytes(z) + Bytes(rms) + std::string(1, static_cast<char>(solution)));
}

// The three zeros added here and the checksum byte from BinaryMessage make up the four. `data` may
// be a whole message with its own header and checksum, as AttitudeItems passes it.
std::string WrappedMessage(char port, const std::string& data)
{
  // The port letter, the data and four bytes the handler does not hand on.
  return BinaryMessage(">>", std::string(1, port) + data + std::string(3, '\0'));
}

// The name's length is one byte placed before the name, so names must stay within 255 characters.
std::string DeviceFoundMessage(const std::uint8_t (&address)[6], const std::string& name, std::uint32_t deviceClass)
{
  std::string r(2, '\0');
  r += AddressBytes(address) + Bytes(deviceClass);
  r += static_cast<char>(name.size());
  r += name;
  r += "\x01\x02";
  return BinaryMessage("BD", r);
}

// The leading 1 marks a found service; SearchEndedMessage uses the same id with a 0 there.
// `commentLength` is written as given and is not checked against the comment, so the two may
// disagree.
std::string ServiceFoundMessage(const std::uint8_t (&address)[6], const std::string& comment, int commentLength)
{
  std::string r(1, '\x01');
  r += AddressBytes(address) + Bytes(1.0) + Bytes(2.0) + Bytes(3.0) + std::string(1, '\x01') +
       std::string(1, '\x07') + Bytes(4.0) + Bytes(5.0) + Bytes(6.0) + Bytes<std::uint16_t>(3);
  r += static_cast<char>(commentLength);
  r += comment;
  return BinaryMessage("SD", r);
}

std::string SearchEndedMessage()
{
  return BinaryMessage("SD", std::string(1, '\0'));
}

// The event is the fourth byte and the address follows it. Three zeros, the event, six address
// bytes and two zeros make 12, announced as "00D" with the checksum.
std::string LinkEventMessage(int event, const std::uint8_t (&address)[6])
{
  std::string r(3, '\0');
  r += static_cast<char>(event);
  r += AddressBytes(address);
  r += std::string(2, '\0');
  return BinaryMessage("BE", r);
}

// The simulator keeps a pointer to the line, so the line has to outlive it. The threads start in
// the body, once the initialised members and the wake descriptor are there for them to use.
ReceiverSimulator::ReceiverSimulator(testsupport::PtyLine& line, Options options)
    : options_(std::move(options)), line_(&line), rate_(options_.Rate), answer_(options_.Answer),
      timeOfWeek_(options_.StartTimeOfWeek)
{
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  reader_ = std::thread([this] { RunPty(); });
  streamer_ = std::thread([this] { RunStreamer(); });
}

// The socket is bound and listening before the constructor ends, so a client can connect at once,
// even if the reader thread has not run yet.
ReceiverSimulator::ReceiverSimulator(Options options)
    : options_(std::move(options)), rate_(options_.Rate), answer_(options_.Answer),
      timeOfWeek_(options_.StartTimeOfWeek)
{
  wake_ = ::eventfd(0, EFD_CLOEXEC);
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, so several simulators can run side by side.
  address.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 4);
  // Reads back the address the system chose; without this port_ would not name the real port.
  socklen_t size = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  reader_ = std::thread([this] { RunTcp(); });
  streamer_ = std::thread([this] { RunStreamer(); });
}

// Stops both threads, joins them and then closes the descriptors, since a running thread may still
// be polling one. The wake counter is not read by the threads, so once written it stays readable
// and ends whichever poll comes next.
ReceiverSimulator::~ReceiverSimulator()
{
  stop_.store(true);
  const std::uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
  {
    // RunStreamer tests stop_ and starts waiting under the same lock, so this notification cannot
    // fall between the two and be lost.
    std::lock_guard lock(lock_);
    changed_.notify_all();
  }
  reader_.join();
  streamer_.join();
  {
    std::lock_guard lock(writeLock_);
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }
  if (listener_ >= 0)
    ::close(listener_);
  ::close(wake_);
}

std::vector<std::string> ReceiverSimulator::Commands() const
{
  std::lock_guard lock(lock_);
  return commands_;
}

// Looks through the lines as recorded, tags included. A line that holds the text twice counts
// once.
size_t ReceiverSimulator::CountOf(const std::string& text) const
{
  std::lock_guard lock(lock_);
  size_t n = 0;
  for (const std::string& c : commands_)
    if (c.find(text) != std::string::npos)
      ++n;
  return n;
}

std::string ReceiverSimulator::LoginName() const
{
  std::lock_guard lock(lock_);
  return loginName_;
}

std::string ReceiverSimulator::MessageSet() const
{
  std::lock_guard lock(lock_);
  return set_;
}

// `number` is the value of the hex tag, so 10 stands for "%00A%". It stays in force for every line
// with that tag until ClearFailures.
void ReceiverSimulator::FailCommand(int number)
{
  std::lock_guard lock(lock_);
  failNumbers_.insert(number);
}

// A command with this tag is still recorded in Commands, but it is neither carried out nor
// answered.
void ReceiverSimulator::IgnoreCommand(int number)
{
  std::lock_guard lock(lock_);
  ignoreNumbers_.insert(number);
}

// Matches anywhere in the command behind the tag, so a short text can catch several commands.
void ReceiverSimulator::FailText(const std::string& text)
{
  std::lock_guard lock(lock_);
  failTexts_.push_back(text);
}

// Ends what FailCommand and FailText set up; tags given to IgnoreCommand stay ignored.
void ReceiverSimulator::ClearFailures()
{
  std::lock_guard lock(lock_);
  failNumbers_.clear();
  failTexts_.clear();
}

// Works once per call: HandleLine takes the entry out at the first line with that tag, sends an
// answer under the other tag and then the proper one.
void ReceiverSimulator::AnswerFirstWithOtherTag(int number, int otherNumber)
{
  std::lock_guard lock(lock_);
  lateAnswers_[number] = otherNumber;
}

// The query has to equal the whole command without its tag. Such an answer comes before the
// calibration, machine and blade handlers and the built-in answers.
void ReceiverSimulator::SetQueryAnswer(const std::string& query, const std::string& answer)
{
  std::lock_guard lock(lock_);
  queryAnswers_[query] = answer;
}

// Takes effect at the next command that starts a calibration stage; a time already remaining is
// left as it is.
void ReceiverSimulator::SetELCDuration(int seconds)
{
  std::lock_guard lock(lock_);
  elcDuration_ = seconds;
}

void ReceiverSimulator::SetELCCalibration(const std::string& stage, int remainingSeconds)
{
  std::lock_guard lock(lock_);
  elcStage_ = stage;
  elcRemaining_ = remainingSeconds;
}

void ReceiverSimulator::SetELCNeeded(const std::string& calibration, bool needed)
{
  std::lock_guard lock(lock_);
  elcNeeded_[calibration] = needed;
}

void ReceiverSimulator::SetELCDate(const std::string& calibration, const std::string& date)
{
  std::lock_guard lock(lock_);
  elcDates_[calibration] = date;
}

bool ReceiverSimulator::ELCMode() const
{
  std::lock_guard lock(lock_);
  return elcMode_;
}

// Returns true when the command belongs to this group, with `answer` empty for settings. With
// `apply` false a setting is recognised but changes nothing, which is how a command made to fail
// leaves the state alone. It reads and writes shared state without locking, so the caller holds
// lock_.
bool ReceiverSimulator::ELCAnswer(const std::string& command, bool apply, std::string& answer)
{
  const std::string mode = "/par/ins/elc/mode";
  const std::string calibration = "/par/ins/elc/calib/";
  answer.clear();
  if (command == "set," + mode + ",on" || command == "set," + mode + ",off") {
    // The two accepted commands end in "on" and "off", so the last letter tells them apart.
    if (apply)
      elcMode_ = command.back() == 'n';
    return true;
  }
  if (command == "print," + mode) {
    answer = elcMode_ ? "on" : "off";
    return true;
  }
  if (StartsWith(command, "set," + calibration + "mode,")) {
    if (apply) {
      // The stage is the text behind the last comma. "none" leaves no time remaining, any other
      // stage starts with the full duration.
      elcStage_ = command.substr(command.rfind(',') + 1);
      elcRemaining_ = elcStage_ == "none" ? 0 : elcDuration_;
    }
    return true;
  }
  if (command == "print," + calibration + "mode") {
    answer = elcStage_;
    return true;
  }
  if (command == "print," + calibration + "rtime") {
    answer = std::to_string(elcRemaining_);
    return true;
  }
  for (const char* item : {"date/", "need/"}) {
    const std::string query = "print," + calibration + item;
    if (!StartsWith(command, query))
      continue;
    const std::string name = command.substr(query.size());
    // The first letter tells "date/" from "need/". A calibration that was not set up has an empty
    // date and answers "n" for need.
    if (item[0] == 'd') {
      const auto it = elcDates_.find(name);
      answer = it == elcDates_.end() ? std::string() : it->second;
    } else {
      const auto it = elcNeeded_.find(name);
      answer = it != elcNeeded_.end() && it->second ? "y" : "n";
    }
    return true;
  }
  return false;
}

void ReceiverSimulator::SetPosition(double lat, double lon, double height)
{
  std::lock_guard lock(lock_);
  options_.Latitude = lat;
  options_.Longitude = lon;
  options_.Height = height;
}

void ReceiverSimulator::SetSolution(std::uint8_t solution)
{
  std::lock_guard lock(lock_);
  options_.Solution = solution;
}

// Holding writeLock_ for the whole text keeps an answer from the reader thread and an epoch from
// the streamer from mixing their bytes.
void ReceiverSimulator::Send(const std::string& bytes)
{
  std::lock_guard lock(writeLock_);
  if (line_) {
    // A write that throws is dropped here, so it does not end the thread that was sending.
    try {
      line_->Write(bytes);
    } catch (const std::exception&) {
    }
    return;
  }
  size_t done = 0;
  while (fd_ >= 0 && done < bytes.size()) {
    // A send may take just part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
    // connection into an error result instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    done += static_cast<size_t>(n);
  }
}

// The TCP connection is shut down but not closed: RunTcp still uses the descriptor, sees the end
// of the stream in recv and closes it itself.
void ReceiverSimulator::HangUp()
{
  std::lock_guard lock(writeLock_);
  if (line_) {
    line_->CloseMaster();
    return;
  }
  if (fd_ >= 0)
    ::shutdown(fd_, SHUT_RDWR);
}

// pending_ carries an unfinished frame or line over to the next call, so a command may arrive in
// pieces. Frames are looked for before lines, because their data may contain a line feed.
void ReceiverSimulator::Hear(const std::string& bytes)
{
  // While the command port is piped, the bytes are data for another port and must not be cut into
  // commands.
  if (HearPiped(bytes))
    return;
  pending_ += bytes;
  for (;;) {
    // A tunnel frame: ">>", three length digits, the port letter, the data, two checksum digits
    // and LF; its data may hold any byte, so it is cut by its length.
    const size_t frame = pending_.find_first_not_of('\x01');
    // A single ">" at the end of the input does not match; it finds no line feed either and waits
    // in pending_ for the rest.
    if (frame != std::string::npos && pending_.compare(frame, 2, ">>") == 0) {
      if (pending_.size() < frame + 5)
        break;
      // The length covers the port letter, the data and the two checksum digits. ">>005" thus has
      // five more bytes and the line feed behind it, eleven in all, and nothing is taken out
      // before they are all there.
      const size_t length = std::strtoul(pending_.substr(frame + 2, 3).c_str(), nullptr, 16);
      if (pending_.size() < frame + 5 + length + 1)
        break;
      {
        std::lock_guard lock(lock_);
        // The frame is kept with its header and line feed, but without the bytes of value 1 before
        // it.
        tunnelled_.push_back(pending_.substr(frame, 5 + length + 1));
        changed_.notify_all();
      }
      pending_.erase(0, frame + 5 + length + 1);
      continue;
    }
    const size_t end = pending_.find('\n');
    if (end == std::string::npos)
      break;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Bytes of value 1 the driver sends to end an escape state are no command.
    line.erase(0, line.find_first_not_of('\x01'));
    // A blank line, or one that held just bytes of value 1, is empty by now and gets neither a
    // record nor an answer.
    if (!line.empty())
      HandleLine(line);
  }
  if (pending_.find_first_not_of('\x01') == std::string::npos)
    pending_.clear();
}

namespace {

// The command port has two names, its alias and its device name. Code that uses a port as a map
// key turns both into "/cur/term", so that a pipe set under one is found under the other.
bool IsCommandPort(const std::string& port, const std::string& terminal)
{
  return port == "/cur/term" || port == terminal;
}

} // namespace

// Gives the port that `port` passes its input on to, or an empty string when it has no pipe. It
// takes lock_ itself, so it cannot be called while that is held.
std::string ReceiverSimulator::EchoOf(const std::string& port) const
{
  std::lock_guard lock(lock_);
  const std::string key = IsCommandPort(port, options_.Terminal) ? std::string("/cur/term") : port;
  const auto it = echo_.find(key);
  return it == echo_.end() ? std::string() : it->second;
}

std::string ReceiverSimulator::CommandPortEcho() const
{
  return EchoOf("/cur/term");
}

// Returns false when the command port has no pipe, and Hear then reads the bytes as commands.
// Otherwise they go to the target port, up to "#OFF#" if it is among them: of "abc#OFF#print" the
// target hears "abc".
bool ReceiverSimulator::HearPiped(const std::string& bytes)
{
  const std::string target = EchoOf("/cur/term");
  if (target.empty())
    return false;
  // "#OFF#" on the command port ends its echo; what follows is commands again.
  const size_t off = bytes.find("#OFF#");
  const std::string forward = off == std::string::npos ? bytes : bytes.substr(0, off);
  if (!forward.empty()) {
    PortPeer peer;
    {
      // The peer is copied under the lock and called after it is released, so a peer that takes
      // time or asks the simulator something does not block the other threads.
      std::lock_guard lock(lock_);
      peerInput_[target] += forward;
      if (const auto it = peers_.find(target); it != peers_.end())
        peer = it->second;
      changed_.notify_all();
    }
    const std::string reply = peer ? peer(forward) : std::string();
    // A pipe runs one way. The device's reply reaches the driver if its port in turn echoes to the
    // command port; otherwise it is dropped.
    if (!reply.empty() && IsCommandPort(EchoOf(target), options_.Terminal))
      Send(reply);
  }
  if (off == std::string::npos)
    return true;
  {
    std::lock_guard lock(lock_);
    // The pipe has to be gone before Hear is called again below, or the commands behind "#OFF#"
    // would be forwarded as data too.
    echo_.erase("/cur/term");
    commands_.push_back("#OFF#");
    changed_.notify_all();
  }
  Hear(bytes.substr(off + 5));
  return true;
}

// True when the TCP connection holds no unread byte and the reader is not working on one. Without
// a connection the answer is false.
bool ReceiverSimulator::Quiet() const
{
  {
    std::lock_guard lock(writeLock_);
    int unread = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &unread) != 0 || unread > 0)
      return false;
  }
  // Looked at after the connection: bytes taken off it since are still being handled.
  return !hearing_.load();
}

// Spell `port` as the echo command spells its target, for HearPiped finds the peer by that text. A
// second peer for the same port replaces the first.
void ReceiverSimulator::AttachPortPeer(const std::string& port, PortPeer peer)
{
  std::lock_guard lock(lock_);
  peers_[port] = std::move(peer);
}

// Everything forwarded to the port so far in one string, collected whether or not a peer is
// attached.
std::string ReceiverSimulator::PeerInput(const std::string& port) const
{
  std::lock_guard lock(lock_);
  const auto it = peerInput_.find(port);
  return it == peerInput_.end() ? std::string() : it->second;
}

std::vector<std::string> ReceiverSimulator::Tunnelled() const
{
  std::lock_guard lock(lock_);
  return tunnelled_;
}

// This solution goes into the satellite status message alone; the position and accuracy messages
// take theirs from SetSolution.
void ReceiverSimulator::SetSatellites(std::vector<SimSatellite> satellites, std::uint8_t solution)
{
  std::lock_guard lock(lock_);
  satellites_ = std::move(satellites);
  satelliteSolution_ = solution;
}

void ReceiverSimulator::SetBladeNav(const SimDozerNav& blade, const SimDozerNav& body)
{
  std::lock_guard lock(lock_);
  blade_ = blade;
  body_ = body;
}

void ReceiverSimulator::SetLevelCompass(const SimLevelCompass& reading)
{
  std::lock_guard lock(lock_);
  levelCompass_ = reading;
}

void ReceiverSimulator::SetMachineData(const SimMachineData& data)
{
  std::lock_guard lock(lock_);
  machineData_ = data;
}

void ReceiverSimulator::SetMachineInfo(const SimMachineInfo& info)
{
  std::lock_guard lock(lock_);
  machineInfo_ = info;
}

SimMachineInfo ReceiverSimulator::MachineInfo() const
{
  std::lock_guard lock(lock_);
  return machineInfo_;
}

double ReceiverSimulator::PitchRodLength() const
{
  std::lock_guard lock(lock_);
  return pitchRodLength_;
}

// The second maker's blade settings, as its controller takes them (under lock_).
bool ReceiverSimulator::MachineAnswer(const std::string& command, bool apply)
{
  // Returns false for a command it does not know, and HandleLine then tries the next handler. With
  // `apply` false the command is recognised but nothing is stored.
  const std::string blade = "set,/par/mc/dozer/blade/";
  const std::string roller = "set,/par/mc/dozer/track/roller_and_linkage_height,";
  if (StartsWith(command, blade + "calibration_measured_value,{")) {
    int index = 0, value = 0;
    // "{3,1250}" stores index 3 and the value 1.25. If two numbers cannot be read the command
    // counts as not recognised.
    if (std::sscanf(command.c_str() + blade.size() + 28, "%d,%d}", &index, &value) != 2)
      return false;
    if (apply) {
      machineInfo_.CalibrationIndex = static_cast<std::uint8_t>(index);
      machineInfo_.CalibrationValue = value / 1000.0;
    }
    return true;
  }
  double* length = nullptr;
  std::size_t at = 0;
  if (StartsWith(command, blade + "cutting_edge_length,")) {
    length = &machineInfo_.CuttingEdgeLength;
    at = blade.size() + 20;
  } else if (StartsWith(command, roller)) {
    length = &machineInfo_.TrackRollerLinkageHeight;
    at = roller.size();
  } else if (StartsWith(command, blade + "pitch_rod_length,")) {
    // The rod length comes as a whole number of thousandths, so 2150 is kept as 2.15; the other
    // two lengths are read as plain decimals and stored unscaled.
    if (apply)
      pitchRodLength_ = std::strtol(command.c_str() + blade.size() + 17, nullptr, 10) / 1000.0;
    return true;
  } else {
    return false;
  }
  if (apply)
    *length = std::strtod(command.c_str() + at, nullptr);
  return true;
}

// ---- blade rotation ----

void ReceiverSimulator::SetBladeRotationResult(const std::array<double, 9>& offsets)
{
  std::lock_guard lock(lock_);
  // Held back until a capture sequence is complete; BladeRotationAnswer then copies it to the last
  // calibration.
  bladeResult_ = offsets;
}

// Sets the offsets in use, those that "correction_check" prints. They are separate from the
// calibration result, which does not become the offsets by itself.
void ReceiverSimulator::SetBladeOffsets(const std::array<double, 9>& offsets)
{
  std::lock_guard lock(lock_);
  bladeOffsets_ = offsets;
}

std::vector<std::string> ReceiverSimulator::BladeCaptures() const
{
  std::lock_guard lock(lock_);
  return bladeCaptures_;
}

std::array<double, 9> ReceiverSimulator::BladeOffsets() const
{
  std::lock_guard lock(lock_);
  return bladeOffsets_;
}

std::array<double, 9> ReceiverSimulator::LastBladeCalibration() const
{
  std::lock_guard lock(lock_);
  return lastBladeCalibration_;
}

int ReceiverSimulator::BladeCalibrations() const
{
  std::lock_guard lock(lock_);
  return bladeCalibrations_;
}

namespace {

// Writes "{a,b,...}" with eight decimals, the same list form that the correction command is read
// from.
std::string NineValues(const std::array<double, 9>& values)
{
  std::string text = "{";
  char number[32];
  for (size_t i = 0; i < values.size(); ++i) {
    std::snprintf(number, sizeof number, "%s%.8f", i ? "," : "", values[i]);
    text += number;
  }
  return text + "}";
}

} // namespace

// Follows the calling rules of ELCAnswer. A calibration needs the captures in the order zero,
// max_cw, max_ccw: with zero and then max_ccw both captures are logged, but no calibration is
// counted.
bool ReceiverSimulator::BladeRotationAnswer(const std::string& command, bool apply, std::string& answer)
{
  const std::string base = "/par/mc/dozer/blade_angle_";
  answer.clear();
  if (command == "set," + base + "zero,on") {
    if (apply) {
      bladeCaptures_.push_back("zero");
      squareCaptured_ = true;
      // A new zero capture starts the sequence over, so an earlier clockwise capture no longer
      // counts.
      clockwiseCaptured_ = false;
    }
    return true;
  }
  if (command == "set," + base + "max_cw,on") {
    if (apply) {
      bladeCaptures_.push_back("cw");
      // The clockwise capture is valid only if a zero capture came before it.
      clockwiseCaptured_ = squareCaptured_;
    }
    return true;
  }
  if (command == "set," + base + "max_ccw,on") {
    if (apply) {
      bladeCaptures_.push_back("ccw");
      if (clockwiseCaptured_) {
        lastBladeCalibration_ = bladeResult_;
        ++bladeCalibrations_;
      }
      // Any counter-clockwise capture ends the sequence, so repeating it does not count a second
      // calibration.
      squareCaptured_ = clockwiseCaptured_ = false;
    }
    return true;
  }
  if (command == "print," + base + "correction") {
    answer = NineValues(lastBladeCalibration_);
    return true;
  }
  if (command == "print," + base + "correction_check") {
    answer = NineValues(bladeOffsets_);
    return true;
  }
  const std::string set = "set," + base + "correction,{";
  if (StartsWith(command, set)) {
    // Filled in a local array first, so a list that breaks off early leaves the stored offsets
    // untouched.
    std::array<double, 9> values{};
    const char* at = command.c_str() + set.size();
    for (size_t i = 0; i < values.size(); ++i) {
      char* end = nullptr;
      values[i] = std::strtod(at, &end);
      // strtod took no character, so there is no number where one of the nine should be.
      if (end == at)
        return false;
      at = *end == ',' ? end + 1 : end;
    }
    if (apply)
      bladeOffsets_ = values;
    return true;
  }
  return false;
}

void ReceiverSimulator::SetAttitude(double headingDegrees, double pitchDegrees, bool sentences)
{
  std::lock_guard lock(lock_);
  attitudeHeading_ = headingDegrees;
  attitudePitch_ = pitchDegrees;
  sentences_ = sentences;
}

// A `port` of 0 or a `solution` of 255 keeps AttitudeItems from sending the baseline.
void ReceiverSimulator::SetBaseline(char port, double x, double y, double z, std::uint8_t solution)
{
  std::lock_guard lock(lock_);
  baselinePort_ = port;
  baseline_[0] = x;
  baseline_[1] = y;
  baseline_[2] = z;
  baselineSolution_ = solution;
}

void ReceiverSimulator::SetCasterTable(std::vector<std::string> lines)
{
  std::lock_guard lock(lock_);
  casterTable_ = std::move(lines);
}

// Each line goes out as an answer of its own under the command's tag, and "ENDSOURCETABLE" closes
// the list, even an empty one. The lines are copied first, so lock_ is not held while sending.
void ReceiverSimulator::SendCasterTable(const std::string& echo)
{
  std::vector<std::string> lines;
  {
    std::lock_guard lock(lock_);
    lines = casterTable_;
  }
  lines.push_back("ENDSOURCETABLE");
  for (const std::string& line : lines)
    Send(TextMessage("RE", echo + line));
}

// Sets two things that must agree: the key HandleLine decodes with and the answer to
// "print,random" that tells the driver this key.
void ReceiverSimulator::SetScramblingKey(const std::string& key)
{
  std::lock_guard lock(lock_);
  scramblingKey_ = key;
  queryAnswers_["print,random"] = "R" + key;
}

std::vector<std::string> ReceiverSimulator::Scrambled() const
{
  std::lock_guard lock(lock_);
  return scrambled_;
}

// Decodes, records, answers and then applies a rate change, in that order. Recording comes before
// the decision to answer, so ignored and failed commands show up in Commands too.
void ReceiverSimulator::HandleLine(const std::string& heard)
{
  std::string line = heard;
  // A scrambled command stands in square brackets. It is decoded in place without them, so
  // commands_ holds the plain text and scrambled_ the line as heard. While no key is set, a
  // bracketed line is handled as it stands.
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
    std::lock_guard lock(lock_);
    if (!scramblingKey_.empty()) {
      scrambled_.push_back(heard);
      line = heard.substr(1, heard.size() - 2);
      gnss::UnscrambleText(line.data(), line.size(), scramblingKey_.c_str(), gnss::InstalledScramblerTables());
    }
  }
  std::string tag, command;
  const bool tagged = SplitTag(line, tag, command);
  const int number = TagNumber(tag);
  int late = -1;
  bool fail = false, ignore = false;
  {
    std::lock_guard lock(lock_);
    commands_.push_back(line);
    changed_.notify_all();
    fail = failNumbers_.count(number) > 0;
    ignore = ignoreNumbers_.count(number) > 0;
    for (const std::string& text : failTexts_)
      fail = fail || command.find(text) != std::string::npos;
    if (const auto it = lateAnswers_.find(number); it != lateAnswers_.end()) {
      late = it->second;
      // Taken out at once, so a repeat of the command gets just its proper answer.
      lateAnswers_.erase(it);
    }
  }
  // Leaving here also skips carrying out the command, not just its answer.
  if (!answer_.load() || ignore || command == "#OFF#" || command == "QUIT")
    return;
  bool error = false;
  const std::string echo = tagged ? "%" + tag + "%" : std::string();
  // The table takes many messages, so it does not go through the single answer below. When the
  // command is made to fail it does, and gets one "ER".
  if (command == "print,/par/ntrip/caster/table" && !fail) {
    SendCasterTable(echo);
    return;
  }
  std::string answer;
  bool elc = false;
  {
    // The three handlers rely on this lock. AnswerFor takes lock_ itself, so it has to wait until
    // the block has ended.
    std::lock_guard lock(lock_);
    // A query answer set by a test switches the handlers off for that command. The first handler
    // that recognises the command ends the chain.
    elc = queryAnswers_.count(command) == 0 &&
          (ELCAnswer(command, !fail, answer) || MachineAnswer(command, !fail) ||
           BladeRotationAnswer(command, !fail, answer));
  }
  if (!elc)
    answer = AnswerFor(command, error);
  // The answer under the other tag goes out before the proper one, so the driver has to skip it.
  // The number is cut to three hex digits: 26 gives "%01A%".
  if (late >= 0) {
    char other[16];
    std::snprintf(other, sizeof other, "%%%03X%%", static_cast<unsigned>(late) & 0xFFFu);
    Send(TextMessage("RE", other + std::string("17")));
  }
  Send(TextMessage(fail || error ? "ER" : "RE", echo + answer));
  // Switched after the answer was written, so the driver still reads it at the old rate. Zero
  // means that no change is waiting.
  if (newRate_ != 0) {
    rate_.store(newRate_);
    newRate_ = 0;
  }
}

// Exact queries come first, then port settings, then whole families by their first word. A "print"
// that nothing above knows succeeds with an empty answer; `error` is set just for a command of no
// known kind.
std::string ReceiverSimulator::AnswerFor(const std::string& command, bool& error)
{
  {
    std::lock_guard lock(lock_);
    for (const auto& [query, answer] : queryAnswers_)
      if (command == query)
        return answer;
  }
  std::string port, rest;
  if (command == "print,/cur/term")
    return options_.Terminal;
  if (command == "print,/par/rcv/model")
    return options_.Model;
  if (command == "print,/par/rcv/id")
    return options_.Id;
  if (command == "print,/par/rcv/ver/main")
    return options_.Firmware;
  if (command == "print,/par/pos/elm")
    return "13";
  if (command == "print,/par/pwr/bat/a")
    return "7.25";
  if (command == "print,/par/pwr/bat/b")
    return "0";
  if (command == "print,/par/stat/fsinit")
    return "{1,1}";
  if (command == "print,ant/rcv/inp")
    return "ext";
  if (command == "print,/par/rover/base/pos/got/gps/valid")
    return "off";
  if (PortSetting(command, "print", port, rest)) {
    // The simulator has one rate and reports it for whichever port is asked about.
    if (rest == "rate")
      return std::to_string(rate_.load());
    if (rest == "imode")
      return "cmd";
  }
  if (PortSetting(command, "set", port, rest) && (rest == "imode,echo" || StartsWith(rest, "echo,") ||
                                                  StartsWith(rest, "imode,"))) {
    // Pipes: a port in echo mode passes what it hears on to its echo target.
    const std::string key = IsCommandPort(port, options_.Terminal) ? std::string("/cur/term") : port;
    std::lock_guard lock(lock_);
    // The port must be in echo mode before a target counts: "echo,<port>" without an earlier
    // "imode,echo" is answered as a success but makes no pipe. Any other mode removes the pipe as
    // well.
    if (rest == "imode,echo")
      echoMode_.insert(key);
    else if (StartsWith(rest, "imode,")) {
      echoMode_.erase(key);
      echo_.erase(key);
    } else if (rest == "echo,/dev/null")
      echo_.erase(key);
    else if (echoMode_.count(key)) {
      // Skips "echo,"; the target is stored under its common name, so that both names of the
      // command port compare equal later.
      std::string target = rest.substr(5);
      echo_[key] = IsCommandPort(target, options_.Terminal) ? std::string("/cur/term") : target;
    }
    return std::string();
  }
  if (PortSetting(command, "set", port, rest) && StartsWith(rest, "rate,")) {
    // The new rate takes effect once the answer went out, on the simulator's own port.
    if (port == "/cur/term" || port == options_.Terminal) {
      // Put aside for HandleLine. A rate for another port is accepted and has no effect.
      newRate_ = static_cast<DWORD>(std::strtoul(rest.c_str() + 5, nullptr, 10));
    }
    return std::string();
  }
  if (StartsWith(command, "em,")) {
    // "em,<port>,/msg/nelq/{<ids>}:<seconds>" starts a set; other outputs are not simulated.
    const size_t open = command.find("/msg/nelq/{");
    const size_t close = command.find("}:", open);
    if (open != std::string::npos && close != std::string::npos) {
      // From "em,/cur/term,/msg/nelq/{PG,SG:1}:0.1" this takes "PG,SG:1", with 0.1 seconds as the
      // interval. The 11 is the length of "/msg/nelq/{". The port named in the command is not
      // looked at.
      const std::string ids = command.substr(open + 11, close - open - 11);
      StartSet(ids, std::strtod(command.c_str() + close + 2, nullptr));
    }
    return std::string();
  }
  if (command == "dm" || StartsWith(command, "dm,")) {
    // Turning off a single message, the log or the file leaves the running set alone; any other
    // "dm" stops it.
    if (command.find("/msg/") == std::string::npos && command.find("/cur/log") == std::string::npos &&
        command.find("/cur/file") == std::string::npos)
      StartSet(std::string(), 0.0);
    return std::string();
  }
  if (StartsWith(command, "print,"))
    return std::string();
  if (StartsWith(command, "set,") || StartsWith(command, "init,") || StartsWith(command, "create"))
    return std::string();
  error = true;
  return std::string();
}

// Builds the message from the current settings under lock_, so Epoch calls it after releasing its
// own hold. An unknown id gives an empty string.
std::string ReceiverSimulator::SkyAndMachineItem(const std::string& item)
{
  std::lock_guard lock(lock_);
  if (item == "SI")
    return SatelliteIndices(satellites_);
  if (item == "EL")
    return SatelliteElevations(satellites_);
  if (item == "AZ")
    return SatelliteAzimuths(satellites_);
  if (item == "SS")
    return SatelliteStatus(satellites_, satelliteSolution_);
  if (item == "GA") {
    std::string out;
    // One almanac message for each satellite with a number from 1 to 37; others in the list are
    // passed over.
    for (const SimSatellite& sat : satellites_)
      if (sat.Id >= 1 && sat.Id <= 37)
        out += AlmanacMessage(sat.Id, static_cast<std::int16_t>(options_.Week), 0.01f);
    return out;
  }
  if (item == "DN")
    return DozerNavMessage("DN", blade_);
  if (item == "Dn")
    return DozerNavMessage("Dn", body_);
  if (item == "LC")
    return LevelCompassMessage(levelCompass_.Status, levelCompass_.X, levelCompass_.Y, levelCompass_.Z,
                               levelCompass_.Magnitude);
  if (item == "DM")
    return MachineDataMessage(machineData_);
  if (item == "DI")
    return MachineInfoMessage(machineInfo_);
  return std::string();
}

// Added to every epoch of a running set, whether or not the set asks for it.
std::string ReceiverSimulator::AttitudeItems()
{
  std::lock_guard lock(lock_);
  std::string out;
  if (sentences_)
    out += VisorSentence(attitudeHeading_, attitudePitch_) + AttitudeSentence(attitudeHeading_, attitudePitch_);
  if (baselinePort_ && baselineSolution_ != 255)
    out += WrappedMessage(baselinePort_,
                          BaselineMessage(baseline_[0], baseline_[1], baseline_[2], 0.004, baselineSolution_));
  return out;
}

void ReceiverSimulator::StartSet(const std::string& set, double seconds)
{
  std::lock_guard lock(lock_);
  set_ = set;
  intervalMs_ = seconds * 1000.0 * options_.IntervalScale;
  // Counting starts over, so every item that has its own period is due in the first epoch.
  tick_ = 0;
  // Epochs fall on whole multiples of the interval, as a receiver's do.
  const auto step = static_cast<std::uint32_t>(std::lround(seconds * 1000.0));
  // With a step of 200, a time of 100250 is 50 past a multiple and moves on by 150 to 100400.
  if (step > 0 && timeOfWeek_ % step != 0)
    timeOfWeek_ += step - timeOfWeek_ % step;
  changed_.notify_all();
}

// Copies the settings and steps the receiver time under the lock, then builds the messages without
// it. Each call moves the time by one interval, even if the set turns out to be empty.
std::string ReceiverSimulator::Epoch()
{
  std::string set;
  Options o;
  std::uint32_t tow = 0;
  int tick = 0;
  double seconds = 0.0;
  {
    std::lock_guard lock(lock_);
    set = set_;
    o = options_;
    // Takes the scale out again to get receiver seconds. With a scale of 0 the streamer stays
    // asleep, and each epoch asked for by hand counts as 0.1 seconds.
    seconds = options_.IntervalScale > 0 ? intervalMs_ / (1000.0 * options_.IntervalScale) : 0.1;
    tow = timeOfWeek_;
    timeOfWeek_ += static_cast<std::uint32_t>(std::lround(seconds * 1000.0));
    tick = tick_++;
  }
  if (set.empty())
    return std::string();
  std::string out;
  const bool heartbeatOnly = heartbeatOnly_.load();
  // Each id of the set, in its order; "id:s" repeats every s seconds of receiver time.
  size_t start = 0;
  // After the last item `start` is set to one past the size, which ends the loop. For "PG,SG" it
  // goes 0, 3, 6.
  while (start <= set.size()) {
    const size_t comma = set.find(',', start);
    std::string item = set.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? set.size() + 1 : comma + 1;
    double every = 0.0;
    if (const size_t colon = item.find(':'); colon != std::string::npos) {
      every = std::strtod(item.c_str() + colon + 1, nullptr);
      item.erase(colon);
    }
    // Checked once the period is cut off, so withholding "SG" also withholds "SG:1".
    if (o.Withheld.count(item))
      continue;
    if (every > 0.0 && seconds > 0.0) {
      // An item every 1 second in epochs of 0.2 seconds goes out at ticks 0, 5, 10 and so on. The
      // lower bound of 1 prevents a division by zero when its period is far shorter than an epoch.
      const int epochs = std::max(1, static_cast<int>(std::lround(every / seconds)));
      if (tick % epochs != 0)
        continue;
    }
    // Stands before the heartbeat test, so the time message still goes out when the rest of the
    // set is held back. The time is cut to one day: 90000000 ms becomes 3600000.
    if (item == "RT") {
      out += BinaryMessage("~~", Bytes<std::uint32_t>(tow % 86400000u));
      continue;
    }
    if (heartbeatOnly)
      continue;
    if (item == "PG") {
      out += BinaryMessage("PG", Bytes(o.Latitude) + Bytes(o.Longitude) + Bytes(o.Height) + Bytes(0.01f) +
                                     std::string(1, static_cast<char>(o.Solution)));
    } else if (item == "SG") {
      out += BinaryMessage("SG", Bytes(o.HorizontalRMS) + Bytes(o.VerticalRMS) + Bytes(0.01f) + Bytes(0.02f) +
                                     std::string(1, static_cast<char>(o.Solution)));
    } else if (item == "DP") {
      out += BinaryMessage("DP", Bytes(0.9f) + Bytes(1.2f) + Bytes(0.7f) + std::string(1, static_cast<char>(o.Solution)));
    } else if (item == "PS") {
      const char ps[8] = {static_cast<char>(o.Solution), 10, 7, 11, 8, 9, 6, 100};
      out += BinaryMessage("PS", std::string(ps, 8));
    } else if (item == "XS") {
      // GPS, GLONASS and Galileo: a header of three bytes after its length, groups of three.
      const char header[4] = {3, static_cast<char>(o.Solution), 0x0B, 3};
      const char groups[9] = {10, 11, 9, 7, 8, 6, 5, 6, 4};
      out += BinaryMessage("XS", std::string(header, 4) + std::string(groups, 9));
    } else if (item == "GT") {
      out += BinaryMessage("GT", Bytes(tow) + Bytes(o.Week));
    } else if (item == "VG") {
      out += BinaryMessage("VG", Bytes(0.3f) + Bytes(0.4f) + Bytes(0.0f) + Bytes(0.05f) +
                                     std::string(1, static_cast<char>(o.Solution)));
    } else if (item == "UO") {
      out += BinaryMessage("UO", Bytes(0.0) + Bytes(0.0f) + Bytes<std::uint32_t>(tow / 1000) + Bytes(o.Week) +
                                     Bytes<std::int8_t>(18) + Bytes<std::uint8_t>(7) + Bytes(o.Week) +
                                     Bytes<std::int8_t>(18));
    } else if (item == "DL") {
      out += ChecksummedTextMessage("DL", "DLINK,1,{A,R,0001,002,0000,0000,98.5}");
    } else if (item == "SI" || item == "EL" || item == "AZ" || item == "SS" || item == "GA" || item == "DN" ||
               item == "Dn" || item == "LC" || item == "DM" || item == "DI") {
      out += SkyAndMachineItem(item);
    }
  }
  out += AttitudeItems();
  epochs_.fetch_add(1);
  return out;
}

// emitLock_ covers both building and sending, so epochs leave in the order of their times and
// StopMessages can wait for one under way.
void ReceiverSimulator::EmitEpoch()
{
  std::lock_guard emitting(emitLock_);
  const std::string epoch = Epoch();
  if (!epoch.empty())
    Send(epoch);
}

void ReceiverSimulator::StopMessages()
{
  StartSet(std::string(), 0.0);
  // An epoch built from the set before it was emptied may still be on its way out: wait for it.
  // One built after finds the set empty and sends nothing.
  std::lock_guard emitted(emitLock_);
}

// Holds lock_ except while waiting or sending. With no set, or an interval of zero, it sleeps
// until something notifies it and then looks again.
void ReceiverSimulator::RunStreamer()
{
  std::unique_lock lock(lock_);
  while (!stop_.load()) {
    if (set_.empty() || intervalMs_ <= 0.0) {
      changed_.wait(lock);
      continue;
    }
    // Counted in microseconds, so a scaled interval of 2.5 ms is not cut to 2.
    const auto interval = std::chrono::microseconds(static_cast<long long>(intervalMs_ * 1000.0));
    const std::string running = set_;
    // True means that the simulator stops or the set has changed, and the wait starts over with
    // the new values. Notifications for other reasons do not cut the interval short.
    if (changed_.wait_for(lock, interval, [&] { return stop_.load() || set_ != running; }))
      continue;
    // Epoch takes lock_ itself and the write may block, so the lock is let go first.
    lock.unlock();
    EmitEpoch();
    lock.lock();
  }
}

void ReceiverSimulator::RunPty()
{
  for (;;) {
    pollfd fds[2] = {{line_->Master(), POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno == EINTR)
      continue;
    // Ends the thread on the wake signal, and also when the line hangs up with nothing left to
    // read.
    if (fds[1].revents || !(fds[0].revents & POLLIN))
      return;
    char buffer[512];
    const long n = line_->Hear(buffer, sizeof buffer);
    if (n <= 0)
      return;
    // Bytes sent at another rate than the receiver's are noise to it. The line counts them
    // heard once they are dealt with (an answer written, a rate switched).
    const bool noise = line_->Line().baudRate != rate_.load();
    if (noise)
      noise_.fetch_add(static_cast<size_t>(n));
    else
      Hear(std::string(buffer, static_cast<size_t>(n)));
    // Stored before the line is told that the bytes are dealt with, so whoever waits for that
    // finds the verdict on these bytes.
    lastNoise_.store(noise);
    line_->Answered();
  }
}

// Asks for name and password and then reads one more line, which is compared with the expected
// no-delay setting and not recorded as a command. A false result makes RunTcp close the
// connection.
bool ReceiverSimulator::TcpLogin(int fd)
{
  auto readLine = [&](std::string& out) {
    out.clear();
    for (;;) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 && errno == EINTR)
        continue;
      if (fds[1].revents)
        return false;
      char c = 0;
      // Reads a single byte at a time, so whatever follows the line stays in the socket for the
      // next reader.
      if (::recv(fd, &c, 1, 0) != 1)
        return false;
      if (c == '\n') {
        if (!out.empty() && out.back() == '\r')
          out.pop_back();
        return true;
      }
      out += c;
    }
  };
  std::string name, password, line;
  Send("login: ");
  if (!readLine(name))
    return false;
  Send("Password: ");
  if (!readLine(password))
    return false;
  {
    std::lock_guard lock(lock_);
    loginName_ = name;
  }
  if (password != options_.Password)
    return false;
  loggedIn_.store(true);
  if (!readLine(line))
    return false;
  noDelay_.store(line == "set,/par/net/tcp/nodelay,off;set,/par/net/tcp/nodelay,on");
  return true;
}

// Serves one connection at a time; another client waits in the listen queue until the current one
// ends.
void ReceiverSimulator::RunTcp()
{
  while (!stop_.load()) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno == EINTR)
      continue;
    if (fds[1].revents)
      return;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    testsupport::SendAtOnce(fd);
    {
      std::lock_guard lock(writeLock_);
      if (fd_ >= 0)
        ::close(fd_);
      fd_ = fd;
    }
    // Half a line left by the last connection must not run into the first command of this one.
    pending_.clear();
    if (TcpLogin(fd)) {
      for (;;) {
        pollfd in[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(in, 2, -1) < 0 && errno == EINTR)
          continue;
        if (in[1].revents)
          break;
        char buffer[512];
        // Set before the bytes leave the connection, so that Quiet never sees neither.
        hearing_.store(true);
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
          Hear(std::string(buffer, static_cast<size_t>(n)));
        hearing_.store(false);
        if (n <= 0)
          break;
      }
    }
    // The set ends with its connection, so the next client does not receive messages it has not
    // asked for.
    StartSet(std::string(), 0.0);
    std::lock_guard lock(writeLock_);
    // Closed and reset under writeLock_, so Send cannot write to a descriptor number that the
    // system has already given to something else.
    if (fd_ == fd) {
      ::close(fd_);
      fd_ = -1;
    }
  }
}

} // namespace gnsstest
