// The handheld commands over a temporary folder standing for the handheld: a PC file copied to the
// first folder that takes it (the card first) or the failure told after all four; the project
// document's control points saved on the handheld through the files dialog and taken back into
// another project, only when the user agrees to overwrite its own; and the current alignment saved
// on the handheld under the name typed, the project's own alignment keeping its name.
#include "velmora/HandheldCommands.h"

#include "morvath/RedUruvoformation.h"
#include "platform/mfc/WinApp.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/tests/road/RoadTestSupport.h"
#include "testsupport/ModalScript.h"
#include "velmora/resources/HandheldFilesResource.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/tests/ControlPointFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"
#include "wendlo/LinkCE.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace platform::gui {
void UseHeadlessDisplay(int width, int height);
} // namespace platform::gui

namespace handheld_commands_test {

namespace fs = std::filesystem;

class HandheldCommandsTest : public velmora::test::DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(800, 600);
    device = Folder() / "device";
    fs::create_directories(device);
    ::setenv("VELMORA_HANDHELD_FOLDER", device.c_str(), 1);
    // The message boxes answered in turn (IDOK once the answers run out) and recorded.
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      told.emplace_back(text ? text : L"");
      if (answers.empty())
        return IDOK;
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }
  void TearDown() override
  {
    ::unsetenv("VELMORA_HANDHELD_FOLDER");
    DocFixture::TearDown();
  }
  // Runs `command` of `doc` with the steps run in the dialog it opens.
  static void RunWithDialog(velmora::test::TestDoc& doc, UINT command, const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    EXPECT_TRUE(doc.Command(command));
    EXPECT_FALSE(script.GaveUp());
  }
  static HWND Item(int id) { return ::GetDlgItem(::GetActiveWindow(), id); }
  static std::vector<std::wstring> PointNames(CQJ3File& project)
  {
    std::vector<std::wstring> names;
    for (int i = 0; i < project.Transformation().NumberOfPoints(); ++i)
      names.emplace_back(project.Transformation().NthPoint(i)->name);
    return names;
  }

  fs::path device;
  std::vector<std::wstring> told;
  std::vector<int> answers;
};

TEST_F(HandheldCommandsTest, AFileGoesToTheFirstFolderThatTakesItOrTheFailureIsTold)
{
  struct Case {
    std::vector<const char*> folders;
    const char* landing; // null: nowhere
  };
  const Case cases[] = {
      {{"halvex/orvan", "CF Card/halvex/orvan"}, "CF Card/halvex/orvan"},
      {{"halvex/orvan", "Storage Card/halvex/orvan"}, "halvex/orvan"},
      {{"SYSTEMCF/HALVEX/ORVAN"}, "SYSTEMCF/HALVEX/ORVAN"},
      {{}, nullptr},
  };
  const fs::path source = Folder() / "site.qj3";
  std::ofstream(source, std::ios::binary) << "project bytes";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.landing ? c.landing : "nowhere");
    fs::remove_all(device);
    fs::create_directories(device);
    for (const char* folder : c.folders)
      fs::create_directories(device / folder);
    told.clear();
    CLinkCE link;
    ASSERT_TRUE(velmora::ConnectHandheld(link));
    EXPECT_EQ(velmora::CopyToHandheld(link, Wide(source), L"site.qj3"), c.landing != nullptr);
    for (const char* folder : c.folders)
      EXPECT_EQ(fs::exists(device / folder / "site.qj3"), c.landing && std::string(folder) == c.landing) << folder;
    if (c.landing)
      EXPECT_TRUE(told.empty());
    else
      EXPECT_EQ(told, (std::vector<std::wstring>{L"Failed to save file to Frellon !"}));
  }
}

// The control points of one project saved on the handheld and picked there for another: Cancel
// at the overwrite question keeps the other's points, OK replaces them as one undo step; the copy
// taken from the handheld does not stay behind either way.
TEST_F(HandheldCommandsTest, ControlPointsGoToTheHandheldAndReplaceAnotherProjectsOnlyWhenAgreed)
{
  fs::create_directories(device / "halvex" / "orvan");
  auto from = NewDocument(L".qj3");
  ASSERT_NE(from, nullptr);
  velmora::test::CalibrateAround52North(from->Project()->Transformation(), L"A");
  const std::vector<std::wstring> exported = PointNames(*from->Project());
  RunWithDialog(*from, ID_EXPORT_CONTROL_POINTS_HANDHELD, {[&] {
                  ::SetWindowTextW(Item(IDC_HF_NAME), L"pts");
                  ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDC_HF_OPEN, 0);
                }});
  ASSERT_TRUE(fs::exists(device / "halvex" / "orvan" / "pts.gc3"));

  struct Case {
    int answer;
    bool replaced;
  };
  for (const Case c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
    SCOPED_TRACE(c.answer);
    auto to = NewDocument(L".qj3");
    ASSERT_NE(to, nullptr);
    velmora::test::CalibrateAround52North(to->Project()->Transformation(), L"B", 100.0);
    const std::vector<std::wstring> own = PointNames(*to->Project());
    ASSERT_NE(own, exported);
    const int undoBefore = to->CurrentUndoIndex();
    told.clear();
    answers = {c.answer};
    RunWithDialog(*to, ID_IMPORT_CONTROL_POINTS_HANDHELD, {[&] {
                    HWND list = Item(IDC_HF_FILES);
                    LVITEMW state{};
                    state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
                    ::SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
                    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDC_HF_OPEN, 0);
                  }});
    EXPECT_EQ(told, (std::vector<std::wstring>{L"This will overwrite all existing control points. Continue ?"}));
    EXPECT_EQ(PointNames(*to->Project()), c.replaced ? exported : own);
    EXPECT_EQ(to->CurrentUndoIndex() != undoBefore, c.replaced);
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, temp);
    EXPECT_FALSE(fs::exists(fs::path(std::wstring(temp)) / "pts.gc3")) << "the copy from the handheld stays behind";
  }
}

// Export current alignment > "To Frellon controller...": offered only with a centreline; the
// dialog proposes the alignment's name, and the RD3 file on the handheld carries the name typed
// and the alignment's geometry while the project's alignment is left as it was.
TEST_F(HandheldCommandsTest, TheCurrentAlignmentGoesToTheHandheldUnderTheTypedName)
{
  fs::create_directories(device / "halvex" / "orvan");
  auto doc = NewDocument(L".qj3");
  ASSERT_NE(doc, nullptr);
  auto enabled = [&] { return doc->Enabled(ID_ALIGNMENT_EXPORT_HANDHELD); };
  EXPECT_FALSE(enabled()) << "no alignment to save";
  auto* road = new CGeoRoad;
  roadtest::RoadBuilder(*road, 8000, 5000, 0.0).Line(40.0).Arc(100.0, 20.0, 1);
  road->SetName(CString(L"Haul"));
  CQJ3File& project = *doc->Project();
  ASSERT_TRUE(project.AddAlignment(road, 0xFFFF, 0x100, 0, 0));
  project.SetCurrentAlignmentIndex(0);
  EXPECT_TRUE(enabled());

  std::wstring proposed;
  RunWithDialog(*doc, ID_ALIGNMENT_EXPORT_HANDHELD, {[&] {
                  wchar_t text[100] = {};
                  ::GetWindowTextW(Item(IDC_HF_NAME), text, 100);
                  proposed = text;
                  ::SetWindowTextW(Item(IDC_HF_NAME), L"haul west");
                  ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDC_HF_OPEN, 0);
                }});
  EXPECT_EQ(proposed, L"Haul");
  const fs::path saved = device / "halvex" / "orvan" / "haul west.rd3";
  ASSERT_TRUE(fs::exists(saved));
  CGeoRoad back;
  georoad_Error error{};
  ASSERT_TRUE(back.Read(saved.wstring().c_str(), &error));
  EXPECT_EQ(back.Name(), CString(L"haul west"));
  EXPECT_EQ(back.NumberHorizontalElements(), 2);
  EXPECT_NEAR(back.EndPtHorizontal().Northing(), road->EndPtHorizontal().Northing(), 1e-6);
  EXPECT_NEAR(back.EndPtHorizontal().Easting(), road->EndPtHorizontal().Easting(), 1e-6);
  EXPECT_EQ(project.CurrentAlignment()->Name(), CString(L"Haul")) << "the project's alignment was renamed";
}

} // namespace handheld_commands_test
