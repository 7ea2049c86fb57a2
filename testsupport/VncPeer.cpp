/*
 * Runs a VNC server inside the test process, on a loopback port, with a screen the test paints.
 * The constructor sets up the screen and the listening socket, then starts a thread that accepts
 * viewers and drives the library in short rounds. Painting and cutting viewers happen on the
 * caller's thread, so they take the same lock as those rounds.
 */
#include "testsupport/VncPeer.h"

#include <rfb/rfb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {

// One lock over every call into the server library: it keeps process-wide state (a log mutex
// that each new screen initialises again), so two peers must not call into it at once.
std::mutex& LibraryLock()
{
  static std::mutex lock;
  return lock;
}

} // namespace

VncPeer::VncPeer(int width, int height, const std::string& password) : m_password(password)
{
  std::lock_guard<std::mutex> guard(LibraryLock());
  rfbLogEnable(0);
  int argc = 1;
  char name[] = "vncpeer";
  char* argv[] = {name, nullptr};
  m_screen = rfbGetScreen(&argc, argv, width, height, 8, 3, 4);
  if (!m_screen)
    return;
  m_screen->frameBuffer = static_cast<char*>(std::calloc(static_cast<size_t>(width) * height, 4));
  // No listening socket of the library's own: the peer hands it the connections it accepts.
  m_screen->autoPort = FALSE;
  m_screen->port = 0;
  m_screen->ipv6port = 0;
  m_screen->httpDir = nullptr;
  // No pointer drawn into the screen: every pixel is the test's.
  m_screen->cursor = nullptr;
  // The password check walks these pointers at each login, so the array and the string must
  // outlive the screen.
  m_passwords[0] = m_password.data();
  m_screen->authPasswdData = m_passwords;
  m_screen->passwordCheck = rfbCheckPasswordByList;
  rfbInitServer(m_screen);

  m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the kernel picks a free one and getsockname reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (m_listen >= 0)
      ::close(m_listen);
    m_listen = -1;
    return;
  }
  m_port = ntohs(address.sin_port);
  m_thread = std::thread(&VncPeer::Serve, this);
}

VncPeer::~VncPeer()
{
  // The thread uses both socket and screen, so it is joined before either goes. The lock is taken
  // only after the join, because Serve needs it to finish its round.
  m_stop = true;
  if (m_thread.joinable())
    m_thread.join();
  if (m_listen >= 0)
    ::close(m_listen);
  if (m_screen) {
    std::lock_guard<std::mutex> guard(LibraryLock());
    rfbShutdownServer(m_screen, TRUE);
    std::free(m_screen->frameBuffer);
    rfbScreenCleanup(m_screen);
  }
}

void VncPeer::Serve()
{
  while (!m_stop) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(m_listen, &ready);
    // Rebuilt each round, since select may change both the set and the time left.
    timeval wait{0, 5000};
    if (::select(m_listen + 1, &ready, nullptr, nullptr, &wait) > 0) {
      const int client = ::accept(m_listen, nullptr, nullptr);
      if (client >= 0) {
        // Released at the end of this block; the mutex is not recursive and is locked again below.
        std::lock_guard<std::mutex> guard(LibraryLock());
        rfbNewClient(m_screen, client);
        ++m_accepted;
      }
    }
    std::lock_guard<std::mutex> guard(LibraryLock());
    rfbProcessEvents(m_screen, 5000);
  }
}

void VncPeer::CutViewers()
{
  std::lock_guard<std::mutex> guard(LibraryLock());
  rfbClientIteratorPtr clients = rfbGetClientIterator(m_screen);
  while (rfbClientPtr client = rfbClientIteratorNext(clients))
    rfbCloseClient(client);
  rfbReleaseClientIterator(clients);
}

void VncPeer::Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
  std::lock_guard<std::mutex> guard(LibraryLock());
  // Red is the lowest byte: 0x11, 0x22, 0x33 give 0x00332211.
  const std::uint32_t pixel = red | (green << 8) | (static_cast<std::uint32_t>(blue) << 16);
  auto* pixels = reinterpret_cast<std::uint32_t*>(m_screen->frameBuffer);
  for (int i = 0; i < m_screen->width * m_screen->height; ++i)
    pixels[i] = pixel;
  // Viewers get the new pixels from Serve's later rounds, not from this call.
  rfbMarkRectAsModified(m_screen, 0, 0, m_screen->width, m_screen->height);
}

} // namespace testsupport
