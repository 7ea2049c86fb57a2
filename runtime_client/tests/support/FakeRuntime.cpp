/*
 * Answers the REST requests of a client from an in-memory model and exchanges CRC-checked records
 * with it over loopback UDP. A request enters Handle on a thread of the HTTP peer; a scripted
 * answer wins, otherwise Route picks a handler by the first path segment. Tests set up and read
 * the same model through the public methods, so m_lock guards it. Handle keeps that lock until the
 * answer is built, so Route and the methods below it must not take it again. Input packets take a
 * separate path: Receive runs on its own thread until the destructor wakes it through a pipe.
 */
#include "runtime_client/tests/support/FakeRuntime.h"
#include "runtime_client/tests/support/LoopbackUdp.h"

#include "runtime_client/Json.h"
#include "runtime_client/JsonPath.h"
#include "runtime_client/PortPacket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace rctest {

namespace {

// Empty segments are dropped, so "a//b/" gives {"a", "b"} and an empty path gives no segments,
// which Route answers with 404.
std::vector<std::string> Split(const std::string& path)
{
  std::vector<std::string> parts;
  std::stringstream in(path);
  std::string part;
  while (std::getline(in, part, '/'))
    if (!part.empty())
      parts.push_back(part);
  return parts;
}

HttpReply Json200(const Json::Value& value)
{
  return HttpReply{200, McLib::StyledJson(value)};
}

HttpReply NotFound()
{
  return HttpReply{404, "not found"};
}

// The body is an empty object, so a client that parses it still finds valid JSON.
const HttpReply kOk{200, "{}"};

// The rest of a path from segment `from`, joined again (names may hold "/"-free dots and dashes).
std::string Tail(const std::vector<std::string>& path, std::size_t from)
{
  std::string tail;
  // With {"udp_data", "s", "ports", "arm.pos"} and `from` 3 this gives "arm.pos". A `from` past
  // the end gives an empty string, by which Components recognises the bare component path.
  for (std::size_t i = from; i < path.size(); ++i)
    tail += (i > from ? "/" : "") + path[i];
  return tail;
}

} // namespace

// m_http is declared last, so the model and its lock exist before a request can reach Handle.
FakeRuntime::FakeRuntime() : m_http([this](const HttpRequest& request) { return Handle(request); })
{
  m_udp = OpenLoopbackUdp(m_udpPort);
  // Without a socket the pipe is not created and m_wake stays at -1; in either failure the
  // receiver is not started. The destructor tests both.
  if (m_udp < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0)
    return;
  m_receiver = std::thread([this] { Receive(); });
}

FakeRuntime::~FakeRuntime()
{
  // Stopping joins the HTTP threads, so no Handle call is running while the rest is torn down. The
  // later Stop in the destructor of m_http then finds nothing left to join.
  m_http.Stop();
  if (m_receiver.joinable()) {
    // The value of the byte does not matter; a readable pipe is what ends Receive.
    char b = 0;
    (void)!::write(m_wake[1], &b, 1);
    // The thread polls both descriptors, so they may be closed only after it has ended.
    m_receiver.join();
  }
  ::close(m_udp);
  if (m_wake[0] >= 0) {
    ::close(m_wake[0]);
    ::close(m_wake[1]);
  }
}

void FakeRuntime::Script(const std::string& method, const std::string& path, HttpReply reply, int times)
{
  std::lock_guard<std::mutex> hold(m_lock);
  // A second script for the same method and path replaces the first together with its remaining
  // count. The path must be given without its leading slash, as Handle looks it up.
  m_scripts[{method, path}] = Scripted{std::move(reply), times};
}

void FakeRuntime::ClearScripts()
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_scripts.clear();
}

std::vector<HttpRequest> FakeRuntime::RequestsOf(const std::string& method) const
{
  std::vector<HttpRequest> found;
  for (HttpRequest& r : m_http.Requests())
    if (r.method == method) {
      // Requests() returned copies, so removing the leading slash here leaves the recorded
      // requests as they were.
      r.target.erase(0, 1);
      found.push_back(std::move(r));
    }
  return found;
}

// Adding a name that exists overwrites its type, connection, state, ports and status, but keeps
// its properties outside "system".
void FakeRuntime::AddComponent(const std::string& name, const std::string& type,
                               const std::string& connection, const std::map<std::string, PortInfo>& ports,
                               const std::string& state)
{
  std::lock_guard<std::mutex> hold(m_lock);
  ComponentModel& c = m_components[name];
  c.type = type;
  c.connection = connection;
  c.state = state;
  c.properties["system"]["type"] = type;
  c.properties["system"]["connection"] = connection;
  c.status = Json::Value(Json::objectValue);
  c.ports = ports;
}

// Takes effect for components created afterwards by Deploy or a POST; existing ones keep the ports
// they have, and AddComponent uses its own argument instead.
void FakeRuntime::DeclarePorts(const std::string& type, const std::map<std::string, PortInfo>& ports)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_typePorts[type] = ports;
}

// Call it after AddComponent, which resets the status to an empty object. A name not yet in the
// model gets an entry that holds just this status.
void FakeRuntime::SetComponentStatus(const std::string& name, const Json::Value& status)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_components[name].status = status;
}

// An unknown name gives a null value.
Json::Value FakeRuntime::ComponentProperties(const std::string& name) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  const auto found = m_components.find(name);
  return found == m_components.end() ? Json::Value() : found->second.properties;
}

bool FakeRuntime::HasComponent(const std::string& name) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_components.count(name) > 0;
}

void FakeRuntime::SetDataSpec(const std::string& type, const std::string& text)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_dataSpecs[type] = text;
}

void FakeRuntime::SetTemplate(const std::string& name, const Json::Value& deployment)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_templates[name] = deployment;
}

void FakeRuntime::SetComponentTypes(const Json::Value& types)
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_componentTypes = types;
}

Json::Value FakeRuntime::Deployment() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_deployment;
}

// Scripts, templates, declared ports, data specifications, component types, recorded requests,
// received records and packet counts survive. Data ids start at 1 again, so ids handed out earlier
// can come back for other ports.
void FakeRuntime::Restart()
{
  std::lock_guard<std::mutex> hold(m_lock);
  m_components.clear();
  m_deployment = Json::Value();
  m_connections.clear();
  m_peers.clear();
  m_udpStreams.clear();
  m_udpClients.clear();
  m_nextDataId = 1;
}

std::map<std::string, Json::Value> FakeRuntime::StreamPorts(const std::string& stream) const
{
  std::lock_guard<std::mutex> hold(m_lock);
  const auto found = m_udpStreams.find(stream);
  return found == m_udpStreams.end() ? std::map<std::string, Json::Value>() : found->second.ports;
}

// Records of 8 bytes or fewer have no data id byte and are found under key -1.
std::map<int, std::vector<FakeRuntime::Bytes>> FakeRuntime::ReceivedRecords() const
{
  std::lock_guard<std::mutex> hold(m_lock);
  return m_received;
}

bool FakeRuntime::SendRecord(const std::string& stream, const std::string& port, Bytes record)
{
  int destination = 0;
  int dataId = 0;
  {
    // The lock covers just the lookup; the frame is built and sent without it, so HTTP requests
    // are not held up.
    std::lock_guard<std::mutex> hold(m_lock);
    const auto s = m_udpStreams.find(stream);
    // A destination of 0 means that none was set. Testing count() first keeps the operator[] below
    // from adding a port to the stream.
    if (s == m_udpStreams.end() || !s->second.ports.count(port) || !s->second.destination)
      return false;
    destination = s->second.destination;
    dataId = s->second.ports[port]["data_id"].asInt();
  }
  // The id takes a single byte, so values up to 255 arrive unchanged. A record of 8 bytes or fewer
  // is sent as it is.
  if (record.size() > 8)
    record[8] = static_cast<unsigned char>(dataId);
  // Two sync bytes, two zero bytes, then the record length with its low byte first: 300 bytes give
  // 0x2C, 0x01. The length excludes header and CRC.
  Bytes frame = {McLib::kPacketSync,
                 McLib::kPacketSync,
                 0,
                 0,
                 static_cast<unsigned char>(record.size() & 0xFF),
                 static_cast<unsigned char>(record.size() >> 8)};
  frame.insert(frame.end(), record.begin(), record.end());
  // The CRC leaves out the two sync bytes but covers the zero bytes, the length and the record. It
  // follows the record low byte first, as Receive expects it.
  const std::uint16_t crc = McLib::Crc16Xmodem(frame.data() + 2, frame.size() - 2);
  frame.push_back(static_cast<unsigned char>(crc & 0xFF));
  frame.push_back(static_cast<unsigned char>(crc >> 8));
  return SendLoopbackUdp(destination, frame.data(), frame.size(), m_udp);
}

void FakeRuntime::Receive()
{
  // Larger than any UDP payload, so a datagram is not cut off and its size can be compared with
  // its length field.
  std::vector<unsigned char> datagram(70000);
  for (;;) {
    // There is no timeout; the wake pipe is what ends the wait when the runtime is destroyed.
    pollfd fds[2] = {{m_udp, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0)
      continue;
    // Tested before the socket, so a steady stream of packets cannot delay the end of the thread.
    if (fds[1].revents & POLLIN)
      return;
    const ssize_t n = ::recv(m_udp, datagram.data(), datagram.size(), 0);
    if (n < 0)
      continue;
    const std::size_t size = static_cast<std::size_t>(n);
    // The size is tested first so that the header bytes read after it exist. The length field must
    // match the datagram exactly; extra or missing bytes make the packet bad.
    const bool framed = size >= McLib::kPacketOverhead && datagram[0] == McLib::kPacketSync &&
                        datagram[1] == McLib::kPacketSync && datagram[2] == 0 && datagram[3] == 0 &&
                        (datagram[4] | datagram[5] << 8) == static_cast<int>(size - McLib::kPacketOverhead);
    // Of the whole size, 4 bytes are left out: two sync bytes in front and the two CRC bytes at
    // the end.
    const std::uint16_t crc = framed ? McLib::Crc16Xmodem(datagram.data() + 2, size - 4) : 0;
    if (!framed || datagram[size - 2] != (crc & 0xFF) || datagram[size - 1] != (crc >> 8)) {
      ++m_badPackets;
      continue;
    }
    Bytes record(datagram.begin() + McLib::kPacketHeaderSize, datagram.begin() + static_cast<long>(size - 2));
    // Byte 8 is the same place where SendRecord writes the id.
    const int dataId = record.size() > 8 ? record[8] : -1;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_received[dataId].push_back(std::move(record));
    }
    // Counted after the record is stored, so a test that waits for ReceivedPackets() to rise then
    // finds the record in ReceivedRecords().
    ++m_goodPackets;
  }
}

HttpReply FakeRuntime::Handle(const HttpRequest& request)
{
  // Without the leading slash the path has the form that Script uses as its key.
  const std::string path = request.target.substr(1);
  std::lock_guard<std::mutex> hold(m_lock);
  const auto scripted = m_scripts.find({request.method, path});
  if (scripted != m_scripts.end()) {
    // Copied, because the erase below destroys the script that holds it.
    const HttpReply reply = scripted->second.reply;
    // A script for 2 requests counts 2, 1, 0 and is erased with the second answer, so the third
    // request reaches Route. One set with 0 skips the countdown and stays until it is replaced or
    // cleared.
    if (scripted->second.remaining > 0 && --scripted->second.remaining == 0)
      m_scripts.erase(scripted);
    return reply;
  }
  return Route(request.method, Split(path), request.body);
}

// The body is parsed before the path is looked at, so malformed JSON gets 400 even on an unknown
// path. An empty body is passed on as null.
HttpReply FakeRuntime::Route(const std::string& method, const std::vector<std::string>& path,
                             const std::string& text)
{
  Json::Value body;
  if (!text.empty() && !McLib::ParseJson(text, body))
    return HttpReply{400, "body is no JSON"};
  if (path.empty())
    return NotFound();
  const std::string& head = path[0];
  if (head == "components" || head == "all_components")
    return Components(method, path, body);
  if (head == "deployment")
    return Deployments(method, path, body);
  if (head == "connections" || head == "all_connections")
    return Connections(method, path, body);
  if (head == "peers")
    return Peers(method, path);
  if (head == "udp_data")
    return UdpData(method, path, body);
  if (head == "udp_client")
    return UdpClient(method, path, body);
  if (head == "data_spec" && path.size() == 2 && m_dataSpecs.count(path[1]))
    return HttpReply{200, m_dataSpecs[path[1]]};
  if (head == "component_types" && method == "GET") {
    if (path.size() == 1)
      return Json200(m_componentTypes);
    // Longer paths ask which components offer an output of the type in the fourth segment. There
    // is one entry per matching port, so a type can appear repeatedly; a path of another length
    // gives an empty array.
    Json::Value offering(Json::arrayValue);
    for (const auto& [name, c] : m_components)
      for (const auto& [port, info] : c.ports)
        if (!info.input && path.size() == 4 && info.type == path[3])
          offering.append(Json::Value(Json::objectValue))["type"] = c.type;
    return Json200(offering);
  }
  return NotFound();
}

// The name must exist, since at() throws otherwise; callers pass names they have just found or
// created.
Json::Value FakeRuntime::Description(const std::string& name) const
{
  const ComponentModel& c = m_components.at(name);
  Json::Value d;
  d["properties"] = c.properties;
  d["status"] = c.status;
  d["state"] = c.state;
  // Set beforehand so that a component without ports shows an empty object and not a missing
  // member.
  d["ports"] = Json::Value(Json::objectValue);
  for (const auto& [port, info] : c.ports) {
    d["ports"][port]["type"] = info.type;
    d["ports"][port]["direction"] = info.input ? "input" : "output";
  }
  return d;
}

HttpReply FakeRuntime::Components(const std::string& method, const std::vector<std::string>& path,
                                  const Json::Value& body)
{
  if (path[0] == "all_components") {
    Json::Value all(Json::objectValue);
    for (const auto& [name, c] : m_components) {
      const std::string what = path.size() > 1 ? path[1] : std::string();
      // "status" or "state" as second segment narrows each value to that part; any other or no
      // segment gives full descriptions.
      all[name] = what == "status" ? c.status : what == "state" ? Json::Value(c.state) : Description(name);
    }
    return Json200(all);
  }
  if (path.size() == 1) {
    if (method == "DELETE") {
      m_components.clear();
      return kOk;
    }
    if (method != "POST")
      return NotFound();
    const std::string name = body["name"].asString();
    // Posting an existing name reuses its entry: status and the properties outside "system" are
    // kept.
    ComponentModel& c = m_components[name];
    c.type = body["type"].asString();
    c.connection = body["connection"].asString();
    // A component created by request waits in "Init" until a PUT changes its state, whereas Deploy
    // brings components up "Running".
    c.state = "Init";
    // A type without declared ports gives a component without ports.
    c.ports = m_typePorts[c.type];
    c.properties["system"]["type"] = c.type;
    c.properties["system"]["connection"] = c.connection;
    return Json200(Description(name));
  }
  const auto found = m_components.find(path[1]);
  if (found == m_components.end())
    return NotFound();
  ComponentModel& c = found->second;
  const std::string what = Tail(path, 2);
  if (what.empty() && method == "GET")
    return Json200(Description(path[1]));
  if (what.empty() && method == "DELETE") {
    // This ends the life of `c` as well, so nothing may use it afterwards.
    m_components.erase(found);
    return kOk;
  }
  if (what == "status" && method == "GET")
    return Json200(c.status);
  if (what == "properties" && method == "PUT") {
    McLib::MergeJson(c.properties, body);
    // The reply holds the properties as they stand after the merge, not just the part that was
    // sent.
    return Json200(c.properties);
  }
  if (what == "state" && method == "PUT") {
    // A body that is no JSON string becomes an empty state and is refused below.
    const std::string state = body.isString() ? body.asString() : std::string();
    if (state != "Running" && state != "Stopped")
      return HttpReply{400, "unknown state"};
    c.state = state;
    return Json200(Json::Value(state));
  }
  // An operation answers with its own arguments; its name, the fourth segment, is not checked.
  if (path.size() == 4 && path[2] == "call" && method == "POST")
    return Json200(body);
  return NotFound();
}

// Replaces components, connections and peers as a whole: a section missing from the deployment
// leaves that part empty. UDP streams and clients are untouched. The caller holds m_lock.
void FakeRuntime::Deploy(const Json::Value& deployment)
{
  m_deployment = deployment;
  m_components.clear();
  const Json::Value& components = deployment["components"];
  for (const std::string& name : components.getMemberNames()) {
    const Json::Value& entry = components[name];
    ComponentModel& c = m_components[name];
    c.type = entry["type"].asString();
    c.connection = entry["connection"].asString();
    c.state = "Running";
    c.properties = entry.isMember("properties") ? entry["properties"] : Json::Value(Json::objectValue);
    // Written after the properties were taken over, so the type and connection of the entry win
    // over a "system" section of its own.
    c.properties["system"]["type"] = c.type;
    c.properties["system"]["connection"] = c.connection;
    c.status = Json::Value(Json::objectValue);
    c.ports = m_typePorts[c.type];
  }
  m_connections.clear();
  for (const Json::Value& connection : deployment["connections"])
    m_connections.push_back(connection);
  m_peers.clear();
  for (const Json::Value& peer : deployment["peers"])
    m_peers.push_back(peer.asString());
}

HttpReply FakeRuntime::Deployments(const std::string& method, const std::vector<std::string>& path,
                                   const Json::Value& body)
{
  // Null stands for no deployment, the state at the start and after Restart.
  if (path.size() == 1 && method == "GET")
    return m_deployment.isNull() ? NotFound() : Json200(m_deployment);
  if (path.size() == 1 && method == "POST") {
    Deploy(body);
    return kOk;
  }
  if (path.size() == 3 && m_templates.count(path[2])) {
    if (path[1] == "templates" && method == "GET")
      return Json200(m_templates[path[2]]);
    if (path[1] == "from_template" && method == "POST") {
      // Merged into a copy, so the template stays the same for the next request.
      Json::Value deployment = m_templates[path[2]];
      McLib::MergeJson(deployment, body);
      Deploy(deployment);
      return kOk;
    }
  }
  return NotFound();
}

HttpReply FakeRuntime::Connections(const std::string& method, const std::vector<std::string>& path,
                                   const Json::Value& body)
{
  if (path[0] == "all_connections" && method == "GET") {
    Json::Value all(Json::arrayValue);
    for (const Json::Value& c : m_connections)
      all.append(c);
    return Json200(all);
  }
  if (path.size() == 1 && method == "POST") {
    m_connections.push_back(body);
    return Json200(body);
  }
  if (path.size() == 1 && method == "DELETE") {
    m_connections.clear();
    return kOk;
  }
  if (path.size() == 2 && method == "DELETE") {
    const auto found = std::find_if(m_connections.begin(), m_connections.end(), [&](const Json::Value& c) {
      // Names may contain dashes, so splitting the path would be ambiguous; joining each stored
      // pair is not. Output "arm.pos" and input "ctl.in" match "arm.pos-ctl.in". The first match
      // alone is removed.
      return c["output"].asString() + "-" + c["input"].asString() == path[1];
    });
    if (found == m_connections.end())
      return NotFound();
    m_connections.erase(found);
    return kOk;
  }
  return NotFound();
}

HttpReply FakeRuntime::Peers(const std::string& method, const std::vector<std::string>& path)
{
  if (path.size() == 1 && method == "GET") {
    Json::Value all(Json::arrayValue);
    for (const std::string& p : m_peers)
      all.append(p);
    return Json200(all);
  }
  if (path.size() == 1 && method == "DELETE") {
    m_peers.clear();
    return kOk;
  }
  if (path.size() == 2 && method == "PUT") {
    // Repeating a PUT succeeds without listing the peer twice.
    if (std::find(m_peers.begin(), m_peers.end(), path[1]) == m_peers.end())
      m_peers.push_back(path[1]);
    return kOk;
  }
  if (path.size() == 2 && method == "DELETE") {
    const auto found = std::find(m_peers.begin(), m_peers.end(), path[1]);
    if (found == m_peers.end())
      return NotFound();
    m_peers.erase(found);
    return kOk;
  }
  return NotFound();
}

// Splits at the first dot: "arm.pos.x" is port "pos.x" of component "arm". An empty result means
// there is no such component or port, which the callers answer with 404.
std::string FakeRuntime::PortType(const std::string& port) const
{
  const auto dot = port.find('.');
  const auto c = m_components.find(port.substr(0, dot));
  // Tested before `dot + 1` is used, which would wrap to 0 for a name without a dot.
  if (dot == std::string::npos || c == m_components.end())
    return std::string();
  const auto p = c->second.ports.find(port.substr(dot + 1));
  return p == c->second.ports.end() ? std::string() : p->second.type;
}

HttpReply FakeRuntime::UdpData(const std::string& method, const std::vector<std::string>& path,
                               const Json::Value& body)
{
  if (path.size() == 1 && method == "DELETE") {
    m_udpStreams.clear();
    return kOk;
  }
  if (path.size() < 3)
    return NotFound();
  // The first mention creates the stream, so destination and ports can be set in either order, and
  // the ports of an unknown stream read as an empty object.
  UdpStream& stream = m_udpStreams[path[1]];
  if (path[2] == "destination" && method == "POST") {
    stream.destination = body["port"].asInt();
    return kOk;
  }
  if (path[2] != "ports")
    return NotFound();
  if (path.size() == 3 && method == "GET") {
    Json::Value ports(Json::objectValue);
    for (const auto& [name, port] : stream.ports) {
      ports[name]["type"] = port["type"];
      ports[name]["data_id"] = port["data_id"];
    }
    return Json200(ports);
  }
  if (path.size() == 3 && method == "DELETE") {
    stream.ports.clear();
    return kOk;
  }
  const std::string name = Tail(path, 3);
  if (method == "POST") {
    const std::string type = PortType(name);
    if (type.empty())
      return NotFound();
    Json::Value& port = stream.ports[name];
    // Posting a port again keeps its id and updates type and down-sampling. Ids count up across
    // all streams, so the first port gets 1 and the next 2; a port removed and added again gets a
    // new one.
    if (!port.isMember("data_id"))
      port["data_id"] = m_nextDataId++;
    port["type"] = type;
    port["downsampled_by"] = body.isMember("downsampled_by") ? body["downsampled_by"].asInt() : 1;
    Json::Value reply;
    reply["type"] = type;
    reply["data_id"] = port["data_id"];
    return Json200(reply);
  }
  if (method == "DELETE")
    return stream.ports.erase(name) ? kOk : NotFound();
  return NotFound();
}

HttpReply FakeRuntime::UdpClient(const std::string& method, const std::vector<std::string>& path,
                                 const Json::Value& body)
{
  if (path.size() != 2)
    return NotFound();
  // Succeeds whether or not the client existed.
  if (method == "DELETE")
    return m_udpClients.erase(path[1]), kOk;
  if (method != "POST")
    return NotFound();
  Json::Value reply;
  reply["ports"] = Json::Value(Json::objectValue);
  for (const std::string& name : body["ports"].getMemberNames()) {
    const std::string type = PortType(name);
    // One unknown port refuses the whole request, before anything is stored for the client.
    if (type.empty())
      return HttpReply{404, "no input port " + name};
    reply["ports"][name]["type"] = type;
  }
  m_udpClients[path[1]] = body;
  return Json200(reply);
}

} // namespace rctest
