// The project-document fixture of the import command tests: writes a file into the test folder
// and runs a command with that file typed into its open dialog.
#pragma once

#include "platform/gui/CommDlg.h"
#include "testsupport/ModalScript.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::test {

class ImportCommandFixture : public DocFixture {
protected:
  std::filesystem::path Write(const char* name, const std::string& bytes)
  {
    const auto file = Folder() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  // Runs the command with the file typed into its open dialog.
  void RunWithFile(TestDoc& doc, UINT command, const std::filesystem::path& file)
  {
    testsupport::ModalScript script;
    script.Run({[typed = file.wstring()] {
      HWND dialog = ::GetActiveWindow();
      ::SetDlgItemTextW(dialog, platform::gui::kFileNameEditId, typed.c_str());
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    ASSERT_TRUE(doc.Command(command));
    EXPECT_FALSE(script.GaveUp()) << "the open dialog needed cancelling";
  }
};

} // namespace velmora::test
