// A sysfs tree of network adapters in a temporary folder, for the adapter walk's tests: each
// adapter gets the files and links the kernel shows under class/net/<name> and the device
// folder it points to (with its bus and driver links). For the drive types it also holds block
// devices (block/<disk>/removable) and, beside them, a mount table ("mounts") in the form of
// /proc/self/mounts.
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
    std::filesystem::create_directory_symlink(m_root / "bus" / bus / "drivers" / "fakenic", device / "driver",
                                              ec);
    std::filesystem::create_directory_symlink(device, dir / "device", ec);
  }

  // The firmware's SMBIOS structure table.
  void SmbiosTable(const std::string& bytes)
  {
    const auto dir = m_root / "firmware" / "dmi" / "tables";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "DMI", std::ios::binary) << bytes;
  }

  // A disk under block/ whose "removable" attribute is 1 or 0.
  void BlockDevice(const std::string& disk, bool removable)
  {
    const auto dir = m_root / "block" / disk;
    std::filesystem::create_directories(dir);
    Write(dir / "removable", removable ? "1" : "0");
  }

  // The mount table's path, and one more line of it: `device` mounted on `point` (blanks in
  // the point escaped as the kernel does).
  std::filesystem::path MountTable() const { return m_root / "mounts"; }
  void Mount(const std::string& device, const std::string& point, const std::string& type = "vfat")
  {
    std::string escaped;
    for (char c : point)
      escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
    std::ofstream(MountTable(), std::ios::app)
        << device << " " << escaped << " " << type << " rw,relatime 0 0\n";
  }

private:
  static void Write(const std::filesystem::path& p, const std::string& text)
  {
    std::ofstream(p) << text << "\n";
  }
  std::filesystem::path m_root;
};

} // namespace testsupport
