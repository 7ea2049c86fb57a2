// One test's private place for the runs of the program: a fresh folder under the test's
// temporary folder holding the program as installed (bin/, with any plug-in folder a test adds),
// a home, a temporary folder, a runtime folder and a registry file, and a session name of its
// own. Two test programs, or two copies of one, run side by side without sharing a file, a named
// object or a socket. The folder goes when the test passed; a failed test keeps it, for the
// pictures it left there.
#pragma once

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace xvfbprogram {

namespace fs = std::filesystem;

class ProgramFolder {
public:
  ProgramFolder()
      : m_folder("velmora-xvfb", testsupport::TempFolder::OnFailure::Keep), m_root(m_folder.Path()),
        m_session("xvfb-" + m_folder.Tag())
  {
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // Fills the folder: `program` in bin/ as "Velmora" and `beside` next to it; false when it
  // could not.
  bool Make(const fs::path& program, const std::vector<fs::path>& beside = {})
  {
    if (!m_folder.Made())
      return false;
    std::error_code error;
    for (const char* sub : {"bin", "home", "tmp", "run"})
      fs::create_directories(m_root / sub, error);
    fs::permissions(m_root / "run", fs::perms::owner_all, fs::perm_options::replace, error);
    fs::copy_file(program, Program(), error);
    for (const fs::path& file : beside)
      if (!error)
        fs::copy_file(file, m_root / "bin" / file.filename(), error);
    return !error;
  }

  // Copies the folder `folder` with all it holds into bin/ under its own name (the program's
  // plug-in folder, which it looks for beside itself); false when it could not.
  bool AddFolder(const fs::path& folder)
  {
    std::error_code error;
    const fs::path target = m_root / "bin" / folder.filename();
    fs::create_directories(target, error);
    if (!error)
      fs::copy(folder, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    return !error && fs::is_directory(target);
  }

  const fs::path& Root() const { return m_root; }
  fs::path Program() const { return m_root / "bin" / "Velmora"; }
  const std::string& Session() const { return m_session; }

  // The environment of a run on the X display `display` (":12").
  std::vector<std::string> Environment(const std::string& display) const
  {
    const std::string home = (m_root / "home").string();
    return {"DISPLAY=" + display,
            "VELMORA_DISPLAY=sdl",
            "VELMORA_SCREEN=1024x768",
            "HOME=" + home,
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_DATA_HOME=" + home + "/.local/share",
            "TMPDIR=" + (m_root / "tmp").string(),
            "XDG_RUNTIME_DIR=" + (m_root / "run").string(),
            "VELMORA_SESSION=" + m_session,
            "VELMORA_REGISTRY_FILE=" + (m_root / "registry.dat").string()};
  }

private:
  testsupport::TempFolder m_folder;
  fs::path m_root;
  std::string m_session;
};

} // namespace xvfbprogram
