// CCOMPortCombo: the drop-down list in which the user picks a device's serial port.
//
// Items read "COM5:" followed by a description, or on handheld platforms the driver's device
// name with its friendly name; each item's data is its port number. Two ways of finding ports:
// trying each port of a number range (a port whose device is missing or not functioning is left
// out, one held by another program is listed), and reading the active device drivers of the
// registry. The caller can hide ports, list ports without probing, and describe ports; each
// handheld model adds default descriptions and hidden ports at every Initialise.
#pragma once

#include "pemrin/ComboBox.h"

#include <map>
#include <string>
#include <vector>

// The defaults a handheld model adds at every Initialise.
struct COMPortDefaults {
  int describedPort = 1;          // the port the default description is for
  std::vector<int> ignoredPorts;  // appended to the ignored list
};
// By model code (1: an ordinary PC). The description is string 19516 "(Serial port)".
COMPortDefaults COMPortDefaultsFor(int model);

class CCOMPortCombo : public VU21ComboBox {
public:
  CCOMPortCombo();
  ~CCOMPortCombo() override;

  void IgnorePort(int port) { m_ignored.push_back(port); }
  void AllowPort(int port) { m_allowed.push_back(port); }
  // Kept without effect: what such a port should change is not settled.
  void AllowPortIfInRegistry(int port) { m_allowedIfInRegistry.push_back(port); }
  void ResetIgnoredPorts() { m_ignored.clear(); }
  void ResetAllowedPorts() { m_allowed.clear(); }
  // The first description given for a port stays.
  void AddPortDescription(int port, const std::wstring& description);

  // Fills the list by probing the ports first to last; selects the first item of port
  // `selected`, or nothing when it is not listed.
  void Initialise(int first, int last, int selected);
  // Fills the list from the driver keys under HKEY_LOCAL_MACHINE\<key>, ports in number order;
  // selects the (last) item of port `selected`, else the first item.
  void Initialise(const std::wstring& key, int selected);

  // The model code the defaults and the registry's special cases follow; by default the
  // running handheld's (_handheldVersion).
  void SetHandheldModel(int model) { m_model = model; }

protected:
  void AddDefaultPortDescription();
  void AddDefaultPortRestriction();

private:
  struct Item {
    std::wstring text;
    int number = -1;     // the item data
    int sortNumber = 0;  // the number after "COM" in the device name
  };
  int Model() const;
  bool IsIgnored(int port) const;
  bool IsAllowed(int port) const;
  const std::wstring* Description(int port) const;
  std::vector<Item> RegistryItems(const std::wstring& key) const;
  void AddItems(const std::vector<Item>& items);

  std::vector<int> m_ignored;
  std::vector<int> m_allowed;
  std::vector<int> m_allowedIfInRegistry;
  std::map<int, std::wstring> m_descriptions;
  int m_model = 0;
};
