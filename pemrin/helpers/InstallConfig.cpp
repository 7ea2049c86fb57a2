// HalvexInstallConfig: the worker that places a VPN client configuration in the VPN client's
// configuration folder. Usage: HalvexInstallConfig <source file> <destination path>. The
// destination is spelled as the system's code spells paths (drive letters, `\`) and mapped as
// every file call maps it. The source's bytes replace the destination through the system's one
// atomic write (an unpredictable temporary beside it, created exclusively, synced and renamed
// over it), readable by its owner only as it holds the client's key, so an older configuration is
// replaced whole or not at all. Creates missing folders of the destination. Exit code 0 on
// success, 1 when the copy fails, 2 on wrong usage.
#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source file> <destination path>\n", argv[0]);
    return 2;
  }
  const fs::path source = argv[1];
  const fs::path destination = platform::MapPathA(argv[2]);
  std::error_code ec;
  if (!fs::is_regular_file(source, ec) || destination.filename().empty())
    return 1;
  if (destination.has_parent_path())
    fs::create_directories(destination.parent_path(), ec);
  std::ifstream in(source, std::ios::binary);
  if (!in.is_open()) // read as empty, it would install an empty configuration
    return 1;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return 1;
  return platform::WriteFileAtomically(destination.string(), bytes, 0600) ? 0 : 1;
}
