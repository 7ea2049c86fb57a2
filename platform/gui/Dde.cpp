/*
 * Carries command strings between processes over a Unix socket and turns each into a
 * WM_DDE_EXECUTE window message. SendDdeExecute writes UTF-8 to the path ChannelPath derives and
 * closes the socket; the thread begun by Start takes that close as the end of the command, copies
 * the text to global memory and posts it. The memory comes back in a WM_DDE_ACK to the channel
 * window, which frees it. Status and handle pairs for that message live in a locked registry
 * shared by the packing functions.
 */
#include "platform/gui/Dde.h"

#include "platform/base/CodePage.h"
#include "platform/base/Heap.h"
#include "platform/base/Sync.h"
#include "platform/gui/PollWait.h"
#include "platform/gui/WinUser.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Packed parameter pairs handed out and not yet freed.
struct PackedPair {
  UINT_PTR low, high;
};

std::mutex& PairLock()
{
  static std::mutex lock;
  return lock;
}

// Membership in this set is what marks an lParam as a live pair. Hold PairLock for every access.
std::set<PackedPair*>& Pairs()
{
  static std::set<PackedPair*> pairs;
  return pairs;
}

bool IsPacked(UINT message)
{
  return message == WM_DDE_ACK;
}

} // namespace

// Only WM_DDE_ACK allocates a pair, which lives until FreeDDElParam. For other messages the result
// is high itself and low is dropped.
LPARAM PackDDElParam(UINT message, UINT_PTR low, UINT_PTR high)
{
  if (!IsPacked(message))
    return static_cast<LPARAM>(high);
  auto* pair = new PackedPair{low, high};
  std::lock_guard guard(PairLock());
  Pairs().insert(pair);
  return reinterpret_cast<LPARAM>(pair);
}

BOOL UnpackDDElParam(UINT message, LPARAM lParam, PUINT_PTR low, PUINT_PTR high)
{
  if (!IsPacked(message)) {
    if (low)
      *low = 0;
    if (high)
      *high = static_cast<UINT_PTR>(lParam);
    return TRUE;
  }
  // The lock is held until both halves are copied, so another thread cannot delete the pair
  // midway. The pointer is looked up by value and not followed unless registered; an unknown one
  // gives FALSE and leaves the outputs untouched.
  std::lock_guard guard(PairLock());
  auto* pair = reinterpret_cast<PackedPair*>(lParam);
  if (!Pairs().count(pair))
    return FALSE;
  if (low)
    *low = pair->low;
  if (high)
    *high = pair->high;
  return TRUE;
}

BOOL FreeDDElParam(UINT message, LPARAM lParam)
{
  if (!IsPacked(message))
    return TRUE;
  std::lock_guard guard(PairLock());
  auto* pair = reinterpret_cast<PackedPair*>(lParam);
  // Erasing first makes a second free of the same value return FALSE instead of deleting twice.
  if (!Pairs().erase(pair))
    return FALSE;
  delete pair;
  return TRUE;
}

LPARAM ReuseDDElParam(LPARAM lParam, UINT messageIn, UINT messageOut, UINT_PTR low, UINT_PTR high)
{
  // The old pair is gone after this call, so low and high must have been unpacked from it
  // beforehand.
  FreeDDElParam(messageIn, lParam);
  return PackDDElParam(messageOut, low, high);
}

namespace platform::dde {
namespace {

constexpr const wchar_t* kChannelClass = L"VelmoraDdeChannel";

// The channel's own window takes the acknowledgements and frees the command memory.
LRESULT CALLBACK ChannelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_DDE_ACK) {
    UINT_PTR status = 0, commands = 0;
    if (::UnpackDDElParam(WM_DDE_ACK, lParam, &status, &commands)) {
      ::GlobalFree(reinterpret_cast<HGLOBAL>(commands));
      ::FreeDDElParam(WM_DDE_ACK, lParam);
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void RegisterChannelClass()
{
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ChannelProc;
    wc.lpszClassName = kChannelClass;
    ::RegisterClassW(&wc);
  });
}

bool SetAddress(const std::string& path, sockaddr_un& address)
{
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The terminator must fit as well: with a 108-byte sun_path, 107 characters is the longest path
  // accepted.
  if (path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

} // namespace

std::string ChannelPath(const std::wstring& service)
{
  // One folder per user and session: a second copy hands its file over only inside its session.
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
    folder = std::string(runtime) + "/velmora" + platform::SessionSuffix();
  else
    folder = "/tmp/velmora-" + std::to_string(::getuid()) + platform::SessionSuffix();
  ::mkdir(folder.c_str(), 0700);
  // The result of mkdir is not needed, since an existing folder is fine if it passes the checks
  // below. lstat examines the entry itself, so a symbolic link fails the directory test.
  struct stat info {};
  // A folder another user owns, or one others may enter, is not ours to use.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0)
    return {};
  // A slash would add a folder level and a zero byte would end the path early; the service "a/b"
  // becomes "a_b.dde".
  std::string name;
  for (char c : platform::ToUtf8(service.c_str(), service.size()))
    name += (c == '/' || c == '\0') ? '_' : c;
  return folder + "/" + name + ".dde";
}

struct DdeExecuteServer::State {
  std::string path;
  HWND target = nullptr;
  HWND channel = nullptr;
  int listener = -1;
  // Stop writes to wake[1]; the listener thread polls wake[0] next to its sockets.
  int wake[2] = {-1, -1};
  std::thread thread;

  void Serve()
  {
    for (;;) {
      const int events = platform::gui::WaitReadableOrWoken(listener, wake[0]);
      if (events < 0)
        return;
      if (!(events & POLLIN))
        continue;
      const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0)
        continue;
      std::string bytes;
      char buffer[4096];
      for (;;) {
        pollfd in[2] = {{peer, POLLIN, 0}, {wake[0], POLLIN, 0}};
        // A sender silent for two seconds, or a wake from Stop, ends the read. The wake byte is
        // not consumed here, so it is still there for the outer wait. Whatever arrived before is
        // still posted.
        if (::poll(in, 2, 2000) <= 0 || in[1].revents)
          break;
        const ssize_t n = ::read(peer, buffer, sizeof buffer);
        if (n <= 0)
          break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() >= kMaxCommandBytes) {
          bytes.resize(kMaxCommandBytes);
          break;
        }
      }
      ::close(peer);
      if (!bytes.empty())
        Post(bytes);
    }
  }

  void Post(const std::string& bytes)
  {
    const CString text = platform::FromUtf8(bytes);
    // The count includes the terminator: a command of 6 characters takes 7 wchar_t.
    const size_t count = static_cast<size_t>(text.GetLength()) + 1;
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, count * sizeof(wchar_t));
    if (!memory)
      return;
    if (auto* target_ = static_cast<wchar_t*>(::GlobalLock(memory))) {
      std::wmemcpy(target_, static_cast<LPCWSTR>(text), count);
      ::GlobalUnlock(memory);
    }
    // A successful post passes the memory on to the target window's side; after a failed one
    // nobody else has the handle, so it is freed here. The execute message packs no pair, so there
    // is none to release.
    if (!::PostMessageW(target, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(channel),
                        ::PackDDElParam(WM_DDE_EXECUTE, 0, reinterpret_cast<UINT_PTR>(memory))))
      ::GlobalFree(memory);
  }
};

DdeExecuteServer::DdeExecuteServer() = default;

DdeExecuteServer::~DdeExecuteServer()
{
  Stop();
}

bool DdeExecuteServer::Start(const std::wstring& service, HWND window)
{
  Stop();
  auto state = std::make_unique<State>();
  state->path = ChannelPath(service);
  sockaddr_un address{};
  if (state->path.empty() || !SetAddress(state->path, address))
    return false;
  state->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state->listener < 0)
    return false;
  // The socket of a copy that ended without removing it is replaced.
  ::unlink(state->path.c_str());
  // The pipe is created last, so whichever of the three calls fails, the listener is the only
  // descriptor to close.
  if (::bind(state->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state->listener, 8) != 0 || ::pipe2(state->wake, O_CLOEXEC) != 0) {
    ::close(state->listener);
    return false;
  }
  ::chmod(state->path.c_str(), 0600);
  RegisterChannelClass();
  // Both window handles are set before the thread starts, which lets Post read them without a
  // lock.
  state->target = window;
  state->channel =
      ::CreateWindowExW(0, kChannelClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  // The pointer stays valid when the unique_ptr moves into m_state, and Stop joins the thread
  // before it deletes the State.
  State* raw = state.get();
  state->thread = std::thread([raw] { raw->Serve(); });
  m_state = std::move(state);
  return true;
}

// Does nothing when not started, so Start and the destructor can call it unconditionally.
void DdeExecuteServer::Stop()
{
  if (!m_state)
    return;
  const char stop = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(m_state->wake[1], &stop, 1);
  // Joining comes before the closes; otherwise the thread could poll a closed descriptor, or one
  // whose number had been reused.
  if (m_state->thread.joinable())
    m_state->thread.join();
  ::close(m_state->listener);
  ::close(m_state->wake[0]);
  ::close(m_state->wake[1]);
  ::unlink(m_state->path.c_str());
  if (m_state->channel && ::IsWindow(m_state->channel))
    ::DestroyWindow(m_state->channel);
  m_state.reset();
}

// True means the socket accepted all the bytes, not that the window has handled the command.
bool SendDdeExecute(const std::wstring& service, const std::wstring& command, DWORD timeoutMs)
{
  const std::string path = ChannelPath(service);
  sockaddr_un address{};
  if (path.empty() || !SetAddress(path, address))
    return false;
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0)
    return false;
  bool sent = false;
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string bytes = platform::ToUtf8(command.c_str(), command.size());
    size_t written = 0;
    while (written < bytes.size()) {
      pollfd out{s, POLLOUT, 0};
      // The timeout applies to each wait for buffer space, so a long command may take several of
      // them.
      if (::poll(&out, 1, static_cast<int>(timeoutMs)) <= 0)
        break;
      // MSG_NOSIGNAL turns a connection closed by the receiver into an error return instead of a
      // SIGPIPE that would end the process.
      const ssize_t n = ::send(s, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
      if (n <= 0 && errno != EINTR)
        break;
      if (n > 0)
        written += static_cast<size_t>(n);
    }
    sent = written == bytes.size();
  }
  ::close(s);
  return sent;
}

} // namespace platform::dde
