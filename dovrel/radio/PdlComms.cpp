// The PDL radio's set-up link: pipes, command mode, the framed transaction and the settings.
#include "dovrel/radio/PdlComms.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/radio/GNSSRadio.h"
#include "dovrel/radio/RadioSetupLink.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/WinApp.h"

#include <cstring>
#include <string>

namespace {

constexpr BYTE kStart = 0x01;
constexpr BYTE kEscape[3] = {0x2B, 0x2B, 0x2B};
constexpr int kProgramCommand = 30;
constexpr int kResetCommand = 29;
constexpr int kSetChannel = 3;
constexpr int kReadMemory = 33;
constexpr int kWriteMemory = 32;
// The receive synthesiser runs this far above the channel.
constexpr double kReceiveOffsetMHz = 54.45;

// Payload bytes of each command (-1: not a command of the protocol).
int PayloadSize(int command)
{
  // Each setting's read command is its write command plus one (3 writes the channel, 4 reads it);
  // the write carries one byte, the read none. BuildFrame refuses a command that is missing here,
  // so a new one has to be entered here first.
  switch (command) {
  case 1:
  case 3:
  case 5:
  case 7:
  case 9:
  case 11:
  case 13:
  case 15:
  case 20:
  case 22:
  case 29:
  case 41:
  case 43:
  case 84:
    return 1;
  case 2:
  case 4:
  case 6:
  case 8:
  case 10:
  case 12:
  case 14:
  case 16:
  case 21:
  case 23:
  case kProgramCommand:
  case 42:
  case 44:
  case 85:
    return 0;
  case kReadMemory:
    return 2;
  case kWriteMemory:
    return 3;
  default:
    return -1;
  }
}

// Tells SendAndReceive to take the answer's value as a status, 0 for success, instead of as data.
// The program command is named because it has no payload and would otherwise pass for a read.
bool IsWrite(int command)
{
  return PayloadSize(command) == 1 || command == kProgramCommand || command == kWriteMemory;
}

// Only the low 8 bits of the sum count: a sum of 0x105 gives 0xFA.
BYTE Complement(unsigned sum)
{
  return static_cast<BYTE>(~sum & 0xFF);
}

void SetProgress(CProgressCtrl* progress, int position)
{
  if (progress)
    progress->SetPos(position);
}

} // namespace

CPDLComms::CPDLComms(CWnd* notify, CGPS* receiver, CGNSSRadio* radio)
    : m_receiver(receiver), m_radio(radio), m_notify(notify)
{
}

CPDLComms::~CPDLComms() = default;

// The start byte is left out of the sum. Setting channel 5 gives 01 03 05 F7, since 3 + 5 = 8 and
// the complement of 8 is F7. Write memory, with 3 payload bytes, fills all 6 places, so a command
// with a longer payload needs a larger array here and in SendAndReceive.
std::size_t CPDLComms::BuildFrame(int command, const BYTE* payload, BYTE (&frame)[6])
{
  const int size = PayloadSize(command);
  if (size < 0 || (size > 0 && !payload))
    return 0;
  frame[0] = kStart;
  frame[1] = static_cast<BYTE>(command);
  unsigned sum = frame[1];
  for (int i = 0; i < size; ++i) {
    frame[2 + i] = payload[i];
    sum += payload[i];
  }
  frame[2 + size] = Complement(sum);
  return static_cast<std::size_t>(3 + size);
}

// An answer to command 4 with the value 5 holds 0x84 and 0x05; their sum is 0x89, so its check
// byte must be 0x76.
int CPDLComms::VerifyCheckSum(const BYTE* answer, int length)
{
  if (!answer || length != 4)
    return 0;
  return answer[3] == Complement(static_cast<unsigned>(answer[1]) + answer[2]) ? 1 : 0;
}

CPDLComms::AnswerCheck CPDLComms::CheckAnswer(const BYTE* bytes, std::size_t count, int command)
{
  // Only the bytes that came are looked at: an answer is exactly four of them.
  if (count != 4 || !VerifyCheckSum(bytes, 4))
    return AnswerCheck::Retry;
  return bytes[1] == static_cast<BYTE>((command + 0x80) & 0xFF) ? AnswerCheck::Good
                                                                : AnswerCheck::WrongCommand;
}

// The word counts steps of 12.5 kHz: the first two bytes form a 16-bit count of 64 steps each, and
// the third adds half its value, its lowest bit dropped. The bytes 2, 68, 88 give 580 * 64 + 44 =
// 37164 steps, or 464.55 MHz. The receive word 2, 136, 96 gives 41520 steps, or 519 MHz, which
// less 54.45 is 464.55 again.
double CPDLComms::WordToMHz(BYTE b0, BYTE b1, BYTE b2, bool receive)
{
  const std::uint64_t steps = (static_cast<std::uint64_t>(b0) * 256 + b1) * 64 + b2 / 2;
  const double mhz = static_cast<double>(steps * 12500) / 1000000.0;
  // A zero word stays 0.0 instead of turning into -54.45.
  return receive && steps != 0 ? mhz - kReceiveOffsetMHz : mhz;
}

int CPDLComms::BaudCode(DWORD baud)
{
  switch (baud) {
  case 19200:
    return 0;
  case 9600:
    return 1;
  case 4800:
    return 2;
  case 38400:
    return 8;
  default:
    return -1;
  }
}

// Byte 1 of the transmit word of channel 2 lies at 0x010B + 12 + 3 + 1 = 0x011B.
DWORD CPDLComms::FrequencyAddress(int channel, bool transmit, int i)
{
  return kFrequencyBase + 6 * static_cast<DWORD>(channel) + (transmit ? 3 : 0) + static_cast<DWORD>(i);
}

void CPDLComms::Pause(DWORD ms) const
{
  if (m_waits.Pause)
    m_waits.Pause(ms);
  else
    Sleep(ms);
}

void CPDLComms::Notify(DWORD baud)
{
  if (m_progressSink)
    m_progressSink(baud);
  else if (m_notify)
    m_notify->SendMessage(kRadioConnectProgressMessage, baud, 0);
}

void CPDLComms::Notice(const char* text, UINT icon)
{
  if (m_noticeSink)
    m_noticeSink(text, icon);
  else
    AfxMessageBox(CString(text), MB_OK | icon);
}

// Blocks for three guard times, 3.6 seconds with the default waits.
void CPDLComms::Escape()
{
  Pause(m_waits.Guard);
  if (m_receiver)
    m_receiver->PipeSend(m_sendPipe, kEscape, 3);
  Pause(m_waits.Guard);
  if (m_receiver)
    m_receiver->PipeSend(m_sendPipe, kEscape, 3);
  Pause(m_waits.Guard);
}

// Called between the attempts of SendAndReceive, in case the radio has left command mode. While
// the flag is 0 it does nothing, so retries made before a connection is up do not each cost three
// more guard times.
void CPDLComms::Reconnect()
{
  if (m_commandMode)
    Escape();
}

// Reads and writes of settings and memory all pass through here. The frame is sent up to kAttempts
// times until a good answer comes. On failure `*value` is left untouched, which GetAdvanced relies
// on when it passes fields of the caller's settings.
int CPDLComms::SendAndReceive(int command, const BYTE* payload, BYTE* value)
{
  BYTE frame[6];
  const std::size_t length = BuildFrame(command, payload, frame);
  if (!length || !m_receiver)
    return 0;
  const DWORD timeout = command == kProgramCommand ? m_waits.ProgramAnswer : m_waits.Answer;
  BYTE answer[4] = {};
  bool good = false;
  for (int attempt = 0; attempt < kAttempts && !good; ++attempt) {
    m_receiver->PipePurgeComms();
    const int got = m_receiver->PipeSendAndReceive(m_sendPipe, m_receivePipe, frame, static_cast<int>(length),
                                                   answer, sizeof answer, timeout);
    // A result of zero or less counts as no bytes and leads to a retry. `answer` is not cleared
    // between attempts, so the count is what keeps old bytes from being judged again.
    const AnswerCheck check = CheckAnswer(answer, got > 0 ? static_cast<std::size_t>(got) : 0, command);
    if (check == AnswerCheck::WrongCommand)
      return 0;
    good = check == AnswerCheck::Good;
    if (!good)
      Reconnect();
  }
  if (!good)
    return 0;
  // Has to come before the general write rule, under which a value other than 0 is a failure. Here
  // a good answer returns 1, and the value 2 raises a notice.
  if (command == kSetChannel) {
    if (answer[2] == 2)
      Notice("Channel not programmed !", MB_ICONEXCLAMATION);
    return 1;
  }
  if (IsWrite(command))
    return answer[2] == 0 ? 1 : 0;
  if (value)
    *value = answer[2];
  return 1;
}

int CPDLComms::Write(int command, BYTE value)
{
  return SendAndReceive(command, &value, nullptr);
}

int CPDLComms::Read(int command, BYTE& value)
{
  return SendAndReceive(command, nullptr, &value);
}

// Opens only a pipe whose handle is -1, so a pipe that is already open is kept, at the rate it was
// opened with. To change the rate, ClosePipes has to come first. When the second pipe fails, the
// first stays open until ClosePipes.
bool CPDLComms::OpenPipes(DWORD baud)
{
  const char* radioPort = CGNSSRadio::ReceiverPortName(m_radio->GNSSPort());
  const std::string own = m_receiver->Port();
  if (!radioPort || own.empty())
    return false;
  if (m_receivePipe == -1)
    m_receivePipe = m_receiver->PipeOpen(radioPort, own.c_str(), baud, 0, 8, 0);
  if (m_receivePipe == -1)
    return false;
  if (m_sendPipe == -1)
    m_sendPipe = m_receiver->PipeOpen(own.c_str(), radioPort, baud, 0, 8, 0);
  return m_sendPipe != -1;
}

void CPDLComms::ClosePipes()
{
  if (!m_receiver)
    return;
  m_receiver->PipeClose(m_sendPipe);
  m_receiver->PipeClose(m_receivePipe);
}

// Tries the configured rate first, then the other rates of the radio's list until command 2, the
// read of the radio's rate code, is answered. m_baudRate stays at the configured rate even when
// the radio answers at another one, while m_radioBaudCode holds what the radio reported;
// SetBaudRate later acts on that difference.
int CPDLComms::SoftConnect(CProgressCtrl* progress)
{
  if (!m_receiver || !m_radio || !m_receiver->CommsConnected())
    return 0;
  const DWORD configured = m_radio->GNSSBaudRate();
  if (!OpenPipes(configured))
    return 0;
  m_baudRate = configured;
  Notify(configured);
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetPos(0);
  }
  // The same sequence as Escape, written out so that the bar can move between the waits.
  Pause(m_waits.Guard);
  SetProgress(progress, 25);
  m_receiver->PipeSend(m_sendPipe, kEscape, 3);
  Pause(m_waits.Guard);
  SetProgress(progress, 50);
  m_receiver->PipeSend(m_sendPipe, kEscape, 3);
  Pause(m_waits.Guard);
  SetProgress(progress, 75);
  if (Read(2, m_radioBaudCode)) {
    SetProgress(progress, 100);
    m_commandMode = 1;
    return 1;
  }
  SetProgress(progress, 0);
  const auto& rates = m_radio->BaudTypes();
  int place = 0;
  bool found = false;
  // `place` also counts the configured rate that is skipped, so the bar follows the position in
  // the list: with 5 rates the third shows 2 * 100 / 5 = 40. By default a rate without an answer
  // takes about 7.6 seconds, three guard times of 1.2 and four time-outs of 1 second.
  for (auto it = rates.begin(); it != rates.end() && !found; ++it, ++place) {
    const DWORD baud = it->first;
    if (baud == configured)
      continue;
    Notify(baud);
    SetProgress(progress, place * 100 / static_cast<int>(rates.size()));
    ClosePipes();
    if (!OpenPipes(baud)) {
      // The first pipe may have opened before the second failed.
      ClosePipes();
      break;
    }
    Escape();
    found = Read(2, m_radioBaudCode) != 0;
  }
  SetProgress(progress, 100);
  return found ? 1 : 0;
}

int CPDLComms::GetChannel(int& channel, double& frequency)
{
  BYTE value = 0;
  if (!Read(4, value))
    return 0;
  channel = value;
  GetChannelFrequency(value, frequency);
  return 1;
}

int CPDLComms::GetChannelFrequency(BYTE channel, double& frequency)
{
  // A base station gets its transmit word, any other radio the receive word. The bytes are read
  // one at a time, each address sent high byte first, and `frequency` is assigned only after all
  // three have come.
  const bool transmit = m_radio && m_radio->IsBaseStation();
  BYTE word[3] = {};
  for (int i = 0; i < 3; ++i) {
    const DWORD address = FrequencyAddress(channel, transmit, i);
    const BYTE at[2] = {static_cast<BYTE>(address >> 8), static_cast<BYTE>(address & 0xFF)};
    if (!SendAndReceive(kReadMemory, at, &word[i])) {
      Notice("get frequency error");
      return 0;
    }
  }
  frequency = WordToMHz(word[0], word[1], word[2], !transmit);
  return 1;
}

int CPDLComms::SetChannel(int channel, CProgressCtrl* progress)
{
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetPos(0);
  }
  if (!Write(kSetChannel, static_cast<BYTE>(channel)))
    return 0;
  SetProgress(progress, 100);
  return 1;
}

int CPDLComms::GetAdvanced(pdl_advanced& settings, CProgressCtrl* progress)
{
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetPos(0);
  }
  struct Step {
    int command;
    BYTE pdl_advanced::*field;
    int progress;
  };
  static constexpr Step kSteps[] = {
      {42, &pdl_advanced::squelch, 9},        {12, &pdl_advanced::scrambler, 18},
      {21, &pdl_advanced::remoteAddress, 27}, {16, &pdl_advanced::localAddress, 36},
      {8, &pdl_advanced::protocol, 45},       {23, &pdl_advanced::parity, 54},
      {6, &pdl_advanced::linkRate, 73},       {10, &pdl_advanced::fec, 82},
      {14, &pdl_advanced::eotTimeout, 91},    {85, &pdl_advanced::csma, 99},
      {44, &pdl_advanced::modulation, 100}};
  int result = 1;
  // A failed read does not end the loop: its field keeps the value the caller passed in, the
  // remaining settings are still read, and the result tells that something is missing.
  for (const Step& step : kSteps) {
    if (!Read(step.command, settings.*step.field))
      result = 0;
    SetProgress(progress, step.progress);
  }
  return result;
}

int CPDLComms::SetAdvanced(const pdl_advanced& settings, CProgressCtrl* progress)
{
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetPos(15);
  }
  int result = 1;
  // The protocol goes first, so that the Escape it makes necessary comes before the ten other
  // writes. A failed write raises its own notice and the later settings are still sent; the result
  // is 0 if one of them failed.
  if (!Write(7, settings.protocol)) {
    Notice("cannot set prot");
    result = 0;
  }
  // A new protocol leaves command mode: wake it again whatever the flag says.
  Escape();
  struct Step {
    int progress;
    int command;
    BYTE pdl_advanced::*field;
    const char* failure;
  };
  static constexpr Step kSteps[] = {{25, 43, &pdl_advanced::modulation, "cannot set modulation"},
                                    {30, 11, &pdl_advanced::scrambler, "cannot set scram"},
                                    {35, 15, &pdl_advanced::localAddress, "cannot set local"},
                                    {40, 20, &pdl_advanced::remoteAddress, "cannot set remote"},
                                    {45, 22, &pdl_advanced::parity, "cannot set parity"},
                                    {50, 9, &pdl_advanced::fec, "cannot set fec"},
                                    {55, 13, &pdl_advanced::eotTimeout, "cannot set eot"},
                                    {60, 84, &pdl_advanced::csma, "cannot set csma"},
                                    {65, 5, &pdl_advanced::linkRate, "cannot set link"},
                                    {70, 41, &pdl_advanced::squelch, "cannot set squelch"}};
  for (const Step& step : kSteps) {
    SetProgress(progress, step.progress);
    if (!Write(step.command, settings.*step.field)) {
      Notice(step.failure);
      result = 0;
    }
  }
  SetProgress(progress, 100);
  return result;
}

// The command has to go out while the pipes still run at the rate the radio listens to; only then
// are they reopened at the new one. The closing Escape wakes command mode over the new pipes.
int CPDLComms::SetBaudRate()
{
  if (!m_receiver || !m_radio)
    return 0;
  // The default rate of 38400 has code 8, so a radio that reported 8 is left alone.
  const int code = BaudCode(m_baudRate);
  // A rate the radio has no code for cannot be set: nothing is sent and the radio keeps its rate.
  if (code < 0 || code == m_radioBaudCode)
    return 1;
  if (!Write(1, static_cast<BYTE>(code))) {
    Notice("cannot set baud");
    return 0;
  }
  ClosePipes();
  const char* radioPort = CGNSSRadio::ReceiverPortName(m_radio->GNSSPort());
  const std::string own = m_receiver->Port();
  if (radioPort)
    m_receivePipe = m_receiver->PipeOpen(radioPort, own.c_str(), m_baudRate, 0, 8, 0);
  if (m_receivePipe == -1) {
    Notice("cannot open receive pipe at new baud rate");
    return 0;
  }
  m_sendPipe = m_receiver->PipeOpen(own.c_str(), radioPort, m_baudRate, 0, 8, 0);
  if (m_sendPipe == -1) {
    Notice("cannot open send pipe at new baud rate");
    m_receiver->PipeClose(m_receivePipe);
    return 0;
  }
  // Stored only once both pipes are open; after a failed switch the old code remains and a
  // repeated call does not take the early return above.
  m_radioBaudCode = static_cast<BYTE>(code);
  Escape();
  return 1;
}

// The result is that of the reset command, which follows the program command. The program command
// has its own, longer answer time-out.
int CPDLComms::ProgramRadio(CProgressCtrl* progress)
{
  SendAndReceive(kProgramCommand, nullptr, nullptr);
  SetProgress(progress, 50);
  if (Write(kResetCommand, 0)) {
    SetProgress(progress, 70);
    Pause(m_waits.AfterProgram);
    SetProgress(progress, 100);
    return 1;
  }
  SetProgress(progress, 0);
  return 0;
}

int CPDLComms::ResetRadio()
{
  return Write(kResetCommand, 0);
}

// Compares channels 0 to 13 with a fixed plan and stops at the first deviation. A channel that
// cannot be read is passed over and does not count as one. The tolerance of 1e-5 MHz is 10 Hz, far
// below the 12.5 kHz step, so it absorbs rounding only.
int CPDLComms::CheckAllFrequencies(CProgressCtrl* progress)
{
  static constexpr double kPlan[14] = {464.550, 464.500, 464.600, 461.025, 464.625, 461.075, 464.650,
                                       461.100, 464.700, 462.125, 464.725, 462.375, 464.750, 462.400};
  for (int channel = 0; channel < 14; ++channel) {
    SetProgress(progress, channel * 100 / 14);
    double frequency = 0.0;
    if (!GetChannelFrequency(static_cast<BYTE>(channel), frequency))
      continue;
    if (frequency - kPlan[channel] > 1e-5 || kPlan[channel] - frequency > 1e-5)
      return 0;
  }
  SetProgress(progress, 100);
  return 1;
}

// Clearing the flag keeps Reconnect from sending escapes until a connect sets it again.
void CPDLComms::CommsClose()
{
  ClosePipes();
  m_commandMode = 0;
}
