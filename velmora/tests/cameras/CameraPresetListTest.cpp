#include "velmora/cameras/CameraPresetList.h"
#include "velmora/cameras/CameraManager.h"
#include "velmora/tests/support/CameraTestServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velmora::cameras::CameraManager;
using velmora::cameras::CameraPresetList;
using velmora::testsupport::CameraPreset;
using velmora::testsupport::CameraTestServer;

namespace {

struct PresetPage {
  explicit PresetPage(CameraTestServer& server)
  {
    EXPECT_TRUE(manager.AddOrUpdateCamera(1, 1, L"Gate", 0x7F000001, server.Port()));
    list = std::make_unique<CameraPresetList>(manager.FindCamera(1), L" (H)");
  }
  std::vector<std::wstring> Entries() const
  {
    std::vector<std::wstring> out;
    for (const CString& e : list->Entries())
      out.emplace_back(e.GetString());
    return out;
  }
  CameraManager manager;
  std::unique_ptr<CameraPresetList> list;
};

// The requests since `from` that change or move the camera (the list's own queries left out).
std::vector<std::string> Commands(const CameraTestServer& server, std::size_t from = 0)
{
  std::vector<std::string> out;
  const auto paths = server.Paths();
  for (std::size_t i = from; i < paths.size(); ++i)
    if (paths[i].find("query=presetposall") == std::string::npos &&
        paths[i].find("HomePosition") == std::string::npos)
      out.push_back(paths[i].substr(paths[i].find('?') + 1));
  return out;
}

using Buttons = CameraPresetList::Buttons;

} // namespace

TEST(CameraPresetList, ListsThePresetsWithTheHomeMarkedAndKeepsTheSelection)
{
  CameraTestServer server;
  PresetPage page(server);
  page.list->Refresh();
  EXPECT_TRUE(page.list->Entries().empty()) << "no home position: the camera's list does not read";
  EXPECT_EQ(page.list->ButtonStates(), (Buttons{false, false, false}));

  server.SetPresets({{1, "Gate"}, {2, "Yard East"}, {3, "Pit"}}, 2);
  page.list->Refresh();
  EXPECT_EQ(page.Entries(), (std::vector<std::wstring>{L"Gate", L"Yard East (H)", L"Pit"}));
  EXPECT_EQ(page.list->HomeIndex(), 1);
  EXPECT_EQ(page.list->ButtonStates(), (Buttons{false, false, true})) << "nothing selected yet";
  ASSERT_TRUE(page.list->Choose(1));
  EXPECT_EQ(Commands(server).back(), "gotoserverpresetname=Yard%20East") << "without the suffix";
  EXPECT_EQ(page.list->ButtonStates(), (Buttons{true, true, true}));

  server.SetPresets({{3, "Pit"}, {2, "YARD EAST"}}, 9);
  page.list->Refresh();
  EXPECT_EQ(page.Entries(), (std::vector<std::wstring>{L"Pit", L"YARD EAST"}));
  EXPECT_EQ(page.list->Selection(), 1) << "the selected name, without regard to case";
  EXPECT_EQ(page.list->ButtonStates(), (Buttons{true, true, false})) << "no home preset";
}

TEST(CameraPresetList, AddingANameThatDiffersOnlyInCaseOverwritesInTheListedCase)
{
  CameraTestServer server;
  server.SetPresets({{1, "Gate"}, {2, "Pit"}}, 1);
  PresetPage page(server);
  int asked = 0;
  page.list->Add(L"gate", true, [&] { return ++asked, false; });
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Commands(server).empty()) << "declined: nothing sent";

  page.list->Add(L"PIT", true, [&] { return ++asked, true; });
  EXPECT_EQ(Commands(server), std::vector<std::string>{"setserverpresetname=Pit&home=yes"});
  EXPECT_EQ(page.Entries(), (std::vector<std::wstring>{L"Gate (H)", L"Pit (H)"}))
      << "the old home keeps its mark until the list is made again";
  EXPECT_EQ(page.list->HomeIndex(), 1);
  EXPECT_EQ(page.list->Selection(), 1);

  page.list->Add(L"Yard East", false, [&] { return ++asked, true; });
  EXPECT_EQ(asked, 2) << "a new name asks nothing";
  EXPECT_EQ(Commands(server).back(), "setserverpresetname=Yard%20East");
  EXPECT_EQ(page.list->Entries().back(), L"Yard East");
  EXPECT_EQ(page.list->Selection(), 2);
  page.list->Refresh();
  EXPECT_EQ(page.Entries(), (std::vector<std::wstring>{L"Gate", L"Pit (H)", L"Yard East"}));
}

TEST(CameraPresetList, ModifyRenamesOrMovesTheHome)
{
  CameraTestServer server;
  server.SetPresets({{1, "Gate"}, {2, "Pit"}, {3, "Yard"}}, 1);
  PresetPage page(server);
  page.list->Refresh();
  page.list->Choose(0);
  std::size_t from = server.Paths().size();
  page.list->Modify(L"Gate", true);
  EXPECT_TRUE(Commands(server, from).empty()) << "nothing changed: nothing sent";

  page.list->Modify(L"Gate North", true);
  EXPECT_EQ(Commands(server, from), (std::vector<std::string>{"setserverpresetname=Gate%20North&home=yes",
                                                              "removeserverpresetname=Gate"}));
  EXPECT_EQ(page.Entries(), (std::vector<std::wstring>{L"Pit", L"Yard", L"Gate North (H)"}));
  EXPECT_EQ(page.list->Selection(), 2);

  page.list->Choose(0);
  from = server.Paths().size();
  page.list->Modify(L"Pit", true);
  EXPECT_EQ(Commands(server, from), std::vector<std::string>{"setserverpresetname=Pit&home=yes"});
  EXPECT_EQ(page.Entries(), (std::vector<std::wstring>{L"Pit (H)", L"Yard", L"Gate North"}));
  EXPECT_EQ(page.list->HomeIndex(), 0);
}

TEST(CameraPresetList, DeleteMovesTheCameraThereFirst)
{
  CameraTestServer server;
  server.SetPresets({{1, "Gate"}, {2, "Pit"}}, 2);
  PresetPage page(server);
  page.list->Refresh();
  page.list->Choose(1);
  std::size_t from = server.Paths().size();
  CString asked;
  page.list->Delete([&](const CString& name) { return asked = name, false; });
  EXPECT_EQ(asked, L"Pit");
  EXPECT_EQ(Commands(server, from), std::vector<std::string>{"gotoserverpresetname=Pit"})
      << "even when declined";
  EXPECT_EQ(page.list->Entries().size(), 2u);

  from = server.Paths().size();
  page.list->Delete([](const CString&) { return true; });
  EXPECT_EQ(Commands(server, from),
            (std::vector<std::string>{"gotoserverpresetname=Pit", "removeserverpresetname=Pit"}));
  EXPECT_EQ(page.Entries(), std::vector<std::wstring>{L"Gate"});
  EXPECT_EQ(page.list->HomeIndex(), -1);
  EXPECT_EQ(page.list->Selection(), -1);
  EXPECT_EQ(page.list->ButtonStates(), (Buttons{false, false, false}));
}

TEST(CameraPresetList, GoHomeSelectsTheHomeEntry)
{
  CameraTestServer server;
  server.SetPresets({{1, "Gate"}, {4, "Pit"}}, 4);
  PresetPage page(server);
  page.list->GoHome();
  EXPECT_EQ(Commands(server), std::vector<std::string>{"move=home"});
  EXPECT_EQ(page.list->Selection(), 1);
  server.SetPresets({{1, "Gate"}}, 9);
  page.list->GoHome();
  EXPECT_EQ(page.list->Selection(), -1) << "no home entry";
}

TEST(CameraPresetList, ARefreshTheCameraDoesNotAnswerLeavesNoHomeBehind)
{
  CameraTestServer server;
  server.SetPresets({{1, "Gate"}, {2, "Pit"}}, 2);
  PresetPage page(server);
  page.list->Refresh();
  ASSERT_EQ(page.list->HomeIndex(), 1);
  server.SetReply("camera-cgi/com/ptz.cgi?query=presetposall", 404, "");
  page.list->Refresh();
  EXPECT_TRUE(page.list->Entries().empty());
  EXPECT_EQ(page.list->HomeIndex(), -1);
  // A preset added now is the only entry, and no home is listed.
  page.list->Add(L"Dock", false, [] { return true; });
  EXPECT_EQ(page.Entries(), std::vector<std::wstring>{L"Dock"});
  EXPECT_EQ(page.list->HomeIndex(), -1);
  EXPECT_EQ(page.list->ButtonStates(), (Buttons{true, true, false}));
}
