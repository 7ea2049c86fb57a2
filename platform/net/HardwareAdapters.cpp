#include "platform/net/HardwareAdapters.h"

#include "platform/base/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <tuple>

#include <linux/ethtool.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace fs = std::filesystem;

namespace {

// The system's own sysfs root: only there does the kernel answer for the adapters it lists.
constexpr const char* kSystemRoot = "/sys";

// The first line of a small sysfs file, without its line end; empty when it cannot be read.
std::string ReadLine(const fs::path& path)
{
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line))
    return {};
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
    line.pop_back();
  return line;
}

// The last component of where a symbolic link points; empty when it is no link.
std::string LinkName(const fs::path& link)
{
  std::error_code ec;
  const fs::path target = fs::read_symlink(link, ec);
  if (ec)
    return {};
  return target.filename().string();
}

bool ParseMac(const std::string& text, std::uint8_t out[6])
{
  unsigned b[6];
  char extra = 0;
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5],
                  &extra) != 6)
    return false;
  for (int i = 0; i < 6; ++i)
    out[i] = static_cast<std::uint8_t>(b[i]);
  return true;
}

bool AllZero(const std::uint8_t* bytes, std::size_t n)
{
  return std::all_of(bytes, bytes + n, [](std::uint8_t b) { return b == 0; });
}

// The driver's permanent address through the ethtool query.
bool DriverPermanentAddress(const std::string& name, std::uint8_t out[6])
{
  if (name.size() >= IFNAMSIZ)
    return false;
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0)
    return false;
  alignas(ethtool_perm_addr) unsigned char buffer[sizeof(ethtool_perm_addr) + 32] = {};
  auto* request = reinterpret_cast<ethtool_perm_addr*>(buffer);
  request->cmd = ETHTOOL_GPERMADDR;
  request->size = 32;
  ifreq ifr{};
  std::memcpy(ifr.ifr_name, name.c_str(), name.size());
  ifr.ifr_data = reinterpret_cast<char*>(request);
  const bool ok = ::ioctl(s, SIOCETHTOOL, &ifr) == 0 && request->size == 6 && !AllZero(request->data, 6);
  ::close(s);
  if (ok)
    std::memcpy(out, request->data, 6);
  return ok;
}

std::tuple<unsigned, unsigned, unsigned, unsigned> PciKey(const std::string& address)
{
  unsigned d = 0, b = 0, dev = 0, f = 0;
  ParsePciAddress(address, d, b, dev, f);
  return {d, b, dev, f};
}

bool Before(const HardwareAdapter& a, const HardwareAdapter& b)
{
  auto rank = [](const HardwareAdapter& x) { return x.bus == "pci" ? 0 : x.bus.empty() ? 2 : 1; };
  if (rank(a) != rank(b))
    return rank(a) < rank(b);
  if (a.bus == "pci" && b.bus == "pci" && PciKey(a.busAddress) != PciKey(b.busAddress))
    return PciKey(a.busAddress) < PciKey(b.busAddress);
  return std::tie(a.bus, a.busAddress, a.name) < std::tie(b.bus, b.busAddress, b.name);
}

} // namespace

std::string SysfsRoot() { return platform::SysfsRoot(); }

void SetSysfsRoot(const std::string& root) { platform::SetSysfsRoot(root); }

bool ParsePciAddress(const std::string& text, unsigned& domain, unsigned& bus, unsigned& device,
                     unsigned& function)
{
  // Exactly "dddd:bb:dd.f" in hexadecimal digits.
  if (text.size() != 12 || text[4] != ':' || text[7] != ':' || text[10] != '.')
    return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u}) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i])))
      return false;
  }
  domain = static_cast<unsigned>(std::stoul(text.substr(0, 4), nullptr, 16));
  bus = static_cast<unsigned>(std::stoul(text.substr(5, 2), nullptr, 16));
  device = static_cast<unsigned>(std::stoul(text.substr(8, 2), nullptr, 16));
  function = static_cast<unsigned>(std::stoul(text.substr(11, 1), nullptr, 16));
  return device < 32 && function < 8;
}

std::vector<HardwareAdapter> GetHardwareAdapters()
{
  const std::string root = SysfsRoot();
  const bool systemTree = root == kSystemRoot;
  std::vector<HardwareAdapter> adapters;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(root) / "class" / "net", ec)) {
    const fs::path dir = entry.path();
    if (ReadLine(dir / "type") != "1")
      continue;
    HardwareAdapter a;
    a.name = dir.filename().string();
    if (fs::exists(dir / "device", ec)) {
      a.busAddress = LinkName(dir / "device");
      a.bus = LinkName(dir / "device" / "subsystem");
      a.driver = LinkName(dir / "device" / "driver");
      if (a.bus.empty())
        a.busAddress.clear();
    }
    if (systemTree && DriverPermanentAddress(a.name, a.permanentAddress))
      a.hasPermanentAddress = true;
    else if (ReadLine(dir / "addr_assign_type") == "0" && ParseMac(ReadLine(dir / "address"), a.permanentAddress) &&
             !AllZero(a.permanentAddress, 6))
      a.hasPermanentAddress = true;
    adapters.push_back(std::move(a));
  }
  std::sort(adapters.begin(), adapters.end(), Before);
  return adapters;
}

} // namespace platform::net
