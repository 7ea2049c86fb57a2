// The FTP server of the tests: Debian's pyftpdlib run by testsupport/FtpTestServer.py on
// 127.0.0.1 at a port the system chooses, with one user, a folder of its own and a log of the
// commands it received. Stopped by its process id when the object goes (or by Stop).
#pragma once

#include "testsupport/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct FtpTestServerOptions {
  std::string user = "ftpclient";
  std::string password = "test-secret";
  bool readOnly = false;  // every store refused (550)
  int bytesPerSecond = 0; // data connections throttled when above 0
  int port = 0;           // 0: one the system chooses
};

class FtpTestServer {
public:
  explicit FtpTestServer(const FtpTestServerOptions& options = {});
  ~FtpTestServer();
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  // Whether Debian's pyftpdlib is there to run the server.
  static bool Available();

  // 0 when the server did not come up.
  int Port() const { return m_port; }
  const std::filesystem::path& Root() const { return m_root; }
  // The commands received so far, one a line, "PASS ****" in place of the password.
  std::vector<std::string> Commands() const;
  // Whether `command` (compared with the start of each logged line) was received.
  bool Received(const std::string& command) const;
  void Stop();

private:
  std::filesystem::path m_folder;
  std::filesystem::path m_root;
  std::filesystem::path m_log;
  std::unique_ptr<ChildProcess> m_process;
  int m_port = 0;
};

} // namespace testsupport
