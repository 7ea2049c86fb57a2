#include "dovrel/comms/SerialGPSDaisyComms.h"

#include "platform/base/WinTime.h"
#include "platform/mfc/WaitCursor.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view kPortLetters = "abcd";
constexpr BYTE kLastDaisyPort = 3;
constexpr std::string_view kAnswerMarker = "RE00";
constexpr DWORD kReplyLength = 80;
constexpr int kReplyTimeOut = 100;
constexpr size_t kRates = 10;

const std::string kLeaveEcho = "#OFF#\n";
const std::string kEscape = "!QUIT!\n";
const std::string kFlush = "\n\n\n";

std::string PortCommand(const char* format, char letter)
{
  std::string command(format);
  command.replace(command.find("%c"), 2, 1, letter);
  return command;
}

std::string PortValueCommand(const char* format, char letter, long long value)
{
  std::string command = PortCommand(format, letter);
  return command.replace(command.find("%i"), 2, std::to_string(value));
}

} // namespace

CSerialGPSDaisyComms::CSerialGPSDaisyComms(const XMLComms& comms) : CSerialComms(comms) {}

CSerialGPSDaisyComms::~CSerialGPSDaisyComms()
{
  CSerialGPSDaisyComms::CommsClose();
}

CString CSerialGPSDaisyComms::StaticIdentifier()
{
  return L"Serial Daisy";
}

CString CSerialGPSDaisyComms::Identifier() const
{
  return StaticIdentifier();
}

bool CSerialGPSDaisyComms::ReceiverAnswered(const unsigned char* reply, size_t length)
{
  const std::string_view bytes(reinterpret_cast<const char*>(reply), length);
  return bytes.find(kAnswerMarker) != std::string_view::npos;
}

std::vector<std::string> CSerialGPSDaisyComms::SetUpCommands(char letter, DWORD rate, int parity,
                                                             int stopBits, int dataBits)
{
  const char* parityFormat = parity == 0   ? "set,dev/ser/%c/parity,N\n"
                             : parity == 1 ? "set,dev/ser/%c/parity,odd\n"
                                           : "set,dev/ser/%c/parity,even\n";
  return {
      "init,/par/\n",
      "set,/par/cur/term/eoff,\"!QUIT!\"\n",
      PortValueCommand("set,dev/ser/%c/rate,%i\n", letter, rate),
      PortValueCommand("set,dev/ser/%c/bits,%i\n", letter, dataBits),
      PortCommand(parityFormat, letter),
      PortValueCommand("set,dev/ser/%c/stops,%i\n", letter, stopBits == 0 ? 1 : stopBits),
      PortCommand("set,dev/ser/%c/imode,echo\n", letter),
      PortCommand("set,dev/ser/%c/echo,/cur/term\n", letter),
      "set,cur/term/imode,echo\n",
      PortCommand("set,cur/term/echo,/dev/ser/%c\n", letter),
  };
}

std::vector<std::string> CSerialGPSDaisyComms::TearDownCommands(char letter)
{
  std::vector<std::string> commands{PortCommand("set,dev/ser/%c/imode,cmd\n", letter)};
  for (char port : kPortLetters)
    commands.push_back(PortCommand("set,dev/ser/%c/echo,/dev/null\n", port));
  commands.push_back("set,cur/term/imode,cmd\n");
  commands.push_back("set,/par/cur/term/eoff,\"#OFF#\"\n");
  return commands;
}

void CSerialGPSDaisyComms::Send(const std::string& command, DWORD pause)
{
  DWORD written = 0;
  WriteBytes(reinterpret_cast<const unsigned char*>(command.data()), static_cast<DWORD>(command.size()),
             &written);
  Sleep(pause);
}

char CSerialGPSDaisyComms::PortLetter()
{
  if (m_comms.DaisyPort > kLastDaisyPort)
    m_comms.DaisyPort = kLastDaisyPort;
  return kPortLetters[m_comms.DaisyPort];
}

bool CSerialGPSDaisyComms::CommsOpen()
{
  if (!m_receiverFound && !SearchReceiver())
    return false;
  const char letter = PortLetter();
  CloseDaisy(letter);
  const size_t index = m_comms.BaudRateIndex < kRates ? m_comms.BaudRateIndex : 0;
  OpenDaisy(letter, static_cast<int>(m_comms.BaudRate[index]), m_comms.Parity, m_comms.StopBits,
            m_comms.DataBits);
  // The chain's port runs at the record's rate now, whatever rate a change had kept it at.
  m_keptRate = 0;
  m_chainOpen = true;
  return true;
}

// Tries each search rate in order and leaves the port open at the first the receiver answers
// at; the record's rate list comes back as it was either way.
bool CSerialGPSDaisyComms::SearchReceiver()
{
  const std::array<DWORD, kRates> rates = m_comms.BaudRate;
  const BYTE rateIndex = m_comms.BaudRateIndex;
  for (DWORD rate : kSearchRates)
    if (ReceiverAnswersAt(rate)) {
      m_receiverFound = true;
      break;
    }
  m_comms.BaudRate = rates;
  m_comms.BaudRateIndex = rateIndex;
  return m_receiverFound;
}

bool CSerialGPSDaisyComms::ReceiverAnswersAt(DWORD rate)
{
  // Every entry names the search rate, so the serial open uses it whatever its rate index.
  m_comms.BaudRate.fill(rate);
  CSerialComms::CommsOpen();
  const DWORD pause = m_waits.DaisySearchPause;
  Send(kLeaveEcho, pause);
  Send(kEscape, pause);
  Send(kFlush, pause);
  PurgeRX();
  Send("print,/cur/term\n", pause);
  unsigned char reply[kReplyLength];
  DWORD read = 0;
  if (ReadBytes(reply, kReplyLength, &read, kReplyTimeOut) && ReceiverAnswered(reply, read))
    return true;
  CSerialComms::CommsClose();
  return false;
}

void CSerialGPSDaisyComms::OpenDaisy(char letter, int rate, int parity, int stopBits, int dataBits)
{
  if (!m_receiverFound)
    return;
  for (const std::string& command :
       SetUpCommands(letter, static_cast<DWORD>(rate), parity, stopBits, dataBits))
    Send(command, m_waits.DaisyCommandPause);
  m_chainOpen = true;
}

void CSerialGPSDaisyComms::CloseDaisy(char letter)
{
  if (!m_receiverFound)
    return;
  const DWORD pause = m_waits.DaisyCommandPause;
  Send(kEscape, pause);
  Send(kFlush, pause);
  PurgeRX();
  for (const std::string& command : TearDownCommands(letter))
    Send(command, pause);
  m_chainOpen = false;
}

bool CSerialGPSDaisyComms::CommsClose()
{
  CWaitCursor wait;
  if (m_chainOpen) {
    CloseDaisy(PortLetter());
    m_chainOpen = false;
  }
  const bool closed = CSerialComms::CommsClose();
  m_receiverFound = false;
  return closed;
}
