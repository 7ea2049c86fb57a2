#include "dovrel/comms/NetworkCorrectionsClient.h"

#include "dovrel/comms/BasicCredentials.h"
#include "dovrel/comms/NTRIPSourceTable.h"
#include "dovrel/comms/TCPComms.h"
#include "morvath/StdTransform.h"
#include "project/SiteParameters.h"
#include "sabrel/LogFile.h"
#include "tessam/GeoPoint.h"
#include "zentha/Conversions.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

constexpr double kNoValue = 2e-308;
constexpr int kDataBlock = 2047;
constexpr int kAnswerBlock = 127;
constexpr int kTableBlock = 19999;
// The bytes before a read's that a mark of the source table cut by the read may begin in.
constexpr size_t kMarkOverlap = std::string_view("ENDSOURCETABLE").size() - 1;
// The authorization value: 230 characters and the terminator.
constexpr int kCredentialsSize = 231;
constexpr const char* kUserAgent = "User-Agent: NTRIP HalvexNtrip/1.0.3\r\n";

bool Fits(const char* text)
{
  return text != nullptr && std::strlen(text) < CNetworkCorrectionsClient::kTextSize;
}

void Store(char (&field)[CNetworkCorrectionsClient::kTextSize], const char* text)
{
  std::strncpy(field, text, sizeof field - 1);
  field[sizeof field - 1] = 0;
}

// A number with a fixed count of decimals, padded with zeros to `width`, whatever the locale.
std::string Fixed(double value, int decimals, int width = 0)
{
  char digits[64];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals).ptr;
  std::string text(digits, end);
  if (static_cast<int>(text.size()) < width)
    text.insert(text[0] == '-' ? 1 : 0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

std::string Whole(int value, int width)
{
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width)
    text.insert(value < 0 ? 1 : 0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

// Degrees and decimal minutes of the absolute value of an angle in radians.
std::string DegreesMinutes(double radians, int degreeWidth)
{
  int degrees = 0;
  int minutes = 0;
  double seconds = 0;
  bool positive = true;
  _radtodms(radians, &degrees, &minutes, &seconds, &positive);
  return Whole(degrees, degreeWidth) + Fixed(minutes + seconds / 60.0, 7, 10);
}

} // namespace

CNetworkCorrectionsClient::CNetworkCorrectionsClient() = default;

CNetworkCorrectionsClient::~CNetworkCorrectionsClient()
{
  CloseConnection();
}

// ---- texts on the wire ----

std::string CNetworkCorrectionsClient::BuildRequest(const char* mountPoint, const char* user,
                                                    const char* password, bool forLog)
{
  std::string authorization;
  if (*user != 0) {
    char credentials[kCredentialsSize];
    EncodeBasicCredentials(user, password, credentials, sizeof credentials);
    authorization = std::string("Authorization: Basic ") + (forLog ? "****" : credentials) + "\r\n";
  }
  return std::string("GET /") + mountPoint + " HTTP/1.0\r\n" + kUserAgent + authorization +
         "Accept: */*\r\nConnection: close\r\n\r\n";
}

std::string CNetworkCorrectionsClient::BuildGGASentence(const geo_llh& position, double altitude,
                                                        double separation, const SYSTEMTIME& utc, float dop,
                                                        int satellites, int fix)
{
  std::string sentence = "$GPGGA," + Whole(utc.wHour, 2) + Whole(utc.wMinute, 2) + Whole(utc.wSecond, 2) +
                         ".00," + DegreesMinutes(position.lat, 2) + (position.lat >= 0 ? ",N," : ",S,") +
                         DegreesMinutes(position.lon, 3) + (position.lon >= 0 ? ",E," : ",W,") +
                         std::to_string(fix) + "," + Whole(satellites, 2) + "," + Fixed(dop, 2) + "," +
                         Fixed(altitude, 4) + ",M," + Fixed(separation, 4) + ",M,,*";
  unsigned char checksum = 0;
  for (size_t i = 1; i + 1 < sentence.size(); ++i)
    checksum ^= static_cast<unsigned char>(sentence[i]);
  static constexpr char kHex[] = "0123456789ABCDEF";
  return sentence + kHex[checksum >> 4] + kHex[checksum & 0x0F] + "\r\n";
}

// ---- position log and reports ----

void CNetworkCorrectionsClient::Log(const char* text)
{
  if (m_log != nullptr)
    m_log->SBText(text, 1);
}

void CNetworkCorrectionsClient::LogBytes(const char* bytes, int count)
{
  Log(std::string(bytes, static_cast<size_t>(count)).c_str());
}

void CNetworkCorrectionsClient::Report(netrtk_State state)
{
  if (m_stateCallback != nullptr)
    m_stateCallback(state, m_context);
}

bool CNetworkCorrectionsClient::Pause(DWORD ms)
{
  std::unique_lock lock(m_lock);
  return !m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

// ---- socket ----

bool CNetworkCorrectionsClient::OpenSocket(const char* host, int port)
{
  if (m_Internet.GetStatus() != netconnect_Connected) {
    const std::string text =
        "m_Internet not connected GetStatus() = " + std::to_string(m_Internet.GetStatus()) + "!!!";
    Log(text.c_str());
    return false;
  }
  // A port beyond a TCP port's 16 bits is refused, not cut to the port it wraps round to.
  if (port <= 0 || port > 0xFFFF) {
    Log(("No TCP port: " + std::to_string(port)).c_str());
    return false;
  }
  DWORD address = 0;
  if (!CConnectionToInternet::ResolveHost(host, address))
    return false;
  XMLComms comms;
  comms.ConnectionType = L"TCP";
  comms.IPAddress = address;
  comms.Port = static_cast<WORD>(port);
  auto* transport = new CTCPComms(comms);
  transport->SetWaits(m_waits);
  {
    std::lock_guard lock(m_lock);
    delete m_transport;
    m_transport = transport;
  }
  return transport->CommsOpen();
}

bool CNetworkCorrectionsClient::CloseSocket()
{
  std::lock_guard lock(m_lock);
  if (m_transport != nullptr) {
    m_transport->CommsClose();
    delete m_transport;
    m_transport = nullptr;
  }
  return true;
}

bool CNetworkCorrectionsClient::ReopenTransport()
{
  return m_transport != nullptr && m_transport->CommsOpen();
}

bool CNetworkCorrectionsClient::TransportOpen()
{
  return m_transport != nullptr && m_transport->CommsIsOpen();
}

bool CNetworkCorrectionsClient::IsConnected()
{
  std::lock_guard lock(m_lock);
  return TransportOpen();
}

bool CNetworkCorrectionsClient::SendData(const char* bytes, int count)
{
  DWORD written = 0;
  return m_transport != nullptr &&
         m_transport->WriteBytes(reinterpret_cast<const unsigned char*>(bytes), static_cast<DWORD>(count),
                                 &written) &&
         written == static_cast<DWORD>(count);
}

int CNetworkCorrectionsClient::ReceiveData(char* buffer, int size)
{
  if (!TransportOpen())
    return -1;
  DWORD got = 0;
  if (!m_transport->ReadBytes(reinterpret_cast<unsigned char*>(buffer), static_cast<DWORD>(size), &got,
                              static_cast<int>(m_waits.ReceiveTimeout)))
    return -1;
  return static_cast<int>(got);
}

// ---- position reports ----

bool CNetworkCorrectionsClient::SendGGAData()
{
  if (m_positionCallback == nullptr || Now() - m_lastGGATime.load() < m_waits.GGAInterval)
    return false;
  geo_llh position{kNoValue, kNoValue, kNoValue};
  SYSTEMTIME utc{};
  float dop = 0;
  int satellites = 0;
  int fix = 0;
  if (!m_positionCallback(position, utc, dop, satellites, fix, m_context) || position.lat == kNoValue ||
      position.lon == kNoValue || position.height == kNoValue)
    return false;

  double altitude = position.height;
  CGeoPoint point;
  if (jp_Calvoro::CStdTransform* localization = CSiteParameters::Instance()->Localization())
    point.SetTransformation(*localization);
  point.SetWGS84(position);
  if (point.Ok3DGrid())
    altitude = point.Elevation();
  const std::string sentence =
      BuildGGASentence(position, altitude, position.height - altitude, utc, dop, satellites, fix);
  if (m_log != nullptr)
    m_log->SBText(sentence.c_str(), 1);
  m_lastGGATime = Now();
  return SendData(sentence.data(), static_cast<int>(sentence.size()));
}

// ---- workers ----

template <class Proc> void CNetworkCorrectionsClient::StartWorker(Proc proc)
{
  Report(netrtk_Closed);
  m_running = true;
  m_thread = std::thread([this, proc] {
    (this->*proc)();
    std::lock_guard lock(m_lock);
    m_running = false;
    m_changed.notify_all();
  });
}

// Stops the worker: its waits and its read are woken, it is given the stop wait to end, and it
// is joined whatever that wait gave (it is never killed, so no lock it holds is left taken).
void CNetworkCorrectionsClient::StopWorker()
{
  {
    std::unique_lock lock(m_lock);
    m_stop = true;
    m_changed.notify_all();
    if (m_transport != nullptr)
      m_transport->CommsClose();
    m_changed.wait_for(lock, std::chrono::milliseconds(m_waits.StopWait),
                       [this] { return !m_running.load(); });
  }
  if (m_thread.joinable())
    m_thread.join();
}

void CNetworkCorrectionsClient::CloseConnection()
{
  StopWorker();
  CloseSocket();
  m_Internet.Disconnect();
  m_stop = false;
  Report(netrtk_Closed);
}

// Stops the running worker and closes its connection first, so no worker reads the settings
// while they are replaced.
void CNetworkCorrectionsClient::Rebind(const char* host, int port, NetRTKPositionCallback position,
                                       NetRTKDataCallback data, NetRTKStateCallback state, void* context)
{
  StopWorker();
  CloseSocket();
  m_Internet.Disconnect();
  m_stop = false;
  Store(m_host, host);
  m_port = port;
  m_positionCallback = position;
  m_dataCallback = data;
  m_stateCallback = state;
  m_context = context;
}

bool CNetworkCorrectionsClient::OpenNTRIPConnection(const char* host, int port, const char* user,
                                                    const char* password, const char* mountPoint,
                                                    NetRTKPositionCallback position, NetRTKDataCallback data,
                                                    NetRTKStateCallback state, CGPS* receiver)
{
  if (!Fits(host) || !Fits(user) || !Fits(password) || !Fits(mountPoint) ||
      BuildRequest(mountPoint, user, password, false).size() > kMaxRequest)
    return false;
  Rebind(host, port, position, data, state, receiver);
  Store(m_user, user);
  Store(m_password, password);
  Store(m_mountPoint, mountPoint);
  if (m_log == nullptr)
    m_log = CLogFile::m_singleton;
  if (receiver != nullptr)
    ResetReceiverRTKEngine(receiver);
  StartWorker(&CNetworkCorrectionsClient::NTRIPThreadProc);
  return true;
}

bool CNetworkCorrectionsClient::OpenTCPIPConnection(const char* host, int port,
                                                    NetRTKPositionCallback position, NetRTKDataCallback data,
                                                    NetRTKStateCallback state, void* context)
{
  if (!Fits(host))
    return false;
  Rebind(host, port, position, data, state, context);
  StartWorker(&CNetworkCorrectionsClient::TCPThreadProc);
  return true;
}

const char* CNetworkCorrectionsClient::StreamCorrections()
{
  char buffer[kDataBlock];
  while (TransportOpen()) {
    if (m_stop)
      return nullptr;
    SendGGAData();
    const int got = ReceiveData(buffer, kDataBlock);
    if (got < 0)
      return "TCP receive error in main send loop";
    if (got > 0 && m_dataCallback != nullptr)
      m_dataCallback(reinterpret_cast<const unsigned char*>(buffer), got, m_context);
  }
  return "TCP comms closed in main send loop";
}

void CNetworkCorrectionsClient::NTRIPThreadProc()
{
  Log("Restarting NTRIP connection");
  while (!m_stop) {
    bool approved = false;
    while (!m_stop && !approved) {
      if (m_Internet.GetStatus() != netconnect_Connected) {
        Log("Network not already connected");
        if (!m_Internet.Connect(false, 30000, false)) {
          Log("Network connection attempt failed");
          Pause(m_waits.NetworkRetryPause);
          continue;
        }
        Log("Network connection succeeded");
      }
      if (!ReopenTransport()) {
        Log("Trying to open socket to NTRIP server");
        CloseSocket();
        OpenSocket(m_host, m_port);
      }
      if (!TransportOpen()) {
        Report(netrtk_NoSocket);
        Log("Waiting for socket to NTRIP server");
        Pause(m_waits.NetworkRetryPause);
        continue;
      }
      Log("Socket to NTRIP server opened");
      const std::string request = BuildRequest(m_mountPoint, m_user, m_password, false);
      Log(BuildRequest(m_mountPoint, m_user, m_password, true).c_str());
      if (SendData(request.data(), static_cast<int>(request.size())) && Pause(m_waits.AnswerPause)) {
        char answer[kAnswerBlock];
        const int got = ReceiveData(answer, kAnswerBlock);
        if (got <= 0)
          Report(netrtk_NoAnswer);
        else {
          LogBytes(answer, got);
          const NTRIPAnswer kind = ClassifyCasterAnswer(std::string_view(answer, static_cast<size_t>(got)));
          if (kind == NTRIPAnswer::Approved) {
            Report(netrtk_Connected);
            m_lastGGATime = 0;
            Log("Approved by NTRIP server");
            approved = true;
            continue;
          }
          if (kind == NTRIPAnswer::SourceTable)
            Report(netrtk_MountPointRefused);
          else if (kind == NTRIPAnswer::Other) {
            // An error status or an answer that is no NTRIP one: refused all the same, and tried
            // again after the pause.
            Log("Refused by NTRIP server");
            Report(netrtk_Refused);
          }
        }
      }
      if (!m_stop)
        Pause(m_waits.RequestRetryPause);
    }
    if (!approved)
      break;
    const char* ended = StreamCorrections();
    if (ended == nullptr)
      break;
    Log(ended);
    if (m_stop)
      break;
    if (m_Internet.GetStatus() != netconnect_Connected) {
      Log("Network is not connected");
      m_Internet.Disconnect();
    }
  }
  Log("NTRIP thread exited");
}

void CNetworkCorrectionsClient::TCPThreadProc()
{
  while (!m_stop) {
    bool connected = false;
    while (!m_stop && !connected) {
      if (m_Internet.GetStatus() == netconnect_Connected || m_Internet.Connect(false, 30000, false)) {
        connected = ReopenTransport() || OpenSocket(m_host, m_port);
        if (connected) {
          Report(netrtk_Connected);
          m_lastGGATime = 0;
          continue;
        }
        Report(netrtk_NoSocket);
      }
      Pause(m_waits.NetworkRetryPause);
    }
    if (!connected || StreamCorrections() == nullptr || m_stop)
      break;
    if (m_Internet.GetStatus() != netconnect_Connected)
      m_Internet.Disconnect();
  }
}

// ---- source table ----

bool CNetworkCorrectionsClient::ReadSourceTable(DWORD start, std::vector<CGPSNTRIPMountPoint>& mountPoints)
{
  std::vector<char> buffer(kTableBlock + 1);
  // The bytes since the last line end: a record the end of a read cut waits there for its rest.
  std::string text;
  bool seenTable = false;
  size_t total = 0;
  for (;;) {
    // The limits hold on every read, so a caster that keeps sending slowly is stopped too.
    if (Now() - start > (seenTable ? m_waits.TableLimit : m_waits.TableQuietLimit)) {
      Log("NTRIP source table not complete within its time limit");
      return false;
    }
    const int got = ReceiveData(buffer.data(), kTableBlock);
    if (got < 0)
      return false;
    if (got == 0) {
      Sleep(m_waits.TablePollPause);
      continue;
    }
    const size_t carried = text.size();
    text.append(buffer.data(), static_cast<size_t>(got));
    // The marks are looked for in the new bytes and in the carried ones they may begin in; the
    // carried bytes hold no line end.
    const std::string_view fresh =
        std::string_view(text).substr(carried > kMarkOverlap ? carried - kMarkOverlap : 0);
    seenTable = seenTable || fresh.find("SOURCETABLE") != std::string_view::npos;
    if (fresh.find("{22,Unable to") != std::string_view::npos)
      return false;
    total += static_cast<size_t>(got);
    // Only whole lines are read for records, all that came once the table's end is there.
    const bool ended = fresh.find("ENDSOURCETABLE") != std::string_view::npos;
    const size_t lastEnd = std::string_view(text).substr(carried).rfind('\n');
    const size_t lines = ended ? text.size() : lastEnd == std::string_view::npos ? 0 : carried + lastEnd + 1;
    if (!ParseNTRIPSourceTableBlock(std::string_view(text).substr(0, lines), mountPoints) ||
        total > kMaxSourceTableBytes) {
      Log("NTRIP source table longer than its limit");
      return false;
    }
    if (ended)
      return true;
    text.erase(0, lines);
  }
}

bool CNetworkCorrectionsClient::GetNTRIPMountpoints(const char* host, int port, const char*, const char*,
                                                    std::vector<CGPSNTRIPMountPoint>& mountPoints)
{
  CloseConnection();
  bool complete = false;
  if (Fits(host) && m_Internet.Connect(true, 10000, false) && OpenSocket(host, port)) {
    mountPoints.clear();
    const std::string request =
        std::string("GET / HTTP/1.0\r\n") + kUserAgent + "Accept: */*\r\nConnection: close\r\n\r\n";
    const DWORD start = Now();
    if (SendData(request.data(), static_cast<int>(request.size()))) {
      Sleep(m_waits.AnswerPause);
      complete = ReadSourceTable(start, mountPoints);
    }
  }
  CloseConnection();
  return complete;
}
