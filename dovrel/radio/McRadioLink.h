// The part that the control box's radio records share: the binding to the radio's component of
// the machine-control runtime and the feed of the correction bytes that the component publishes
// on its port "correctionsOutput" into the GNSS receiver's correction tunnel.
//
// Threads: every operation but the port handler runs on the UI thread. The handler runs on the
// runtime client's port-data thread; the only member both threads touch is the remembered
// receiver, which is atomic. Records that arrive before a receiver is remembered are dropped.
#pragma once

#include "dovrel/vendrak/HandlerGuard.h"

#include <boost/signals2/connection.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CGPS;
class CGNSSRadio;

namespace Json {
class Value;
}

namespace McLib {
class Component;
class OutputPort;
} // namespace McLib

namespace mc {

class DeploymentManager;

class RadioComponentLink {
public:
  // The correction buffer: a record announcing more bytes than this forwards nothing, since a
  // frame cut short would corrupt the receiver's correction stream.
  static constexpr int kCorrectionBufferSize = 640;

  explicit RadioComponentLink(std::string componentName);
  ~RadioComponentLink();
  RadioComponentLink(const RadioComponentLink&) = delete;
  RadioComponentLink& operator=(const RadioComponentLink&) = delete;

  // The manager asked for the component (the process's manager unless one is set, e.g. a test's).
  void SetDeploymentManager(DeploymentManager* manager) { m_manager = manager; }
  DeploymentManager& Manager();

  const std::string& ComponentName() const { return m_name; }
  // Binds the component once the deployment holds it; true when it is bound and Running.
  bool Connect();
  // The bound component (empty until `Connect` found it).
  McLib::Component* Component() const { return m_component.get(); }

  // Calls `operation` of the component with an empty object; false without a component or when
  // the call fails or its reply is not JSON.
  bool Ask(const char* operation, Json::Value& reply);

  // Opens the feed's source: `Connect` (false when it fails), `refresh` (its result not looked
  // at), then `ListenToCorrections`.
  bool Open(const std::function<bool()>& refresh);

  // Connects the handler to "correctionsOutput" (replacing an earlier connection) and asks the
  // manager to stream that port here. False without a component.
  bool ListenToCorrections();

  // Starts the feed of `radio` into `receiver`: a null receiver fails; else `link` is set, `open`
  // binds and listens, and the receiver is remembered before its tunnel is enabled with the
  // radio's port, baud rate and correction type (whose answer is the result).
  bool StartFeed(const CGNSSRadio& radio, CGPS* receiver, bool& link, const std::function<bool()>& open);

  void SetReceiver(CGPS* receiver) { m_receiver.store(receiver); }
  CGPS* Receiver() const { return m_receiver.load(); }

  // Reads the latest record of `port` and sends its correction bytes to the remembered receiver
  // and to its auxiliary receiver when that shares corrections with it.
  void Forward(McLib::OutputPort& port);

private:
  std::string m_name;
  DeploymentManager* m_manager = nullptr;
  std::atomic<CGPS*> m_receiver{nullptr};
  std::shared_ptr<McLib::Component> m_component;
  // The handler runs on the manager's receiver thread; the destructor waits for a running one.
  vendrak::HandlerGuard m_handler;
  // Last: destroyed first, so the handler is gone before the component reference is released.
  boost::signals2::scoped_connection m_connection;
};

} // namespace mc
