/*
 * Runs a TCP server through which an outside simulator drives the machine and receives its control
 * output. A listener thread serves one connection at a time, gathers its bytes in a buffer and
 * cuts typed packets off the front: a surface packet is stored and announced to the observers, a
 * pose packet is fed to the link's and the machine's sensors and then stored. Stored packets are
 * guarded by m_lock, the connection handle by m_sendLock and the observer set by m_observerLock.
 * The running flag, looked at between poll periods, ends the thread, and the destructor waits for
 * that before it frees the sensors.
 */
#include "rigvane/dozers/DOTS.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/sensor/PositionSensor.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/slope/SlopeSensor.h"
#include "platform/mfc/WinThread.h"
#include "platform/net/Winsock.h"
#include "rigvane/machine/Machine.h"
#include "tessam/GeoPoint.h"
#include "zentha/Geodesy.h"

#include <Poco/Logger.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

namespace {

Poco::Logger& LinkLog()
{
  return Poco::Logger::get("Rigvane.DOTS");
}

// The trace lines of the listener: the debugger output of the process, never the user.
void Trace(const char* line)
{
  LinkLog().debug(line);
}

// The type is the first two bytes of a packet and the payload length the next four, low byte
// first: a pose packet starts with 03 00 6A 00 00 00, type 3 and length 106.
constexpr std::uint16_t kSurfacePacket = 0x0001;
constexpr std::uint16_t kPosePacket = 0x0003;
constexpr std::uint16_t kControlPacket = 0x0004;
constexpr std::uint32_t kPosePayload = 106;
constexpr std::uint32_t kControlPayload = 58;
constexpr std::uint32_t kMinSurfacePayload = 16;
constexpr std::size_t kReceiveChunk = 65536;
constexpr int kBacklog = 10;

// Little-endian fields read from the receive buffer by their index from the front.
std::uint16_t U16(const std::deque<unsigned char>& b, std::size_t at)
{
  // The index is not checked here or in the readers below. The callers must have proved that the
  // whole field lies inside the buffer.
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t U32(const std::deque<unsigned char>& b, std::size_t at)
{
  // Each byte is widened to unsigned before its shift; as an int, a byte of 0x80 or more moved up
  // by 24 bits would run into the sign bit.
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint64_t U64(const std::deque<unsigned char>& b, std::size_t at)
{
  return static_cast<std::uint64_t>(U32(b, at)) | (static_cast<std::uint64_t>(U32(b, at + 4)) << 32);
}

float F32(const std::deque<unsigned char>& b, std::size_t at)
{
  const std::uint32_t bits = U32(b, at);
  float value;
  // Copies the bit pattern, where a cast would convert the integer's value. The result can be NaN
  // or infinite, so the parsers test it with isfinite.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double F64(const std::deque<unsigned char>& b, std::size_t at)
{
  const std::uint64_t bits = U64(b, at);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// A text of the surface packet: 8-bit characters of the system code page, ended early by a zero.
CString Text(const std::deque<unsigned char>& b, std::size_t at, std::size_t length)
{
  std::string narrow;
  // The length is tested before the byte is read, so a text without a zero ends at its announced
  // length.
  for (std::size_t i = 0; i < length && b[at + i] != 0; ++i)
    narrow.push_back(static_cast<char>(b[at + i]));
  return CString(CA2W(narrow.c_str()));
}

void Put16(unsigned char* at, std::uint16_t v)
{
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* at, std::uint32_t v)
{
  // Writes the low byte first whatever the byte order of the host: 58 becomes 3A 00 00 00.
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<unsigned char>(v >> (8 * i));
}

void PutDouble(unsigned char* at, double value)
{
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i)
    at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// The raise-and-lower hold, one state for the whole process (every link shares it).
struct HoldState {
  std::mutex lock;
  // holdStart has a meaning only while holdSet is true; surveyDone keeps one long hold from
  // surveying again with each further packet.
  bool holdSet = false;
  DWORD holdStart = 0;
  bool surveyDone = false;
};

HoldState& SharedHold()
{
  static HoldState state;
  return state;
}

// A listening or accepted socket, closed when it goes out of scope.
struct SocketGuard {
  SOCKET s = INVALID_SOCKET;
  // Listen returns from several places, and this closes the listening socket on each of them, also
  // when an exception passes through.
  ~SocketGuard()
  {
    if (s != INVALID_SOCKET)
      ::closesocket(s);
  }
};

// Accept failures that belong to one peer (it reset before it was taken, a signal) rather than to
// the listening socket: the link goes on listening.
bool PeerAcceptError(int error)
{
  return error == ECONNABORTED || error == EINTR || error == EAGAIN || error == EWOULDBLOCK ||
         error == EPROTO;
}

} // namespace

// ---- The observer ----

bool CDOTSObserver::GetSurfaceData(CString& text1, CString& text2, bool& flag, float& value1, float& value2,
                                   float& value3, float& value4, float& value5, float& value6,
                                   unsigned long& dimension1, unsigned long& dimension2, float& further1,
                                   float& further2, std::vector<float>& grid1, std::vector<float>& grid2)
{
  // The pointer is read once, so the test and the call use the same link. Without a link the
  // outputs stay as the caller set them.
  CDOTS* link = m_pDOTS.load();
  if (!link)
    return false;
  link->GetSurfaceData(text1, text2, flag, value1, value2, value3, value4, value5, value6, dimension1,
                       dimension2, further1, further2, grid1, grid2);
  return true;
}

// ---- Life ----

CDOTS::CDOTS(CMachine* machine) : CDOTS(machine, DOTSSettings{}) {}

CDOTS::CDOTS(CMachine* machine, const DOTSSettings& settings) : m_settings(settings), m_machine(machine)
{
  // These sensors belong to the link and are freed in its destructor. ParsePose feeds them from
  // each accepted pose, whether or not the machine has slope sensors of its own.
  const auto slopeSensor = [](SlopeSensorAxis axis, SlopeSensorMountPoint mount) {
    auto* sensor = new CSlopeSensor(L"CDOTS", axis);
    sensor->SetMountPoint(mount);
    return sensor;
  };
  m_bodyMainSlopeSensor = slopeSensor(SLOPE_AXIS_MAIN, SLOPE_MOUNT_BODY);
  m_bodyCrossSlopeSensor = slopeSensor(SLOPE_AXIS_CROSS, SLOPE_MOUNT_BODY);
  m_implementMainSlopeSensor = slopeSensor(SLOPE_AXIS_MAIN, SLOPE_MOUNT_IMPLEMENT);
  m_implementCrossSlopeSensor = slopeSensor(SLOPE_AXIS_CROSS, SLOPE_MOUNT_IMPLEMENT);
  m_rotationSensor = new CRotationSensor();
  m_rotationSensor->SetSimulatorMode(true);
  // Without Listen no thread exists and m_listener is not set here, so the destructor has nothing
  // to wait for.
  if (!m_settings.Listen)
    return;
  // Created suspended, so that the auto-delete flag and m_listener are set before the thread can
  // run and finish.
  CWinThread* thread =
      AfxBeginThread(&CDOTS::ListenerProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED, nullptr);
  if (!thread) {
    m_running.store(false);
    return;
  }
  // The destructor needs the thread object and its handle after the thread has ended, so the
  // object must not delete itself.
  thread->m_bAutoDelete = FALSE;
  m_listener = thread;
  thread->ResumeThread();
}

CDOTS::~CDOTS()
{
  // The flag must fall before the wait; the listener leaves its loops only when it sees it.
  m_running.store(false);
  if (m_listener) {
    // The listener looks at the running flag after every poll period; it is never terminated.
    if (::WaitForSingleObject(m_listener->m_hThread, m_settings.StopWaitMs) == WAIT_TIMEOUT) {
      LinkLog().warning("The simulator link's thread did not stop within %u ms; waiting for it",
                        unsigned(m_settings.StopWaitMs));
      ::WaitForSingleObject(m_listener->m_hThread, INFINITE);
    }
    delete m_listener;
    m_listener = nullptr;
  }
  // Safe only after the wait above, because ParsePose uses these sensors on the listener thread.
  delete m_bodyMainSlopeSensor;
  delete m_bodyCrossSlopeSensor;
  delete m_implementMainSlopeSensor;
  delete m_implementCrossSlopeSensor;
  delete m_rotationSensor;
}

void CDOTS::AddObserver(CDOTSObserver* observer)
{
  if (!observer)
    return;
  // Set before the observer is registered: it may be told of a packet at once and then needs the
  // link to fetch the data.
  observer->SetCDOTSObject(this);
  std::lock_guard<std::recursive_mutex> hold(m_observerLock);
  m_observers.insert(observer);
}

void CDOTS::RemoveObserver(CDOTSObserver* observer)
{
  // ParseSurface holds this lock while it tells the observers. A removal from another thread waits
  // for that round to end, so the observer is not called after this returns; a removal from inside
  // a callback passes because the lock is recursive.
  std::lock_guard<std::recursive_mutex> hold(m_observerLock);
  m_observers.erase(observer);
}

DWORD CDOTS::Now() const
{
  // Tick counts wrap at 32 bits. The callers subtract them as unsigned values, which stays right
  // across the wrap: 0x00000010 - 0xFFFFFFF0 is 32.
  return (m_settings.Clock ? *m_settings.Clock : CSensorClock::System()).TickCount();
}

// ---- Stored data ----

void CDOTS::GetSurfaceData(CString& text1, CString& text2, bool& flag, float& value1, float& value2,
                           float& value3, float& value4, float& value5, float& value6,
                           unsigned long& dimension1, unsigned long& dimension2, float& further1,
                           float& further2, std::vector<float>& grid1, std::vector<float>& grid2)
{
  // One lock over the whole copy keeps texts, dimensions and grids from the same packet. The grids
  // are assigned here, replacing what the caller's vectors held.
  CSingleLock hold(&m_lock, TRUE);
  text1 = m_text1;
  text2 = m_text2;
  flag = m_surfaceFlag;
  value1 = m_surfaceValues[0];
  value2 = m_surfaceValues[1];
  value3 = m_surfaceValues[2];
  value4 = m_surfaceValues[3];
  value5 = m_surfaceValues[4];
  value6 = m_surfaceValues[5];
  dimension1 = m_dimension1;
  dimension2 = m_dimension2;
  further1 = m_further[0];
  further2 = m_further[1];
  grid1 = m_grid1;
  grid2 = m_grid2;
}

void CDOTS::Get0x0001Data(int& count, std::vector<unsigned char>& raw, CString& text1, CString& text2,
                          bool& flag, float& value1, float& value2, float& value3, float& value4,
                          float& value5, float& value6, unsigned long& dimension1, unsigned long& dimension2,
                          float& further1, float& further2, std::vector<float>& grid1,
                          std::vector<float>& grid2)
{
  CSingleLock hold(&m_lock, TRUE);
  // ParseSurface raises the count under the same lock, so it matches the fields copied below.
  count = m_count0x0001.load();
  // The raw bytes, header included, and both grids are appended; a vector that is not empty keeps
  // its old content in front.
  raw.insert(raw.end(), m_last0x0001.begin(), m_last0x0001.end());
  text1 = m_text1;
  text2 = m_text2;
  flag = m_surfaceFlag;
  value1 = m_surfaceValues[0];
  value2 = m_surfaceValues[1];
  value3 = m_surfaceValues[2];
  value4 = m_surfaceValues[3];
  value5 = m_surfaceValues[4];
  value6 = m_surfaceValues[5];
  dimension1 = m_dimension1;
  dimension2 = m_dimension2;
  further1 = m_further[0];
  further2 = m_further[1];
  grid1.insert(grid1.end(), m_grid1.begin(), m_grid1.end());
  grid2.insert(grid2.end(), m_grid2.begin(), m_grid2.end());
}

void CDOTS::Get0x0003Data(int& count, std::vector<unsigned char>& raw, double& implementEasting,
                          double& implementNorthing, double& implementElevation, double& implementHeading,
                          double& implementMainSlope, double& implementCrossSlope, double& bodyEasting,
                          double& bodyNorthing, double& bodyElevation, double& bodyHeading,
                          double& bodyMainSlope, double& bodyCrossSlope, bool& autoOn, bool& raise,
                          bool& lower)
{
  CSingleLock hold(&m_lock, TRUE);
  count = m_count0x0003;
  raw.insert(raw.end(), m_last0x0003.begin(), m_last0x0003.end());
  // The order must match the packet's twelve doubles, as ParsePose stores them in m_pose.
  double* out[12] = {&implementEasting,   &implementNorthing,   &implementElevation, &implementHeading,
                     &implementMainSlope, &implementCrossSlope, &bodyEasting,        &bodyNorthing,
                     &bodyElevation,      &bodyHeading,         &bodyMainSlope,      &bodyCrossSlope};
  for (int i = 0; i < 12; ++i)
    *out[i] = m_pose[i];
  autoOn = m_auto;
  raise = m_raise;
  lower = m_lower;
}

void CDOTS::ClearSurfaceData()
{
  // Only the grids go. Texts, values, dimensions, raw bytes and the count remain, so after this
  // the dimensions no longer tell the size of the grids.
  CSingleLock hold(&m_lock, TRUE);
  m_grid1.clear();
  m_grid2.clear();
}

// ---- Control output ----

void CDOTS::SetControlOutputData(unsigned char byte1, unsigned char byte2, double value1,
                                 double elevationSetPoint, double elevationError, double value4,
                                 double value5, double value6, unsigned char trailing1,
                                 unsigned char trailing2, unsigned char trailing3, unsigned char trailing4)
{
  // Starts as zeros, so a byte not written below is sent as zero. Type and length take bytes 0 to
  // 5, the two leading bytes 6 and 7, the doubles 8 to 55 and the trailing bytes 56 to 59.
  unsigned char packet[kControlPacketSize] = {};
  Put16(packet, kControlPacket);
  Put32(packet + 2, kControlPayload);
  packet[6] = byte1;
  packet[7] = byte2;
  // Value i lands at 8 + 8 * i: value1 at 8, elevationSetPoint at 16, elevationError at 24 and
  // value6 at 48.
  const double values[6] = {value1, elevationSetPoint, elevationError, value4, value5, value6};
  for (int i = 0; i < 6; ++i)
    PutDouble(packet + 8 + 8 * i, values[i]);
  packet[56] = trailing1;
  packet[57] = trailing2;
  packet[58] = trailing3;
  packet[59] = trailing4;
  // Held through the send, so that CloseConnection cannot close the handle while it is in use and
  // two packets cannot mix. With no simulator connected the packet is dropped.
  std::lock_guard<std::mutex> hold(m_sendLock);
  if (m_connection < 0)
    return;
  // One send; its result is not looked at. A simulator that went away raises no signal.
  (void)::send(m_connection, packet, sizeof packet, MSG_NOSIGNAL);
}

// ---- The listener ----

UINT CDOTS::ListenerProc(void* link)
{
  auto* self = static_cast<CDOTS*>(link);
  // No exception may leave a thread procedure; it would end the whole process.
  try {
    self->Listen();
  } catch (const std::exception& e) {
    LinkLog().error("The simulator link stopped listening: %s", std::string(e.what()));
    self->m_running.store(false);
  } catch (...) {
    LinkLog().error("The simulator link stopped listening");
    self->m_running.store(false);
  }
  // Reached after a normal end as well as after a failure, so a port of 0 means that nothing is
  // listening.
  self->m_listeningPort.store(0);
  return 0;
}

void CDOTS::Listen()
{
  SocketGuard listener;
  listener.s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener.s == INVALID_SOCKET) {
    Trace("Could not create CDOTS socket\r\n");
    m_running.store(false);
    return;
  }
  // A link restarted soon after the last one ended binds again at once; a port another
  // socket listens on is still refused.
  int reuse = 1;
  ::setsockopt(listener.s, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(m_settings.Port);
  // inet_pton takes a numeric IPv4 address only and returns 1 on success; a host name ends the
  // listener here.
  const bool addressOk =
      ::inet_pton(AF_INET, CW2A(m_settings.ListenAddress.GetString()).c_str(), &address.sin_addr) == 1;
  if (!addressOk ||
      ::bind(listener.s, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
    Trace("CDOTS socket bind failed\r\n");
    m_running.store(false);
    return;
  }
  if (::listen(listener.s, kBacklog) == SOCKET_ERROR) {
    Trace("CDOTS socket listen failed\r\n");
    m_running.store(false);
    return;
  }
  sockaddr_in bound{};
  socklen_t boundLength = sizeof bound;
  // Asks for the port really bound: with a configured port of 0 the system picks one.
  if (::getsockname(listener.s, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0)
    m_listeningPort.store(ntohs(bound.sin_port));

  while (m_running.load()) {
    // Waiting for a connection in poll periods lets the destructor end the thread.
    WSAPOLLFD wait{listener.s, POLLIN, 0};
    const int ready = ::WSAPoll(&wait, 1, static_cast<INT>(m_settings.PollMs));
    if (ready == 0)
      continue;
    // Accept is called only when the poll reported something; a failed poll takes the same path as
    // a failed accept.
    SOCKET connection = ready > 0 ? ::accept(listener.s, nullptr, nullptr) : INVALID_SOCKET;
    if (connection == INVALID_SOCKET) {
      if (ready > 0 && PeerAcceptError(::WSAGetLastError()))
        continue;
      Trace("Could not create CDOTS client socket\r\n");
      m_running.store(false);
      return;
    }
    // Serves the connection on this thread until it ends. Further simulators wait in the listen
    // backlog meanwhile.
    Serve(connection);
  }
}

void CDOTS::Serve(int connection)
{
  {
    // From here on SetControlOutputData can send to this simulator.
    std::lock_guard<std::mutex> hold(m_sendLock);
    m_connection = connection;
  }
  m_connected.store(true);
  m_connections.fetch_add(1);
  std::deque<unsigned char> buffer;
  std::vector<unsigned char> chunk(kReceiveChunk);
  // Silence is measured on the link's clock: more than IdlePolls + 1 poll periods without a
  // byte drop a partial packet.
  const DWORD silenceLimit = static_cast<DWORD>(m_settings.IdlePolls + 1) * m_settings.PollMs;
  DWORD lastData = Now();
  while (m_running.load()) {
    WSAPOLLFD wait{connection, POLLIN, 0};
    const int ready = ::WSAPoll(&wait, 1, static_cast<INT>(m_settings.PollMs));
    if (ready < 0)
      break;
    if (ready == 0) {
      // Tested only when a poll period passed without data. With IdlePolls 4 and PollMs 100 the
      // limit is 500 ms, and a partial packet is dropped at the first empty poll after more than
      // that.
      if (Now() - lastData > silenceLimit) {
        if (!buffer.empty()) {
          buffer.clear();
          m_idleFlushes.fetch_add(1);
        }
        // Starts a new silent period; the connection itself stays open however long it is quiet.
        lastData = Now();
      }
      continue;
    }
    const auto received = ::recv(connection, chunk.data(), chunk.size(), 0);
    // Zero is the simulator's orderly close, a negative value an error; both end this connection
    // and Listen waits for the next.
    if (received <= 0)
      break;
    lastData = Now();
    buffer.insert(buffer.end(), chunk.begin(), chunk.begin() + received);
    ParseBuffer(buffer);
    // Counted after parsing, so once the total includes these bytes, the packets they completed
    // have been handled.
    m_bytesReceived.fetch_add(static_cast<unsigned long long>(received));
  }
  CloseConnection(connection);
}

void CDOTS::ParseBuffer(std::deque<unsigned char>& buffer)
{
  // One receive can bring several packets or only part of one, so packets are taken until the
  // front one is incomplete.
  while (!buffer.empty()) {
    int drop = 0;
    try {
      drop = ParsePacket(buffer);
    } catch (const std::exception& e) {
      // What escapes one packet (a machine or sensor call) costs its first byte, not the link.
      LinkLog().error("A simulator packet failed: %s", std::string(e.what()));
      drop = 1;
    } catch (...) {
      LinkLog().error("A simulator packet failed");
      drop = 1;
    }
    // Zero asks for more bytes: the buffer stays as it is and is parsed again from its front after
    // the next receive.
    if (drop <= 0)
      return;
    const std::size_t count = std::min(static_cast<std::size_t>(drop), buffer.size());
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
  }
}

void CDOTS::CloseConnection(int connection)
{
  // A send blocked on a simulator that stopped reading ends first; the handle stays open until
  // no send can use it.
  ::shutdown(connection, SHUT_RDWR);
  {
    std::lock_guard<std::mutex> hold(m_sendLock);
    // Set back under the lock, so a later send finds no connection instead of a handle number the
    // system may have given to another socket.
    m_connection = -1;
    ::closesocket(connection);
  }
  m_connected.store(false);
}

// ---- Parsing ----

int CDOTS::ParsePacket(const std::deque<unsigned char>& buffer)
{
  // The result tells ParseBuffer how much to drop: 0 waits for more bytes, 1 skips one byte to
  // look for the next header, and a larger number consumes a whole packet.
  if (buffer.size() < kHeaderSize)
    return 0;
  const std::uint16_t type = U16(buffer, 0);
  const std::uint32_t length = U32(buffer, 2);
  if (type == kSurfacePacket)
    return ParseSurface(buffer, length);
  if (type == kPosePacket) {
    if (length != kPosePayload)
      return 1;
    // A pose packet split across receives is waited for: TCP splits the stream where it likes.
    if (buffer.size() < kPosePacketSize)
      return 0;
    return ParsePose(buffer);
  }
  // An unknown type moves on by one byte. A stray FF before a pose packet reads as type 0x03FF, is
  // skipped, and the next try finds 0x0003.
  return 1;
}

int CDOTS::ParseSurface(const std::deque<unsigned char>& buffer, std::uint32_t length)
{
  // A length above the limit is treated as a bad header: waiting for it would let the buffer
  // grow without bound.
  const std::uint32_t limit = std::min<std::uint32_t>(m_settings.MaxSurfacePayload, INT_MAX - kHeaderSize);
  if (length > limit)
    return 1;
  // Fits an int because of the limit above, so it can be returned as the number of bytes to drop.
  const std::size_t end = length + kHeaderSize;
  if (buffer.size() < end)
    return 0;
  if (length < kMinSurfacePayload)
    return 1;
  // Every field must lie inside the announced packet: a packet whose texts or grids reach beyond
  // its own length is a bad header (its true end is unknown), so the search goes on from the
  // next byte instead of reading the packets that follow as part of this one.
  const std::size_t t1 = U16(buffer, 6);
  if (10 + t1 + 4 > end)
    return 1;
  const std::size_t t2 = U16(buffer, 10 + t1);
  // Start of the fixed part: the flag at p, six floats from p + 1, the dimensions at p + 25 and p
  // + 29, two more floats at p + 33 and p + 37, the grids from p + 41. Texts of 3 and 5 characters
  // give p = 22 and grids from 63.
  const std::size_t p = 14 + t1 + t2;
  if (p + 41 > end)
    return 1;
  const std::uint32_t dimension1 = U32(buffer, p + 25);
  const std::uint32_t dimension2 = U32(buffer, p + 29);
  // The dimensions were read from inside the announced packet, so its end is taken as known and
  // the whole packet is dropped, not just one byte.
  if (dimension1 < 1 || dimension1 > kMaxGridDimension || dimension2 < 1 || dimension2 > kMaxGridDimension)
    return static_cast<int>(end);
  // Two grids of four-byte floats need 8 * n bytes. For 2 by 3, n is 6; with p = 22 the packet
  // must reach at least 63 + 48 = 111.
  const std::size_t n = static_cast<std::size_t>(dimension1) * dimension2;
  if (p + 41 + 8 * n > end)
    return 1;

  float values[6];
  for (int i = 0; i < 6; ++i)
    values[i] = F32(buffer, p + 1 + 4 * i);
  const float further1 = F32(buffer, p + 33);
  const float further2 = F32(buffer, p + 37);
  bool finite = std::isfinite(further1) && std::isfinite(further2);
  for (float v : values)
    finite = finite && std::isfinite(v);
  // Unlike a grid value, none of these eight has a neighbour to repeat, so one bad value rejects
  // the packet and leaves the stored data unchanged.
  if (!finite) {
    m_rejected.fetch_add(1);
    return static_cast<int>(end);
  }

  // Read outside the lock; a missing grid value (NaN or infinite) repeats the last good one.
  std::vector<float> grid1(n);
  std::vector<float> grid2(n);
  // Shared by both grids: missing values before any good one become 0, and a missing start of
  // grid2 repeats the last good value of grid1. NaN, 1.5, NaN is stored as 0, 1.5, 1.5.
  float last = 0.0f;
  const auto take = [&](std::size_t at) {
    const float v = F32(buffer, at);
    if (std::isfinite(v))
      last = v;
    return last;
  };
  for (std::size_t i = 0; i < n; ++i)
    grid1[i] = take(p + 41 + 4 * i);
  for (std::size_t i = 0; i < n; ++i)
    grid2[i] = take(p + 41 + 4 * n + 4 * i);
  CString text1 = Text(buffer, 10, t1);
  CString text2 = Text(buffer, 14 + t1, t2);
  {
    CSingleLock hold(&m_lock, TRUE);
    m_text1 = text1;
    m_text2 = text2;
    m_surfaceFlag = buffer[p] != 0;
    std::copy(values, values + 6, m_surfaceValues);
    m_dimension1 = dimension1;
    m_dimension2 = dimension2;
    m_further[0] = further1;
    m_further[1] = further2;
    // A swap moves the new grids in without copying them under the lock; the old ones are freed
    // when this method returns.
    m_grid1.swap(grid1);
    m_grid2.swap(grid2);
    m_last0x0001.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(end));
    m_count0x0001.fetch_add(1);
  }
  // m_lock is already released, so an observer can fetch the new data from another thread's work
  // without blocking on this one.
  std::lock_guard<std::recursive_mutex> hold(m_observerLock);
  // An observer may remove itself or another while it is told: each is told from a copy of the
  // set, and only while it is still registered.
  const std::set<CDOTSObserver*> observers = m_observers;
  for (CDOTSObserver* observer : observers) {
    if (!m_observers.count(observer))
      continue;
    try {
      observer->SurfaceDataReceived();
    } catch (...) {
      // The packet is stored: an observer's failure must not make it count twice.
      LinkLog().error("A surface observer failed");
    }
  }
  return static_cast<int>(end);
}

int CDOTS::ParsePose(const std::deque<unsigned char>& buffer)
{
  // Without a machine the packet is consumed but neither stored nor counted.
  if (!m_machine)
    return static_cast<int>(kPosePacketSize);
  double pose[12];
  bool finite = true;
  for (int i = 0; i < 12; ++i) {
    // The doubles start at 8; bytes 6 and 7 are not read. The last one, body cross slope, is at
    // 96, and the three button bytes follow at 104.
    pose[i] = F64(buffer, 8 + 8 * i);
    finite = finite && std::isfinite(pose[i]);
  }
  if (!finite) {
    // No sensor takes a NaN or infinite value: the packet is consumed without effect.
    m_rejected.fetch_add(1);
    return static_cast<int>(kPosePacketSize);
  }
  // The body's position, pose[6] to pose[8], is not applied to the machine; it is only stored for
  // the readers.
  const double implementEasting = pose[0], implementNorthing = pose[1], implementElevation = pose[2];
  const double implementHeading = pose[3], implementMainSlope = pose[4], implementCrossSlope = pose[5];
  const double bodyHeading = pose[9], bodyMainSlope = pose[10], bodyCrossSlope = pose[11];
  const bool autoOn = buffer[104] != 0;
  const bool raise = buffer[105] != 0;
  const bool lower = buffer[106] != 0;

  // CGeoPoint takes the northing first, while the packet has the easting first.
  CGeoPoint point(implementNorthing, implementEasting, implementElevation);
  m_implementCrossSlopeSensor->NewSlope(implementCrossSlope);
  m_implementMainSlopeSensor->NewSlope(implementMainSlope);
  CImplement* implement = m_machine->Implement();
  if (implement) {
    if (CSlopeSensor* cross = implement->CrossSlopeSensor())
      cross->NewSlope(implementCrossSlope);
    if (CSlopeSensor* main = implement->MainSlopeSensor())
      main->NewSlope(implementMainSlope);
    implement->SetHeading(implementHeading);
  }
  CPositionSensor* primary = m_machine->PrimarySensor();
  if (primary)
    primary->SetSimHeading(implementHeading);
  m_bodyCrossSlopeSensor->NewSlope(bodyCrossSlope);
  m_bodyMainSlopeSensor->NewSlope(bodyMainSlope);
  if (m_machine->m_bodyCrossSlopeSensor)
    m_machine->m_bodyCrossSlopeSensor->NewSlope(bodyCrossSlope);
  if (m_machine->m_bodyMainSlopeSensor)
    m_machine->m_bodyMainSlopeSensor->NewSlope(bodyMainSlope);
  {
    CSingleLock hold(&m_machine->m_positionLock, TRUE);
    m_machine->m_heading = bodyHeading;
  }
  // The difference can leave the range of a bearing, as 0.1 - 0.3 = -0.2 does, so it is normalised
  // first.
  m_rotationSensor->NewRotation(geo_normalised_bearing(bodyHeading - implementHeading));
  m_machine->SetAuto(autoOn, autoOn);
  ApplyButtons(raise, lower);
  // The position comes last, so whatever it sets off finds the slopes, headings and buttons of the
  // same packet in place.
  if (primary)
    primary->NewPosition(point);

  // Stored only after the machine calls: if one of them throws, the count and the stored pose stay
  // those of the packet before.
  CSingleLock hold(&m_lock, TRUE);
  m_last0x0003.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(kPosePacketSize));
  std::copy(pose, pose + 12, m_pose);
  m_auto = autoOn;
  m_raise = raise;
  m_lower = lower;
  ++m_count0x0003;
  return static_cast<int>(kPosePacketSize);
}

void CDOTS::ApplyButtons(bool raise, bool lower)
{
  HoldState& state = SharedHold();
  // Both buttons together are a request to survey, not to bump. With HoldMs 2000, packets at ticks
  // 1000, 3000 and 3001 start the hold, still wait, and survey.
  if (raise && lower) {
    bool survey = false;
    {
      std::lock_guard<std::mutex> hold(state.lock);
      const DWORD now = Now();
      if (!state.holdSet) {
        state.holdSet = true;
        state.holdStart = now;
      } else if (now - state.holdStart > m_settings.HoldMs && !state.surveyDone) {
        state.surveyDone = true;
        survey = true;
      }
    }
    // Surveys after the lock is released, so the machine call does not hold up another link that
    // shares the state.
    if (survey) {
      // Survey the elevation that is controlled: the right side while the slope is on the left.
      if (m_machine->SlopeOnLeft())
        m_machine->RightElevationSurvey();
      else
        m_machine->LeftElevationSurvey();
    }
    return;
  }
  {
    std::lock_guard<std::mutex> hold(state.lock);
    // Letting go of either button ends the hold; the next survey needs a full new one.
    state.holdSet = false;
    state.surveyDone = false;
  }
  // There is no memory of the last packet here, so a button kept down bumps once for each pose
  // packet.
  if (raise)
    Bump(1);
  if (lower)
    Bump(-1);
}

void CDOTS::Bump(int step)
{
  // With slope control on both sides there is no elevation side to move, so the slope setpoint is
  // bumped. Otherwise the step goes to the side opposite a left slope, or to the left elevation.
  if (m_machine->SlopeOnLeft() && m_machine->SlopeOnRight())
    m_machine->SlopeSetpointBump(step);
  else if (m_machine->SlopeOnLeft())
    m_machine->RightElevationSetpointBump(step);
  else
    m_machine->LeftElevationSetpointBump(step);
}
