// Serial devices in tests: a pseudo-terminal pair stands in for the cable. The port under test
// opens the slave through a COM name mapped to it (`ScopedComName`); the test's simulated
// device works the master (`PtyLine`, `PtyPeer`).
//
// A pseudo-terminal keeps the rate and stop bits a port sets, and the device reads them back
// through the master as it would hear them; it forces eight bits without parity, and has no
// modem lines, so the port reports those to the line's seam (platform::SerialLineSeam), which
// the line installs for its slave.
//
// The seam is also the line's clock. While a device that answers at once listens on the line
// (a `Listening` scope: PtyPeer, a listener thread), the line counts the bytes each way and
// knows when the device has answered all it heard and nothing is on its way; a port's read
// that waits for more then ends as timed out within a few milliseconds, as if the clock had
// run on to its time-out. A device that answers later, or a test that answers by hand, does not listen so.
#pragma once

#include "platform/net/Serial.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The framing of a line as the far end sees it (DCB values: NOPARITY, ONESTOPBIT ...).
struct LineSettings {
  DWORD baudRate = 0;
  BYTE byteSize = 0;
  BYTE parity = 0;
  BYTE stopBits = 0;
  bool operator==(const LineSettings&) const = default;
};

// Maps "COM<number>" to `devicePath` for as long as it lives, then restores the mapping.
class ScopedComName {
public:
  ScopedComName(int number, const std::string& devicePath);
  ~ScopedComName();
  ScopedComName(const ScopedComName&) = delete;
  ScopedComName& operator=(const ScopedComName&) = delete;

private:
  std::string variable_;
  std::optional<std::string> previous_;
};

class PtyLine {
public:
  PtyLine();
  ~PtyLine();
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int Master() const { return master_; }

  // The line as the device hears it: rate and stop bits read through the master, bits and
  // parity as the port last set them (zero before it has).
  LineSettings Line() const;
  // Every rate the port set the line to, in order (a rate set again at once counts once): the
  // port reports them as it sets them, so the order holds however late the device reads.
  std::vector<DWORD> RatesSet() const;
  // Up to `count` bytes the port sent, waiting at most `timeout` for them.
  std::string Read(size_t count, std::chrono::milliseconds timeout);
  void Write(const std::string& bytes);

  // A device that answers what it hears at once, for as long as the scope lives. While one
  // listens, a purge of the port's output first waits (up to two seconds) until it has heard all
  // the port sent, as a line would have carried it during the caller's pause before the purge.
  class Listening {
  public:
    explicit Listening(PtyLine& line);
    ~Listening();
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

  private:
    PtyLine& line_;
  };
  // A listening device's read of what the port sent (the system's read result); the device is
  // answering it until it calls Answered, after writing its reply.
  long Hear(char* buffer, size_t size);
  void Answered();
  // Hangs up the device's end: the port's transfers fail from then on.
  void CloseMaster();
  // Whether the line is silent as the port's reads see it: a device listens, has heard all the
  // port sent and answered it, and the port has taken all the device wrote.
  bool Silent() const;
  // Whether a device that reads through Hear has read all the port sent and is not answering it
  // (whether it listens or not): for a device that answers nothing, all that can happen has.
  bool HeardAll() const;
  // How many purges of its output the port has begun on the line.
  size_t OutputPurges() const;

  bool Rts() const;
  bool Dtr() const;
  // The status lines the port reads (MS_CTS_ON ...); all but ring are on at first.
  void SetModemStatus(DWORD status);

private:
  class Seam;
  int master_ = -1;
  int slave_ = -1; // held open so the line and its settings outlive the port's opens
  std::string slavePath_;
  std::shared_ptr<Seam> seam_;
};

// A device on the far end of a line. It hears bytes only while the line runs at `at` (any
// other setting is noise to it and dropped), hands what it has heard to `answer`, which
// removes the bytes it has dealt with and returns the reply, and writes that reply.
class PtyPeer {
public:
  using Answer = std::function<std::string(std::string& heard)>;
  PtyPeer(PtyLine& line, LineSettings at, Answer answer);
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // Bytes dropped because the line ran at another setting.
  size_t Noise() const { return noise_.load(); }

private:
  void Run();

  PtyLine& line_;
  const LineSettings at_;
  const Answer answer_;
  PtyLine::Listening listening_;
  std::atomic<size_t> noise_{0};
  int stop_ = -1;
  std::thread thread_;
};

// A device that hears everything the port sends and never answers: the line is known silent,
// so a read that waits for an answer ends after the port's quiet pause instead of at its
// time-out (a line nobody listens on waits every time-out out).
class SilentDevice {
public:
  explicit SilentDevice(PtyLine& line)
      : peer_(line, LineSettings{}, [](std::string& heard) {
          heard.clear();
          return std::string();
        })
  {
  }

private:
  PtyPeer peer_;
};

} // namespace testsupport
