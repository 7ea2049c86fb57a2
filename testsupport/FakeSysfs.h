// A sysfs tree of network adapters in a temporary folder, for the adapter walk's tests: each
// adapter gets the files and links the kernel shows under class/net/<name> and the device
// folder it points to (with its bus and driver links).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testsupport {

class FakeSysfs {
public:
  explicit FakeSysfs(const std::string& tag)
      : m_root(std::filesystem::temp_directory_path() /
               ("velmora-sysfs-" + tag + "-" + std::to_string(::getpid())))
  {
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root / "class" / "net");
    std::filesystem::create_directories(m_root / "bus");
  }
  ~FakeSysfs() { std::filesystem::remove_all(m_root); }
  FakeSysfs(const FakeSysfs&) = delete;
  FakeSysfs& operator=(const FakeSysfs&) = delete;

  const std::filesystem::path& Root() const { return m_root; }

  // An adapter named `name` on `bus` ("pci", "usb"; empty for a virtual one) at `busAddress`,
  // with the current address `mac` that is the permanent one when `assignType` is "0".
  void Adapter(const std::string& name, const std::string& bus, const std::string& busAddress,
               const std::string& mac, const std::string& assignType = "0", const std::string& type = "1")
  {
    const auto dir = m_root / "class" / "net" / name;
    std::filesystem::create_directories(dir);
    Write(dir / "type", type);
    Write(dir / "address", mac);
    Write(dir / "addr_assign_type", assignType);
    if (bus.empty())
      return;
    const auto device = m_root / "devices" / (bus + "-root") / busAddress;
    std::filesystem::create_directories(device);
    std::filesystem::create_directories(m_root / "bus" / bus);
    std::filesystem::create_directories(m_root / "bus" / bus / "drivers" / "fakenic");
    std::error_code ec;
    std::filesystem::create_directory_symlink(m_root / "bus" / bus, device / "subsystem", ec);
    std::filesystem::create_directory_symlink(m_root / "bus" / bus / "drivers" / "fakenic", device / "driver", ec);
    std::filesystem::create_directory_symlink(device, dir / "device", ec);
  }

  // The firmware's SMBIOS structure table.
  void SmbiosTable(const std::string& bytes)
  {
    const auto dir = m_root / "firmware" / "dmi" / "tables";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "DMI", std::ios::binary) << bytes;
  }

private:
  static void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text << "\n"; }
  std::filesystem::path m_root;
};

} // namespace testsupport
