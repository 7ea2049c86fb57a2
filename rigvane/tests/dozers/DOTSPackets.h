// The outside simulator link's packets built byte by byte, and a loopback TCP client in the
// simulator's place: shared by the link's tests and its page's test on the X server.
#pragma once

#include "platform/net/Winsock.h"

#include <netinet/tcp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace dotstest {

using Bytes = std::vector<unsigned char>;

// Low byte first, whatever the host's own order: 0x0003 becomes 03 00.
inline void Put16(Bytes& b, std::uint16_t v)
{
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

inline void Put32(Bytes& b, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The bits are copied with memcpy, as reading a float through an integer pointer would break the
// aliasing rules, and then go out low byte first.
inline void PutFloat(Bytes& b, float f)
{
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  Put32(b, bits);
}

inline void PutDouble(Bytes& b, double d)
{
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i)
    b.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

// The reverse of PutDouble. The caller must make sure that eight bytes exist from `at` on, as b[at
// + i] is not range-checked.
inline double GetDouble(const Bytes& b, std::size_t at)
{
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= static_cast<std::uint64_t>(b[at + i]) << (8 * i);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The twelve pose values in wire order and the three buttons of a 0x0003 packet.
struct Pose {
  double values[12] = {1000.5, 2000.25, 101.75, 0.5, 0.02, -0.03, 1001.0, 2001.0, 99.5, 0.7, 0.01, 0.04};
  bool autoOn = false;
  bool raise = false;
  bool lower = false;
};

// Builds a complete packet of 112 bytes: a header of 6 (type and length) and the 106 bytes that
// the length counts.
inline Bytes PosePacket(const Pose& pose)
{
  Bytes b;
  Put16(b, 0x0003);
  // The length leaves out the type and itself: 2 ignored bytes, 12 doubles of 8 (96), 3 buttons
  // and 5 ignored bytes make 106. A field added below must change it.
  Put32(b, 106);
  Put16(b, 0xBEEF); // ignored
  for (double v : pose.values)
    PutDouble(b, v);
  // 7 and not 1, so that a reader has to take any nonzero byte as on.
  b.push_back(pose.autoOn ? 7 : 0);
  b.push_back(pose.raise ? 1 : 0);
  b.push_back(pose.lower ? 1 : 0);
  for (int i = 0; i < 5; ++i)
    b.push_back(0xA5); // ignored
  return b;
}

// For tests that only care about the buttons; the twelve pose values stay at their defaults.
inline Bytes ButtonsPacket(bool raise, bool lower, bool autoOn = false)
{
  Pose pose;
  pose.raise = raise;
  pose.lower = lower;
  pose.autoOn = autoOn;
  return PosePacket(pose);
}

// A 0x0001 packet; the length is the well-formed one unless `length` is given.
struct Surface {
  std::string text1 = "Design A";
  std::string text2 = "Layer 2";
  bool flag = true;
  float values[6] = {1.5f, 2.5f, 0.125f, 0.25f, -0.5f, 0.75f};
  // The grids must each hold dimension1 times dimension2 values to be well formed, here 2 * 3 = 6.
  // SurfacePacket writes the vectors as they are and does not compare them with the dimensions.
  std::uint32_t dimension1 = 2;
  std::uint32_t dimension2 = 3;
  float further[2] = {10.0f, 20.0f};
  std::vector<float> grid1 = {1, 2, 3, 4, 5, 6};
  std::vector<float> grid2 = {7, 8, 9, 10, 11, 12};
  // Negative means that the length is computed; 0 or more is written as given, which lets a test
  // send a length that disagrees with the body.
  long long length = -1;
};

// The body is built first because its size goes into the header before it. With the defaults it is
// 112 bytes: texts 4 + 8 and 4 + 7, flag 1, six values 24, dimensions 8, further values 8 and two
// grids of 24.
inline Bytes SurfacePacket(const Surface& s)
{
  Bytes body;
  Put32(body, static_cast<std::uint32_t>(s.text1.size()));
  body.insert(body.end(), s.text1.begin(), s.text1.end());
  Put32(body, static_cast<std::uint32_t>(s.text2.size()));
  body.insert(body.end(), s.text2.begin(), s.text2.end());
  body.push_back(s.flag ? 1 : 0);
  for (float v : s.values)
    PutFloat(body, v);
  Put32(body, s.dimension1);
  Put32(body, s.dimension2);
  PutFloat(body, s.further[0]);
  PutFloat(body, s.further[1]);
  for (float v : s.grid1)
    PutFloat(body, v);
  for (float v : s.grid2)
    PutFloat(body, v);
  Bytes b;
  Put16(b, 0x0001);
  Put32(b, s.length >= 0 ? static_cast<std::uint32_t>(s.length) : static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Puts packets end to end, as a TCP stream may deliver them in one read.
inline Bytes Join(std::initializer_list<Bytes> parts)
{
  Bytes all;
  for (const Bytes& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The simulator's end: a TCP client on the link's loopback port.
class SimulatorClient {
public:
  // Connects at once, blocking. A failure is only recorded, so a test should ask Connected()
  // before it sends.
  explicit SimulatorClient(unsigned short port)
  {
    m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    int one = 1;
    ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~SimulatorClient() { Close(); }
  // The object owns its socket; a copy would close the same descriptor a second time.
  SimulatorClient(const SimulatorClient&) = delete;
  SimulatorClient& operator=(const SimulatorClient&) = delete;

  bool Connected() const { return m_connected; }
  bool Send(const Bytes& bytes) { return Send(bytes.data(), bytes.size()); }
  bool Send(const unsigned char* data, std::size_t size)
  {
    std::size_t sent = 0;
    while (sent < size) {
      // send may take only part of the data, so the loop goes on from what was sent. MSG_NOSIGNAL
      // turns a closed peer into an error return, where the SIGPIPE signal would end the test
      // program.
      const auto n = ::send(m_socket, data + sent, size - sent, MSG_NOSIGNAL);
      if (n <= 0)
        return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Up to `size` bytes, waiting at most `ms` for them.
  Bytes Receive(std::size_t size, int ms)
  {
    Bytes got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < size) {
      // The time left is worked out anew on each pass, so `ms` limits the whole call and not each
      // wait. On a timeout, an error or a closed connection the bytes so far are returned, perhaps
      // none.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0)
        break;
      pollfd p{m_socket, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
        break;
      unsigned char chunk[256];
      // Never asks for more than is still wanted, so bytes beyond `size` stay in the socket for
      // the next call.
      const auto n = ::recv(m_socket, chunk, std::min(sizeof chunk, size - got.size()), 0);
      if (n <= 0)
        break;
      got.insert(got.end(), chunk, chunk + n);
    }
    return got;
  }
  // Whether a byte is waiting now.
  bool HasData()
  {
    pollfd p{m_socket, POLLIN, 0};
    // A timeout of 0 returns at once, and nothing is read from the socket.
    return ::poll(&p, 1, 0) > 0;
  }
  void Close()
  {
    if (m_socket >= 0)
      ::closesocket(m_socket);
    // Marks the socket as closed, so that the destructor after an explicit Close does nothing.
    m_socket = -1;
  }

private:
  int m_socket = -1;
  bool m_connected = false;
};

} // namespace dotstest
