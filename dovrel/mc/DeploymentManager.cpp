/*
 * Runs a control thread as a small state machine that keeps one connection to the runtime: Load
 * brings it to Connected, and from then on its passes apply queued work and refresh what is known
 * of the box. Callers mostly leave work behind (a deployment in m_request, streams in
 * m_requestedStreams, changes to the input table) and set the wake flag. Datagrams take another
 * path, from the receiver through Dispatch to the output ports. Shared groups of state have their
 * own locks, and the class raises its signals with none of them held.
 */
#include "dovrel/mc/DeploymentManager.h"

#include "dovrel/mc/UdpDataReceiver.h"
#include "runtime_client/ComponentFactory.h"
#include "runtime_client/DataTypeSpecLoader.h"
#include "runtime_client/DeploymentSpecification.h"
#include "runtime_client/Json.h"
#include "runtime_client/RestClient.h"
#include "runtime_client/UdpDataStreams.h"

#include "platform/net/Winsock.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

namespace mc {

namespace {

constexpr const char* kNamespace = "orvan";

// Accepts dotted IPv4 text only; a host name, an IPv6 address or null gives false.
bool ValidAddress(const char* address)
{
  in_addr parsed{};
  return address && inet_pton(AF_INET, address, &parsed) == 1;
}

} // namespace

DeploymentManager::Settings::Settings() : address(rest::DefaultHost()) {}

DeploymentManager& DeploymentManager::Instance()
{
  // Built on the first call; a second thread calling meanwhile waits for that construction.
  static DeploymentManager instance{Settings()};
  return instance;
}

DeploymentManager::DeploymentManager(const Settings& settings, std::unique_ptr<IFileTransfer> transfer)
    : m_settings(settings)
{
  // The objects below are handed raw pointers to this client, so it is made first; as the earliest
  // declared of them it is also destroyed last.
  m_rest = std::make_unique<rest::Client>(settings.address, settings.restPort);
  m_rest->SetTimeoutMs(settings.restTimeoutMs);
  m_loader = std::make_unique<McLib::DataTypeSpecLoader>(m_rest.get());
  m_factory = std::make_unique<McLib::ComponentFactory>(m_rest.get());
  m_dataStreams =
      std::make_unique<McLib::UdpDataStreams>(kNamespace, m_rest.get(), m_loader.get(), m_factory.get());
  m_inputStreams =
      std::make_unique<McLib::UdpInputStreams>(kNamespace, m_rest.get(), m_loader.get(), m_factory.get());
  m_inputStreams->SetUdpPort(settings.inputPort);
  m_receiver = std::make_unique<UdpDataReceiver>(
      [this](const std::uint8_t* datagram, std::size_t size) { Dispatch(datagram, size); },
      settings.selectMs);
  m_sender = std::make_unique<UdpDataSender>();
  m_address = settings.address;
  m_restPort = settings.restPort;
  m_fileTransfer = transfer ? std::move(transfer) : std::make_unique<FTPFileTransfer>();
  m_receiver->SetLocalPort(settings.receiverPort);
  m_sender->SetDestination(settings.address, settings.senderPort);
  // This comes last because the control thread uses the objects made above.
  if (settings.open)
    OpenConnection();
}

DeploymentManager::~DeploymentManager()
{
  // Joins the control thread while the objects it works with still exist.
  CloseConnection();
  m_fileTransfer.reset();
}

const std::wstring& DeploymentManager::GetStateAsString() const
{
  static const std::wstring texts[] = {L"Initiating", L"Connecting", L"Connected", L"Disconnecting", L""};
  const int state = m_state.load();
  // State 2 gives "Connected"; a value outside 0 to 3 picks the empty text at index 4.
  return texts[state >= 0 && state < 4 ? state : 4];
}

bool DeploymentManager::SetConnectionParameters(const char* address, std::uint16_t restPort,
                                                std::uint16_t receiverPort, std::uint16_t senderPort)
{
  // The checks come before the first change, so a refused call leaves the previous target whole.
  if (!ValidAddress(address) || restPort == 0 || receiverPort == 0)
    return false;
  {
    std::lock_guard<std::mutex> hold(m_parameterLock);
    m_address = address;
    m_restPort = restPort;
  }
  m_rest->SetTarget(address, restPort);
  m_receiver->SetLocalPort(receiverPort);
  m_sender->SetDestination(address, senderPort);
  return true;
}

void DeploymentManager::OpenConnection()
{
  CreateControlThread();
}

void DeploymentManager::CloseConnection()
{
  CloseControlThread();
}

// Also serves a manager whose thread already runs: setting the state to Connecting sends that
// thread through Load again instead of starting a second one. While a close is under way it does
// nothing.
void DeploymentManager::CreateControlThread()
{
  if (m_stop)
    return;
  m_state = Connecting;
  if (!m_controlThread.joinable()) {
    // Set before the thread starts, so a Request made from now on leaves its notice to that
    // thread.
    m_controlRunning = true;
    m_controlThread = std::thread([this] { ControlThreadProc(); });
  }
}

// The stop flag is set before the wake, so a waiting thread finds it when it looks. Must not be
// called on the control thread, for instance from a StatusUpdated handler, because a thread cannot
// join itself. The flag is cleared at the end so that the connection can be opened again.
void DeploymentManager::CloseControlThread()
{
  m_stop = true;
  if (m_controlThread.joinable()) {
    RequestComponentsUpdate();
    m_controlThread.join();
    m_controlRunning = false;
  }
  m_stop = false;
}

void DeploymentManager::RequestComponentsUpdate()
{
  // Holding the lock while setting the flag keeps the wake from falling between a waiter's test of
  // m_wake and its sleep, where it would be lost.
  std::lock_guard<std::mutex> hold(m_wakeLock);
  m_wake = true;
  m_wakeChanged.notify_all();
}

void DeploymentManager::ResetWake()
{
  std::lock_guard<std::mutex> hold(m_wakeLock);
  m_wake = false;
}

void DeploymentManager::WaitForWake(int ms)
{
  // A wake that came before the call ends the wait at once, because the flag is tested before
  // sleeping. The flag is cleared on the way out, so one wake ends one wait.
  std::unique_lock<std::mutex> hold(m_wakeLock);
  m_wakeChanged.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_wake || m_stop.load(); });
  m_wake = false;
}

void DeploymentManager::SetDebugTrace(std::function<void(const std::wstring&)> trace)
{
  std::lock_guard<std::mutex> hold(m_traceLock);
  m_trace = std::move(trace);
}

void DeploymentManager::DebugTrace(const wchar_t* text)
{
  // One line of at most 512 characters, as the debugger channel takes it.
  std::wstring line(text);
  if (line.size() > 511)
    line.resize(511);
  // The function is called with m_traceLock held, so it must not call SetDebugTrace itself: the
  // mutex is not recursive.
  std::lock_guard<std::mutex> hold(m_traceLock);
  if (m_trace)
    m_trace(line);
}

std::uint16_t DeploymentManager::ReceiverPort() const
{
  return m_receiver->BoundPort();
}

bool DeploymentManager::DataStreamRouted(const std::string& component, const std::string& port)
{
  std::lock_guard<std::mutex> hold(m_dataStreamsLock);
  return m_dataStreams->IsActive() && m_dataStreams->IsConfigured(component + "." + port);
}

// Runs on the receiver thread. A datagram whose handler throws is still counted and announced
// before the exception goes on, so whoever waits on DatagramHandled is not left waiting.
void DeploymentManager::Dispatch(const std::uint8_t* datagram, std::size_t size)
{
  try {
    m_dataStreams->HandleDatagram(datagram, size);
  } catch (...) {
    DatagramDone();
    throw;
  }
  DatagramDone();
}

void DeploymentManager::DatagramDone()
{
  // Counted before the signal, so a handler that reads HandledDatagrams finds this datagram
  // included.
  m_handledDatagrams.fetch_add(1);
  DatagramHandled();
}

void DeploymentManager::ControlThreadProc()
{
  // Kept across passes: whether the last refresh succeeded decides how much the next idle pass
  // reloads.
  bool lastRefresh = true;
  while (!m_stop) {
    // What escapes one pass (a reply the readers did not foresee, a handler's fault) is logged and
    // the pass tried again after the retry pause: the thread outlives any reply of the runtime.
    try {
      // A request's status notice, raised here for the handlers written for this thread.
      if (m_statusAsked.exchange(false))
        StatusUpdated();
      ControlPass(lastRefresh);
    } catch (const std::exception& error) {
      TraceFault(error.what());
      WaitForWake(m_settings.retryMs);
    } catch (...) {
      TraceFault("unknown exception");
      WaitForWake(m_settings.retryMs);
    }
  }
  // Reached only after a stop. Both sockets are given up here, on the thread that opened them
  // through Load, and the state ends at Initiating, ready for another open.
  m_state = Disconnecting;
  m_receiver->Stop();
  m_sender->Close();
  m_state = Initiating;
}

void DeploymentManager::ControlPass(bool& lastRefresh)
{
  switch (m_state.load()) {
  case Initiating:
    m_state = Connecting;
    break;
  case Connecting:
    if (Load()) {
      // The state changes before the signals, so their handlers already read Connected. There is
      // no wait here: the first connected pass follows directly.
      m_state = Connected;
      DeploymentLoaded();
      StatusUpdated();
    } else {
      WaitForWake(m_settings.retryMs);
    }
    break;
  case Connected:
    ConnectedPass(lastRefresh);
    break;
  default:
    m_state = Initiating;
  }
}

void DeploymentManager::TraceFault(const char* what)
{
  const std::string text = std::string("Control pass failed: ") + what + "\n";
  DebugTrace(std::wstring(text.begin(), text.end()).c_str());
}

// One round of work while connected. Without a request it writes pending properties and refreshes;
// with one it installs the deployment and reloads everything. A failed deployment is queued again
// and the pass ends without a status notice.
void DeploymentManager::ConnectedPass(bool& lastRefresh)
{
  // Cleared at the start, not the end: a request that arrives during this pass sets the flag
  // again, and the wait at the bottom then returns at once.
  ResetWake();
  const DeploymentInfo request = TakeRequest();
  if (request.type == 255) {
    // A property change that cannot be saved is dropped, not tried again on each later pass.
    for (const McLib::ComponentInfo& info : m_factory->AvailableComponents()) {
      const std::shared_ptr<McLib::Component> component = m_factory->GetComponent(info.name);
      if (!component->SaveProperties())
        component->ClearPendingProperties();
    }
    EnableRequestedDataStreams();
    // After a good refresh the component table alone is refreshed. After a failed one the whole
    // state is loaded again and the data streams are reconnected, as the box may have lost them.
    if (lastRefresh) {
      lastRefresh = m_factory->RefreshComponents();
    } else {
      lastRefresh = m_factory->Refresh();
      std::lock_guard<std::mutex> hold(m_dataStreamsLock);
      m_dataStreams->Reconnect();
    }
  } else if (!ApplyDeployment(request)) {
    std::lock_guard<std::mutex> hold(m_requestLock);
    PutBackLocked(request);
    m_factory->Refresh();
    return; // the next pass at once
  } else {
    EnableRequestedDataStreams();
    lastRefresh = m_factory->Refresh();
    std::lock_guard<std::mutex> hold(m_dataStreamsLock);
    m_dataStreams->Reconnect();
  }
  {
    std::lock_guard<std::mutex> hold(m_inputStreamLock);
    m_inputStreams->Apply(false);
  }
  StatusUpdated();
  // The pause between passes, cut short by a wake or a stop.
  WaitForWake(m_settings.passMs);
}

// Marks the slot empty with type 255 and sets the serial to 0. A serial above 0 later means that a
// request or a cancel has come since the taking.
DeploymentManager::DeploymentInfo DeploymentManager::TakeRequest()
{
  std::lock_guard<std::mutex> hold(m_requestLock);
  DeploymentInfo taken = m_request;
  m_request.type = 255;
  m_requestSerial = 0;
  return taken;
}

void DeploymentManager::PutBackLocked(const DeploymentInfo& info)
{
  // Both tests are needed. A newer request shows in the type as well as the serial, but a cancel
  // leaves type 255 and only raises the serial, from 0 to 1; without the serial test the cancelled
  // deployment would come back.
  if (m_request.type == 255 && m_requestSerial == 0)
    m_request = info;
}

// Brings the connection up in order: a waiting deployment first, so that the refresh sees its
// components, then the two sockets, then the streams, which need the socket ports. A false return
// makes ControlPass try the whole sequence again after the retry pause. A deployment that was
// installed is not repeated then, since its request has been taken.
bool DeploymentManager::Load()
{
  const DeploymentInfo request = TakeRequest();
  if (request.type != 255 && !ApplyDeployment(request)) {
    {
      std::lock_guard<std::mutex> hold(m_requestLock);
      PutBackLocked(request);
    }
    DebugTrace(L"Failed to upload requested deployment\n");
    return false;
  }
  if (!m_factory->Refresh()) {
    DebugTrace(L"Failed to load components information\n");
    return false;
  }
  if (!m_receiver->Start()) {
    DebugTrace(L"Failed to bind to udp data receiver port\n");
    return false;
  }
  if (!m_sender->Open()) {
    DebugTrace(L"Failed to bind to udp data sender port\n");
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(m_dataStreamsLock);
    // The port actually bound is announced, not the configured one, because a configured 0 lets
    // the system choose.
    if (!m_dataStreams->SetDestination(m_receiver->BoundPort())) {
      DebugTrace(L"Failed to load data streams information\n");
      return false;
    }
  }
  {
    std::lock_guard<std::mutex> hold(m_inputStreamLock);
    // Replaces the input port given at construction with the sender's own.
    m_inputStreams->SetUdpPort(m_sender->Port());
  }
  // The data types of the streamed ports were loaded as the streams registered them.
  return true;
}

// Both callers filter out type 255, so the default case is for a value that is neither an upload
// nor a template.
bool DeploymentManager::ApplyDeployment(const DeploymentInfo& info)
{
  switch (info.type) {
  case 1:
    return m_factory->DeployFromTemplate(info.templateName, info.spec);
  case 0:
    return m_factory->UploadDeployment(info.spec);
  default:
    DebugTrace(L"UNKNOWN deployment type!\n");
    return false;
  }
}

// Holds a single request: a second one made before the control thread takes the first replaces it,
// and only the later is installed.
void DeploymentManager::Request(const DeploymentSpecification& specification, std::uint8_t type,
                                const std::string& templateName)
{
  {
    std::lock_guard<std::mutex> hold(m_requestLock);
    m_request.spec = specification.Spec();
    m_request.type = type;
    m_request.templateName = type == 1 ? templateName : std::string();
    ++m_requestSerial;
    // Done under the request lock, so the factory's pending deployment and m_request change
    // together even with two callers or a cancel at the same time.
    m_factory->SetDeployment(m_request.spec, type == 1);
  }
  // The status handlers keep state of the control thread's passes: while that thread runs, it
  // raises the notice itself, woken below; without it the notice is raised here, after the lock.
  if (m_controlRunning)
    m_statusAsked = true;
  else
    StatusUpdated();
  // Comes after m_statusAsked is set, so the woken thread finds the notice to raise. Several
  // requests before its next pass share one notice.
  RequestComponentsUpdate();
}

void DeploymentManager::UploadDeployment(const DeploymentSpecification& specification)
{
  Request(specification, 0, std::string());
}

void DeploymentManager::AddToDeployment(const std::string& templateName,
                                        const DeploymentSpecification& specification)
{
  Request(specification, 1, templateName);
}

void DeploymentManager::CancelDeployment()
{
  // Empties the slot and raises the serial, so a request already taken is not put back if it
  // fails. An installation already under way is not interrupted.
  std::lock_guard<std::mutex> hold(m_requestLock);
  m_request = DeploymentInfo();
  ++m_requestSerial;
  m_factory->ClearDeploymentPending();
}

std::shared_ptr<McLib::Component> DeploymentManager::GetComponent(const std::string& name)
{
  return m_factory->GetComponent(name);
}

McLib::ComponentInfo DeploymentManager::GetComponentInfo(const std::string& name)
{
  return m_factory->GetComponentInfo(name);
}

std::vector<McLib::ComponentInfo> DeploymentManager::AvailableComponents()
{
  return m_factory->AvailableComponents();
}

McLib::PeerConnections& DeploymentManager::PeerConnection()
{
  return m_factory->GetPeerConnections();
}

McLib::PortConnections& DeploymentManager::PortConnection()
{
  return m_factory->GetPortConnections();
}

// Only queues the stream; the control thread registers it in its next connected pass. It can
// therefore be called before there is a connection, as sensors do in their constructors.
void DeploymentManager::EnableDataStream(const std::string& component, const std::string& port,
                                         std::int32_t downSampling)
{
  const std::string name = component + "." + port;
  {
    std::lock_guard<std::mutex> hold(m_streamRequestLock);
    // A name still waiting keeps its first down-sampling factor: after calls with 1 and then 5,
    // the stream is added with 1. The first call has already woken the thread.
    if (!m_requestedStreams.emplace(name, downSampling).second)
      return;
  }
  RequestComponentsUpdate();
}

// Swaps the queue out under its own lock and registers the ports under the streams' lock, so
// callers of EnableDataStream do not wait for the registration. The loop repeats until a swap
// comes back empty, to catch streams queued meanwhile.
void DeploymentManager::EnableRequestedDataStreams()
{
  for (;;) {
    std::map<std::string, std::int32_t> taken;
    {
      std::lock_guard<std::mutex> hold(m_streamRequestLock);
      taken.swap(m_requestedStreams);
    }
    if (taken.empty())
      return;
    std::lock_guard<std::mutex> hold(m_dataStreamsLock);
    for (const auto& [name, factor] : taken)
      m_dataStreams->AddPort(name, factor);
  }
}

// Unlike enabling, this acts on the caller's thread at once, and may wait while the control thread
// works on the streams.
void DeploymentManager::DisableDataStream(const std::string& component, const std::string& port)
{
  std::lock_guard<std::mutex> hold(m_dataStreamsLock);
  m_dataStreams->RemovePort(component + "." + port);
}

// Changes the table only; the woken control thread applies it in its next connected pass. The
// disabling calls below work the same way.
void DeploymentManager::EnableInputStream(const std::string& component, const std::string& port,
                                          std::int32_t dataId)
{
  {
    std::lock_guard<std::mutex> hold(m_inputStreamLock);
    m_inputStreams->SetPort(component + "." + port, dataId);
  }
  RequestComponentsUpdate();
}

void DeploymentManager::DisableInputStream(const std::string& component, const std::string& port)
{
  {
    std::lock_guard<std::mutex> hold(m_inputStreamLock);
    m_inputStreams->RemovePort(component + "." + port);
  }
  RequestComponentsUpdate();
}

void DeploymentManager::DisableAllInputStreams()
{
  {
    std::lock_guard<std::mutex> hold(m_inputStreamLock);
    m_inputStreams->RemoveAllPorts();
  }
  RequestComponentsUpdate();
}

void DeploymentManager::SendUdpData(const std::vector<std::uint8_t>& bytes)
{
  m_sender->Send(bytes);
}

bool DeploymentManager::GetFirmwareVersion(std::string& name, std::int32_t& major, std::int32_t& minor,
                                           std::int32_t& patch)
{
  // Defaults go in first, so a failed request leaves an empty name and 0.0; patch -1 stands for no
  // patch number.
  name.clear();
  major = 0;
  minor = 0;
  patch = -1;
  const rest::Response response = m_rest->Get("firmware_version");
  if (response.status == 404 || !rest::IsSuccess(response.status))
    return false;
  return ParseFirmwareVersion(response.body, name, major, minor, patch);
}

bool DeploymentManager::ParseFirmwareVersion(const std::string& body, std::string& name, std::int32_t& major,
                                             std::int32_t& minor, std::int32_t& patch)
{
  Json::Value reply;
  // The object test must come before the lookups by name, which are valid only on an object or
  // null.
  if (!McLib::ParseJson(body, reply) || !reply.isObject())
    return false;
  const Json::Value& text = reply["name"];
  const Json::Value& majorValue = reply["version_major"];
  const Json::Value& minorValue = reply["version_minor"];
  const Json::Value& patchValue = reply["version_patch"];
  // A member of another kind reads as absent, never as a thrown conversion.
  name = text.isString() ? text.asString() : std::string();
  major = majorValue.isInt() ? majorValue.asInt() : 0;
  minor = minorValue.isInt() ? minorValue.asInt() : 0;
  // Left alone when absent, unlike major and minor, so the caller's -1 survives to say there is
  // none.
  if (patchValue.isInt())
    patch = patchValue.asInt();
  return true;
}

bool DeploymentManager::GetFirmwareVersion(std::string& text)
{
  std::string name;
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t patch = -1;
  if (!GetFirmwareVersion(name, major, minor, patch))
    return false;
  char numbers[64];
  // The minor number is padded to two digits: name "X" with 2, 5 and 3 gives "X-2.05.3", and
  // without a patch "X-2.05". Three 32-bit numbers with their signs and separators fit the 64
  // characters.
  if (patch >= 0)
    std::snprintf(numbers, sizeof numbers, "-%d.%02d.%d", major, minor, patch);
  else
    std::snprintf(numbers, sizeof numbers, "-%d.%02d", major, minor);
  text = name + numbers;
  return true;
}

const std::string& DeploymentManager::ConvertGpsCorectionName(const std::string& format)
{
  static const std::map<std::string, std::string> names = {
      {"RTCM30", "rtcm3"}, {"CMR", "cmr"}, {"RTCM21", "rtcm"}, {"CMR_PLUS", "cmr"}, {"RTCMVRS", "rtcm"},
  };
  static const std::string none;
  // The match is exact and case-sensitive. An unknown name gives a reference to a static empty
  // string, so the result stays valid after the call.
  const auto found = names.find(format);
  return found == names.end() ? none : found->second;
}

bool DeploymentManager::UploadFile(const wchar_t* local, const wchar_t* remote)
{
  return m_fileTransfer && m_fileTransfer->Upload(local, remote, 0, nullptr, nullptr);
}

bool DeploymentManager::ScheduleUploadFile(const wchar_t* local, const wchar_t* remote,
                                           FileTransferCompletion completion, void* context)
{
  // Differs from UploadFile only in handing on the completion function and its context.
  return m_fileTransfer && m_fileTransfer->Upload(local, remote, 0, completion, context);
}

bool DeploymentManager::CancelUploadFile()
{
  return m_fileTransfer && m_fileTransfer->Cancel(false);
}

} // namespace mc
