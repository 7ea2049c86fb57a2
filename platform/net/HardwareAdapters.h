// Wired and wireless network adapters as the kernel describes them under sysfs: the bus each
// one sits on, its address on that bus and its permanent (burnt-in) hardware address.
//
// Source: <root>/class/net/<name>, where <root> is the sysfs root ("/sys"; tests point it at a
// tree of their own with SetSysfsRoot or $VELMORA_SYSFS_ROOT). An adapter counts when its
// "type" is 1 (Ethernet framing, wireless adapters included). Its "device" link names the
// hardware: the link's last component is the bus address ("0000:03:00.0" on PCI) and the
// device's "subsystem" link names the bus ("pci", "usb", "pcmcia" ...). Adapters without a
// "device" link are virtual (bridges, tunnels, bonds) and have no bus.
//
// The permanent address comes from the driver (the ethtool permanent-address query) on the
// system's own tree; where the driver gives none, and always on a replaced tree, the current
// address ("address") stands for it when "addr_assign_type" is 0 (the address is the burnt-in
// one). Otherwise the adapter has no permanent address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::net {

struct HardwareAdapter {
  std::string name;        // interface name ("enp3s0")
  std::string bus;         // "pci", "usb" ...; empty for a virtual adapter
  std::string busAddress;  // the device's name on its bus; empty for a virtual adapter
  std::string driver;      // the driver's name, empty when none is bound
  bool hasPermanentAddress = false;
  std::uint8_t permanentAddress[6] = {};
};

// The sysfs root in use: the one set last, else $VELMORA_SYSFS_ROOT, else "/sys".
std::string SysfsRoot();
// Replaces the sysfs root; an empty text goes back to the default.
void SetSysfsRoot(const std::string& root);

// The adapters of the machine: those on PCI first, in ascending PCI address (domain, bus,
// device, function), then the others by bus and bus address, then the virtual ones by name.
// The order is the same on every run as long as the hardware stays.
std::vector<HardwareAdapter> GetHardwareAdapters();

// A PCI address "dddd:bb:dd.f" (hexadecimal). False for anything else.
bool ParsePciAddress(const std::string& text, unsigned& domain, unsigned& bus, unsigned& device,
                     unsigned& function);

} // namespace platform::net
