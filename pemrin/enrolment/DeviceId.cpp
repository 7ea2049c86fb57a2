#include "pemrin/enrolment/DeviceId.h"

#include "pemrin/enrolment/BootstrapErrors.h"
#include "pemrin/enrolment/EnrolmentText.h"
#include "pemrin/enrolment/NdisLanDevice.h"
#include "platform/net/HardwareAdapters.h"
#include "zentha/Smbios.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// The process's device id, once one has been found.
std::wstring g_deviceId;
bool g_deviceIdComputed = false;

bool EqualsNoCase(std::string_view a, std::string_view b)
{
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The handheld recognition over the strings of the system-information and baseboard
// structures.
class HandheldExaminer {
public:
  void Examine(const qelv_util::SmbiosStructure& s)
  {
    for (std::size_t n = 1; n <= s.strings.size(); ++n) {
      if (s.type == 1 && m_placeholders == 0) {
        const std::size_t naming = NamingBytes(s, 4, 26, n);
        if (naming == 0)
          continue;
        if (EqualsNoCase(s.strings[n - 1], "System manufacturer")) {
          // A board maker that left the system fields unfilled: its baseboard names it.
          m_placeholders += naming;
          continue;
        }
        Take(n, s.strings[n - 1]);
      } else if (s.type == 2 && m_placeholders == 1 && NamingBytes(s, 4, 6, n) > 0) {
        Take(n, s.strings[n - 1]);
      }
    }
  }
  bool Handheld() const { return m_handheld; }
  const std::string& Serial() const { return m_serial; }

private:
  static std::size_t NamingBytes(const qelv_util::SmbiosStructure& s, std::size_t first, std::size_t last,
                                 std::size_t n)
  {
    std::size_t count = 0;
    for (std::size_t o = first; o <= last; ++o)
      count += s.Byte(o) == n ? 1 : 0;
    return count;
  }

  void Take(std::size_t n, std::string_view text)
  {
    if (n == 1) {
      if (text == "Juniper" || text == "Juniper Systems, Inc.")
        m_otherMaker = true;
      if (text == "Halvex")
        m_maker = true;
    } else if (n == 6) {
      if (text == "Velsmark" || text == "Yandrosk" || text == "Wolbrenn" || text == "Mesa2")
        m_handheld = true;
    } else if (n == 4) {
      if ((m_maker || m_otherMaker) && !EqualsNoCase(text, "Unknown") && !text.empty() && text.size() <= 8) {
        m_serial.assign(text);
        m_serial.resize(8, '0');
      }
    }
  }

  std::size_t m_placeholders = 0;
  bool m_maker = false;
  bool m_otherMaker = false;
  bool m_handheld = false;
  std::string m_serial;
};

} // namespace

bool HandheldSerialFromSmbiosTable(const BYTE* table, std::size_t size, std::string& serial)
{
  HandheldExaminer examiner;
  qelv_util::WalkSmbiosTable(table, size, [&](const qelv_util::SmbiosStructure& s) { examiner.Examine(s); });
  if (examiner.Handheld())
    serial = examiner.Serial();
  return examiner.Handheld();
}

bool GetHandheldSerialNumber(std::string& serial)
{
  const std::string path = platform::net::SysfsRoot() + "/firmware/dmi/tables/DMI";
  const std::vector<BYTE> table = qelv_util::ReadFirmwareSmbiosTable(path.c_str());
  if (table.empty())
    return false;
  return HandheldSerialFromSmbiosTable(table.data(), table.size(), serial);
}

void GetPermanentAdapterAddresses(std::vector<std::string>& addresses)
{
  NdisLanDeviceInfoEnumerator devices(kDeviceInterfaceFlag);
  while (auto device = devices.GetNext()) {
    DWORD address = 0, number = 0;
    DeviceBusType type = DeviceBusTypeUnknown;
    if (!device->GetBusAddress(address) || !device->GetBusNumber(number) || !device->GetBusType(type))
      continue;
    auto interfaces = device->GetInterfaceEnumerator();
    while (auto item = interfaces->GetNext()) {
      BYTE mac[6] = {};
      if (!item->GetMacAddress(mac, sizeof(mac)) || type != DeviceBusTypePci)
        continue;
      char text[18];
      std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                    mac[5]);
      addresses.emplace_back(text);
    }
  }
}

int FindUniqueDeviceId(std::wstring& result)
{
  std::vector<std::string> candidates;
  std::string serial;
  if (GetHandheldSerialNumber(serial))
    candidates.push_back(serial);
  else
    GetPermanentAdapterAddresses(candidates);
  if (candidates.empty())
    return ClientEnrolmentNoPermanentAdapter;
  result = enrolment::AnsiToWide(candidates.front());
  return ClientEnrolmentOk;
}

int GetUniqueDeviceId(std::wstring& result, bool useCache)
{
  if (useCache && g_deviceIdComputed) {
    result = g_deviceId;
    return ClientEnrolmentOk;
  }
  std::wstring id;
  const int code = FindUniqueDeviceId(id);
  if (code != ClientEnrolmentOk)
    return code;
  g_deviceId = id;
  g_deviceIdComputed = true;
  result = id;
  return ClientEnrolmentOk;
}

int GetUniqueId(std::wstring& result, bool useCache, const std::wstring& prefix)
{
  std::wstring id;
  const int code = GetUniqueDeviceId(id, useCache);
  if (code == ClientEnrolmentOk)
    result = prefix + id;
  return code;
}
