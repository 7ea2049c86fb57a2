// The dial-up/VPN back end over NetworkManager's command-line client.
//
// Phone book: the connections of the types vpn, wireguard, gsm, cdma and pppoe, in the order
// the client lists them, with the user name of the connection's settings; NetworkManager keeps
// the secrets itself (through its agents), so no entry reports a saved password here.
// Dial: "nmcli --wait <s> connection up id <name> passwd-file /dev/stdin", the secret written to
// the child's standard input (a pipe) as "<setting>.password:<text>"; the call runs on while the
// layer polls. Status: "connecting" while the call runs; its exit code then maps to a RAS error,
// or, on success, the connection's GENERAL.STATE gives connected or dropped. Hang-up: a running
// call is ended, then "nmcli connection down id <name>".
#include "platform/base/CodePage.h"
#include "platform/ras/Ras.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::ras {
namespace {

// Exit codes of the client and the RAS errors they stand for.
DWORD ErrorOfExitCode(int code)
{
  switch (code) {
  case 0:
    return 0;
  case 3: // time-out
    return ERROR_NO_ANSWER;
  case 10: // no such connection
    return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
  default: // activation failed, not running, other
    return ERROR_VPN_NOT_ESTABLISHED;
  }
}

bool IsDialType(const std::string& type)
{
  return type == "vpn" || type == "wireguard" || type == "gsm" || type == "cdma" || type == "pppoe";
}

// Splits a line of the client's terse output at unescaped colons.
std::vector<std::string> SplitTerse(const std::string& line)
{
  std::vector<std::string> fields(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      fields.back() += line[++i];
    } else if (line[i] == ':') {
      fields.emplace_back();
    } else {
      fields.back() += line[i];
    }
  }
  return fields;
}

// One value of the client's terse output ("-g"), without the backslash it puts before each ':'
// and each backslash of the value.
std::string UnescapeTerse(const std::string& value)
{
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size())
      ++i;
    out += value[i];
  }
  return out;
}

struct Child {
  pid_t pid = -1;
  int input = -1;  // our end of the child's standard input, or -1
  int output = -1; // our end of the child's standard output, or -1
};

// Starts the client with `args`; standard input and output are pipes when asked for, standard
// error goes to /dev/null.
Child Start(const std::string& program, const std::vector<std::string>& args, bool withInput, bool withOutput)
{
  Child child;
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if ((withInput && ::pipe2(in, O_CLOEXEC) != 0) || (withOutput && ::pipe2(out, O_CLOEXEC) != 0)) {
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0)
        ::close(fd);
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (withInput)
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (withOutput)
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& a : argv)
    pointers.push_back(a.data());
  pointers.push_back(nullptr);
  pid_t pid = -1;
  const int err = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (withInput)
    ::close(in[0]);
  if (withOutput)
    ::close(out[1]);
  if (err != 0) {
    if (withInput)
      ::close(in[1]);
    if (withOutput)
      ::close(out[0]);
    return child;
  }
  child.pid = pid;
  child.input = withInput ? in[1] : -1;
  child.output = withOutput ? out[0] : -1;
  return child;
}

int WaitFor(pid_t pid)
{
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the client to its end; its exit code (-1 when it could not run) and its output.
int Run(const std::string& program, const std::vector<std::string>& args, std::string& output)
{
  output.clear();
  Child child = Start(program, args, false, true);
  if (child.pid < 0)
    return -1;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(child.output, buffer, sizeof buffer);
    if (n > 0)
      output.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  ::close(child.output);
  return WaitFor(child.pid);
}

std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    if (end > at)
      lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

class NetworkManagerBackEnd final : public RasBackEnd {
public:
  explicit NetworkManagerBackEnd(std::string program) : m_program(std::move(program)) {}

  ~NetworkManagerBackEnd() override
  {
    for (auto& [id, c] : m_connections)
      EndDial(c);
  }

  std::vector<RasBackEndEntry> Entries() override
  {
    std::vector<RasBackEndEntry> entries;
    for (const auto& [name, type] : Connections(false)) {
      RasBackEndEntry entry;
      entry.name = FromUtf8(name).GetString();
      std::string user;
      const char* field = UserField(type);
      if (field && Run(m_program, {"-g", field, "connection", "show", "id", name}, user) == 0) {
        while (!user.empty() && (user.back() == '\n' || user.back() == '\r'))
          user.pop_back();
        entry.userName = FromUtf8(UnescapeTerse(user)).GetString();
      }
      entries.push_back(std::move(entry));
    }
    return entries;
  }

  DWORD Dial(const std::wstring& entry, const std::wstring&, const std::wstring& password, std::uint64_t& id) override
  {
    const std::string name = ToUtf8(entry.c_str(), entry.size());
    std::string type;
    for (const auto& [n, t] : Connections(false))
      if (n == name)
        type = t;
    if (type.empty())
      return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    const char* secret = SecretField(type);
    DialedConnection c;
    c.name = name;
    c.dial = Start(m_program,
                   secret ? std::vector<std::string>{"--wait", "90", "connection", "up", "id", name, "passwd-file",
                                                     "/dev/stdin"}
                          : std::vector<std::string>{"--wait", "90", "connection", "up", "id", name},
                   true, false);
    if (c.dial.pid < 0)
      return ERROR_VPN_NOT_ESTABLISHED;
    // The secret goes through the pipe only; a password fits the pipe's buffer, so the write
    // does not wait for the child.
    std::string line = secret ? std::string(secret) + ":" + ToUtf8(password.c_str(), password.size()) + "\n" : "";
    std::size_t written = 0;
    while (written < line.size()) {
      const ssize_t n = ::write(c.dial.input, line.data() + written, line.size() - written);
      if (n <= 0 && errno != EINTR)
        break;
      if (n > 0)
        written += static_cast<std::size_t>(n);
    }
    std::fill(line.begin(), line.end(), '\0');
    ::close(c.dial.input);
    c.dial.input = -1;
    id = m_nextId++;
    m_connections.emplace(id, std::move(c));
    return 0;
  }

  std::vector<std::pair<std::wstring, std::uint64_t>> ActiveConnections() override
  {
    std::vector<std::pair<std::wstring, std::uint64_t>> active;
    for (const auto& [name, type] : Connections(true)) {
      std::uint64_t found = 0;
      for (const auto& [id, c] : m_connections)
        if (c.name == name)
          found = id;
      if (!found) {
        found = m_nextId++;
        DialedConnection adopted;
        adopted.name = name;
        adopted.exitCode = 0;
        m_connections.emplace(found, std::move(adopted));
      }
      active.emplace_back(FromUtf8(name).GetString(), found);
    }
    return active;
  }

  bool Status(std::uint64_t id, RasBackEndStatus& status) override
  {
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
      return false;
    DialedConnection& c = it->second;
    if (c.dial.pid >= 0) {
      int raw = 0;
      const pid_t done = ::waitpid(c.dial.pid, &raw, WNOHANG);
      if (done == 0) {
        status.state = RASCS_ConnectDevice;
        status.error = 0;
        return true;
      }
      c.exitCode = done == c.dial.pid && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      c.dial.pid = -1;
    }
    if (c.exitCode != 0) {
      status.state = RASCS_Disconnected;
      status.error = ErrorOfExitCode(c.exitCode);
      return true;
    }
    std::string state;
    Run(m_program, {"-g", "GENERAL.STATE", "connection", "show", "id", c.name}, state);
    if (state.rfind("activated", 0) == 0) {
      c.wasUp = true;
      status.state = RASCS_Connected;
      status.error = 0;
    } else if (state.rfind("activating", 0) == 0) {
      status.state = RASCS_Authenticate;
      status.error = 0;
    } else {
      status.state = RASCS_Disconnected;
      status.error = c.wasUp ? ERROR_REMOTE_DISCONNECTION : ERROR_VPN_NOT_ESTABLISHED;
    }
    return true;
  }

  DWORD HangUp(std::uint64_t id) override
  {
    const auto it = m_connections.find(id);
    if (it == m_connections.end())
      return ERROR_INVALID_HANDLE_RAS;
    EndDial(it->second);
    std::string ignored;
    const int code = Run(m_program, {"connection", "down", "id", it->second.name}, ignored);
    // A connection the client did not take down is still one: its state is asked for again, and
    // a later hang-up may take it down.
    if (code != 0 && code != 10)
      return ERROR_VPN_NOT_ESTABLISHED;
    m_connections.erase(it);
    return 0;
  }

private:
  struct DialedConnection {
    std::string name;
    Child dial;
    int exitCode = 0;
    bool wasUp = false;
  };

  static const char* UserField(const std::string& type)
  {
    if (type == "vpn")
      return "vpn.user-name";
    if (type == "gsm")
      return "gsm.username";
    if (type == "cdma")
      return "cdma.username";
    if (type == "pppoe")
      return "pppoe.username";
    return nullptr;
  }

  static const char* SecretField(const std::string& type)
  {
    if (type == "vpn")
      return "vpn.secrets.password";
    if (type == "gsm")
      return "gsm.password";
    if (type == "cdma")
      return "cdma.password";
    if (type == "pppoe")
      return "pppoe.password";
    return nullptr;
  }

  static void EndDial(DialedConnection& c)
  {
    if (c.dial.pid < 0)
      return;
    ::kill(c.dial.pid, SIGTERM);
    WaitFor(c.dial.pid);
    c.dial.pid = -1;
  }

  // (name, type) of the dial-type connections, all of them or the active ones.
  std::vector<std::pair<std::string, std::string>> Connections(bool active)
  {
    std::vector<std::string> args{"-t", "-f", "NAME,TYPE", "connection", "show"};
    if (active)
      args.push_back("--active");
    std::string output;
    std::vector<std::pair<std::string, std::string>> list;
    if (Run(m_program, args, output) != 0)
      return list;
    for (const std::string& line : Lines(output)) {
      const auto fields = SplitTerse(line);
      if (fields.size() >= 2 && !fields[0].empty() && IsDialType(fields[1]))
        list.emplace_back(fields[0], fields[1]);
    }
    return list;
  }

  std::string m_program;
  std::map<std::uint64_t, DialedConnection> m_connections;
  std::uint64_t m_nextId = 1;
};

} // namespace

std::shared_ptr<RasBackEnd> MakeNetworkManagerRasBackEnd(const std::string& nmcliPath)
{
  return std::make_shared<NetworkManagerBackEnd>(nmcliPath);
}

} // namespace platform::ras
