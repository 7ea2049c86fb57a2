// The proxy of one component of the control box's runtime: its description, run state, properties
// and status as last seen, the property changes not yet saved, and the data ports it owns. Every
// request goes through the shared REST client and none is made under a lock: requests run first,
// their replies are stored under the proxy's mutex afterwards. Lock order: the factory's mutex,
// then `mutex`, then `portsMutex`.
#pragma once

#include "runtime_client/ComponentInfo.h"
#include "runtime_client/DataPorts.h"
#include "runtime_client/JsonPath.h"

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

namespace rest {
class IClient;
}

namespace McLib {

enum class ComponentState : std::int32_t {
  Unknown = 0,
  Unavailable = 1,
  Init = 2,
  PreOperational = 3,
  FatalError = 4,
  Exception = 5,
  Stopped = 6,
  Running = 7,
  RunTimeError = 8,
};

// Resources of one component, relative to the runtime's base URL; names are inserted as they are.
std::string ComponentPath(const std::string& name);
std::string PropertiesPath(const std::string& name);
std::string StatusPath(const std::string& name);
std::string StatePath(const std::string& name);
std::string CallPath(const std::string& name, const std::string& operation);

class Component {
public:
  Component(const std::string& name, rest::IClient* client);
  Component(const ComponentInfo& info, rest::IClient* client);
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // The last known run state, read without the lock.
  ComponentState State() const { return m_state.load(); }
  // The run state of a state text; any other text (the empty one included) is Unavailable.
  static ComponentState StateFromName(const std::string& name);
  // A state read by a request of `statusTicket` (0: as of now), kept unless the held state is
  // newer: read by a request begun later, or made after this one was sent (see NextStatusTicket).
  void SetStateFromName(const std::string& name, std::uint64_t statusTicket = 0);
  // Decided here, as of now.
  void SetUnavailable();
  void SetUnknown();
  // Asks the runtime for a run state; the runtime's answer (or Unavailable) becomes the state, as
  // of the answer: a read sent before it comes back is not taken over it.
  void RequestState(const std::string& state);
  void Start() { RequestState("Running"); }
  void Stop() { RequestState("Stopped"); }

  // Reads the full description (404: Unavailable and not loaded).
  bool Load();
  // A description in the runtime's shape: an object whose properties, "system" and ports are
  // objects (or absent) and whose type, connection and port kinds are texts (or absent).
  static bool IsDescription(const Json::Value& description);
  // Takes a description; false (nothing changed) for one not in the runtime's shape. With the
  // properties' epoch read before the description was asked for, properties a save stored since
  // are kept: the description was read before the save and is older than its answer.
  // The description's status and state are each taken unless an answer to a request begun later
  // is held already (`statusTicket`, see NextStatusTicket; 0: the description is as of now).
  bool Update(const Json::Value& description, std::uint64_t propertiesEpochAsked = kAnyEpoch,
              std::uint64_t statusTicket = 0);
  static constexpr std::uint64_t kAnyEpoch = ~std::uint64_t{0};
  // Counts the saves whose answer replaced the loaded properties.
  std::uint64_t PropertiesEpoch() const;
  // Orders the answers that carry a status or a run state: a request takes its ticket before it
  // is sent, and its answer replaces the held status (or state) only when no request begun later
  // has been answered first, so that an older answer arriving last never undoes a newer one. A
  // state that a state request made, or that is decided here, takes its ticket when it is held.
  // Tickets rise across the process and are never 0.
  static std::uint64_t NextStatusTicket();
  // Asks for the status; true when the runtime answered with one.
  bool RefreshStatus();
  // A status read by a request of `statusTicket` (0: as of now).
  void SetStatus(const Json::Value& status, std::uint64_t statusTicket = 0);
  Json::Value GetStatus() const;

  // The runtime's and the deployment's view of this component (empty records: it has none).
  void SetAvailableInfo(const ComponentInfo& info);
  void SetDeployedInfo(const ComponentInfo& info);

  std::string Name() const;
  std::string Type() const;
  std::string Connection() const;
  bool IsLoaded() const;

  // Properties by path; none of these contacts the runtime. Missing paths throw
  // std::out_of_range "Property not found <path>".
  Json::Value GetPropertyValue(const std::string& path) const;
  void SetPropertyValue(const std::string& path, const Json::Value& value);
  // T: int, unsigned, std::int64_t, std::uint64_t, float, double, bool, std::string.
  template <class T> T GetProperty(const std::string& path) const
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    return FromJson<T>(FindProperty(path));
  }
  template <class T> T GetPropertyOrDefault(const std::string& path, const T& fallback) const
  {
    try {
      return GetProperty<T>(path);
    } catch (const std::out_of_range&) {
      return fallback;
    }
  }
  template <class T> void SetProperty(const std::string& path, const T& value)
  {
    SetPropertyValue(path, ToJson<T>(value));
  }
  bool HasPendingProperties() const;
  void ClearPendingProperties();
  // Sends the pending changes in one request; the reply replaces the loaded properties.
  bool SaveProperties();

  bool CallOperation(const std::string& operation, const Json::Value& arguments);
  bool CallOperationWithResult(const std::string& operation, const Json::Value& arguments,
                               Json::Value& result);

  // The port of that name, created on first request; owned by the proxy, never null.
  McLib::OutputPort* OutputPort(const std::string& name);
  McLib::InputPort* InputPort(const std::string& name);

private:
  friend class ComponentLock;

  // The value at `path` in the pending changes, else in the loaded properties (under the mutex).
  const Json::Value& FindProperty(const std::string& path) const;
  // Emptied as a refresh finds the component gone: objects and arrays lose their members.
  static void Empty(Json::Value& value);
  // Holds `status` unless the held one answers a request begun later (under the mutex).
  void TakeStatusLocked(const Json::Value& status, std::uint64_t statusTicket);
  // The same for the run state; 0: as of now.
  void TakeStateLocked(ComponentState state, std::uint64_t statusTicket);

  rest::IClient* m_client;
  bool m_loaded = false;
  std::string m_name;
  std::string m_type;
  std::string m_connection;
  std::atomic<ComponentState> m_state;
  Json::Value m_properties;
  std::uint64_t m_propertiesEpoch = 0;
  Json::Value m_pendingProperties;
  Json::Value m_status;
  std::uint64_t m_statusTicket = 0; // the ticket of the request whose answer m_status is
  std::uint64_t m_stateTicket = 0;  // the same for m_state
  mutable std::mutex m_mutex;
  std::mutex m_portsMutex;
  std::map<std::string, std::unique_ptr<McLib::OutputPort>> m_outputPorts;
  std::map<std::string, std::unique_ptr<McLib::InputPort>> m_inputPorts;
};

// Holds a proxy's mutex, for reading its status or properties in place; no locking member of
// the same proxy may be called meanwhile.
class ComponentLock {
public:
  explicit ComponentLock(const Component& component) : m_component(component), m_hold(component.m_mutex) {}
  const Json::Value& Status() const { return m_component.m_status; }
  const Json::Value& Properties() const { return m_component.m_properties; }

private:
  const Component& m_component;
  std::lock_guard<std::mutex> m_hold;
};

} // namespace McLib
