// CSerialGPSDaisyComms: the transport of a device cabled to one of a GNSS receiver's serial
// ports while the PC is cabled to the receiver. It opens its own COM port as the serial
// transport does, searches the rate the receiver answers at, and commands the receiver to echo
// everything between the PC's port and the device's port (DaisyPort 0-3, ports a to d), so the
// driver above talks to the device as if it were cabled directly.
//
// A close tears the echo down, closes the port and forgets the receiver, so the next open
// searches again; an open while the receiver is still known repeats only tear-down and set-up.
// The set-up and tear-down commands are sent without reading replies.
#pragma once

#include "dovrel/comms/SerialComms.h"

#include <atomic>
#include <string>
#include <vector>

class CSerialGPSDaisyComms : public CSerialComms {
public:
  // The rates the search tries, in order.
  static constexpr DWORD kSearchRates[] = {115200, 4800, 9600, 19200, 38400, 57600};

  explicit CSerialGPSDaisyComms(const XMLComms& comms);
  // Tears the chain down and closes the port.
  ~CSerialGPSDaisyComms() override;

  static CString StaticIdentifier();

  bool CommsOpen() override;
  bool CommsClose() override;
  CString Identifier() const override;

  // Whether a reply to the terminal query shows the receiver answered ("RE00" anywhere in it).
  static bool ReceiverAnswered(const unsigned char* reply, size_t length);
  // The commands that make device port `letter` echo to and from the PC's port at the device's
  // line settings (platform parity and stop-bit codes).
  static std::vector<std::string> SetUpCommands(char letter, DWORD rate, int parity, int stopBits,
                                                int dataBits);
  // The commands after the escape text and the flush that end the echo of port `letter`.
  static std::vector<std::string> TearDownCommands(char letter);

protected:
  void OpenDaisy(char letter, int rate, int parity, int stopBits, int dataBits);
  void CloseDaisy(char letter);

private:
  bool SearchReceiver();
  bool ReceiverAnswersAt(DWORD rate);
  void Send(const std::string& command, DWORD pause);
  char PortLetter();

  std::atomic<bool> m_receiverFound{false};
  std::atomic<bool> m_chainOpen{false};
};
