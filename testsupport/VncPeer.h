// A VNC server for tests: a libvncserver frame buffer of the given size on 127.0.0.1, at a port
// the OS chooses, asking for a VNC password. Its own thread accepts the connections and serves
// them; the test fills the screen with a colour and reads how many viewers came.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

struct _rfbScreenInfo;

namespace testsupport {

class VncPeer {
public:
  VncPeer(int width, int height, const std::string& password);
  ~VncPeer();
  VncPeer(const VncPeer&) = delete;
  VncPeer& operator=(const VncPeer&) = delete;

  bool Started() const { return m_listen >= 0; }
  std::uint16_t Port() const { return m_port; }
  // Fills the whole screen with the colour (red, green, blue) and tells the viewers.
  void Fill(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  // Ends every viewer's connection, as a server that goes would.
  void CutViewers();
  // Connections accepted so far.
  int Accepted() const { return m_accepted.load(); }

private:
  void Serve();

  _rfbScreenInfo* m_screen = nullptr;
  std::string m_password;
  char* m_passwords[2] = {nullptr, nullptr};
  int m_listen = -1;
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_accepted{0};
  std::thread m_thread;
};

} // namespace testsupport
