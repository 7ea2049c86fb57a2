#include "platform/net/Serial.h"

#include "platform/base/Device.h"
#include "platform/base/File.h"
#include "platform/base/WinError.h"

// The kernel's termios2 carries any rate; glibc's <termios.h> declares a different struct
// termios and must not be included with it.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cwctype>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

std::mutex g_seamLock;
std::map<std::string, std::shared_ptr<SerialLineSeam>>& Seams()
{
  static std::map<std::string, std::shared_ptr<SerialLineSeam>> seams;
  return seams;
}

std::shared_ptr<SerialLineSeam> SeamOf(const std::string& path)
{
  std::lock_guard<std::mutex> guard(g_seamLock);
  auto it = Seams().find(path);
  return it == Seams().end() ? nullptr : it->second;
}

// The rates with a constant of their own; any other goes to the driver as a custom rate.
constexpr std::pair<DWORD, unsigned> kRateCodes[] = {
    {110, B110},   {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},     {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

unsigned RateCode(DWORD rate)
{
  for (const auto& [r, code] : kRateCodes)
    if (r == rate)
      return code;
  return BOTHER;
}

BYTE ParityOf(unsigned cflag)
{
  if (!(cflag & PARENB))
    return NOPARITY;
  if (cflag & CMSPAR)
    return (cflag & PARODD) ? MARKPARITY : SPACEPARITY;
  return (cflag & PARODD) ? ODDPARITY : EVENPARITY;
}

unsigned ParityFlags(BYTE parity)
{
  switch (parity) {
  case ODDPARITY:
    return PARENB | PARODD;
  case EVENPARITY:
    return PARENB;
  case MARKPARITY:
    return PARENB | PARODD | CMSPAR;
  case SPACEPARITY:
    return PARENB | CMSPAR;
  default:
    return 0;
  }
}

constexpr unsigned kSizeFlags[] = {CS5, CS6, CS7, CS8};

// The DCB a device's settings describe; the fields the terminal holds no value for keep the
// Windows defaults.
DCB DcbOf(const termios2& t)
{
  DCB dcb{};
  dcb.DCBlength = sizeof(DCB);
  dcb.BaudRate = t.c_ospeed;
  dcb.fBinary = 1;
  dcb.fParity = (t.c_iflag & INPCK) ? 1 : 0;
  dcb.fOutxCtsFlow = (t.c_cflag & CRTSCTS) ? 1 : 0;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = (t.c_cflag & CRTSCTS) ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  dcb.fOutX = (t.c_iflag & IXON) ? 1 : 0;
  dcb.fInX = (t.c_iflag & IXOFF) ? 1 : 0;
  dcb.XonLim = 2048;
  dcb.XoffLim = 512;
  const unsigned size = t.c_cflag & CSIZE;
  dcb.ByteSize = static_cast<BYTE>(5 + std::find(std::begin(kSizeFlags), std::end(kSizeFlags), size) -
                                   std::begin(kSizeFlags));
  dcb.Parity = ParityOf(t.c_cflag);
  dcb.StopBits = !(t.c_cflag & CSTOPB) ? ONESTOPBIT : dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
  dcb.XonChar = static_cast<char>(t.c_cc[VSTART]);
  dcb.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
  return dcb;
}

bool ValidDcb(const DCB& dcb)
{
  return dcb.BaudRate != 0 && dcb.ByteSize >= 5 && dcb.ByteSize <= 8 && dcb.Parity <= SPACEPARITY &&
         dcb.StopBits <= TWOSTOPBITS && (dcb.StopBits != ONE5STOPBITS || dcb.ByteSize == 5) &&
         (dcb.StopBits != TWOSTOPBITS || dcb.ByteSize != 5);
}

// A raw line with the DCB's rate, framing and flow control.
void ApplyDcb(termios2& t, const DCB& dcb)
{
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  if (dcb.fParity && dcb.Parity != NOPARITY)
    t.c_iflag |= INPCK;
  if (dcb.fOutX)
    t.c_iflag |= IXON;
  if (dcb.fInX)
    t.c_iflag |= IXOFF;
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | CIBAUD);
  t.c_cflag |=
      CREAD | CLOCAL | kSizeFlags[dcb.ByteSize - 5] | ParityFlags(dcb.Parity) | RateCode(dcb.BaudRate);
  if (dcb.StopBits != ONESTOPBIT)
    t.c_cflag |= CSTOPB;
  if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
    t.c_cflag |= CRTSCTS;
  t.c_ispeed = t.c_ospeed = dcb.BaudRate;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (dcb.XonChar != dcb.XoffChar) {
    t.c_cc[VSTART] = static_cast<unsigned char>(dcb.XonChar);
    t.c_cc[VSTOP] = static_cast<unsigned char>(dcb.XoffChar);
  }
}

// Milliseconds left until `deadline` (none: -1 for poll's endless wait).
int MillisLeft(std::optional<Clock::time_point> deadline)
{
  if (!deadline)
    return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 0x7fffffff));
}

std::optional<Clock::time_point> TotalDeadline(DWORD multiplier, DWORD constant, DWORD bytes)
{
  if (multiplier == 0 && constant == 0)
    return std::nullopt;
  const unsigned long long ms = static_cast<unsigned long long>(multiplier) * bytes + constant;
  return Clock::now() + std::chrono::milliseconds(std::min<unsigned long long>(ms, 0x7fffffffULL));
}

class SerialPort : public DeviceObject {
public:
  SerialPort(int fd, int wake, std::shared_ptr<SerialLineSeam> seam, const DCB& dcb)
      : fd_(fd), wake_(wake), seam_(std::move(seam)), dcb_(dcb)
  {
  }
  ~SerialPort() override
  {
    CloseDevice();
    ::close(wake_);
  }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Wakes every transfer in progress first and waits until each has left its wait, then closes
  // the device under the I/O lock. A thread still inside poll() holds the open file, and with it
  // the exclusive lock, past the close() of its descriptor: the port would stay held for as long
  // as that thread took to run again, and an open right after the close would be refused.
  void OnLastHandleClosed() override
  {
    {
      std::lock_guard<std::mutex> guard(waits_);
      closed_.store(true);
    }
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    {
      // `wake_` stays readable from now on, so every poll in progress ends at once.
      std::unique_lock<std::mutex> guard(waits_);
      waitsEnded_.wait(guard, [this] { return waiting_ == 0; });
    }
    CloseDevice();
  }

  BOOL Read(void* buffer, DWORD toRead, DWORD& done) override;
  BOOL Write(const void* buffer, DWORD toWrite, DWORD& done) override;
  // The write's transfers up to its total time-out.
  BOOL WriteWithin(const void* buffer, DWORD toWrite, DWORD& done);
  BOOL Flush() override
  {
    return WithFd([](int fd) { return ::ioctl(fd, TCSBRK, 1); });
  }

  DCB State()
  {
    std::lock_guard<std::mutex> guard(state_);
    return dcb_;
  }
  BOOL SetState(const DCB& dcb);
  COMMTIMEOUTS Timeouts()
  {
    std::lock_guard<std::mutex> guard(state_);
    return timeouts_;
  }
  void SetTimeouts(const COMMTIMEOUTS& t)
  {
    std::lock_guard<std::mutex> guard(state_);
    timeouts_ = t;
  }
  BOOL Purge(DWORD flags);
  BOOL Break(bool on)
  {
    return WithFd([on](int fd) { return ::ioctl(fd, on ? TIOCSBRK : TIOCCBRK); });
  }
  BOOL Escape(DWORD function);
  BOOL ModemStatus(DWORD& status);
  BOOL Queues(COMSTAT& stat);

  // Runs `op(fd)` (a system call's result) under the I/O lock; FALSE with the last error set
  // when it fails or the port is closed.
  template <class Op> BOOL WithFd(Op op)
  {
    std::lock_guard<std::mutex> guard(io_);
    if (fd_ < 0) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return FALSE;
    }
    int r;
    do
      r = op(fd_);
    while (r < 0 && errno == EINTR);
    if (r < 0) {
      SetLastError(ErrorFromErrno(errno));
      return FALSE;
    }
    return TRUE;
  }

private:
  void CloseDevice()
  {
    std::lock_guard<std::mutex> guard(io_);
    if (fd_ < 0)
      return;
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }
  // Moves bytes without waiting: the count, 0 when the device has none ready, -1 with the last
  // error set on failure or once the port is closed.
  long Transfer(void* data, DWORD size, bool in);
  // Waits until the device is ready for `events` or `timeoutMs` runs out: 1 ready, 0 timed out,
  // -1 with the last error set once the port is closed.
  int Await(short events, int timeoutMs);
  // Await for input, ended early as timed out once the seam finds the far end silent: after the
  // quiet pause for a read that has nothing yet, at once for one that holds bytes (`holding`), as
  // nothing more can come to it and its caller takes what it has.
  int AwaitInput(int timeoutMs, bool holding);
  BOOL SetLine(bool rts, bool on);

  std::mutex io_;
  int fd_; // guarded by io_; -1 once closed
  std::atomic<bool> closed_{false}; // set under waits_
  const int wake_; // an event descriptor, readable once the port is closed
  std::mutex waits_;
  std::condition_variable waitsEnded_;
  int waiting_ = 0; // threads inside Await's poll, guarded by waits_
  const std::shared_ptr<SerialLineSeam> seam_;
  std::mutex state_;
  DCB dcb_;                    // guarded by state_
  COMMTIMEOUTS timeouts_ = {}; // guarded by state_
};

long SerialPort::Transfer(void* data, DWORD size, bool in)
{
  std::lock_guard<std::mutex> guard(io_);
  if (fd_ < 0) {
    SetLastError(ERROR_OPERATION_ABORTED);
    return -1;
  }
  for (;;) {
    const ssize_t n = in ? ::read(fd_, data, size) : ::write(fd_, data, size);
    if (n == 0 && in && size > 0) {
      // A raw line with nothing queued answers EAGAIN; end of file means the device hung up.
      SetLastError(ERROR_GEN_FAILURE);
      return -1;
    }
    if (n >= 0)
      return static_cast<long>(n);
    if (errno == EAGAIN)
      return 0;
    if (errno != EINTR) {
      SetLastError(ErrorFromErrno(errno));
      return -1;
    }
  }
}

int SerialPort::Await(short events, int timeoutMs)
{
  int fd;
  {
    std::lock_guard<std::mutex> guard(io_);
    fd = fd_;
  }
  // A close after this point signals `wake_` and waits for the poll to end before the
  // descriptor goes; the next transfer then finds the port closed.
  {
    std::lock_guard<std::mutex> guard(waits_);
    if (fd < 0 || closed_.load()) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return -1;
    }
    ++waiting_;
  }
  pollfd fds[2] = {{fd, events, 0}, {wake_, POLLIN, 0}};
  int r = 0;
  while ((r = ::poll(fds, 2, timeoutMs)) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> guard(waits_);
    --waiting_;
  }
  waitsEnded_.notify_all();
  if (closed_.load() || (fds[1].revents & POLLIN)) {
    SetLastError(ERROR_OPERATION_ABORTED);
    return -1;
  }
  return r > 0 ? 1 : 0;
}

int SerialPort::AwaitInput(int timeoutMs, bool holding)
{
  if (!seam_ || timeoutMs <= 0)
    return Await(POLLIN, timeoutMs);
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int left = MillisLeft(end);
    const SerialLineSeam::FarEnd farEnd = seam_->Silence();
    if (farEnd == SerialLineSeam::FarEnd::Unknown)
      return Await(POLLIN, left);
    const bool silent = farEnd == SerialLineSeam::FarEnd::Silent;
    // A read with bytes ends without the pause: it makes progress, so its caller cannot spin on it.
    const int pause = silent ? (holding ? 0 : kSerialQuietPauseMs) : 1;
    const int ready = Await(POLLIN, std::min(left, pause));
    if (ready != 0 || silent || MillisLeft(end) == 0)
      return ready;
  }
}

BOOL SerialPort::Read(void* buffer, DWORD toRead, DWORD& done)
{
  done = 0;
  if (!buffer && toRead) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const COMMTIMEOUTS t = Timeouts();
  const bool atOnce = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                      t.ReadTotalTimeoutConstant == 0;
  const bool firstByte = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
                         t.ReadTotalTimeoutConstant != 0 && t.ReadTotalTimeoutConstant != MAXDWORD;
  const auto total = firstByte
                         ? TotalDeadline(0, t.ReadTotalTimeoutConstant, 0)
                         : TotalDeadline(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, toRead);
  const bool interval = t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != MAXDWORD;
  while (done < toRead) {
    const long n = Transfer(static_cast<char*>(buffer) + done, toRead - done, true);
    if (n < 0)
      return FALSE;
    if (seam_ && n > 0)
      seam_->Taken(static_cast<DWORD>(n));
    done += static_cast<DWORD>(n);
    if (done == toRead || atOnce || (firstByte && done > 0))
      break;
    int wait = MillisLeft(total);
    if (interval && done > 0)
      wait = wait < 0
                 ? static_cast<int>(std::min<DWORD>(t.ReadIntervalTimeout, 0x7fffffff))
                 : std::min<int>(wait, static_cast<int>(std::min<DWORD>(t.ReadIntervalTimeout, 0x7fffffff)));
    if (wait == 0)
      break;
    const int ready = AwaitInput(wait, done > 0);
    if (ready < 0)
      return FALSE;
    if (ready == 0)
      break; // a time-out ends the read with the bytes it has
  }
  return TRUE;
}

BOOL SerialPort::Write(const void* buffer, DWORD toWrite, DWORD& done)
{
  done = 0;
  if (!buffer && toWrite) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (seam_)
    seam_->Sending(toWrite);
  const BOOL written = WriteWithin(buffer, toWrite, done);
  if (seam_ && done < toWrite)
    seam_->Unsent(toWrite - done);
  return written;
}

BOOL SerialPort::WriteWithin(const void* buffer, DWORD toWrite, DWORD& done)
{
  const COMMTIMEOUTS t = Timeouts();
  const auto total = TotalDeadline(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, toWrite);
  while (done < toWrite) {
    const long n =
        Transfer(const_cast<char*>(static_cast<const char*>(buffer)) + done, toWrite - done, false);
    if (n < 0)
      return FALSE;
    done += static_cast<DWORD>(n);
    if (done == toWrite)
      break;
    const int ready = Await(POLLOUT, MillisLeft(total));
    if (ready < 0)
      return FALSE;
    if (ready == 0)
      break;
  }
  return TRUE;
}

BOOL SerialPort::SetState(const DCB& dcb)
{
  if (!ValidDcb(dcb)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  termios2 t{};
  if (!WithFd([&t, &dcb](int fd) {
        if (::ioctl(fd, TCGETS2, &t) != 0)
          return -1;
        ApplyDcb(t, dcb);
        return ::ioctl(fd, TCSETS2, &t) != 0 ? -1 : ::ioctl(fd, TCGETS2, &t);
      }))
    return FALSE;
  DCB kept = dcb;
  kept.DCBlength = sizeof(DCB);
  kept.fBinary = 1;
  kept.BaudRate = t.c_ospeed; // the rate the driver set
  {
    std::lock_guard<std::mutex> guard(state_);
    dcb_ = kept;
  }
  if (seam_)
    seam_->LineSet(kept.BaudRate, kept.ByteSize, kept.Parity, kept.StopBits);
  // DTR and RTS follow a fixed control setting; a device without modem lines simply has none.
  if (dcb.fDtrControl != DTR_CONTROL_HANDSHAKE)
    (void)SetLine(false, dcb.fDtrControl == DTR_CONTROL_ENABLE);
  if (dcb.fRtsControl == RTS_CONTROL_ENABLE || dcb.fRtsControl == RTS_CONTROL_DISABLE)
    (void)SetLine(true, dcb.fRtsControl == RTS_CONTROL_ENABLE);
  return TRUE;
}

BOOL SerialPort::SetLine(bool rts, bool on)
{
  if (seam_) {
    rts ? seam_->SetRts(on) : seam_->SetDtr(on);
    return TRUE;
  }
  const int bits = rts ? TIOCM_RTS : TIOCM_DTR;
  return WithFd([bits, on](int fd) { return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits); });
}

BOOL SerialPort::Purge(DWORD flags)
{
  if (flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool rx = flags & PURGE_RXCLEAR;
  const bool tx = flags & PURGE_TXCLEAR;
  if (!rx && !tx)
    return WithFd([](int) { return 0; });
  const int which = rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH;
  if (tx && seam_)
    seam_->PurgingOutput();
  const BOOL purged = WithFd([which](int fd) { return ::ioctl(fd, TCFLSH, which); });
  if (purged && rx && seam_)
    seam_->InputPurged();
  return purged;
}

BOOL SerialPort::Escape(DWORD function)
{
  switch (function) {
  case SETRTS:
  case CLRRTS:
    return SetLine(true, function == SETRTS);
  case SETDTR:
  case CLRDTR:
    return SetLine(false, function == SETDTR);
  case SETBREAK:
  case CLRBREAK:
    return Break(function == SETBREAK);
  case SETXOFF:
  case SETXON:
    return WithFd([function](int fd) { return ::ioctl(fd, TCXONC, function == SETXOFF ? TCOOFF : TCOON); });
  case RESETDEV:
    return WithFd([](int) { return 0; });
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
}

BOOL SerialPort::ModemStatus(DWORD& status)
{
  if (seam_) {
    status = seam_->ModemStatus();
    return TRUE;
  }
  int bits = 0;
  if (!WithFd([&bits](int fd) { return ::ioctl(fd, TIOCMGET, &bits); }))
    return FALSE;
  status = ((bits & TIOCM_CTS) ? MS_CTS_ON : 0) | ((bits & TIOCM_DSR) ? MS_DSR_ON : 0) |
           ((bits & TIOCM_RI) ? MS_RING_ON : 0) | ((bits & TIOCM_CD) ? MS_RLSD_ON : 0);
  return TRUE;
}

BOOL SerialPort::Queues(COMSTAT& stat)
{
  int in = 0;
  int out = 0;
  if (!WithFd(
          [&in, &out](int fd) { return ::ioctl(fd, TIOCINQ, &in) != 0 ? -1 : ::ioctl(fd, TIOCOUTQ, &out); }))
    return FALSE;
  stat = COMSTAT{};
  stat.cbInQue = static_cast<DWORD>(in);
  stat.cbOutQue = static_cast<DWORD>(out);
  return TRUE;
}

std::shared_ptr<SerialPort> LookupPort(HANDLE file)
{
  auto port = LookupHandleAs<SerialPort>(file);
  if (!port)
    SetLastError(ERROR_INVALID_HANDLE);
  return port;
}

HANDLE Fail(DWORD error, int fd = -1)
{
  if (fd >= 0)
    ::close(fd);
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Opens the port's device exclusively as a raw line keeping its rate and framing.
HANDLE OpenPort(LPCWSTR name, DWORD access, DWORD, DWORD disposition, bool& claimed)
{
  const std::string path = ComDevicePath(name ? name : L"");
  claimed = !path.empty();
  if (!claimed)
    return INVALID_HANDLE_VALUE;
  if (disposition != OPEN_EXISTING)
    return Fail(ERROR_INVALID_PARAMETER);
  const bool r = access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
  const bool w = access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA);
  const int fd = ::open(path.c_str(), (r && w ? O_RDWR
                                       : w    ? O_WRONLY
                                              : O_RDONLY) |
                                          O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return Fail(errno == ENOENT || errno == ENOTDIR || errno == ENXIO || errno == ENODEV
                    ? ERROR_FILE_NOT_FOUND
                : errno == EBUSY || errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED
                                                                      : ErrorFromErrno(errno));
  // Only a terminal is a port; writes to it never raise SIGPIPE, unlike a pipe's.
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0)
    return Fail(ERROR_FILE_NOT_FOUND, fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0)
    return Fail(ERROR_ACCESS_DENIED, fd);
  DCB dcb = DcbOf(t);
  ApplyDcb(t, dcb);
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (::ioctl(fd, TCSETS2, &t) != 0 || wake < 0) {
    const DWORD error = ErrorFromErrno(errno);
    ::ioctl(fd, TIOCNXCL);
    if (wake >= 0)
      ::close(wake);
    return Fail(error, fd);
  }
  auto port = std::make_shared<SerialPort>(fd, wake, SeamOf(path), dcb);
  SetLastError(ERROR_SUCCESS);
  return RegisterHandle(port);
}

const bool g_opener = (SetDeviceOpener(&OpenPort), true);

} // namespace

void SetSerialLineSeam(const std::string& devicePath, std::shared_ptr<SerialLineSeam> seam)
{
  std::lock_guard<std::mutex> guard(g_seamLock);
  if (seam)
    Seams()[devicePath] = std::move(seam);
  else
    Seams().erase(devicePath);
}

std::string ComDevicePath(const std::wstring& name)
{
  std::wstring n = name;
  if (n.rfind(L"\\\\.\\", 0) == 0)
    n.erase(0, 4);
  else if (!n.empty() && n.back() == L':')
    n.pop_back(); // the device-name form "COM5:"
  if (n.size() < 4 || n.size() > 6 || std::towupper(n[0]) != L'C' || std::towupper(n[1]) != L'O' ||
      std::towupper(n[2]) != L'M' || n[3] == L'0' ||
      !std::all_of(n.begin() + 3, n.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
    return {};
  const int number = std::stoi(std::string(n.begin() + 3, n.end()));
  if (number > 255)
    return {};
  const std::string var = "VELMORA_COM" + std::to_string(number);
  if (const char* mapped = std::getenv(var.c_str()); mapped && *mapped)
    return mapped;
  return "/dev/ttyS" + std::to_string(number - 1);
}

} // namespace platform

namespace {

// Runs `op(port, *out)` on the port behind `file`: FALSE with ERROR_INVALID_HANDLE for another
// handle, ERROR_INVALID_PARAMETER for a null `out`.
template <class T, class Op> BOOL WithPort(HANDLE file, T* out, Op op)
{
  auto port = platform::LookupPort(file);
  if (!port || !out) {
    if (port)
      SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return op(*port, *out);
}

template <class Op> BOOL WithPort(HANDLE file, Op op)
{
  auto port = platform::LookupPort(file);
  return port ? op(*port) : FALSE;
}

using platform::SerialPort;

} // namespace

BOOL GetCommState(HANDLE file, LPDCB dcb)
{
  return WithPort(file, dcb, [](SerialPort& port, DCB& out) {
    out = port.State();
    return TRUE;
  });
}

BOOL SetCommState(HANDLE file, LPDCB dcb)
{
  return WithPort(file, dcb, [](SerialPort& port, DCB& in) { return port.SetState(in); });
}

BOOL GetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts)
{
  return WithPort(file, timeouts, [](SerialPort& port, COMMTIMEOUTS& out) {
    out = port.Timeouts();
    return TRUE;
  });
}

BOOL SetCommTimeouts(HANDLE file, LPCOMMTIMEOUTS timeouts)
{
  return WithPort(file, timeouts, [](SerialPort& port, COMMTIMEOUTS& in) {
    port.SetTimeouts(in);
    return TRUE;
  });
}

BOOL PurgeComm(HANDLE file, DWORD flags)
{
  return WithPort(file, [flags](SerialPort& port) { return port.Purge(flags); });
}

BOOL SetCommBreak(HANDLE file)
{
  return WithPort(file, [](SerialPort& port) { return port.Break(true); });
}

BOOL ClearCommBreak(HANDLE file)
{
  return WithPort(file, [](SerialPort& port) { return port.Break(false); });
}

BOOL EscapeCommFunction(HANDLE file, DWORD function)
{
  return WithPort(file, [function](SerialPort& port) { return port.Escape(function); });
}

BOOL GetCommModemStatus(HANDLE file, LPDWORD status)
{
  return WithPort(file, status, [](SerialPort& port, DWORD& out) { return port.ModemStatus(out); });
}

BOOL SetupComm(HANDLE file, DWORD, DWORD)
{
  return WithPort(file, [](SerialPort&) { return TRUE; });
}

BOOL ClearCommError(HANDLE file, LPDWORD errors, LPCOMSTAT stat)
{
  COMSTAT queues{};
  if (!WithPort(file, [&queues](SerialPort& port) { return port.Queues(queues); }))
    return FALSE;
  if (errors)
    *errors = 0;
  if (stat)
    *stat = queues;
  return TRUE;
}
