// The links a rover's corrections arrive over, as the receiver drives them: radios on its serial
// ports reached through its pipes (the receiver echoes bytes between two of its ports), NTRIP
// and plain TCP/IP clients on a virtual corrections port, the PPP connection's state, and data
// pushed through the command port wrapped in ">>" messages (tunnelling).
//
// The operations here that need only a radio's port, rate and identification text take them as
// arguments; the attached radio object is the radio subsystem's (GPSRadio.cpp).
#include "dovrel/gnss/GPS.h"

#include "dovrel/comms/CommsAbstractionLayer.h"
#include "platform/base/Sync.h"
#include "zentha/Timer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The index into this table is the virtual port number used throughout: 0 to 3 are the serial
// ports that GetBestVirtualCorrectionsPort tries, 11 and 15 are its fixed choices, and a tunnel's
// letter is 'a' plus the index. Reordering the entries changes all of these.
constexpr const char* kVirtualPorts[16] = {
    "/dev/ser/a", "/dev/ser/b", "/dev/ser/c", "/dev/ser/d", "/dev/modem/a", "/dev/tcp/a", "/dev/tcp/b", "/dev/tcp/c",
    "/dev/tcp/d", "/dev/tcp/e", "/dev/usb/a", "/dev/mvp/a", "/dev/mvp/b", "/dev/mvp/c", "/dev/mvp/d", "/dev/ntrip/a"};

// Each wide character gives one byte, so the length is kept. Anything outside ASCII becomes '?',
// which is what the receiver gets for an accented letter in a user name or password.
std::string Narrow(const CString& text)
{
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    out += c < 0x80 ? static_cast<char>(c) : '?';
  }
  return out;
}

bool Contains(const char* text, const char* what)
{
  return std::strstr(text, what) != nullptr;
}

} // namespace

const char* CGPS::VirtualPortPath(int index)
{
  // An index out of range gives an empty string rather than null, because callers build a
  // std::string straight from the result.
  return index >= 0 && index < 16 ? kVirtualPorts[index] : "";
}

// --- Pipes ---

int CGPS::PipeOpen(const char* source, const char* target, unsigned long rate, unsigned char, unsigned char,
                   unsigned char)
{
  if (!source || !target)
    return -1;
  const std::string from = source, to = target, command = Port();
  int slot = -1;
  {
    // The slot is only looked up here and is filled in at the end, so an open that fails leaves
    // the table as it was.
    std::lock_guard lock(m_pipeLock);
    for (int i = 0; i < 5 && slot < 0; ++i)
      if (!m_pipes[i].Open)
        slot = i;
  }
  if (slot < 0)
    return -1;
  // Three cases need no rate and count as success: the command port, whose rate carries the
  // commands themselves, the current terminal, and paths that are not serial ports.
  auto setRate = [&](const std::string& port) {
    if (port == command || port == "/cur/term" || port.rfind("/dev/ser", 0) != 0)
      return true;
    return RetryOn(0x006, 5, {port, static_cast<long long>(rate)});
  };
  // The && chains stop at the first command that fails or at a cancel, so each later step can rely
  // on the earlier ones having been accepted.
  bool ok = SendOn(0x00A, {from}) && SendOn(0x012, {from}) && setRate(from) && !Cancelled();
  ok = ok && SendOn(0x00A, {to}) && setRate(to) && !Cancelled();
  // The source's input mode comes back when the pipe closes.
  int restore = 0x015;
  if (ok) {
    // InputMode points at a local variable, so it must be cleared again before this function
    // returns. The command lock is held from setting to clearing so that no other exchange runs
    // with the pointer in place. If nothing is written through it, the source goes back to mode
    // 0x015.
    std::lock_guard exchange(m_csCommand);
    m_pParams->InputMode = &restore;
    ok = RetryOn(0x013, 5, {from});
    m_pParams->InputMode = nullptr;
  }
  ok = ok && RetryOn(0x016, 5, {from}) && !Cancelled();
  if (ok)
    Clock().Wait(m_hPauseEvent, m_waits.PipeEchoPause);
  ok = ok && RetryOn(0x017, 5, {from, to}) && !Cancelled();
  if (!ok) {
    // Leave the half-made pipe as the source was.
    SendOn(0x012, {from}, true);
    // At this point restore holds either the mode read from the source or the 0x015 default,
    // depending on how far the open got.
    SendOn(static_cast<jgps_CommandType>(restore), {from}, true);
    return -1;
  }
  bool pair = false;
  {
    std::lock_guard lock(m_pipeLock);
    GPSPipe& pipe = m_pipes[slot];
    pipe.Source = from;
    pipe.Target = to;
    pipe.Restore = static_cast<jgps_CommandType>(restore);
    pipe.Open = true;
    // A pair is two pipes in neighbouring slots that mirror each other. If slot 0 runs from
    // /dev/ser/b to the command port and slot 1 runs back, opening slot 1 makes the pair. Two
    // mirrored pipes with another slot between them do not count.
    pair = slot > 0 && m_pipes[slot - 1].Open && m_pipes[slot - 1].Source == to && m_pipes[slot - 1].Target == from;
  }
  if (pair) {
    m_nPipeOpen.store(1);
    // The pause must be set before the read lock is taken below. Taken first, the lock could be
    // released before the pause showed, and a new read could start in between.
    m_bPaused.store(true);
    // A read the read thread began before the pause ends before the pipe's first exchange:
    // it would take the first bytes of the device's answer.
    {
      std::lock_guard settled(m_csRead);
    }
  }
  // The slot number is the handle, 0 to 4, and -1 stands for any failure.
  return slot;
}

void CGPS::SetPipeRestore(int handle, jgps_CommandType mode)
{
  if (handle < 0 || handle > 4)
    return;
  // A closed slot is left alone: PipeOpen writes Restore afresh when it fills the slot.
  std::lock_guard lock(m_pipeLock);
  if (m_pipes[handle].Open)
    m_pipes[handle].Restore = mode;
}

void CGPS::PipeClose(int& handle)
{
  // A handle of -1 from a failed open ends here, so callers can close both pipes without checking
  // whether either one opened.
  if (handle < 0 || handle > 4)
    return;
  GPSPipe pipe;
  {
    // The slot is copied and marked closed in one step under the lock. A second close of the same
    // handle then finds it closed and sends nothing, and the commands below work from the copy
    // without holding the lock.
    std::lock_guard lock(m_pipeLock);
    pipe = m_pipes[handle];
    m_pipes[handle].Open = false;
  }
  if (!pipe.Open) {
    handle = -1;
    return;
  }
  const std::string command = Port();
  if (pipe.Source == command)
    SendJCommand(0x011, true);
  // Both pipes of a pair share this one flag. The exchange gives the resume, the drain and the
  // closing pause to whichever pipe closes first, and the second close skips them.
  const bool piped = m_nPipeOpen.exchange(0) != 0;
  // The read thread takes the link again before the next command, whose answer it must read; a
  // drain below holds the link while it drops what the device still sends.
  if (piped)
    ResumeReadThread();
  SendOn(0x012, {pipe.Source}, true);
  // The drain applies when the pipe that ends at the command port is the one that takes the pair
  // down, since that is the pipe whose bytes arrive on our link.
  if (pipe.Target == command && piped && Comms()) {
    // What the device still sends is dropped before the stream takes the link again.
    qelv_util::HiResTimer stopwatch;
    std::lock_guard lock(m_csRead);
    // Bytes are read one at a time until a read brings nothing or fails. PipeDrain limits the
    // whole loop, so a device that keeps sending cannot hold the link for good.
    while (stopwatch.GetElapsedMs() < m_waits.PipeDrain) {
      std::uint8_t c;
      DWORD read = 0;
      if (!Comms()->ReadBytes(&c, 1, &read, static_cast<int>(m_waits.PipeDrainRead)) || read == 0)
        break;
    }
    Comms()->PurgeTXRX();
  }
  if (piped)
    Clock().Wait(m_hPauseEvent, m_waits.PipeClosePause);
  // The source gets its earlier input mode back only after the pipe has been taken off it and the
  // link has settled.
  SendOn(pipe.Restore, {pipe.Source}, true);
  // The caller's handle is cleared so that it cannot be used on the slot once another pipe takes
  // it over.
  handle = -1;
  m_nPipesClosed.fetch_add(1);
}

void CGPS::CloseAllPipes()
{
  // Later slots close first, so the second pipe of a pair goes before the one it was opened to
  // answer.
  for (int i = 4; i >= 0; --i) {
    bool open = false;
    {
      // The lock is held just for the look at the slot, as PipeClose takes it itself.
      std::lock_guard lock(m_pipeLock);
      open = m_pipes[i].Open;
    }
    int handle = i;
    if (open)
      PipeClose(handle);
  }
}

void CGPS::PipeSend(int handle, const unsigned char* bytes, int length)
{
  if (m_bPipeBlocked.load() || handle < 0 || handle > 4 || !bytes || length <= 0 || !Comms())
    return;
  {
    std::lock_guard lock(m_pipeLock);
    // Bytes written to our link enter the receiver at the command port, so only a pipe that starts
    // there can carry them.
    if (!m_pipes[handle].Open || m_pipes[handle].Source != Port())
      return;
  }
  ReportProgress(-1);
  SendBytes(bytes, static_cast<DWORD>(length));
}

int CGPS::PipeReceive(int handle, unsigned char* buffer, int length, DWORD timeoutMs)
{
  if (m_bPipeBlocked.load() || handle < 0 || handle > 4 || !buffer || length <= 0 || !Comms())
    return 0;
  {
    std::lock_guard lock(m_pipeLock);
    // The mirror of the check in PipeSend: only a pipe that ends at the command port delivers
    // bytes to our link.
    if (!m_pipes[handle].Open || m_pipes[handle].Target != Port())
      return 0;
  }
  std::lock_guard lock(m_csRead);
  DWORD read = 0;
  bool silent = false;
  // A failed read gives 0, the same as a time-out or a refused handle, so the caller cannot tell
  // these apart by the result.
  if (!ReadPiped(buffer, static_cast<DWORD>(length), &read, timeoutMs, silent))
    return 0;
  return static_cast<int>(read);
}

bool CGPS::ReadPiped(unsigned char* buffer, DWORD length, DWORD* read, DWORD timeoutMs, bool& endedSilent)
{
  *read = 0;
  // The caller must hold m_csRead. True with *read at 0 means the time ran out or the far end went
  // silent; false means there is no link or the read itself failed.
  endedSilent = false;
  CCommsAbstractionLayer* comms = Comms();
  if (!comms)
    return false;
  // With no way to ask whether the far end has gone silent, a single read waits out the whole
  // time.
  if (!m_farEndSilent)
    return comms->ReadBytes(buffer, length, read, static_cast<int>(timeoutMs));
  // The wait is cut into reads of 1 ms so that silence is noticed early. A time-out of 3 gives
  // reads with waited at 0, 1 and 2, then a last one at 3 that does not wait.
  for (DWORD waited = 0;; ++waited) {
    // Silence is sampled before the read. Bytes that arrived just before the far end stopped are
    // then still picked up by the final read, where sampling afterwards could lose them.
    const bool silent = m_farEndSilent();
    const bool last = silent || waited >= timeoutMs;
    if (!comms->ReadBytes(buffer, length, read, last ? 0 : 1))
      return false;
    if (*read > 0 || last) {
      // Silence is reported only when nothing was read, so a last answer is handed over as an
      // ordinary one.
      endedSilent = *read == 0 && silent;
      return true;
    }
  }
}

int CGPS::PipeSendAndReceive(int sendHandle, int receiveHandle, const unsigned char* bytes, int length,
                             unsigned char* answer, int answerLength, DWORD timeoutMs)
{
  if (m_bPipeBlocked.load() || sendHandle < 0 || sendHandle > 4 || receiveHandle < 0 || receiveHandle > 4 ||
      !bytes || !answer || answerLength <= 0 || !Comms() || Cancelled())
    return 0;
  {
    std::lock_guard lock(m_pipeLock);
    const std::string command = Port();
    // The two handles must be the two directions of one conversation as seen from our link: one
    // pipe leaving the command port and one arriving at it.
    if (!m_pipes[sendHandle].Open || !m_pipes[receiveHandle].Open || m_pipes[sendHandle].Source != command ||
        m_pipes[receiveHandle].Target != command)
      return 0;
  }
  // Left-over bytes are dropped before the request goes out, since the loop below takes the first
  // bytes it sees as the answer.
  Comms()->PurgeRX();
  ReportProgress(-1);
  SendBytes(bytes, static_cast<DWORD>(length));
  std::memset(answer, 0, static_cast<std::size_t>(answerLength));
  std::lock_guard lock(m_csRead);
  qelv_util::HiResTimer stopwatch;
  DWORD read = 0;
  // Each read waits the whole time-out; the elapsed time counts in whole steps (a second).
  const DWORD step = std::max<DWORD>(m_waits.PipeAnswerStep, 1);
  bool silent = false;
  // Rounding down to whole steps stretches the limit. With a step of 1000 and a time-out of 1500,
  // 1999 ms counts as 1000 and allows one more read, while 2000 ms ends the loop. The loop stops
  // at the first bytes, so a slow device's answer may be only its beginning.
  while (read == 0 && !silent && (stopwatch.GetElapsedMs() / step) * step < timeoutMs && Comms()) {
    if (!ReadPiped(answer, static_cast<DWORD>(answerLength), &read, timeoutMs, silent))
      break;
  }
  return static_cast<int>(read);
}

int CGPS::PipePurgeComms()
{
  CCommsAbstractionLayer* comms = Comms();
  // -1 means that there was no open link to purge, as opposed to 0 for a link with nothing left
  // over.
  if (!comms || !comms->CommsIsOpen())
    return -1;
  std::lock_guard lock(m_csRead);
  std::uint8_t block[32];
  DWORD read = 0;
  // Full blocks mean that more may be waiting, so reading goes on until a short one. The result is
  // the size of that last block and not the total: 70 waiting bytes are read as 32, 32 and 6 and
  // give 6, and 64 bytes give 0.
  do {
    read = 0;
    if (!comms->ReadBytes(block, sizeof block, &read, static_cast<int>(m_waits.PipePurgeRead)))
      break;
  } while (read == sizeof block);
  m_nLastPurge.store(static_cast<int>(read));
  return static_cast<int>(read);
}

// --- Radios on the receiver's serial ports ---

int CGPS::EnableStandardRadio(int portIndex, int baudRate, const CString& radioId)
{
  if (portIndex < 0 || portIndex > 4)
    return 0;
  const std::string port = PortPath(portIndex);
  SendJCommand(0x06E);
  SendJCommand(0x07A);
  // Ports go to the receiver as letters, so index 2 is sent as 'c'.
  SendOn(0x07E, {static_cast<char>('a' + portIndex)});
  const std::string id = Narrow(radioId);
  // The lower-case copy serves only the "alinco" tests. The other radio names are looked for in
  // the text as given and have to be in lower case there.
  std::string lower = id;
  // The lambda takes an unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // A radio without identification text, or any Alinco, is done here and does not get the modem
  // text. Only the "alinco digital 2" has pipes opened to it, to read its buffer size.
  if (id.empty() || lower.find("alinco") != std::string::npos) {
    if (lower.find("alinco digital 2") != std::string::npos)
      SetMaxSvsInCMR(GetAlinco2BuffSize(portIndex, baudRate) == 1024 ? 127 : 20);
    return 1;
  }
  SendText("%%set,/par/ppp/modem," + id);
  Clock().Wait(m_hPauseEvent, m_waits.ModemTextPause);
  if (IsSharingCorrectionsWithPrimaryGPS())
    return 1;
  // The pipe from the radio is opened first and the one to the radio second. PipePairOpen depends
  // on that order of neighbouring slots, and the second open is skipped when the first fails.
  int in = PipeOpen(port.c_str(), Port().c_str(), static_cast<unsigned long>(baudRate), 0, 8, 1);
  int out = in >= 0 ? PipeOpen(Port().c_str(), port.c_str(), static_cast<unsigned long>(baudRate), 0, 8, 1) : -1;
  // The result starts at 1 and is changed only by the radio's answers, so it stays 1 when the
  // pipes do not open and the radio is not asked.
  int result = 1;
  if (in >= 0 && out >= 0 && PipePairOpen()) {
    unsigned char answer[256];
    // The length limits how much of the 256-byte buffer one answer may fill. No answer gives an
    // empty string, which matches none of the searches below.
    auto exchange = [&](const std::string& text, int length, DWORD timeout) {
      const int n = PipeSendAndReceive(out, in, reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()), answer, length, timeout);
      return std::string(reinterpret_cast<const char*>(answer), static_cast<std::size_t>(std::max(n, 0)));
    };
    auto acknowledged = [](const std::string& a) {
      return a.find("OK") != std::string::npos || a.find("@00") != std::string::npos ||
             a.find("@01") != std::string::npos;
    };
    // The text is sent at most twice, and the first acknowledgement ends the attempts with 1.
    auto wake = [&](const std::string& text, DWORD timeout) {
      for (int i = 0; i < 2; ++i)
        if (acknowledged(exchange(text, 20, timeout)))
          return 1;
      return 0;
    };
    if (id.find("satel") != std::string::npos) {
      result = wake("SL@G=0", m_waits.RadioSlowAnswer);
    } else if (id.find("arwest") != std::string::npos) {
      exchange("ati\r\n", 255, 2 * m_waits.RadioAnswer);
      // The link setting is tried twice and is saved in the radio only after it answered "@00".
      // DATAMODE follows in either case, so the radio is not left in command mode by a refused
      // setting.
      bool linked = false;
      for (int i = 0; i < 2 && !linked; ++i)
        linked = exchange("LINK RFSW 0\r\n", 20, m_waits.RadioAnswer).find("@00") != std::string::npos;
      if (linked)
        exchange("SAVE\r\n", 20, m_waits.RadioAnswer);
      exchange("DATAMODE\r\n", 20, m_waits.RadioAnswer);
      result = 1;
    } else if (id.find("qelv") != std::string::npos) {
      // The answers in this branch are not looked at. Each exchange still waits for one, which
      // keeps the commands from running into each other.
      exchange("++++%%set,modem/fh/gsmmode,0\r\n", 40, m_waits.RadioAnswer);
      exchange("++++%%set,modem/uhf/gsmmode,0\r\n", 40, m_waits.RadioAnswer);
      exchange("ato\r\n", 40, m_waits.RadioAnswer);
      result = 1;
    } else {
      // Only the answer to "++++" decides the result. ATO is repeated once when it is not
      // acknowledged, without changing the result.
      result = wake("++++", m_waits.RadioAnswer);
      if (!acknowledged(exchange("ATO\r\n", 20, m_waits.RadioAnswer)))
        acknowledged(exchange("ATO\r\n", 20, m_waits.RadioAnswer));
    }
  }
  // The pipes close in the reverse of their opening order. PipeClose ignores a handle of -1, so
  // this also serves the case where one did not open.
  PipeClose(out);
  PipeClose(in);
  return result;
}

int CGPS::GetAlinco2BuffSize(int portIndex, int baudRate)
{
  const std::string port = PortPath(portIndex);
  int in = PipeOpen(port.c_str(), Port().c_str(), static_cast<unsigned long>(baudRate), 0, 8, 1);
  int out = in >= 0 ? PipeOpen(Port().c_str(), port.c_str(), static_cast<unsigned long>(baudRate), 0, 8, 1) : -1;
  // 0 stands for an unknown size: the pipes did not open, the radio did not enter command mode, or
  // its answer named neither size.
  int size = 0;
  if (in >= 0 && out >= 0) {
    unsigned char answer[32];
    auto exchange = [&](const char* text) {
      const int n = PipeSendAndReceive(out, in, reinterpret_cast<const unsigned char*>(text),
                                       static_cast<int>(std::strlen(text)), answer, 20, m_waits.RadioAnswer);
      return std::string(reinterpret_cast<const char*>(answer), static_cast<std::size_t>(std::max(n, 0)));
    };
    bool command = false;
    // Up to four attempts are made to get "@00" before the size is asked for at all.
    for (int i = 0; i < 4 && !command; ++i)
      command = exchange("++++\r\n").find("@00") != std::string::npos;
    if (command) {
      // An empty answer uses up one of the three tries. The first answer with any text settles the
      // size, even if that is 0.
      for (int i = 0; i < 3; ++i) {
        const std::string a = exchange("LINK BUFFSIZE\r\n");
        if (a.empty())
          continue;
        size = a.find("1024") != std::string::npos ? 1024 : a.find("512") != std::string::npos ? 512 : 0;
        break;
      }
      exchange("++++\r\n");
    }
  }
  PipeClose(out);
  PipeClose(in);
  return size;
}

// --- Network links ---

bool CGPS::SerialPortInUse(int index)
{
  char path[16];
  std::snprintf(path, sizeof path, "/dev/ser/%c", 'a' + index);
  // A port counts as in use when it carries the commands, when its path occurs in the corrections
  // port's text, or when it is the Ostrevel port while that is on.
  const std::string port = Port();
  if (port == path || CorrectionsPort().find(path) != std::string::npos)
    return true;
  return m_bOstrevel && PortPath(m_nOstrevelPort) == path;
}

int CGPS::GetVirtualCorrectionsPortFromProfile()
{
  const int ppp = m_nPPPPort.load();
  // -1 means that no profile governs the port, and it lets GetBestVirtualCorrectionsPort go on to
  // its own choice.
  if (ppp < 0 || FirmwareVersionNumber() < 3.5 || !m_bPPPProfile.load())
    return -1;
  char text[64];
  std::snprintf(text, sizeof text, "print,/par/com/%c/port/user", 'a' + ppp);
  char answer[65] = {};
  // When the receiver cannot be asked, the answer is 11, /dev/mvp/a, the same port that the caller
  // picks for this firmware without a profile.
  if (!SendGenericCommand(text, answer, sizeof answer, 0))
    return 11;
  // The value may come in quotation marks, which would stop it from matching any path.
  std::string value;
  for (const char* c = answer; *c; ++c)
    if (*c != '"')
      value += *c;
  // The value may be just a part of a path, and the last entry that contains it wins: "/dev/tcp/c"
  // gives 7, while "tcp" alone gives 9. An empty value is left out because strstr finds it in
  // every entry.
  int found = -1;
  for (int i = 0; i < 16; ++i)
    if (!value.empty() && std::strstr(kVirtualPorts[i], value.c_str()))
      found = i;
  return found;
}

int CGPS::GetBestVirtualCorrectionsPort()
{
  const int type = ReceiverType();
  // These two receiver types take 15, /dev/ntrip/a, whatever their firmware or profile.
  if (type == 16 || type == 21)
    return 15;
  const int profile = GetVirtualCorrectionsPortFromProfile();
  if (profile != -1)
    return profile;
  if (FirmwareVersionNumber() >= 3.5)
    return 11;
  // Older firmware has to give up a real serial port. The search runs from d down to a, and -1
  // means that all four are taken.
  for (int i = 3; i >= 0; --i)
    if (!SerialPortInUse(i))
      return i;
  return -1;
}

bool CGPS::SetNTRIPConnection(const CString& caster, int port, const CString& user, const CString& password,
                              const CString& mountPoint, int& virtualPort, int, bool sendGGA, int networkRTK)
{
  // Unlike SetTCPIPConnection, this stops unless both commands are accepted. Nothing else has been
  // changed by then, so there is no engine reset on this path.
  if (!RetryJCommand(0x07A, 5) || !RetryJCommand(0x06E, 5))
    return false;
  // The caller's variable is written even when the set-up fails, and holds -1 if no port was free.
  virtualPort = GetBestVirtualCorrectionsPort();
  if (virtualPort < 0)
    return false;
  const std::string path = VirtualPortPath(virtualPort);
  const int type = ReceiverType();
  bool ok = true;
  if (type == 16 || type == 21)
    ok = SendOn(0x015, {path}) && SendOn(0x077, {std::string("auto")});
  ok = ok && SendOn(0x070, {Narrow(caster)}) && SendOn(0x071, {static_cast<long long>(port)}) &&
       SendOn(0x073, {Narrow(user)}) && SendOn(0x074, {Narrow(password)}) && SendOn(0x06F, {path});
  // Part of the settings may already be in the receiver when one is refused, so the RTK engine is
  // reset before giving up.
  if (!ok) {
    ResetRTKEngine();
    return false;
  }
  SendJCommand(networkRTK == 1 ? 0x06C : 0x06B);
  if (mountPoint.IsEmpty())
    return SendJCommand(0x076); // only the caster's table is to be read
  ok = SendOn(0x072, {Narrow(mountPoint)}) && SendJCommand(sendGGA ? 0x075 : 0x076);
  if (!ok) {
    ResetRTKEngine();
    return false;
  }
  bool on = false;
  // Switching on comes last, once caster, account, port and mount point are all in place, and is
  // tried up to three times.
  for (int i = 0; i < 3 && !on; ++i)
    on = SendJCommand(0x06D);
  // The reset follows whether or not the connection came on, so the engine starts anew under the
  // changed settings.
  ResetRTKEngine();
  return on;
}

bool CGPS::SetTCPIPConnection(int& virtualPort, int, const CString& address, int port, int)
{
  // The address is the rest of its command line: a line end in it would send what follows as a
  // command of its own.
  const std::string host = Narrow(address);
  if (host.find_first_of("\r\n") != std::string::npos)
    return false;
  // The answers to these two do not count here, and the set-up goes on if they are refused.
  RetryJCommand(0x06E, 5);
  RetryJCommand(0x07A, 5);
  virtualPort = GetBestVirtualCorrectionsPort();
  if (virtualPort < 0)
    return false;
  auto text = [this](const std::string& line) { return SendText(line); };
  // The chain stops at the first refused line, so the closing 0x079 is sent only after every
  // setting was accepted.
  return text("%%set,/par/mobile/service,ip") && text("%%set,/par/mobile/ip/addr," + host) &&
         text("%%set,/par/mobile/ip/port," + std::to_string(port)) && text("%%set,/par/mobile/ip/gga,5") &&
         text(std::string("%%set,/par/mobile/data/port,") + VirtualPortPath(virtualPort)) &&
         SendJCommand(0x079);
}

bool CGPS::SendText(const std::string& text)
{
  // Cut to the text buffer, the command would reach the receiver with another, shorter value.
  if (text.size() >= sizeof m_pParams->GenericText) {
    Trace("GPS::SendText text too long\n");
    return false;
  }
  // GenericText is shared by all generic commands. The lock covers both the copy and the send, so
  // that another thread cannot replace the text in between.
  std::lock_guard exchange(m_csCommand);
  // The text goes through "%s" and not as the format itself, which would turn the leading "%%" of
  // a command into a single "%".
  std::snprintf(m_pParams->GenericText, sizeof m_pParams->GenericText, "%s", text.c_str());
  return SendJCommand(JGPS_UnknownCommand);
}

// --- Cellular modems ---

namespace {

// The receiver types whose own modem sits on the given port.
bool InternalModem(int type, int portIndex)
{
  // The index counts from port a, so 2 is port c and 1 is port b.
  switch (type) {
  case 6:
  case 10:
  case 12:
  case 13:
  case 15:
  case 19: return portIndex == 2;
  case 7:
  case 9: return portIndex == 1;
  default: return false;
  }
}

std::string ModemText(const CString& modem)
{
  // An empty name is sent as "wavecom". The callers test the name as given for their choice of
  // commands, so an empty one still takes the DialUp route.
  return modem.IsEmpty() ? std::string("wavecom") : Narrow(modem);
}

} // namespace

bool CGPS::SetModemProfile(const char* name, int portIndex)
{
  if (FirmwareVersionNumber() < 3.5)
    return false;
  const char letter = static_cast<char>('a' + portIndex);
  // A refused profile is tried up to ten times with a pause after each, and a cancel ends the
  // attempts early.
  for (int i = 0; i < 10 && !Cancelled(); ++i) {
    if (SendOn(0x090, {letter, std::string(name)}))
      return true;
    Clock().Wait(m_hPauseEvent, m_waits.ModemProfileRetryPause);
  }
  return false;
}

bool CGPS::SetModemProfileVariable(int portIndex, const char* name, const std::string& value)
{
  if (FirmwareVersionNumber() < 3.5)
    return false;
  const char letter = static_cast<char>('a' + portIndex);
  // The value command carries only the port letter, so the variable's name has to be sent just
  // before it.
  return SendOn(0x093, {letter, std::string(name)}) && SendOn(0x094, {letter, value});
}

bool CGPS::SetModemProfileParameters(int portIndex, const CString& dial, const CString& pin, const CString& apn,
                                     const CString& user, const CString& password)
{
  if (FirmwareVersionNumber() < 3.5)
    return false;
  const int type = ReceiverType();
  // For these two receiver types no dial number is sent, and an empty number skips the dial step
  // below.
  const std::string number = type == 16 || type == 21 ? std::string() : Narrow(dial);
  // The three dial names may each be unknown to the receiver, so their answers do not count; a
  // number its bare value field cannot hold is refused before any goes out.
  if (number.find(',') != std::string::npos)
    return false;
  if (!number.empty()) {
    for (const char* name : {"cell.gprs.dial", "cell.csd.dial", "cell.cdma.dial"})
      SetModemProfileVariable(portIndex, name, number);
  }
  bool ok = true;
  const std::pair<const char*, const CString*> values[] = {
      {"cell.pin", &pin}, {"cell.gprs.apn", &apn}, {"ppp.name", &user}, {"ppp.password", &password}};
  // Empty values are skipped and leave the receiver's own settings as they are. The first refused
  // value stops the rest.
  for (const auto& [name, value] : values)
    if (ok && !value->IsEmpty())
      ok = SetModemProfileVariable(portIndex, name, Narrow(*value));
  return ok && SetModemProfileVariable(portIndex, "cell.offmode", "0");
}

bool CGPS::EnableModemProfile(int portIndex, bool enable)
{
  if (FirmwareVersionNumber() < 3.5)
    return false;
  // The flag is cleared before the receiver is asked, so it reads true only after an accepted
  // enable.
  m_bPPPProfile.store(false);
  const char letter = static_cast<char>('a' + portIndex);
  if (enable) {
    const bool ok = SendOn(0x08E, {letter});
    m_bPPPProfile.store(ok);
    m_nPPPPort.store(ok ? portIndex : -1);
    m_nPPPState.store(0);
    return ok;
  }
  if (!SendOn(0x08F, {letter}))
    return false;
  // Switching off is waited for until the state reads 0. The time is counted in steps and not
  // measured, and running into the limit or a cancel still returns true.
  for (DWORD waited = 0; m_nPPPState.load() != 0 && waited < m_waits.ModemProfileOffLimit && !Cancelled();
       waited += m_waits.ModemProfileOffStep)
    Clock().Wait(m_hPauseEvent, m_waits.ModemProfileOffStep);
  return true;
}

bool CGPS::FinishPPPSetUp(int portIndex, bool ok)
{
  // The link's state polls run while a modem port is set; the state starts anew.
  m_nPPPPort.store(ok ? portIndex : -1);
  // The letter falls back to 'a' after a failure, so m_nPPPPort at -1 is what shows that no port
  // is set.
  m_cPPPPort.store(static_cast<char>('a' + (ok ? portIndex : 0)));
  m_nPPPCounter.store(0);
  m_nPPPState.store(0);
  m_bPPPOverModem.store(ok);
  return ok;
}

bool CGPS::StartPPPSetUp(int portIndex, bool& proceed)
{
  // When proceed stays false, the return value is the caller's final result: true for a link
  // already up, false for no connection or a bad port.
  proceed = false;
  if (!Connected())
    return false;
  if (m_nPPPState.load() == 4)
    return true; // the link is up already
  if (portIndex < 0 || portIndex > 4)
    return false;
  // The port is stored before the old profile is switched off, as the state polls run only while a
  // port is set and EnableModemProfile waits for the state to reach 0.
  m_nPPPPort.store(portIndex);
  EnableModemProfile(portIndex, false);
  proceed = true;
  return true;
}

bool CGPS::DialUp(char letter, const CString& dial, const CString& user, const CString& password)
{
  // The dial command itself goes last, when number, user and password have all been accepted.
  return SendOn(0x08B, {Narrow(dial)}) && SendOn(0x08C, {Narrow(user)}) && SendOn(0x08D, {Narrow(password)}) &&
         SendOn(0x07D, {letter});
}

bool CGPS::EnablePPPOverGPRS(int portIndex, int baudRate, const CString& dial, const CString& pin, const CString& apn,
                             const CString& user, const CString& password, const CString& modem)
{
  bool proceed = false;
  const bool early = StartPPPSetUp(portIndex, proceed);
  if (!proceed)
    return early;
  // With shared corrections the modem is not set up from here. The port stored by StartPPPSetUp
  // stays set.
  if (IsSharingCorrectionsWithPrimaryGPS())
    return true;
  const std::string text = Narrow(modem);
  const char letter = static_cast<char>('a' + portIndex);
  if (text.find("profile") != std::string::npos) {
    const bool ok = SetModemProfile("internet", portIndex) &&
                    SetModemProfileParameters(portIndex, dial, pin, apn, user, password) &&
                    EnableModemProfile(portIndex, true);
    return FinishPPPSetUp(portIndex, ok);
  }
  SendOn(0x07E, {letter});
  SendText("%%set,/par/ppp/modem," + ModemText(modem));
  Clock().Wait(m_hPauseEvent, m_waits.ModemTextPause);
  bool ok = SendOn(0x05E, {letter, Narrow(pin)}) && SendJCommand(0x07F);
  if (ok) {
    // The answer to the rate does not count, so a refusal does not stop the dialling.
    SendOn(0x086, {static_cast<long long>(baudRate)});
    // The receiver's own modem takes its settings, the access point name included, through
    // commands of its own. An external modem, or one without a name, is dialled by DialUp, which
    // sends no access point name.
    if (InternalModem(ReceiverType(), portIndex) && !text.empty())
      ok = SendOn(0x082, {Narrow(dial)}) && SendOn(0x083, {Narrow(user)}) && SendOn(0x084, {Narrow(password)}) &&
           SendOn(0x085, {Narrow(apn)}) && SendOn(0x07B, {letter});
    else
      ok = DialUp(letter, dial, user, password);
  }
  return FinishPPPSetUp(portIndex, ok);
}

bool CGPS::EnablePPPOverCDMA(int portIndex, int baudRate, const CString& dial, const CString&, const CString&,
                             const CString& user, const CString& password, const CString& modem)
{
  bool proceed = false;
  const bool early = StartPPPSetUp(portIndex, proceed);
  if (!proceed)
    return early;
  const bool debugOff = SendJCommand(0x07F);
  SendOn(0x086, {static_cast<long long>(baudRate)});
  // The 0x07F command and the rate go out even when corrections are shared, and the result is then
  // that of 0x07F alone.
  if (IsSharingCorrectionsWithPrimaryGPS())
    return debugOff;
  bool ok = debugOff;
  const std::string text = Narrow(modem);
  if (ok && text.find("profile") != std::string::npos) {
    // Only the dial number is passed on; SetModemProfileParameters skips the empty texts.
    ok = SetModemProfile("internet", portIndex) &&
         SetModemProfileParameters(portIndex, dial, CString(), CString(), CString(), CString()) &&
         EnableModemProfile(portIndex, true);
    return FinishPPPSetUp(portIndex, ok);
  }
  const char letter = static_cast<char>('a' + portIndex);
  if (ok) {
    SendOn(0x07E, {letter});
    SendText("%%set,/par/ppp/modem," + ModemText(modem));
    Clock().Wait(m_hPauseEvent, m_waits.ModemTextPause);
    if (InternalModem(ReceiverType(), portIndex) && !text.empty()) {
      ok = SendOn(0x087, {Narrow(dial)}) && SendOn(0x088, {Narrow(user)}) && SendOn(0x089, {Narrow(password)});
      for (const char* line : {"%%set,/par/ppp/ping/0", "%%set,/par/ppp/idle/300"}) {
        ok = ok && SendText(line);
        // The pause follows each line even after a refusal, while the refusal itself keeps the
        // remaining lines from being sent.
        Clock().Wait(m_hPauseEvent, m_waits.ModemTextPause);
      }
      ok = ok && SendOn(0x07C, {letter});
    } else {
      ok = DialUp(letter, dial, user, password);
    }
  }
  return FinishPPPSetUp(portIndex, ok);
}

bool CGPS::EnablePPPOverGSM(int portIndex, const CString& dial, const CString& pin, const CString& modem)
{
  if (!Connected() || portIndex < 0 || portIndex > 4)
    return false;
  // The same opening steps as in StartPPPSetUp, but without its early return for a link already
  // up: a call here sets the modem up again.
  m_nPPPPort.store(portIndex);
  EnableModemProfile(portIndex, false);
  if (IsSharingCorrectionsWithPrimaryGPS())
    return true;
  const char letter = static_cast<char>('a' + portIndex);
  bool ok = false;
  if (Narrow(modem).find("profile") != std::string::npos) {
    ok = SetModemProfile("c-master", portIndex) &&
         SetModemProfileParameters(portIndex, dial, pin, CString(), CString(), CString()) &&
         EnableModemProfile(portIndex, true);
  } else {
    SendOn(0x07E, {letter});
    // The port letter is part of the path, so index 2 gives "/par/modem/c/model".
    SendText(std::string("%%set,/par/modem/") + letter + "/model," + ModemText(modem));
    Clock().Wait(m_hPauseEvent, m_waits.ModemTextPause);
    ok = SendOn(0x05E, {letter, Narrow(pin)}) && SendOn(0x05F, {letter, Narrow(dial)}) && SendOn(0x060, {letter});
  }
  return FinishPPPSetUp(portIndex, ok);
}

bool CGPS::ClosePPPConnection()
{
  const int port = m_nPPPPort.load();
  if (port >= 0 && port <= 4) {
    SendJCommand(0x06E, true);
    SendJCommand(0x07A, true);
    // The link is taken down the way it was brought up: by switching the profile off, or by 0x07E
    // to the port.
    if (m_bPPPProfile.load()) {
      EnableModemProfile(port, false);
    } else {
      SendOn(0x07E, {static_cast<char>('a' + port)}, true);
      SendOn(0x07E, {static_cast<char>('a' + port)}, true);
    }
  }
  // The state is cleared after the commands. Cleared earlier, it would end the wait in
  // EnableModemProfile at once.
  m_nPPPPort.store(-1);
  m_bPPPOverModem.store(false);
  m_nPPPState.store(0);
  return true;
}

bool CGPS::GetPPPConnectionStatus(int& status, int& speed)
{
  if (m_nPPPPort.load() < 0)
    return false;
  status = m_nPPPState.load();
  // With a profile only the status is filled in, and speed keeps the value that the caller passed.
  if (m_bPPPProfile.load())
    return true;
  char answer[1024] = {};
  // A generic command carries a tag of its own, so that its answer reaches this buffer.
  if (!SendGenericCommand("print,/par/ppp/speed", answer, sizeof answer, 0))
    return false;
  speed = 9600;
  // None of these numbers occurs inside another, so the search order cannot pick a wrong one. 9600
  // stays when the answer names none of them.
  for (int rate : {9600, 19200, 38400, 57600, 115200}) {
    if (Contains(answer, std::to_string(rate).c_str())) {
      speed = rate;
      break;
    }
  }
  return true;
}

// --- Tunnelling ---

bool CGPS::DataTunnellingInUse()
{
  return std::any_of(m_tunnelled.begin(), m_tunnelled.end(), [](const std::atomic<bool>& t) { return t.load(); });
}

bool CGPS::EnableCorrectionDataTunnelling(int v, int, int correctionType)
{
  if (v < 0 || v > 15)
    return false;
  // A tunnel already on is switched off first, so the commands below start from the same state
  // each time.
  if (m_tunnelled[v].load())
    DisableDataTunnelling(v);
  m_tunnelled[v].store(true);
  const std::string port = VirtualPortPath(v);
  bool ok = true;
  // Each family of formats has its own first and last command around the shared 0x027. Any other
  // type sends none of them and leaves ok true.
  switch (correctionType) {
  case GPS_CORRECTION_CMR:
  case GPS_CORRECTION_CMR_PLUS:
    ok = RetryOn(0x022, 5, {port}) && RetryJCommand(0x027, 5) && RetryOn(0x01F, 5, {port});
    break;
  case GPS_CORRECTION_RTCM21:
    ok = RetryOn(0x023, 5, {port}) && RetryJCommand(0x027, 5) && RetryOn(0x01D, 5, {port});
    break;
  case GPS_CORRECTION_RTCM30:
  case GPS_CORRECTION_RTCM32_MSM3:
  case GPS_CORRECTION_RTCM32_MSM4:
  case GPS_CORRECTION_RTCM32_MSM5:
    ok = RetryOn(0x024, 5, {port}) && RetryJCommand(0x027, 5) && RetryOn(0x01E, 5, {port});
    break;
  default: break;
  }
  const std::string command = Port();
  // The command port's two commands run even if the ones above failed, because ok is tested last.
  // The result needs all of them.
  return RetryOn(0x021, 5, {command}) && RetryOn(0x020, 5, {command}) && ok;
}

bool CGPS::EnableGenericDataTunnelling(int v, int)
{
  // A port out of range becomes port 0 here, where EnableCorrectionDataTunnelling refuses it.
  if (v < 0 || v > 15)
    v = 0;
  const std::string command = Port();
  // The command port cannot be its own tunnel's target, as with v at 0 while commands run on
  // /dev/ser/a.
  if (command == VirtualPortPath(v))
    return false;
  m_tunnelled[v].store(true);
  return SendOn(0x026, {std::string(VirtualPortPath(v))}) && SendOn(0x021, {command}) && SendOn(0x020, {command});
}

std::string CGPS::WrapTunnelData(char letter, const std::uint8_t* bytes, std::size_t length)
{
  std::string out;
  for (std::size_t at = 0; at < length; at += kTunnelChunk) {
    const std::size_t n = std::min(kTunnelChunk, length - at);
    // The 9 bytes around each chunk are 6 of head (">>", three hex digits and the letter), 2 of
    // checksum and the line end.
    if (out.size() + 9 + n > kTunnelBufferSize)
      return std::string(); // one write holds at most the wrap buffer; the caller splits
    char head[8];
    // The length field is the data plus 3, which equals the letter, the data and the two checksum
    // digits. Five bytes for port b start with ">>008b" and make a message of 14 bytes.
    std::snprintf(head, sizeof head, ">>%03X%c", static_cast<unsigned>(n + 3), letter);
    std::string message = head;
    message.append(reinterpret_cast<const char*>(bytes + at), n);
    char sum[4];
    // The checksum runs over the message so far, from the first '>' to the last data byte, so it
    // must be taken before anything is appended.
    std::snprintf(sum, sizeof sum, "%02X",
                  gps_JCheckSum(reinterpret_cast<const std::uint8_t*>(message.data()), message.size()));
    out += message + sum + "\n";
  }
  return out;
}

bool CGPS::SendDataThroughTunnel(int v, const std::uint8_t* bytes, int length)
{
  if (v < 0 || v > 15 || !m_tunnelled[v].load() || !bytes || length <= 0)
    return false;
  // A write larger than one wrap buffer goes out as several writes.
  const std::size_t perWrite = (kTunnelBufferSize / (kTunnelChunk + 9)) * kTunnelChunk;
  bool ok = true;
  for (std::size_t at = 0; at < static_cast<std::size_t>(length) && ok; at += perWrite) {
    const std::size_t n = std::min(perWrite, static_cast<std::size_t>(length) - at);
    const std::string wrapped = WrapTunnelData(static_cast<char>('a' + v), bytes + at, n);
    // The first failed write ends the loop, and the pieces before it have already been sent.
    ok = !wrapped.empty() && SendBytes(wrapped.data(), static_cast<DWORD>(wrapped.size()));
  }
  return ok;
}

bool CGPS::SendCorrectionDataThroughTunnel(const std::uint8_t* bytes, int length)
{
  // The auxiliary receiver gets the same data first, and its result does not affect the one
  // returned.
  if (m_pAuxiliaryGPS)
    m_pAuxiliaryGPS->SendCorrectionDataThroughTunnel(bytes, length);
  const std::string corrections = CorrectionsPort();
  // The tunnel is the first table entry whose path occurs in the corrections port's text.
  // SendDataThroughTunnel still refuses it if that port is not tunnelled.
  for (int v = 0; v < 16; ++v)
    if (corrections.find(kVirtualPorts[v]) != std::string::npos)
      return SendDataThroughTunnel(v, bytes, length);
  return false;
}

bool CGPS::DisableDataTunnelling(int v)
{
  if (v < 0 || v > 15)
    return false;
  // The mark is cleared before the command goes out, so SendDataThroughTunnel refuses new data
  // from here on, whatever the receiver answers.
  m_tunnelled[v].store(false);
  return SendOn(0x015, {Port()});
}
