/*
 * Mirrors one component of a REST server: its properties, status, state and ports are kept locally
 * and renewed from the server's answers. Edits gather in m_pendingProperties, show in property
 * reads at once and go out with SaveProperties. Answers may arrive out of order, so a ticket is
 * drawn before a read is sent, and an answer older than the stored value is dropped; an epoch
 * protects the properties across a save in a similar way. Requests are sent without m_mutex held,
 * while functions ending in Locked need it held. Where both locks are taken, m_mutex comes before
 * m_portsMutex.
 */
#include "runtime_client/Component.h"

#include "runtime_client/Json.h"
#include "runtime_client/RestClient.h"

#include <array>
#include <utility>

namespace McLib {

std::string ComponentPath(const std::string& name)
{
  return "components/" + name;
}

std::string PropertiesPath(const std::string& name)
{
  return ComponentPath(name) + "/properties";
}

std::string StatusPath(const std::string& name)
{
  return ComponentPath(name) + "/status";
}

std::string StatePath(const std::string& name)
{
  return ComponentPath(name) + "/state";
}

std::string CallPath(const std::string& name, const std::string& operation)
{
  return ComponentPath(name) + "/call/" + operation;
}

Component::Component(const std::string& name, rest::IClient* client)
    : m_client(client), m_name(name), m_state(ComponentState::Unknown)
{
}

// An info without a name starts as Unavailable; a named one starts at Init until a state is
// reported.
Component::Component(const ComponentInfo& info, rest::IClient* client)
    : m_client(client), m_name(info.name), m_type(info.type), m_connection(info.connection),
      m_state(info.name.empty() ? ComponentState::Unavailable : ComponentState::Init)
{
}

// Matches the exact spelling, case included. Any other text, the empty one too, gives Unavailable;
// no text gives Unknown.
ComponentState Component::StateFromName(const std::string& name)
{
  static const std::array<std::pair<const char*, ComponentState>, 7> kStates = {{
      {"Init", ComponentState::Init},
      {"PreOperational", ComponentState::PreOperational},
      {"FatalError", ComponentState::FatalError},
      {"Exception", ComponentState::Exception},
      {"Stopped", ComponentState::Stopped},
      {"Running", ComponentState::Running},
      {"RunTimeError", ComponentState::RunTimeError},
  }};
  for (const auto& [text, state] : kStates)
    if (name == text)
      return state;
  return ComponentState::Unavailable;
}

void Component::SetStateFromName(const std::string& name, std::uint64_t statusTicket)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  TakeStateLocked(StateFromName(name), statusTicket);
}

void Component::SetUnavailable()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  // Ticket 0 makes TakeStateLocked draw a fresh number, so answers to reads already under way
  // cannot overwrite this state.
  TakeStateLocked(ComponentState::Unavailable, 0);
}

void Component::SetUnknown()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  TakeStateLocked(ComponentState::Unknown, 0);
}

void Component::RequestState(const std::string& state)
{
  // Name() locks m_mutex, which is not re-entrant, so the path has to be built before the lock
  // below is taken.
  const rest::Response response = m_client->Put(StatePath(Name()), "\"" + state + "\"");
  // The state this request made is as of its answer: a read sent before then may have been
  // answered before the change or after it, and is not taken over it; one sent later is.
  std::lock_guard<std::mutex> hold(m_mutex);
  if (!rest::IsSuccess(response.status)) {
    TakeStateLocked(ComponentState::Unavailable, 0);
    return;
  }
  Json::Value answer;
  // The answer should be a JSON string such as "Running". Anything else is passed on as an empty
  // name and so ends as Unavailable.
  if (!ParseJson(response.body, answer) || !answer.isString())
    answer = Json::Value();
  TakeStateLocked(StateFromName(answer.isString() ? answer.asString() : std::string()), 0);
}

bool Component::Load()
{
  // Both marks are taken before the request is sent. Taken afterwards, they would make an old
  // answer look newer than a save or state change that happened meanwhile.
  const std::uint64_t epoch = PropertiesEpoch();
  const std::uint64_t statusTicket = NextStatusTicket();
  const rest::Response response = m_client->Get(ComponentPath(Name()));
  // A 404 says the component does not exist, so the state and the loaded flag change. Other
  // failures say nothing about it and leave the stored values alone.
  if (response.status == 404) {
    std::lock_guard<std::mutex> hold(m_mutex);
    TakeStateLocked(ComponentState::Unavailable, statusTicket);
    m_loaded = false;
    return false;
  }
  if (!rest::IsSuccess(response.status))
    return false;
  Json::Value description;
  if (ParseJson(response.body, description))
    Update(description, epoch, statusTicket);
  // A body that does not parse or is no description changes nothing, so this is then the flag from
  // before the call.
  return IsLoaded();
}

namespace {

bool TextOrAbsent(const Json::Value& value)
{
  return value.isNull() || value.isString();
}

bool ObjectOrAbsent(const Json::Value& value)
{
  return value.isNull() || value.isObject();
}

} // namespace

// Checks every type that Update relies on before Update stores anything, so a malformed
// description is refused whole and not half applied. Absent members are allowed.
bool Component::IsDescription(const Json::Value& description)
{
  if (!description.isObject())
    return false;
  const Json::Value& properties = description["properties"];
  const Json::Value& system = JsonMember(properties, "system");
  const Json::Value& ports = description["ports"];
  if (!ObjectOrAbsent(properties) || !ObjectOrAbsent(system) || !ObjectOrAbsent(ports) ||
      !TextOrAbsent(JsonMember(system, "type")) || !TextOrAbsent(JsonMember(system, "connection")))
    return false;
  // The object test comes first because jsoncpp does not allow a lookup by key on a number or
  // string.
  for (const Json::Value& port : ports)
    if (!port.isObject() || !TextOrAbsent(port["type"]) || !TextOrAbsent(port["direction"]))
      return false;
  return true;
}

std::uint64_t Component::PropertiesEpoch() const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_propertiesEpoch;
}

bool Component::Update(const Json::Value& description, std::uint64_t propertiesEpochAsked,
                       std::uint64_t statusTicket)
{
  if (!IsDescription(description))
    return false;
  if (statusTicket == 0)
    statusTicket = NextStatusTicket();
  std::lock_guard<std::mutex> hold(m_mutex);
  // A save finished since the request was sent makes the description's properties out of date:
  // asked at epoch 3 with the count now at 4, the stored ones stay. kAnyEpoch skips this check.
  if (propertiesEpochAsked == kAnyEpoch || propertiesEpochAsked == m_propertiesEpoch)
    m_properties = description["properties"];
  TakeStatusLocked(description["status"], statusTicket);
  TakeStateLocked(StateFromName(JsonText(description["state"])), statusTicket);
  // Read from m_properties and not from the description, so that type and connection agree with
  // whichever properties were kept above.
  const Json::Value& system = JsonMember(m_properties, "system");
  m_type = JsonText(JsonMember(system, "type"));
  m_connection = JsonText(JsonMember(system, "connection"));
  const Json::Value& ports = description["ports"];
  for (const std::string& portName : ports.getMemberNames()) {
    const Json::Value& port = ports[portName];
    const std::string type = JsonText(port["type"]);
    // Ports are created on first mention, and any direction other than "input" makes an output
    // port. Ports that the description no longer lists are not removed.
    if (JsonText(port["direction"]) == "input")
      InputPort(portName)->SetTypeName(type);
    else
      OutputPort(portName)->SetTypeName(type);
  }
  m_loaded = true;
  return true;
}

std::uint64_t Component::NextStatusTicket()
{
  static std::atomic<std::uint64_t> last{0};
  // fetch_add returns the value before the addition, so the first ticket is 1 and 0 stays free to
  // mean "draw one now". The counter is shared by all components; relaxed order is enough, since
  // only unique, rising numbers are needed.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void Component::TakeStatusLocked(const Json::Value& status, std::uint64_t statusTicket)
{
  // Status and state keep separate tickets, because a status read renews only the status. An equal
  // ticket is accepted.
  if (statusTicket < m_statusTicket)
    return;
  m_status = status;
  m_statusTicket = statusTicket;
}

void Component::TakeStateLocked(ComponentState state, std::uint64_t statusTicket)
{
  // Drawn while m_mutex is held, so the new number is above the one stored and the state is always
  // taken.
  if (statusTicket == 0)
    statusTicket = NextStatusTicket();
  // If Load draws ticket 5 and SetUnavailable then draws 6, the late answer with 5 is dropped here
  // and the component stays Unavailable.
  if (statusTicket < m_stateTicket)
    return;
  m_state = state;
  m_stateTicket = statusTicket;
}

bool Component::RefreshStatus()
{
  const std::uint64_t statusTicket = NextStatusTicket();
  const rest::Response response = m_client->Get(StatusPath(Name()));
  if (!rest::IsSuccess(response.status))
    return false;
  Json::Value status;
  if (!ParseJson(response.body, status))
    return false;
  std::lock_guard<std::mutex> hold(m_mutex);
  TakeStatusLocked(status, statusTicket);
  return true;
}

void Component::SetStatus(const Json::Value& status, std::uint64_t statusTicket)
{
  if (statusTicket == 0)
    statusTicket = NextStatusTicket();
  std::lock_guard<std::mutex> hold(m_mutex);
  TakeStatusLocked(status, statusTicket);
}

Json::Value Component::GetStatus() const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_status;
}

// Keeps an object an object and an array an array, only without members. Other kinds become null,
// as jsoncpp's clear() does not accept them.
void Component::Empty(Json::Value& value)
{
  if (value.isObject() || value.isArray())
    value.clear();
  else
    value = Json::Value();
}

void Component::SetAvailableInfo(const ComponentInfo& info)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  // Another name means another component on the server, so what was loaded for the old one is
  // emptied.
  if (info.name != m_name) {
    Empty(m_properties);
    Empty(m_status);
    m_loaded = false;
  }
  if (!info.name.empty()) {
    m_name = info.name;
    // Relies on the order of the enum: a state at Init or above is kept, so a repeated listing
    // does not reset a running component.
    if (m_state.load() < ComponentState::Init)
      TakeStateLocked(ComponentState::Init, 0);
  } else {
    TakeStateLocked(ComponentState::Unavailable, 0);
  }
  // Unsaved edits are dropped when the type or connection changes; a change of name alone keeps
  // them.
  if (info.type != m_type || info.connection != m_connection) {
    m_type = info.type;
    m_connection = info.connection;
    m_pendingProperties = Json::Value();
  }
}

void Component::SetDeployedInfo(const ComponentInfo& info)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  // Unlike SetAvailableInfo, this never changes m_name or the loaded properties. With an unchanged
  // type and connection and a name present, it does nothing.
  if (info.type != m_type || info.connection != m_connection) {
    m_type = info.type;
    m_connection = info.connection;
    m_pendingProperties = Json::Value();
    TakeStateLocked(ComponentState::Unknown, 0);
  }
  // Runs after the check above, so for an empty name Unavailable replaces Unknown: its ticket is
  // drawn later.
  if (info.name.empty()) {
    TakeStateLocked(ComponentState::Unavailable, 0);
    m_pendingProperties = Json::Value();
  }
}

std::string Component::Name() const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_name;
}

std::string Component::Type() const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_type;
}

std::string Component::Connection() const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_connection;
}

bool Component::IsLoaded() const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_loaded;
}

// Takes no lock and returns a reference into the stored documents, good only until they change. A
// pending value hides the loaded one entirely, whereas GetPropertyValue merges the two.
const Json::Value& Component::FindProperty(const std::string& path) const
{
  bool found = false;
  if (!m_pendingProperties.isNull()) {
    const Json::Value& pending = FindJsonPath(m_pendingProperties, path, found);
    if (found)
      return pending;
  }
  const Json::Value& loaded = FindJsonPath(m_properties, path, found);
  if (!found)
    throw std::out_of_range("Property not found " + path);
  return loaded;
}

Json::Value Component::GetPropertyValue(const std::string& path) const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  bool inPending = false;
  bool inLoaded = false;
  const Json::Value& pending = m_pendingProperties.isNull()
                                   ? Json::Value::nullSingleton()
                                   : FindJsonPath(m_pendingProperties, path, inPending);
  const Json::Value& loaded = FindJsonPath(m_properties, path, inLoaded);
  if (!inPending && !inLoaded)
    throw std::out_of_range("Property not found " + path);
  if (!inPending)
    return loaded;
  if (!inLoaded)
    return pending;
  // The merge works on a copy, so reading a partly edited object leaves both stored documents as
  // they are.
  Json::Value merged = loaded;
  MergeJson(merged, pending);
  return merged;
}

void Component::SetPropertyValue(const std::string& path, const Json::Value& value)
{
  std::lock_guard<std::mutex> hold(m_mutex);
  MakeJsonPath(m_pendingProperties, path) = value;
}

bool Component::HasPendingProperties() const
{
  std::lock_guard<std::mutex> hold(m_mutex);
  // Null is the mark for "nothing pending", which is why clearing assigns a null value and not an
  // empty object.
  return !m_pendingProperties.isNull();
}

void Component::ClearPendingProperties()
{
  std::lock_guard<std::mutex> hold(m_mutex);
  m_pendingProperties = Json::Value();
}

bool Component::SaveProperties()
{
  Json::Value sent;
  std::string name;
  {
    // Name and edits are copied under one lock, so they belong together, and the lock is free
    // during the request. The copy also serves to detect later edits.
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_pendingProperties.isNull())
      return true;
    sent = m_pendingProperties;
    name = m_name;
  }
  const rest::Response response = m_client->Put(PropertiesPath(name), StyledJson(sent));
  if (!rest::IsSuccess(response.status))
    return false;
  std::lock_guard<std::mutex> hold(m_mutex);
  Json::Value properties;
  // The server's answer, not the sent edits, becomes the loaded properties. If it cannot be
  // parsed, the edits stay pending and the call reports failure.
  if (!ParseJson(response.body, properties))
    return false;
  m_properties = std::move(properties);
  // Makes Update pass over the properties of any description requested before this point.
  ++m_propertiesEpoch;
  // A change made while the request was under way was not in its body: the pending changes
  // then stay, and the next save sends them.
  if (m_pendingProperties == sent)
    m_pendingProperties = Json::Value();
  return true;
}

bool Component::CallOperation(const std::string& operation, const Json::Value& arguments)
{
  return rest::IsSuccess(m_client->Post(CallPath(Name(), operation), StyledJson(arguments)).status);
}

// result is written only on success. False can also mean that the server accepted the call but its
// answer was not valid JSON.
bool Component::CallOperationWithResult(const std::string& operation, const Json::Value& arguments,
                                        Json::Value& result)
{
  const rest::Response response = m_client->Post(CallPath(Name(), operation), StyledJson(arguments));
  if (!rest::IsSuccess(response.status))
    return false;
  Json::Value parsed;
  if (!ParseJson(response.body, parsed))
    return false;
  result = std::move(parsed);
  return true;
}

McLib::OutputPort* Component::OutputPort(const std::string& name)
{
  std::lock_guard<std::mutex> hold(m_portsMutex);
  // The lookup adds an empty slot for a new name, filled just below. The map owns the port, and
  // later calls with the same name return the same pointer.
  auto& port = m_outputPorts[name];
  if (!port)
    port = std::make_unique<McLib::OutputPort>(name);
  return port.get();
}

// Input and output ports live in separate maps, so one name can stand for a port of each kind.
McLib::InputPort* Component::InputPort(const std::string& name)
{
  std::lock_guard<std::mutex> hold(m_portsMutex);
  auto& port = m_inputPorts[name];
  if (!port)
    port = std::make_unique<McLib::InputPort>(name);
  return port.get();
}

} // namespace McLib
