#include "testsupport/PtyLine.h"

// The device reads the line as the kernel holds it, custom rates included, through termios2;
// glibc's <termios.h> declares a different struct termios and is not included.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <unistd.h>

namespace testsupport {

ScopedComName::ScopedComName(int number, const std::string& devicePath)
    : variable_("VELMORA_COM" + std::to_string(number))
{
  if (const char* old = std::getenv(variable_.c_str()))
    previous_ = old;
  ::setenv(variable_.c_str(), devicePath.c_str(), 1);
}

ScopedComName::~ScopedComName()
{
  if (previous_)
    ::setenv(variable_.c_str(), previous_->c_str(), 1);
  else
    ::unsetenv(variable_.c_str());
}

class PtyLine::Seam : public platform::SerialLineSeam {
public:
  void SetRts(bool on) override
  {
    std::lock_guard<std::mutex> guard(lock_);
    rts_ = on;
  }
  void SetDtr(bool on) override
  {
    std::lock_guard<std::mutex> guard(lock_);
    dtr_ = on;
  }
  DWORD ModemStatus() override
  {
    std::lock_guard<std::mutex> guard(lock_);
    return status_;
  }
  void LineSet(DWORD baudRate, BYTE byteSize, BYTE parity, BYTE stopBits) override
  {
    std::lock_guard<std::mutex> guard(lock_);
    line_ = {baudRate, byteSize, parity, stopBits};
    if (rates_.empty() || rates_.back() != baudRate)
      rates_.push_back(baudRate);
  }
  std::vector<DWORD> Rates()
  {
    std::lock_guard<std::mutex> guard(lock_);
    return rates_;
  }

  bool Rts()
  {
    std::lock_guard<std::mutex> guard(lock_);
    return rts_;
  }
  bool Dtr()
  {
    std::lock_guard<std::mutex> guard(lock_);
    return dtr_;
  }
  void SetStatus(DWORD status)
  {
    std::lock_guard<std::mutex> guard(lock_);
    status_ = status;
  }
  LineSettings Line()
  {
    std::lock_guard<std::mutex> guard(lock_);
    return line_;
  }

  // The port's side of the count.
  void Sending(DWORD bytes) override { Count(sent_, bytes); }
  void Unsent(DWORD bytes) override { Count(sent_, -static_cast<long long>(bytes)); }
  void Taken(DWORD bytes) override { Count(taken_, bytes); }
  // A listening device hears what the port sent before the purge would drop it from the
  // line; the bound only matters for a device that stopped reading.
  void PurgingOutput() override
  {
    std::unique_lock<std::mutex> guard(lock_);
    ++outputPurges_;
    heardChanged_.wait_for(guard, kPurgeHearingLimit, [this] { return listeners_ == 0 || heard_ >= sent_; });
  }
  // What is still queued after the purge is all the port has not taken.
  void InputPurged() override
  {
    int queued = 0;
    std::lock_guard<std::mutex> guard(lock_);
    if (::ioctl(slave_, FIONREAD, &queued) != 0)
      queued = 0;
    taken_ = written_ - queued;
  }
  FarEnd Silence() override
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (listeners_ == 0)
      return FarEnd::Unknown;
    // More taken than written: bytes in flight while a purge counted the queue, taken since.
    // The port asks only when it found its queue empty, so it has taken all there was.
    taken_ = std::min(taken_, written_);
    return answering_ || sent_ != heard_ || taken_ != written_ ? FarEnd::Busy : FarEnd::Silent;
  }

  size_t OutputPurges()
  {
    std::lock_guard<std::mutex> guard(lock_);
    return outputPurges_;
  }

  // Whether the device has read every byte the port sent and is not answering one, listening or
  // not.
  bool HeardAll()
  {
    std::lock_guard<std::mutex> guard(lock_);
    return !answering_ && sent_ == heard_;
  }

  // The device's side.
  void Listen(int change)
  {
    std::lock_guard<std::mutex> guard(lock_);
    listeners_ += change;
    heardChanged_.notify_all();
  }
  void Heard(long bytes, bool answering)
  {
    std::lock_guard<std::mutex> guard(lock_);
    heard_ += bytes;
    answering_ = answering_ || answering;
    heardChanged_.notify_all();
  }
  void Answered()
  {
    std::lock_guard<std::mutex> guard(lock_);
    answering_ = false;
  }
  void Writing(long long bytes) { Count(written_, bytes); }
  void SetSlave(int slave) { slave_ = slave; }

private:
  void Count(long long& counter, long long bytes)
  {
    std::lock_guard<std::mutex> guard(lock_);
    counter += bytes;
    heardChanged_.notify_all();
  }

  static constexpr std::chrono::seconds kPurgeHearingLimit{2};

  std::mutex lock_;
  std::condition_variable heardChanged_;
  int slave_ = -1;
  int listeners_ = 0;
  size_t outputPurges_ = 0;
  bool answering_ = false;
  // Bytes the port sent and the device heard; bytes the device wrote and the port took.
  long long sent_ = 0;
  long long heard_ = 0;
  long long written_ = 0;
  long long taken_ = 0;
  bool rts_ = false;
  bool dtr_ = false;
  DWORD status_ = MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON;
  LineSettings line_;
  std::vector<DWORD> rates_;
};

PtyLine::PtyLine() : seam_(std::make_shared<Seam>())
{
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
      ::ptsname_r(master_, name, sizeof name) != 0)
    throw std::runtime_error("no pseudo-terminal");
  slavePath_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios2 t{};
  if (slave_ < 0 || ::ioctl(slave_, TCGETS2, &t) != 0)
    throw std::runtime_error("pseudo-terminal slave does not open");
  // Raw from the start, so nothing the device sends is echoed back before the port sets it.
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  ::ioctl(slave_, TCSETS2, &t);
  seam_->SetSlave(slave_);
  platform::SetSerialLineSeam(slavePath_, seam_);
}

PtyLine::~PtyLine()
{
  platform::SetSerialLineSeam(slavePath_, nullptr);
  ::close(slave_);
  CloseMaster();
}

LineSettings PtyLine::Line() const
{
  termios2 t{};
  LineSettings line = seam_->Line();
  if (master_ < 0 || ::ioctl(master_, TCGETS2, &t) != 0)
    return {};
  line.baudRate = t.c_ospeed;
  line.stopBits = !(t.c_cflag & CSTOPB) ? ONESTOPBIT : line.byteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
  return line;
}

std::vector<DWORD> PtyLine::RatesSet() const
{
  return seam_->Rates();
}

std::string PtyLine::Read(size_t count, std::chrono::milliseconds timeout)
{
  std::string bytes;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (bytes.size() < count) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd fd{master_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
      break;
    char buffer[256];
    const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
    if (n <= 0)
      break;
    seam_->Heard(n, false);
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

void PtyLine::Write(const std::string& bytes)
{
  // Counted before it goes, so no read finds the line silent while the bytes are on their way.
  seam_->Writing(static_cast<long long>(bytes.size()));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      seam_->Writing(-static_cast<long long>(bytes.size() - done));
      throw std::runtime_error("pseudo-terminal master refuses a write");
    }
    done += static_cast<size_t>(n);
  }
}

PtyLine::Listening::Listening(PtyLine& line) : line_(line)
{
  line_.seam_->Listen(1);
}

PtyLine::Listening::~Listening()
{
  line_.seam_->Listen(-1);
}

long PtyLine::Hear(char* buffer, size_t size)
{
  const ssize_t n = ::read(master_, buffer, size);
  if (n > 0)
    seam_->Heard(n, true);
  return static_cast<long>(n);
}

void PtyLine::Answered()
{
  seam_->Answered();
}

void PtyLine::CloseMaster()
{
  if (master_ >= 0)
    ::close(master_);
  master_ = -1;
}

bool PtyLine::Silent() const
{
  return seam_->Silence() == platform::SerialLineSeam::FarEnd::Silent;
}

bool PtyLine::HeardAll() const
{
  return seam_->HeardAll();
}

size_t PtyLine::OutputPurges() const
{
  return seam_->OutputPurges();
}

bool PtyLine::Rts() const
{
  return seam_->Rts();
}

bool PtyLine::Dtr() const
{
  return seam_->Dtr();
}

void PtyLine::SetModemStatus(DWORD status)
{
  seam_->SetStatus(status);
}

PtyPeer::PtyPeer(PtyLine& line, LineSettings at, Answer answer)
    : line_(line), at_(at), answer_(std::move(answer)), listening_(line), stop_(::eventfd(0, EFD_CLOEXEC))
{
  thread_ = std::thread([this] { Run(); });
}

PtyPeer::~PtyPeer()
{
  const uint64_t one = 1;
  (void)!::write(stop_, &one, sizeof one);
  thread_.join();
  ::close(stop_);
}

void PtyPeer::Run()
{
  std::string heard;
  for (;;) {
    pollfd fds[2] = {{line_.Master(), POLLIN, 0}, {stop_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno == EINTR)
      continue;
    if (fds[1].revents || !(fds[0].revents & POLLIN))
      return;
    char buffer[256];
    const long n = line_.Hear(buffer, sizeof buffer);
    if (n <= 0)
      return;
    if (!(line_.Line() == at_)) {
      noise_ += static_cast<size_t>(n);
      line_.Answered();
      continue;
    }
    heard.append(buffer, static_cast<size_t>(n));
    const std::string reply = answer_(heard);
    if (!reply.empty())
      line_.Write(reply);
    line_.Answered();
  }
}

} // namespace testsupport
