// A machine-control GNSS receiver for the tests, written from the receiver's protocol as the
// driver describes it: it takes tagged text commands ("%XXX%text" CR LF), echoes each tag in its
// "RE" answer (or "ER" for the commands told to fail), answers the queries the driver makes
// (terminal, model, id, firmware, rates, input modes, batteries, file system), obeys "em" and
// "dm" with each message set at its interval, and sends the binary messages PG, SG, DP, PS or
// XS, GT, VG, UO, "~~" and the text message DL with correct checksums.
//
// It runs on the far end of a pseudo-terminal (hearing and answering only while the line's
// termios runs at its own rate, so the driver's baud search and its switch to 115200 baud are
// real), or on loopback TCP (a port the system chooses), where it first prompts "login: " and
// "Password: " and takes the driver's no-delay line.
//
// Intervals are scaled by Options::IntervalScale so a 10 Hz set takes milliseconds in a test;
// EmitEpoch sends one epoch of the running set at once for tests that drive epochs themselves.
#pragma once

#include "testsupport/PtyLine.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace gnsstest {

// One receiver message on the wire: identifier, three upper-case hexadecimal length digits and
// the body, the body of a binary message ending in its checksum.
std::string BinaryMessage(const std::string& id, const std::string& record);
// A text message whose last two characters are the checksum in hexadecimal (the data-link form).
std::string ChecksummedTextMessage(const std::string& id, const std::string& text);
// A plain text message (answers).
std::string TextMessage(const std::string& id, const std::string& text);
// Little-endian bytes of a value.
template <typename T> std::string Bytes(T value)
{
  std::string s(sizeof value, '\0');
  std::memcpy(s.data(), &value, sizeof value);
  return s;
}

// The messages of the receiver's sky, machine integration, attitude and discovery, as the
// receiver frames them (each one a BinaryMessage).
struct SimSatellite {
  std::uint8_t Id = 0;
  std::int8_t Elevation = 0;   // degrees
  std::uint8_t Azimuth = 0;    // units of two degrees
  std::uint8_t Status = 0;     // navigation status
};
std::string SatelliteIndices(const std::vector<SimSatellite>& satellites);
std::string SatelliteElevations(const std::vector<SimSatellite>& satellites);
std::string SatelliteAzimuths(const std::vector<SimSatellite>& satellites);
std::string SatelliteStatus(const std::vector<SimSatellite>& satellites, std::uint8_t solution);
// "GA" for one satellite with recognisable values (eccentricity 0.01 * prn and so on).
std::string AlmanacMessage(std::uint8_t prn, std::int16_t week, float inclinationCorrection);
// "DN" (blade) and "Dn" (body, `frame` adds the three frame values): the earth-centred vector,
// cross slope, fall, heading, then the two status bytes.
struct SimDozerNav {
  std::uint32_t TimeTag = 0;
  double X = 0.0, Y = 0.0, Z = 0.0;
  float Cross = 0.0f, Fall = 0.0f, Heading = 7.0f;
  std::uint8_t First = 0, Second = 0;
  bool Frame = false;
  float FrameValues[3] = {0.0f, 0.0f, 0.0f};
};
std::string DozerNavMessage(const std::string& id, const SimDozerNav& nav);
// "DM": time tag, the left and right cutting-edge ends (earth-centred, the right one's third
// component at its own offset), the body antenna phase centre and the flag byte (bit 0
// automatic, 1 step up, 2 step down); 77 bytes, as the controller sends it: the phase centre's
// third component is the 4-byte float before the flags.
struct SimMachineData {
  std::uint32_t TimeTag = 0;
  double Left[3] = {0.0, 0.0, 0.0};
  double Right[3] = {0.0, 0.0, 0.0};
  double BodyAPC[3] = {0.0, 0.0, 0.0};
  std::uint8_t Flags = 0;
};
std::string MachineDataMessage(const SimMachineData& data);
// "DI": the body geometry (four vectors in millimetres), four heights in tenths of a millimetre,
// the shoe width in millimetres, error and cylinder-resetting codes, the cutting-edge length and
// track-roller linkage height in millimetres, blade type, the last calibration result (index and
// value in thousandths), alarm signal and flag; 46 bytes. The values are in metres here.
struct SimMachineInfo {
  double Vectors[4][3] = {};
  double Heights[4] = {0.0, 0.0, 0.0, 0.0};
  double ShoeWidth = 0.0;
  std::uint8_t ErrorCode = 0, CylinderResetting = 0;
  double CuttingEdgeLength = 0.0, TrackRollerLinkageHeight = 0.0;
  std::uint8_t BladeType = 0, CalibrationIndex = 0;
  double CalibrationValue = 0.0;
  std::uint8_t AlarmSignal = 0;
  bool Flag = false;
};
std::string MachineInfoMessage(const SimMachineInfo& info);
// "Da" of five or ten bytes.
std::string HydraulicsMessage(const std::string& bytes);
// "RR" with its word count.
std::string ControlStatusMessage(const std::vector<std::uint16_t>& words, int countByte = -1);
// "LC": status byte, three angles, status value.
std::string LevelCompassMessage(std::uint8_t status, float a, float b, float c, std::uint16_t value);
// What the "LC" item of a message set carries: the status byte, the rotations about x, y and z
// (radians) and the tilt magnitude (degrees). The defaults are a level nearly upright.
struct SimLevelCompass {
  std::uint8_t Status = 0;
  float X = 0.01f, Y = 0.02f, Z = 0.03f;
  std::uint16_t Magnitude = 50;
};
// The maker's sentences with their checksums (a sentence of `fields` fields when fewer are
// wanted), ending in CR LF; and "BL" wrapped in ">>" for the port letter.
std::string VisorSentence(double heading, double pitch, int fields = 15, bool goodChecksum = true);
std::string AttitudeSentence(double heading, double pitch, bool goodChecksum = true);
std::string BaselineMessage(double x, double y, double z, double rms, std::uint8_t solution);
std::string WrappedMessage(char port, const std::string& data);
// "BD", "SD" and "BE".
std::string DeviceFoundMessage(const std::uint8_t (&address)[6], const std::string& name, std::uint32_t deviceClass);
std::string ServiceFoundMessage(const std::uint8_t (&address)[6], const std::string& comment, int commentLength);
std::string SearchEndedMessage();
std::string LinkEventMessage(int event, const std::uint8_t (&address)[6]);
// The checksum of the maker's wrapped and binary messages.
std::uint8_t SimChecksum(const std::string& bytes);

class ReceiverSimulator {
public:
  struct Options {
    DWORD Rate = 115200;            // the rate it hears at on a line
    std::string Model = "Wolvarne";
    std::string Id = "RCV0001";
    std::string Firmware = "4.6.2";
    std::string Terminal = "/dev/ser/a";
    std::string Password = "site-secret";
    double IntervalScale = 0.05;    // message intervals are multiplied by it
    double Latitude = 0.9;          // radians
    double Longitude = 0.2;
    double Height = 120.5;
    std::uint8_t Solution = 4;      // fixed
    float HorizontalRMS = 0.012f;
    float VerticalRMS = 0.021f;
    std::uint32_t StartTimeOfWeek = 345600000; // a whole second
    std::uint16_t Week = 1015;
    bool Answer = true;             // false: hears everything, answers nothing
    // Message ids of the running set it never sends: a receiver or controller without them.
    std::set<std::string> Withheld;
  };

  // On the far end of `line`.
  ReceiverSimulator(testsupport::PtyLine& line, Options options);
  // On loopback TCP; Port() names where it listens.
  explicit ReceiverSimulator(Options options);
  ~ReceiverSimulator();
  ReceiverSimulator(const ReceiverSimulator&) = delete;
  ReceiverSimulator& operator=(const ReceiverSimulator&) = delete;

  std::uint16_t Port() const { return port_; }

  // Every command line heard (without its CR LF), in order.
  std::vector<std::string> Commands() const;
  // How many heard lines contain `text`.
  size_t CountOf(const std::string& text) const;
  // The rates at which bytes arrived that it could not hear (another rate than its own).
  size_t Noise() const { return noise_.load(); }
  // On a line: whether it has heard all the port sent and the last of it was noise, so no
  // answer is on its way and none will come to it.
  bool HearsOnlyNoise() const { return line_ && line_->HeardAll() && lastNoise_.load(); }
  DWORD Rate() const { return rate_.load(); }
  // The login the driver gave on TCP: true once the password matched.
  bool LoggedIn() const { return loggedIn_.load(); }
  std::string LoginName() const;
  bool NoDelayLineHeard() const { return noDelay_.load(); }
  // The message set in force ("" after "dm"), its interval in ms (scaled) and epochs sent.
  std::string MessageSet() const;
  int Epochs() const { return epochs_.load(); }

  // Answers the command with this number (its tag) with "ER", or not at all.
  void FailCommand(int number);
  void IgnoreCommand(int number);
  // Answers every command containing `text` with "ER".
  void FailText(const std::string& text);
  // Answers the commands told to fail (by number or text) with "RE" again.
  void ClearFailures();
  // Stops answering, or starts again.
  void SetAnswering(bool answer) { answer_.store(answer); }
  // Answers the next command with this tag first with the answer of `otherNumber` (a late
  // answer of an earlier command), then with its own.
  void AnswerFirstWithOtherTag(int number, int otherNumber);
  // Replaces the text of a query's answer ("print,/par/pwr/bat/a" -> "7.25").
  void SetQueryAnswer(const std::string& query, const std::string& answer);
  // Hands out `key` to the "print,random" query and takes scrambled lines ("[...]") that were
  // scrambled with it: they are unscrambled before they are heard. Scrambled() lists them as they
  // came.
  void SetScramblingKey(const std::string& key);
  std::vector<std::string> Scrambled() const;
  // Sets what the position messages carry.
  void SetPosition(double lat, double lon, double height);
  void SetSolution(std::uint8_t solution);
  // Stops every message but keeps the "~~" heartbeat going when asked.
  void SetHeartbeatOnly(bool on) { heartbeatOnly_.store(on); }
  // Stops every message set, as "dm" does, and returns once an epoch already on its way has
  // been sent: whatever the test sends after it reaches the driver after the last epoch.
  void StopMessages();
  // What the sky and machine items of a message set carry ("SI", "EL", "AZ", "SS", "GA", "DN",
  // "Dn", "Da", "RR", "LC"), and the attitude sentences and baseline sent with each epoch.
  void SetSatellites(std::vector<SimSatellite> satellites, std::uint8_t solution);
  void SetBladeNav(const SimDozerNav& blade, const SimDozerNav& body);
  // What "LC" carries from the next epoch on (a pole being tilted while it streams).
  void SetLevelCompass(const SimLevelCompass& reading);
  // What "DM" and "DI" carry. The controller's commands change the information as a controller
  // does: a measured calibration value ("calibration_measured_value,{index,value}") becomes the
  // reported result of that index, and the cutting-edge length and track-roller linkage height
  // sent become the reported ones; the pitch-rod length sent is kept (PitchRodLength).
  void SetMachineData(const SimMachineData& data);
  void SetMachineInfo(const SimMachineInfo& info);
  SimMachineInfo MachineInfo() const;
  double PitchRodLength() const;
  void SetAttitude(double headingDegrees, double pitchDegrees, bool sentences);
  // A baseline of the second receiver wrapped for `port` with each epoch (solution 255: none).
  void SetBaseline(char port, double x, double y, double z, std::uint8_t solution);
  // The answer lines of the caster's table ("STR;..." lines; "ENDSOURCETABLE" is added).
  void SetCasterTable(std::vector<std::string> lines);

  // A device on one of the receiver's serial ports ("/dev/ser/c"), reached through the
  // receiver's pipes: it is given the bytes the command port echoes to it and returns what it
  // answers, which reach the driver while its port echoes to the command port.
  using PortPeer = std::function<std::string(const std::string& bytes)>;
  void AttachPortPeer(const std::string& port, PortPeer peer);
  // Whether everything the driver wrote over TCP has been heard and answered: nothing waits
  // unread on the connection and no piece is being handled, so what the command and the port
  // peers answer has been sent. Until the driver writes again nothing more comes but the
  // message sets (for CGPS::SetFarEndSilent). False without a connection.
  bool Quiet() const;
  // The port the command port echoes to ("" while it takes commands).
  std::string CommandPortEcho() const;
  // The port `port` echoes its input to ("/cur/term" for the command port; "" for none).
  std::string EchoOf(const std::string& port) const;
  // Bytes each port peer was given, in order.
  std::string PeerInput(const std::string& port) const;
  // The wrapped messages (">>" tunnel frames) the driver wrote, each as it arrived.
  std::vector<std::string> Tunnelled() const;

  // The electronic level and compass: "set,/par/ins/elc/mode,on|off" switches the tilt mode that
  // "print,/par/ins/elc/mode" reports; "set,/par/ins/elc/calib/mode,<level|compass|compassA>"
  // starts that calibration with the remaining time SetELCDuration gave ("none" ends it); the
  // "print" of calib/mode, calib/rtime, calib/date/<name> and calib/need/<name> report the stage,
  // the remaining seconds, the date and "y" or "n". A command that fails changes nothing, and
  // nothing counts down by itself: the test moves the calibration on with SetELCCalibration.
  void SetELCDuration(int seconds);
  void SetELCCalibration(const std::string& stage, int remainingSeconds);
  void SetELCNeeded(const std::string& calibration, bool needed);
  void SetELCDate(const std::string& calibration, const std::string& date);
  bool ELCMode() const;

  // ---- blade rotation: captures, offsets and their clearing ----
  // "set,/par/mc/dozer/blade_angle_zero,on", "..._max_cw,on" and "..._max_ccw,on" capture the
  // blade square, rotated fully clockwise and fully counter-clockwise. A counter-clockwise
  // capture that follows a square and then a clockwise one completes a calibration: its offsets
  // are those SetBladeRotationResult gave (zeros until then). "print,/par/mc/dozer/
  // blade_angle_correction" reports the last calibration's offsets (zeros before any),
  // "print,.../blade_angle_correction_check" the nine offsets in force, and
  // "set,.../blade_angle_correction,{nine values}" puts nine offsets in force. A command told to
  // fail changes nothing.
  void SetBladeRotationResult(const std::array<double, 9>& offsets);
  void SetBladeOffsets(const std::array<double, 9>& offsets);
  // The captures heard, in order: "zero", "cw", "ccw".
  std::vector<std::string> BladeCaptures() const;
  std::array<double, 9> BladeOffsets() const;
  std::array<double, 9> LastBladeCalibration() const;
  int BladeCalibrations() const;

  // Sends one epoch of the running set now.
  void EmitEpoch();
  // Writes raw bytes to the driver.
  void Send(const std::string& bytes);
  // Ends the connection (TCP) or hangs the line up (pseudo-terminal).
  void HangUp();

private:
  void Hear(const std::string& bytes);
  // Bytes heard while the command port echoes to a peer; true when they were taken.
  bool HearPiped(const std::string& bytes);
  void SendCasterTable(const std::string& tag);
  void HandleLine(const std::string& line);
  std::string AnswerFor(const std::string& command, bool& error);
  // The level and compass commands (under lock_): true with `answer` when `command` is one;
  // `apply` false (a failing command) leaves the state as it was.
  bool ELCAnswer(const std::string& command, bool apply, std::string& answer);
  bool MachineAnswer(const std::string& command, bool apply);
  // The blade-rotation commands (under lock_), as ELCAnswer.
  bool BladeRotationAnswer(const std::string& command, bool apply, std::string& answer);
  void StartSet(const std::string& set, double seconds);
  void RunStreamer();
  std::string Epoch();
  std::string SkyAndMachineItem(const std::string& item);
  std::string AttitudeItems();
  void RunPty();
  void RunTcp();
  bool TcpLogin(int fd);

  Options options_;
  testsupport::PtyLine* line_ = nullptr;
  std::atomic<DWORD> rate_;
  std::atomic<bool> answer_;
  std::atomic<size_t> noise_{0};
  std::atomic<bool> lastNoise_{false}; // the last bytes read off the line were noise
  std::atomic<bool> loggedIn_{false};
  std::atomic<bool> noDelay_{false};
  std::atomic<bool> heartbeatOnly_{false};
  // The TCP reader holds bytes it took off the connection and has not finished handling.
  std::atomic<bool> hearing_{false};
  std::atomic<int> epochs_{0};
  std::atomic<bool> stop_{false};

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> commands_;
  std::string pending_; // the listener's thread only
  DWORD newRate_ = 0;   // a rate the answer being sent switches to (listener's thread)
  std::set<int> failNumbers_, ignoreNumbers_;
  std::vector<std::string> failTexts_;
  std::map<int, int> lateAnswers_;
  std::map<std::string, std::string> queryAnswers_;
  std::string set_;
  double intervalMs_ = 0.0;
  std::uint32_t timeOfWeek_;
  int tick_ = 0;
  std::string loginName_;
  std::vector<SimSatellite> satellites_;
  std::uint8_t satelliteSolution_ = 4;
  SimDozerNav blade_, body_;
  SimLevelCompass levelCompass_;
  SimMachineData machineData_;
  SimMachineInfo machineInfo_;
  double pitchRodLength_ = 0.0;
  double attitudeHeading_ = 0.0, attitudePitch_ = 0.0;
  bool sentences_ = false;
  char baselinePort_ = 0;
  double baseline_[3] = {0.0, 0.0, 0.0};
  std::uint8_t baselineSolution_ = 255;
  std::vector<std::string> casterTable_;
  std::map<std::string, PortPeer> peers_;
  std::map<std::string, std::string> peerInput_;
  std::map<std::string, std::string> echo_;   // port -> port it echoes its input to
  std::set<std::string> echoMode_;            // ports whose input mode is echo
  std::vector<std::string> tunnelled_;
  bool elcMode_ = false;
  std::string elcStage_ = "none";
  int elcRemaining_ = 0;
  int elcDuration_ = 30;
  std::map<std::string, bool> elcNeeded_;
  std::map<std::string, std::string> elcDates_;
  std::string scramblingKey_;
  std::vector<std::string> scrambled_;
  // ---- blade rotation (under lock_) ----
  std::vector<std::string> bladeCaptures_;
  bool squareCaptured_ = false, clockwiseCaptured_ = false;
  std::array<double, 9> bladeResult_{};
  std::array<double, 9> lastBladeCalibration_{};
  std::array<double, 9> bladeOffsets_{};
  int bladeCalibrations_ = 0;

  mutable std::mutex writeLock_;
  // Held while an epoch is built and sent (taken before lock_ and writeLock_).
  std::mutex emitLock_;
  int fd_ = -1; // the TCP connection, under writeLock_
  int listener_ = -1;
  std::uint16_t port_ = 0;
  int wake_ = -1;
  std::thread reader_;
  std::thread streamer_;
};

} // namespace gnsstest
