// The Equipment menu's machine setup commands from the main frame with the program's application
// object: the file dialog takes a path, the machine setup wizard comes up on the machine file, and
// the file is written only when the wizard ends with Finish. Cancel leaves an existing file byte
// for byte as it was and writes no new one; a file that does not read brings no wizard up.
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/CommDlg.h"
#include "rigvane/setup/Rigvane.h"
#include "testsupport/ModalScript.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/tests/MachineFileTestSupport.h"
#include "rigvane/machine/CustomMachine.h"
#include "zentha/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using velmora::test::PumpMessages;

std::string Bytes(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the wizard was given, seen while it runs.
struct WizardSeen {
  CString machineName;
  bool newMachine = false;
  CString filePath;
  CString firstMachine; // the name of the open file's first machine
};

enum class Ending { Cancel, Finish };

class MachineSetupCommands : public velmora::test::FrameFixture {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<CMyVelmoraApp>(false); }

  void SetUp() override
  {
    FrameFixture::SetUp();
    // The wizard's first page lists the machine files of the data folder: the test's own.
    m_oldData = _halvexOrvanPath();
    fs::create_directories(Folder() / "data");
    _setHalvexOrvanPath((Folder() / "data").wstring().c_str());
  }
  void TearDown() override
  {
    _setHalvexOrvanPath(m_oldData.c_str());
    FrameFixture::TearDown();
  }

  // Runs the command with `file` typed into its file dialog, Next pressed `nexts` times on the
  // wizard and the wizard ended as `ending`; what the wizard was given, or nothing when no wizard
  // came up.
  std::optional<WizardSeen> Run(UINT command, const fs::path& file, Ending ending, int nexts = 0)
  {
    std::optional<WizardSeen> seen;
    std::vector<std::function<void()>> steps = {[typed = file.wstring()] {
                                                  HWND dialog = ::GetActiveWindow();
                                                  ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId,
                                                                    typed.c_str());
                                                  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                                                },
                                                [&seen] { seen = Seen(); }};
    // The steps on the wizard do nothing when none came up (the command ended after its dialog).
    auto onSheet = [](auto act) {
      return [act] {
        if (CWizardSheet* sheet = CRigvanePage::m_wizardSheet; sheet && sheet->GetSafeHwnd())
          act(sheet->GetSafeHwnd());
      };
    };
    for (int i = 0; i < nexts; ++i)
      steps.push_back(onSheet([](HWND sheet) { ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_NEXT, 0); }));
    steps.push_back(onSheet([ending](HWND sheet) {
      if (ending == Ending::Cancel) {
        ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        return;
      }
      // The completed page's buttons, then Finish as the user presses it there.
      ::SendMessageW(sheet, PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_FINISH);
      ::PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    }));
    testsupport::ModalScript script;
    script.Run(steps);
    frame->SendMessage(WM_COMMAND, command, 0);
    PumpMessages();
    EXPECT_FALSE(script.GaveUp()) << "a dialog of the command needed cancelling";
    EXPECT_EQ(CRigvanePage::m_wizardSheet, nullptr) << "the wizard was not deleted";
    return seen;
  }
  // What the running wizard was given; nothing when no wizard is up.
  static std::optional<WizardSeen> Seen()
  {
    CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
    if (!sheet || !sheet->GetSafeHwnd())
      return std::nullopt;
    WizardSeen s;
    s.machineName = CRigvanePage::m_machineName;
    s.newMachine = CRigvanePage::m_newMachine;
    if (CXMLMachineFile* open = CRigvanePage::m_xml) {
      s.filePath = open->FilePath();
      XMLMachine header;
      header.Name.Empty();
      if (CXMLMachineFile(open).ExtractHeader(header, 0))
        s.firstMachine = header.Name;
    }
    return s;
  }

  // A machine file of one machine with one value of its own, written compactly (not as the
  // program writes files), so that a rewrite shows in its bytes.
  fs::path WriteMachine(const char* fileName, const wchar_t* machineName, const wchar_t* type = L"DefaultMachine")
  {
    CXMLMachineFile file;
    EXPECT_TRUE(file.NewDocument());
    XMLMachine header;
    header.Name = machineName;
    header.Type = type;
    header.CurrentSensorType = L"GPS";
    header.CurrentMountPoint = L"Body";
    EXPECT_TRUE(file.CreateHeader(header));
    EXPECT_TRUE(file.CreateStringElement(L"Remark", L"kept"));
    const fs::path path = Folder() / fileName;
    EXPECT_TRUE(file.WriteToFile(Wide(path), false));
    return path;
  }

  std::wstring m_oldData;
};

using velmora::test::MachineNameAndRemark;

} // namespace

// Both commands are enabled in the no-document frame (they have their handlers).
TEST_F(MachineSetupCommands, BothCommandsAreEnabled)
{
  for (UINT id : {ID_TOOLS_NEW_MACHINE, ID_TOOLS_EDIT_MACHINE}) {
    velmora::test::RecordingCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame, TRUE);
    EXPECT_TRUE(ui.enabled) << id;
  }
}

// New machine: the wizard runs on a new machine file whose one machine is named after the chosen
// file's title, for a new machine; Finish writes it at the chosen path, Cancel writes nothing.
TEST_F(MachineSetupCommands, NewMachineWritesTheFileOnFinishOnly)
{
  for (Ending ending : {Ending::Cancel, Ending::Finish}) {
    SCOPED_TRACE(ending == Ending::Finish ? "Finish" : "Cancel");
    const fs::path path = Folder() / (ending == Ending::Finish ? "Rig 1.mx3" : "Rig 2.mx3");
    const std::optional<WizardSeen> seen = Run(ID_TOOLS_NEW_MACHINE, path, ending);
    ASSERT_TRUE(seen.has_value()) << "no wizard came up";
    const CString title = ending == Ending::Finish ? L"Rig 1" : L"Rig 2";
    EXPECT_EQ(seen->machineName, title);
    EXPECT_EQ(seen->firstMachine, title);
    EXPECT_TRUE(seen->newMachine);
    if (ending == Ending::Cancel) {
      EXPECT_FALSE(fs::exists(path)) << "a cancelled wizard wrote the new file";
      continue;
    }
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(MachineNameAndRemark(path).first, title);
  }
}

// New machine with a name typed without extension: the dialog's default extension makes it a
// ".mx3" file.
TEST_F(MachineSetupCommands, NewMachineTakesTheDefaultExtension)
{
  ASSERT_TRUE(Run(ID_TOOLS_NEW_MACHINE, Folder() / "Dozer", Ending::Finish).has_value());
  EXPECT_TRUE(fs::exists(Folder() / "Dozer.mx3"));
  EXPECT_EQ(MachineNameAndRemark(Folder() / "Dozer.mx3").first, CString(L"Dozer"));
}

// Edit machine setup: the wizard runs on the open file's first machine, for an existing machine
// (its first page must not rebuild the machine and drop its records); Cancel leaves the file byte
// for byte as it was, Finish writes it back with its values.
TEST_F(MachineSetupCommands, EditMachineSetupWritesBackOnFinishOnly)
{
  for (Ending ending : {Ending::Cancel, Ending::Finish}) {
    SCOPED_TRACE(ending == Ending::Finish ? "Finish" : "Cancel");
    const fs::path path = WriteMachine("grader.mx3", L"Grader 7");
    const std::string before = Bytes(path);
    const std::optional<WizardSeen> seen = Run(ID_TOOLS_EDIT_MACHINE, path, ending);
    ASSERT_TRUE(seen.has_value()) << "no wizard came up";
    EXPECT_EQ(seen->machineName, CString(L"Grader 7"));
    EXPECT_FALSE(seen->newMachine);
    EXPECT_EQ(Path(seen->filePath), path);
    if (ending == Ending::Cancel) {
      EXPECT_EQ(Bytes(path), before) << "a cancelled wizard changed the file";
      continue;
    }
    EXPECT_NE(Bytes(path), before) << "Finish did not write the file back";
    const auto [name, remark] = MachineNameAndRemark(path);
    EXPECT_EQ(name, CString(L"Grader 7"));
    EXPECT_EQ(remark, CString(L"kept"));
  }
}

// Edit machine setup on a custom machine: leaving the first page unchanged keeps the machine and
// its values (a wizard for a new machine would rebuild it there and drop them), and Finish writes
// them back.
TEST_F(MachineSetupCommands, EditMachineSetupKeepsTheMachineOnLeavingTheFirstPage)
{
  const fs::path path = WriteMachine("rig.mx3", L"Rig 3", CCustomMachine::StaticIdentifier().GetString());
  ASSERT_TRUE(Run(ID_TOOLS_EDIT_MACHINE, path, Ending::Finish, 1).has_value()) << "no wizard came up";
  const auto [name, remark] = MachineNameAndRemark(path);
  EXPECT_EQ(name, CString(L"Rig 3"));
  EXPECT_EQ(remark, CString(L"kept")) << "leaving the first page rebuilt the machine being edited";
}

// Edit machine setup on a file that is not a machine file, or one without a machine: no wizard,
// and the file stays as it was.
TEST_F(MachineSetupCommands, EditMachineSetupLeavesAFileWithoutMachineAlone)
{
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"broken.mx3", "<HalvexMachinery><Machine name=\"A\">"},
      {"empty.mx3", "<?xml version=\"1.0\"?><HalvexMachinery/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = Folder() / c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_FALSE(Run(ID_TOOLS_EDIT_MACHINE, path, Ending::Finish).has_value()) << "a wizard came up";
    EXPECT_EQ(Bytes(path), c.bytes);
  }
}
