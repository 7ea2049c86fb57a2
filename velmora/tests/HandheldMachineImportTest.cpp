// The application's machine-file import from the handheld (command 32955), run from the main
// frame over a temporary folder standing for the handheld: the files dialog offers the machine
// files only, the picked file is saved at the path given in the PC's save dialog with its machine
// renamed after that file and its records kept; a device file that is no machine file, or a
// cancelled pick, asks for no PC file and writes nothing.
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/CommDlg.h"
#include "testsupport/ModalScript.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/HandheldFilesResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "velmora/tests/FrameTestSupport.h"
#include "velmora/tests/MachineFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace handheld_machine_import_test {

namespace fs = std::filesystem;
using velmora::test::PumpMessages;

class HandheldMachineImport : public velmora::test::FrameFixture {
protected:
  std::unique_ptr<CWinAppEx> MakeApp() override { return std::make_unique<CMyVelmoraApp>(false); }

  void SetUp() override
  {
    FrameFixture::SetUp();
    device = Folder() / "device";
    fs::create_directories(device / "halvex" / "orvan");
    ::setenv("VELMORA_HANDHELD_FOLDER", device.c_str(), 1);
  }
  void TearDown() override
  {
    ::unsetenv("VELMORA_HANDHELD_FOLDER");
    FrameFixture::TearDown();
  }
  // A machine file of one machine with a value of its own, on the handheld's main folder.
  fs::path PutMachine(const char* fileName, const wchar_t* machineName)
  {
    CXMLMachineFile file;
    EXPECT_TRUE(file.NewDocument());
    XMLMachine header;
    header.Name = machineName;
    EXPECT_TRUE(file.CreateHeader(header));
    EXPECT_TRUE(file.CreateStringElement(L"Remark", L"kept"));
    const fs::path path = device / "halvex" / "orvan" / fileName;
    EXPECT_TRUE(file.WriteToFile(CString(path.wstring().c_str()), false));
    return path;
  }
  // Runs the command with the steps; what the files dialog listed is in `listed`.
  void Run(const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    frame->SendMessage(WM_COMMAND, ID_IMPORT_MACHINE_FROM_HANDHELD, 0);
    PumpMessages();
    EXPECT_FALSE(script.GaveUp()) << "a dialog of the command needed cancelling";
  }
  // The files dialog's step: what it lists noted, then the first row opened (or the dialog
  // cancelled).
  std::function<void()> PickFirst(bool open = true)
  {
    return [this, open] {
      HWND dialog = ::GetActiveWindow();
      wchar_t caption[100] = {};
      ::GetWindowTextW(dialog, caption, 100);
      pickerCaption = caption;
      HWND list = ::GetDlgItem(dialog, IDC_HF_FILES);
      const int rows = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      for (int row = 0; row < rows; ++row) {
        wchar_t text[100] = {};
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = 100;
        ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        listed.emplace_back(text);
      }
      if (!open) {
        ::SendMessageW(dialog, WM_COMMAND, IDC_HF_CANCEL, 0);
        return;
      }
      LVITEMW state{};
      state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
      ::SendMessageW(dialog, WM_COMMAND, IDC_HF_OPEN, 0);
    };
  }
  // The PC save dialog's step: `typed` as the file name, then OK.
  std::function<void()> SaveAs(const fs::path& typed)
  {
    return [this, typed = typed.wstring()] {
      HWND dialog = ::GetActiveWindow();
      saveDialogSeen = true;
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.c_str());
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
  }

  fs::path device;
  std::wstring pickerCaption;
  std::vector<std::wstring> listed;
  bool saveDialogSeen = false;
};

using velmora::test::MachineNameAndRemark;

TEST_F(HandheldMachineImport, TheCommandIsEnabledWithoutADocument)
{
  velmora::test::RecordingCmdUI ui;
  ui.m_nID = ID_IMPORT_MACHINE_FROM_HANDHELD;
  ui.DoUpdate(frame, TRUE);
  EXPECT_TRUE(ui.enabled);
}

// The handheld's machine file saved on the PC as "Blade 2" (the save dialog adds ".mx3"): the
// machine is called after the file, its records came along, and the handheld's file is untouched.
TEST_F(HandheldMachineImport, ThePickedMachineFileIsSavedUnderTheGivenNameWithItsMachineRenamed)
{
  const fs::path onDevice = PutMachine("dozer.mx3", L"Dozer");
  std::ofstream(device / "halvex" / "orvan" / "site.qj3") << "a project";
  Run({PickFirst(), SaveAs(Folder() / "Blade 2")});
  EXPECT_EQ(pickerCaption, L"Frellon files");
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"dozer"})) << "the machine files alone";
  EXPECT_TRUE(saveDialogSeen);
  const fs::path saved = Folder() / "Blade 2.mx3";
  ASSERT_TRUE(fs::exists(saved));
  const auto [name, remark] = MachineNameAndRemark(saved);
  EXPECT_EQ(name, CString(L"Blade 2"));
  EXPECT_EQ(remark, CString(L"kept"));
  EXPECT_EQ(MachineNameAndRemark(onDevice).first, CString(L"Dozer")) << "the handheld's file changed";
}

// A file that does not read as a machine file and a pick cancelled in the files dialog end the
// command before the save dialog: nothing is written on the PC.
TEST_F(HandheldMachineImport, NoMachineFileOrNoPickAsksForNoFileAndWritesNothing)
{
  std::ofstream(device / "halvex" / "orvan" / "broken.mx3") << "not a machine file";
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "unreadable file opened" : "pick cancelled");
    listed.clear();
    saveDialogSeen = false;
    Run({PickFirst(open)});
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"broken"}));
    EXPECT_FALSE(saveDialogSeen);
    for (const auto& entry : fs::directory_iterator(Folder()))
      EXPECT_NE(entry.path().extension(), ".mx3") << entry.path();
  }
}

} // namespace handheld_machine_import_test
