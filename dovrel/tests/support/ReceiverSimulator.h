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

class ReceiverSimulator {
public:
  struct Options {
    DWORD Rate = 115200;            // the rate it hears at on a line
    std::string Model = "Wolvarne MC-R3";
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
  // Stops answering, or starts again.
  void SetAnswering(bool answer) { answer_.store(answer); }
  // Answers the next command with this tag first with the answer of `otherNumber` (a late
  // answer of an earlier command), then with its own.
  void AnswerFirstWithOtherTag(int number, int otherNumber);
  // Replaces the text of a query's answer ("print,/par/pwr/bat/a" -> "7.25").
  void SetQueryAnswer(const std::string& query, const std::string& answer);
  // Sets what the position messages carry.
  void SetPosition(double lat, double lon, double height);
  void SetSolution(std::uint8_t solution);
  // Stops every message but keeps the "~~" heartbeat going when asked.
  void SetHeartbeatOnly(bool on) { heartbeatOnly_.store(on); }
  // Stops every message set, as "dm" does.
  void StopMessages() { StartSet(std::string(), 0.0); }
  // Sends one epoch of the running set now.
  void EmitEpoch();
  // Writes raw bytes to the driver.
  void Send(const std::string& bytes);
  // Ends the connection (TCP) or hangs the line up (pseudo-terminal).
  void HangUp();

private:
  void Hear(const std::string& bytes);
  void HandleLine(const std::string& line);
  std::string AnswerFor(const std::string& command, bool& error);
  void StartSet(const std::string& set, double seconds);
  void RunStreamer();
  std::string Epoch();
  void RunPty();
  void RunTcp();
  bool TcpLogin(int fd);

  Options options_;
  testsupport::PtyLine* line_ = nullptr;
  std::atomic<DWORD> rate_;
  std::atomic<bool> answer_;
  std::atomic<size_t> noise_{0};
  std::atomic<bool> loggedIn_{false};
  std::atomic<bool> noDelay_{false};
  std::atomic<bool> heartbeatOnly_{false};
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

  std::mutex writeLock_;
  int fd_ = -1; // the TCP connection, under writeLock_
  int listener_ = -1;
  std::uint16_t port_ = 0;
  int wake_ = -1;
  std::thread reader_;
  std::thread streamer_;
};

} // namespace gnsstest
