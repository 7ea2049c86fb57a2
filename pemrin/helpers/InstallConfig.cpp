// HalvexInstallConfig: the worker that places a VPN client configuration in the VPN client's
// configuration folder. Usage: HalvexInstallConfig <source file> <destination path>. Copies
// the source to a new file beside the destination (readable by its owner only: it holds the
// client's key) and renames it over the destination, so an older configuration is replaced
// whole or not at all. Creates missing folders of the destination. Exit code 0 on success,
// 1 when the copy fails, 2 on wrong usage.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <source file> <destination path>\n", argv[0]);
    return 2;
  }
  const fs::path source = argv[1];
  std::string target = argv[2];
  for (char& c : target) {
    if (c == '\\')
      c = '/';
  }
  const fs::path destination = target;
  std::error_code ec;
  if (!fs::is_regular_file(source, ec) || destination.filename().empty())
    return 1;
  if (destination.has_parent_path())
    fs::create_directories(destination.parent_path(), ec);
  const fs::path partial = destination.string() + ".part-" + std::to_string(::getpid());
  fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
  if (!ec)
    fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  if (ec) {
    fs::remove(partial, ec);
    return 1;
  }
  fs::rename(partial, destination, ec);
  if (ec) {
    fs::remove(partial, ec);
    return 1;
  }
  return 0;
}
