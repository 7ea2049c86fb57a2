// The one connection of this program to the machine-control runtime on the control box. It owns
// the runtime client (REST client, component factory, data type loader, UDP data streams and
// input streams of the namespace "orvan"), the UDP receiver of port records and the UDP sender of
// input packets, the deployment a machine model asked for, the requested data streams and the
// FTP file transfer to the box. A control thread connects (`Load`, retried every 500 ms), then
// makes one pass at most every 2000 ms: it installs a requested deployment, writes pending
// property changes, enables requested streams, refreshes the component table and the streams and
// writes the input-stream table, then raises `StatusUpdated`. A deployment asked for raises it
// too: on the control thread while that runs (its status handlers see no two notices at once, nor
// one beside a pass), else on the asking thread.
//
// Threads: the control thread; the UDP receiver thread, on which every output port's updated
// signal (so every runtime sensor's handler) runs; the file transfer's worker; the callers'.
// The request, stream-request and input-stream locks are never nested.
//
// Settings: the control box's address is the runtime client's "RuntimeHost" setting; every
// port, pause and time-out is a field of `Settings`, defaulting to the system's values.
#pragma once

#include "dovrel/mc/FTPFileTransfer.h"
#include "runtime_client/ComponentInfo.h"

#include <boost/signals2/signal.hpp>
#include <json/value.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace rest {
class Client;
}

namespace McLib {
class Component;
class ComponentFactory;
class DataTypeSpecLoader;
class PeerConnections;
class PortConnections;
class UdpDataStreams;
class UdpInputStreams;
} // namespace McLib

namespace mc {

class DeploymentSpecification;
class UdpDataReceiver;
class UdpDataSender;

class DeploymentManager {
public:
  enum State : std::int32_t { Initiating = 0, Connecting = 1, Connected = 2, Disconnecting = 3 };

  struct DeploymentInfo {
    Json::Value spec;
    std::uint8_t type = 255; // 0 upload, 1 add from a template, 255 none
    std::string templateName;
  };

  struct Settings {
    Settings();
    std::string address;              // the "RuntimeHost" setting
    std::uint16_t restPort = 1100;
    std::uint16_t receiverPort = 7001; // 0 here (not through SetConnectionParameters): one the system chooses
    std::uint16_t senderPort = 7000;
    std::uint16_t inputPort = 4001;   // the box's input port until `Load` sets the sender port
    int passMs = 2000;
    int retryMs = 500;
    int selectMs = 250;
    int restTimeoutMs = 2000;         // every REST request, so that a stop never waits for good
    bool open = true;                 // start the control thread at construction
  };

  // The process's manager, built once (also when first asked for by two threads at once).
  static DeploymentManager& Instance();

  // A manager of its own (the tests'); `transfer` null makes the FTP transfer with its settings.
  explicit DeploymentManager(const Settings& settings, std::unique_ptr<IFileTransfer> transfer = nullptr);
  virtual ~DeploymentManager();
  DeploymentManager(const DeploymentManager&) = delete;
  DeploymentManager& operator=(const DeploymentManager&) = delete;

  boost::signals2::signal<void()> StatusUpdated;
  boost::signals2::signal<void()> DeploymentLoaded;
  // Raised on the receiver thread once every handler of a datagram has returned (also for a
  // datagram no port took): whoever waits for what a record sets looks after the whole record.
  boost::signals2::signal<void()> DatagramHandled;

  State GetState() const { return m_state.load(); }
  const std::wstring& GetStateAsString() const;

  // The REST client follows the new address and port at once.
  bool SetConnectionParameters(const char* address, std::uint16_t restPort, std::uint16_t receiverPort,
                               std::uint16_t senderPort);
  void OpenConnection();
  void CloseConnection();
  bool Load();

  void UploadDeployment(const DeploymentSpecification& specification);
  void AddToDeployment(const std::string& templateName, const DeploymentSpecification& specification);
  void CancelDeployment();
  void RequestComponentsUpdate();

  std::shared_ptr<McLib::Component> GetComponent(const std::string& name);
  McLib::ComponentInfo GetComponentInfo(const std::string& name);
  std::vector<McLib::ComponentInfo> AvailableComponents();
  McLib::ComponentFactory& Components() { return *m_factory; }
  McLib::PeerConnections& PeerConnection();
  McLib::PortConnections& PortConnection();

  void EnableDataStream(const std::string& component, const std::string& port, std::int32_t downSampling);
  void DisableDataStream(const std::string& component, const std::string& port);
  void EnableInputStream(const std::string& component, const std::string& port, std::int32_t dataId);
  void DisableInputStream(const std::string& component, const std::string& port);
  void DisableAllInputStreams();
  void SendUdpData(const std::vector<std::uint8_t>& bytes);

  bool GetFirmwareVersion(std::string& name, std::int32_t& major, std::int32_t& minor, std::int32_t& patch);
  bool GetFirmwareVersion(std::string& text);
  // The runtime's firmware reply: "name", "version_major", "version_minor" and, when present and
  // not null, "version_patch"; false when it is not a JSON object. Outputs not given stay.
  static bool ParseFirmwareVersion(const std::string& body, std::string& name, std::int32_t& major,
                                   std::int32_t& minor, std::int32_t& patch);
  static const std::string& ConvertGpsCorectionName(const std::string& format);

  bool UploadFile(const wchar_t* local, const wchar_t* remote);
  bool ScheduleUploadFile(const wchar_t* local, const wchar_t* remote, FileTransferCompletion completion,
                          void* context);
  bool CancelUploadFile();

  // The diagnostics' text channel (the failure texts of `Load` and of a deployment); the debugger
  // has none on this platform, so they go nowhere unless a function is set.
  void SetDebugTrace(std::function<void(const std::wstring&)> trace);
  // The UDP port the receiver is bound to (0 while it is stopped).
  std::uint16_t ReceiverPort() const;
  // True once the component's output port is routed: the box confirmed it under a data id, so a
  // datagram carrying that id reaches the port (the box learns the port before this side has its
  // answer, so a caller that feeds datagrams waits for this rather than for the box).
  bool DataStreamRouted(const std::string& component, const std::string& port);
  IFileTransfer* FileTransfer() { return m_fileTransfer.get(); }
  // Datagrams handed to the ports so far, their handlers returned (DatagramHandled raised for each).
  std::uint64_t HandledDatagrams() const { return m_handledDatagrams.load(); }

private:
  bool ApplyDeployment(const DeploymentInfo& info);
  void Request(const DeploymentSpecification& specification, std::uint8_t type, const std::string& templateName);
  // Takes the request (marks it taken); a failed one goes back (under the request lock) unless
  // a newer request or a cancel came meanwhile.
  DeploymentInfo TakeRequest();
  void PutBackLocked(const DeploymentInfo& info);
  void EnableRequestedDataStreams();
  void CreateControlThread();
  void CloseControlThread();
  void ControlThreadProc();
  void ControlPass(bool& lastRefresh);
  void ConnectedPass(bool& lastRefresh);
  void TraceFault(const char* what);
  // Waits for the wake event (auto-reset) or the stop, at most `ms`.
  void WaitForWake(int ms);
  void ResetWake();
  void DebugTrace(const wchar_t* text);
  void Dispatch(const std::uint8_t* datagram, std::size_t size);
  void DatagramDone();

  Settings m_settings;
  std::unique_ptr<rest::Client> m_rest;
  std::unique_ptr<McLib::DataTypeSpecLoader> m_loader;
  std::unique_ptr<McLib::ComponentFactory> m_factory;
  std::unique_ptr<McLib::UdpDataStreams> m_dataStreams;
  std::unique_ptr<McLib::UdpInputStreams> m_inputStreams;
  std::unique_ptr<UdpDataReceiver> m_receiver;
  std::unique_ptr<UdpDataSender> m_sender;

  std::mutex m_requestLock;
  DeploymentInfo m_request;
  std::uint64_t m_requestSerial = 0; // counts requests, so a put-back never replaces a newer one

  std::mutex m_streamRequestLock;
  std::map<std::string, std::int32_t> m_requestedStreams;
  // The output data streams' own state is changed by the control thread and by
  // DisableDataStream's caller; this lock takes them in turn.
  std::mutex m_dataStreamsLock;
  std::mutex m_inputStreamLock;

  std::atomic<State> m_state{Initiating};
  // While the control thread runs, every StatusUpdated is raised on it: a request leaves its
  // notice to that thread's next pass.
  std::atomic<bool> m_controlRunning{false};
  std::atomic<bool> m_statusAsked{false};
  std::atomic<std::uint64_t> m_handledDatagrams{0};
  std::atomic<bool> m_stop{false};
  std::thread m_controlThread;

  std::mutex m_parameterLock; // the address and REST port
  std::string m_address;
  std::uint16_t m_restPort = 1100;

  std::mutex m_wakeLock;
  std::condition_variable m_wakeChanged;
  bool m_wake = false;

  std::mutex m_traceLock;
  std::function<void(const std::wstring&)> m_trace;

  std::unique_ptr<IFileTransfer> m_fileTransfer;
};

} // namespace mc
