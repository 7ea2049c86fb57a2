#include "zentha/PlatformInfo.h"

#include "platform/base/String.h"
#include "zentha/DebugOutput.h"
#include "zentha/Smbios.h"

#include <atomic>

namespace {

std::atomic<Zentha_hh> g_handheld{ZENTHA_HH_UNDETECTED};
std::atomic<Zentha_os> g_os{0};
std::atomic<Zentha_language> g_language{ZENTHA_LANGUAGE_DEFAULT};

Zentha_hh DetectDevice()
{
  const std::vector<BYTE> table = qelv_util::ReadFirmwareSmbiosTable();
  if (table.empty())
    return ZENTHA_HH_PC;
  return qelv_util::SmbiosDeviceModel(table.data(), table.size());
}

// The version record this system presents: workstation family 10.0, the newest, whose layouts
// and drawing paths suit a modern desktop.
struct VersionRecord {
  DWORD platformId;
  DWORD major;
  DWORD minor;
};
VersionRecord CurrentVersion()
{
  return VersionRecord{2, 10, 0};
}

Zentha_os DetectOperatingSystem()
{
  const VersionRecord v = CurrentVersion();
  CString line;
  line.Format(L"determine_operating_system() %i %i", v.major, v.minor);
  qelv_util::DebugOutput(line);
  return qelv_util::OperatingSystemCode(v.platformId, v.major, v.minor);
}

bool CodeIn(std::initializer_list<Zentha_hh> codes)
{
  const Zentha_hh code = _handheldVersion();
  for (Zentha_hh c : codes) {
    if (c == code)
      return true;
  }
  return false;
}

} // namespace

Zentha_hh _handheldVersion()
{
  Zentha_hh code = g_handheld.load();
  if (code == ZENTHA_HH_UNDETECTED) {
    const Zentha_hh detected = DetectDevice();
    // A code set meanwhile by _setHandheldVersion wins.
    if (g_handheld.compare_exchange_strong(code, detected))
      code = detected;
  }
  return code;
}

bool _setHandheldVersion(Zentha_hh code)
{
  Zentha_hh current = g_handheld.load();
  while (current == 0 || current == 1 || current == 3 || current == 21) {
    if (g_handheld.compare_exchange_weak(current, code))
      return true;
  }
  return false;
}

bool _isWVGADisplay()
{
  return CodeIn({17, 19});
}
bool _handheldCanHaveInBuildRS1Radio()
{
  return CodeIn({5, 6, 8});
}
bool _handheldCanHaveInBuildModem()
{
  return CodeIn({3, 7, 10, 11, 15, 17, 18, 19, 20, 21});
}
bool _handheldCanHaveInBuildHalvexRTK()
{
  return CodeIn({7});
}
bool _isDefaultFontSize()
{
  return !CodeIn({8, 9});
}
bool _isNewJettOS()
{
  return false;
}

namespace qelv_util {

Zentha_os OperatingSystemCode(DWORD platformId, DWORD major, DWORD minor)
{
  switch (platformId) {
  case 0:
    return 1;
  case 1:
    return minor == 0 ? 2 : minor == 10 ? 3 : minor == 90 ? 4 : 0;
  case 2:
    if (major == 4)
      return 5;
    if (major == 5)
      return minor == 0 ? 6 : (minor == 1 || minor == 2) ? 7 : 0;
    if (major == 6)
      return minor == 0 ? 9 : minor == 1 ? 10 : (minor == 2 || minor == 3) ? 11 : 0;
    if (major == 10)
      return 12;
    return 0;
  default:
    return 0;
  }
}

} // namespace qelv_util

Zentha_os _operatingsystem()
{
  Zentha_os code = g_os.load();
  if (code == 0) {
    code = DetectOperatingSystem();
    g_os.store(code);
  }
  return code;
}

int _operatingsystemversion()
{
  g_os.store(DetectOperatingSystem());
  return 0;
}

Zentha_language _languageVersion()
{
  const Zentha_language code = g_language.load();
  return code == 0 ? ZENTHA_LANGUAGE_DEFAULT : code;
}

void _setLanguageVersion(Zentha_language code)
{
  g_language.store(code);
}

double _checkForHighResolution()
{
  return 1.0;
}
bool _useHighResolutionButtons()
{
  return false;
}
int _taskbarheight()
{
  return 26;
}
