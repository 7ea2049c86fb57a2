/*
 * Fills a drop-down list with serial ports and keeps each port's number as its item data. One
 * Initialise tries to open every port of a number range that is neither hidden nor allowed; the
 * other reads driver keys from the registry and judges them by name. Both empty the list first and
 * add the handheld model's default hidden ports and description to what the caller gave. Hidden,
 * allowed and described ports and the model therefore have to be set before Initialise, which
 * reads them while it fills the list.
 */
#include "pemvis/COMPortCombo.h"

#include "pemvis/PemvisIds.h"
#include "pemvis/PemvisStrings.h"
#include "platform/base/File.h"
#include "platform/base/Registry.h"
#include "zentha/PlatformInfo.h"

#include <algorithm>
#include <cwchar>

namespace {

// "COM%i:" with the number.
std::wstring PortName(int port)
{
  CString name;
  name.Format(PemvisString(IDS_PORT_NAME).GetString(), port);
  return name.GetString();
}

// A string value of at most `maxBytes` bytes; false when it is absent, too long or not a string.
bool ReadString(HKEY key, const wchar_t* name, std::wstring& out)
{
  constexpr DWORD kMaxBytes = 256;
  // One character more than the 256 bytes asked for, because a registry string may be stored
  // without its terminator. A longer value makes the query fail, so it is refused, not cut.
  WCHAR buffer[kMaxBytes / sizeof(WCHAR) + 1] = {};
  DWORD size = kMaxBytes;
  DWORD type = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return false;
  // A value of 10 bytes is terminated at index 5, a full one of 256 bytes at index 128, the last
  // element.
  buffer[std::min<DWORD>(size / sizeof(WCHAR), kMaxBytes / sizeof(WCHAR))] = L'\0';
  out = buffer;
  return true;
}

// The value "FriendlyName" of HKEY_LOCAL_MACHINE\<path>.
bool ReadFriendlyName(const std::wstring& path, std::wstring& out)
{
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  const bool found = ReadString(key, L"FriendlyName", out);
  ::RegCloseKey(key);
  return found;
}

bool Contains(const std::wstring& text, const wchar_t* part)
{
  return text.find(part) != std::wstring::npos;
}

} // namespace

// The first member is the port that gets the default description, the second the ports to hide:
// model 11 describes port 1 and hides 2 and 7. A model not listed hides none.
COMPortDefaults COMPortDefaultsFor(int model)
{
  switch (model) {
  case 21:
    return {6, {1}};
  case 11:
    return {1, {2, 7}};
  case 17:
    return {1, {2, 7, 0, 3, 4, 8, 9}};
  case 13:
    return {1, {5}};
  case 15:
    return {1, {0, 3}};
  default:
    return {1, {}};
  }
}

CCOMPortCombo::CCOMPortCombo() = default;
CCOMPortCombo::~CCOMPortCombo() = default;

int CCOMPortCombo::Model() const
{
  // Zero means that no model was set, and the running device is asked instead.
  return m_model != 0 ? m_model : _handheldVersion();
}

void CCOMPortCombo::AddPortDescription(int port, const std::wstring& description)
{
  // emplace leaves an existing entry alone, so a description the caller gave before Initialise
  // wins over the model's default.
  m_descriptions.emplace(port, description);
}

void CCOMPortCombo::AddDefaultPortDescription()
{
  AddPortDescription(COMPortDefaultsFor(Model()).describedPort, PemvisString(IDS_PORT_SERIAL).GetString());
}

void CCOMPortCombo::AddDefaultPortRestriction()
{
  // Every Initialise appends these again. The repeats do not change the result, since IsIgnored
  // only asks whether a port occurs in the list.
  for (int port : COMPortDefaultsFor(Model()).ignoredPorts)
    IgnorePort(port);
}

bool CCOMPortCombo::IsIgnored(int port) const
{
  return std::find(m_ignored.begin(), m_ignored.end(), port) != m_ignored.end();
}

bool CCOMPortCombo::IsAllowed(int port) const
{
  return std::find(m_allowed.begin(), m_allowed.end(), port) != m_allowed.end();
}

// The pointer leads into the map and is valid as long as that entry exists; null means no
// description.
const std::wstring* CCOMPortCombo::Description(int port) const
{
  const auto it = m_descriptions.find(port);
  return it == m_descriptions.end() ? nullptr : &it->second;
}

void CCOMPortCombo::Initialise(int first, int last, int selected)
{
  ResetContent();
  AddDefaultPortRestriction();
  AddDefaultPortDescription();
  for (int n = first; n <= last; ++n) {
    // Tested before the allowed list, so a port that is both hidden and allowed stays hidden.
    if (IsIgnored(n))
      continue;
    const std::wstring name = PortName(n);
    // An allowed port is listed without being opened, even if no device answers to it.
    if (!IsAllowed(n)) {
      // Exclusive, existing only: a missing or broken device is left out, a port another
      // program holds is listed.
      HANDLE port = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_GEN_FAILURE)
          continue;
      } else {
        ::CloseHandle(port);
      }
    }
    std::wstring text = name;
    if (const std::wstring* description = Description(n))
      text += L" " + *description;
    AddString(text.c_str(), 0, static_cast<DWORD>(n));
  }
  if (GetCount() <= 0)
    return;
  // The search stops at the first match. If there is none, -1 goes to SetCurSel, which leaves
  // nothing selected.
  int index = -1;
  for (int i = 0; i < GetCount() && index < 0; ++i)
    if (static_cast<int>(GetItemData(i)) == selected)
      index = i;
  SetCurSel(index);
}

// Walks the subkeys of keyPath once, turning each accepted driver into an item. If the key itself
// cannot be opened the result is empty, without the extra handheld ports added at the end.
std::vector<CCOMPortCombo::Item> CCOMPortCombo::RegistryItems(const std::wstring& keyPath) const
{
  std::vector<Item> items;
  HKEY drivers = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &drivers) != ERROR_SUCCESS)
    return items;
  const int model = Model();
  for (DWORD index = 0;; ++index) {
    WCHAR subName[128 + 1] = {};
    DWORD subLength = 128;
    const LSTATUS status = ::RegEnumKeyExW(drivers, index, subName, &subLength, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS)
      break;
    if (status != ERROR_SUCCESS)
      continue;
    HKEY driver = nullptr;
    if (::RegOpenKeyExW(drivers, subName, 0, KEY_READ, &driver) != ERROR_SUCCESS)
      continue;
    std::wstring deviceName;
    std::wstring driverPath;
    // Later code depends on this test: the sort number is read from three characters after "COM",
    // which must therefore occur in the name.
    const bool named = ReadString(driver, L"Name", deviceName) && Contains(deviceName, L"COM");
    const bool hasPath = named && ReadString(driver, L"Key", driverPath);
    ::RegCloseKey(driver);
    if (!named)
      continue;

    int port = -1;
    bool allowed = false;
    // Matches only names that begin with "COM": "COM5:" gives 5. A name like "BTCOM7:" keeps port
    // -1, so the hidden and allowed lists do not apply to it, though it still sorts as 7.
    if (std::swscanf(deviceName.c_str(), L"COM%d:", &port) == 1) {
      if (IsIgnored(port))
        continue;
      allowed = IsAllowed(port);
    } else {
      port = -1;
    }

    // The friendly name: the driver's own key, else its modem key.
    std::wstring friendly;
    bool hasFriendly = false;
    if (hasPath) {
      if (ReadFriendlyName(driverPath, friendly)) {
        // The generic Bluetooth name counts only when the driver's path identifies the socket
        // driver. Otherwise the entry is treated as having no friendly name and needs to be an
        // allowed port.
        hasFriendly = friendly != L"Bluetooth COM Port" || Contains(driverPath, L"Socket BT COM Port");
      } else if (ReadFriendlyName(driverPath + L"\\Unimodem", friendly)) {
        hasFriendly = true;
      }
      // On these two models the virtual GPS port on COM9 loses its standing as a named port, so it
      // is listed only if the caller allowed it.
      if (hasFriendly && friendly == L"Application GPS Virtual COM Port" && (model == 10 || model == 18) &&
          Contains(deviceName, L"COM9"))
        hasFriendly = false;
    }
    // Ports 6 and 7 of this model get fixed texts whatever the registry says, and are listed even
    // without a friendly name.
    if (model == 7 && (port == 6 || port == 7)) {
      friendly = PemvisString(port == 6 ? IDS_PORT_INTERNAL_GPS : IDS_PORT_EXTERNAL_SERIAL).GetString();
      hasFriendly = true;
    }
    if (!hasFriendly) {
      if (!allowed || port < 1 || port > 99)
        continue;
      if (const std::wstring* description = Description(port)) {
        std::wstring shown = *description;
        // The item text below adds its own parentheses, so a description's own pair is removed
        // first: "(Serial port)" becomes "Serial port" and is shown as "COM1: (Serial port)".
        if (!shown.empty() && shown.front() == L'(') {
          shown.erase(0, 1);
          if (!shown.empty() && shown.back() == L')')
            shown.pop_back();
        }
        friendly = shown;
      }
    }

    Item item;
    item.number = port;
    // Sorting by number puts COM10 after COM9, where comparing the texts would put it before COM2.
    item.sortNumber = static_cast<int>(std::wcstol(deviceName.c_str() + deviceName.find(L"COM") + 3, nullptr, 10));
    item.text = friendly.empty() ? deviceName : deviceName + L" (" + friendly + L")";
    // Inserting before the first larger number keeps items with equal numbers in registry order.
    const auto place = std::find_if(items.begin(), items.end(),
                                    [&](const Item& other) { return other.sortNumber > item.sortNumber; });
    items.insert(place, item);
  }
  ::RegCloseKey(drivers);

  // Handhelds whose serial ports are not all registered: the ports 0 to 9 not yet listed.
  if (model == 3 || model == 11 || model == 12 || model == 15 || model == 19 || model == 20) {
    // Collected apart and appended as a block, so these ports follow the registry's items instead
    // of being sorted among them. They are not opened to see whether they exist.
    std::vector<Item> extra;
    for (int n = 0; n <= 9; ++n) {
      if (IsIgnored(n) ||
          std::any_of(items.begin(), items.end(), [&](const Item& other) { return other.number == n; }))
        continue;
      Item item;
      item.number = n;
      item.sortNumber = n;
      item.text = PortName(n);
      if (const std::wstring* description = Description(n))
        item.text += L" " + *description;
      extra.push_back(item);
    }
    items.insert(items.end(), extra.begin(), extra.end());
  }
  return items;
}

void CCOMPortCombo::AddItems(const std::vector<Item>& items)
{
  for (const Item& item : items)
    AddString(item.text.c_str(), 0, static_cast<DWORD>(item.number));
}

void CCOMPortCombo::Initialise(const std::wstring& key, int selected)
{
  ResetContent();
  AddDefaultPortDescription();
  AddDefaultPortRestriction();
  const std::vector<Item> items = RegistryItems(key);
  AddItems(items);
  if (GetCount() <= 0)
    return;
  // Starts at the first item, which stays selected when the wanted port is not listed. The loop
  // runs to the end, so of several items with that port the last is chosen.
  int index = 0;
  for (int i = 0; i < GetCount(); ++i)
    if (static_cast<int>(GetItemData(i)) == selected)
      index = i;
  SetCurSel(index);
}
