/*
 * Runs a Python script as a child process and learns its port from the output it writes to a file.
 * The constructor makes a temporary folder holding the served root, the command log and that
 * output. Queries read the log afresh on each call, and the destructor stops the child before
 * deleting the folder it works in.
 */
#include "testsupport/FtpTestServer.h"

#include "testsupport/WaitFor.h"

#include <unistd.h>

#include <chrono>
#include <sstream>

namespace testsupport {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::filesystem::path Script()
{
  return std::filesystem::path(VELMORA_TESTSUPPORT_DIR) / "FtpTestServer.py";
}

} // namespace

bool FtpTestServer::Available()
{
  return ShellOutput(std::string(kPython) + " -c 'import pyftpdlib; print(1)' 2>/dev/null") == "1\n";
}

FtpTestServer::FtpTestServer(const FtpTestServerOptions& options)
{
  // mkdtemp replaces the X's in place, hence the writable string. If it fails, m_folder stays
  // empty, no child exists and the port remains 0.
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-ftp-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    return;
  m_folder = pattern;
  m_root = m_folder / "root";
  m_log = m_folder / "commands.log";
  std::filesystem::create_directory(m_root);
  std::vector<std::string> argv = {kPython, Script().string(), "--root", m_root.string(), "--user",
                                   options.user, "--password", options.password, "--log", m_log.string()};
  if (options.readOnly)
    argv.push_back("--read-only");
  if (options.port > 0) {
    argv.push_back("--port");
    argv.push_back(std::to_string(options.port));
  }
  if (options.bytesPerSecond > 0) {
    argv.push_back("--rate");
    argv.push_back(std::to_string(options.bytesPerSecond));
  }
  const std::filesystem::path output = m_folder / "stdout.txt";
  m_process = std::make_unique<ChildProcess>(argv, std::vector<std::string>{}, output);
  const std::string line = WaitForLine(output, "PORT ", std::chrono::seconds(20));
  // Skips the five characters of the prefix: "PORT 2121" gives 2121. An empty line leaves the port
  // 0.
  if (!line.empty())
    m_port = std::stoi(line.substr(5));
}

FtpTestServer::~FtpTestServer()
{
  Stop();
  std::error_code ignored;
  if (!m_folder.empty())
    std::filesystem::remove_all(m_folder, ignored);
}

void FtpTestServer::Stop()
{
  if (m_process)
    m_process->Stop();
}

std::vector<std::string> FtpTestServer::Commands() const
{
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(m_log));
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

bool FtpTestServer::Received(const std::string& command) const
{
  // rfind from position 0 matches only at a line's start, so "RETR" finds "RETR a.txt" but not
  // "XRETR".
  for (const std::string& line : Commands())
    if (line.rfind(command, 0) == 0)
      return true;
  return false;
}

} // namespace testsupport
