// The running program on a private X server (Xvfb), driven with the keyboard through its machine
// setup commands: with the project closed (the no-document menu holds the Equipment menu),
// Equipment > "New machine..." on a new file name brings the machine setup wizard up, and Escape
// (its Cancel) leaves no file behind; Equipment > "Edit machine setup..." on a machine file
// brings the wizard up on it, and Cancel leaves the file byte for byte as it was.
#include "pemrin/XMLMachineFile.h"
#include "velmora/tests/xvfb/ProgramOnX.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Bytes(const fs::path& file)
{
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MachineSetupOnX : public xvfbprogram::ProgramOnX {
protected:
  // Starts the program (which makes a new project) and closes the project: the no-document
  // screen.
  xgrab::Picture StartWithoutProject()
  {
    m_program = StartProgram();
    if (!m_program->Started() || !WaitForWindow())
      return {};
    const xgrab::Picture project = Settled();
    xgrab::Picture empty;
    xvfbprogram::PressUntil([&] { Keys("alt+f c"); },
                            [&] {
                              empty = ScreenOnce(
                                  [&](const xgrab::Picture& p) { return Difference(project, p) > 1000u; }, 15s);
                              return empty.width > 0;
                            });
    return empty;
  }
  // Equipment's `item`-th command on the file `path`; the wizard's screen once it is up (it
  // differs from both the no-document screen and the file dialog), empty when it did not come.
  xgrab::Picture OpenWizard(int item, const fs::path& path, const xgrab::Picture& empty)
  {
    std::string walk;
    for (int i = 0; i < item; ++i)
      walk += i ? " Down" : "Down";
    xgrab::Picture dialog;
    ChooseAndName("alt+e", walk, path, &dialog);
    return ScreenOnce(
        [&](const xgrab::Picture& p) { return Difference(empty, p) > 5000u && Difference(dialog, p) > 2000u; });
  }
  // Escape on the wizard: the no-document screen again.
  bool CancelWizard(const xgrab::Picture& empty)
  {
    Keys("Escape");
    if (ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0)
      return true;
    xvfbprogram::WritePpm(empty, m_work / "expected.ppm");
    xvfbprogram::WritePpm(Settled(), m_work / "after-cancel.ppm");
    return false;
  }

  std::unique_ptr<testsupport::ChildProcess> m_program;
};

} // namespace

TEST_F(MachineSetupOnX, NewMachineAndEditMachineSetupCancelledWriteNothing)
{
  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";

  // Equipment > "New machine..." (its first item) on a new file, then Cancel: no file.
  const fs::path rig = m_work / "Rig 1.mx3";
  ASSERT_GT(OpenWizard(1, rig, empty).width, 0) << "New machine... brought no wizard up";
  ASSERT_TRUE(CancelWizard(empty)) << "the wizard did not close on Escape";
  EXPECT_FALSE(fs::exists(rig)) << "a cancelled wizard wrote the new machine file";

  // Equipment > "Edit machine setup..." (its second item) on a machine file, then Cancel: the
  // file is byte for byte as it was.
  const fs::path grader = m_work / "grader.mx3";
  {
    CXMLMachineFile file;
    ASSERT_TRUE(file.NewDocument());
    XMLMachine header;
    header.Name = L"Grader 7";
    ASSERT_TRUE(file.CreateHeader(header));
    ASSERT_TRUE(file.WriteToFile(CString(grader.wstring().c_str()), false));
  }
  const std::string before = Bytes(grader);
  ASSERT_GT(OpenWizard(2, grader, empty).width, 0) << "Edit machine setup... brought no wizard up";
  ASSERT_TRUE(CancelWizard(empty)) << "the wizard did not close on Escape";
  EXPECT_EQ(Bytes(grader), before) << "a cancelled wizard changed the machine file";

  m_xvfb->KeysInto(m_window, "alt+f x", 120);
  EXPECT_EQ(m_program->Wait(60s), 0) << "File > Exit did not end the run cleanly";
}
