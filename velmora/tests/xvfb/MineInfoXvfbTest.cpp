// "Edit Mine Parameters" from the running program on a private X server (Xvfb), driven with the
// keyboard and known by its caption: in a mine project, Production > Tools > "Edit Mine
// Parameters" opens "Mine Information" showing a time lapse of 10 for an empty profile; OK with
// an empty name brings up the "Error" box and keeps the dialog; the name and time lapse typed
// then are in the profile when the program has ended.
#include "platform/base/Registry.h"
#include "project/MS3File.h"
#include "tessam/GeoZGrid.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WriteMinePitProject(const fs::path& file)
{
  CMS3File project;
  project.SetName(L"pit");
  auto* grid = new CGeoZGrid;
  if (!grid->SetGrid(5000.0, 8000.0, 0.0, 1.0, 4, 4)) {
    delete grid;
    return false;
  }
  grid->SetName(L"Benches");
  project.AddGrid(grid, 0xFFFF, 0x100, 0, 0);
  project.SetCurrentGridIndex(0);
  return project.Write(file.wstring().c_str(), nullptr) != 0;
}

// What the program's profile holds under "Mine Info" in the run's registry file (the program's
// profile sections lie right under HKEY_CURRENT_USER\Software\Halvex).
struct MineProfile {
  bool found = false;
  std::wstring name;
  DWORD timeLapse = 0;
};

MineProfile ReadMineProfile(const fs::path& registryFile)
{
  MineProfile profile;
  ::setenv("VELMORA_REGISTRY_FILE", registryFile.c_str(), 1);
  platform::RegistryReloadForTest();
  HKEY mine = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Halvex\\Mine Info", 0, KEY_READ, &mine) == ERROR_SUCCESS) {
    profile.found = true;
    WCHAR name[128] = {};
    DWORD bytes = sizeof(name);
    DWORD type = 0;
    if (::RegQueryValueExW(mine, L"Description", nullptr, &type, reinterpret_cast<LPBYTE>(name), &bytes) ==
        ERROR_SUCCESS)
      profile.name = name;
    DWORD lapse = 0;
    bytes = sizeof(lapse);
    if (::RegQueryValueExW(mine, L"TimeLapse", nullptr, &type, reinterpret_cast<LPBYTE>(&lapse), &bytes) ==
        ERROR_SUCCESS)
      profile.timeLapse = lapse;
    ::RegCloseKey(mine);
  }
  ::unsetenv("VELMORA_REGISTRY_FILE");
  platform::RegistryReloadForTest();
  return profile;
}

class MineInfoOnX : public xvfbprogram::ProgramOnX {};

} // namespace

TEST_F(MineInfoOnX, EditMineParametersRefusesAnEmptyNameAndKeepsWhatWasTyped)
{
  const fs::path site = m_work / "pit.ms3";
  ASSERT_TRUE(WriteMinePitProject(site));
  auto program = std::make_unique<testsupport::ChildProcess>(
      std::vector<std::string>{m_folder.Program().string(), site.string()}, m_folder.Environment(m_display));
  ASSERT_TRUE(program->Started());
  ASSERT_TRUE(WaitForWindow(program.get()));
  ASSERT_GT(Settled().width, 0);

  // Production > Tools (the menu's fourth item, after Start Production, Stop Production and
  // View) > "Edit Mine Parameters", the submenu's second item (after "Edit Dozer Parameters").
  ASSERT_TRUE(OpenMenu("alt+r")) << "the Production menu did not open";
  Keys("Down Down Down Down Right Down Down Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Mine Information"; }))
      << "the active window is \"" << ActiveCaption() << "\"";

  // The name is empty: OK brings up the error box, whose OK goes back to the dialog.
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Error"; }))
      << "the active window is \"" << ActiveCaption() << "\"";
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c == "Mine Information"; }))
      << "the dialog did not stay";

  // The focus is back on the name: type it, then the time lapse (shown as 10) replaced by 25.
  Keys("N o r t h space P i t");
  Keys("Tab End BackSpace BackSpace BackSpace 2 5");
  Keys("Return");
  ASSERT_TRUE(CaptionBecomes([](const std::string& c) { return c != "Mine Information" && c != "Error"; }))
      << "the dialog did not close";
  ExitProgram(*program);

  const MineProfile profile = ReadMineProfile(m_folder.Root() / "registry.dat");
  ASSERT_TRUE(profile.found) << "no mine settings were written";
  EXPECT_EQ(profile.name, L"North Pit");
  EXPECT_EQ(profile.timeLapse, 25u);
}
