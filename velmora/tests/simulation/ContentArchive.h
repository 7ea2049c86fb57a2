// The 3D content archive for the simulation tests: the program folder pointed at the folder the
// build packed "3dRender.dat" into, for the test's time (the scene opens the archive there).
#pragma once

#include "platform/base/String.h"
#include "zentha/Paths.h"

#include <filesystem>

namespace simulation_test {

class ContentArchive {
public:
  ContentArchive() : m_saved(_halvexExePath())
  {
    const std::filesystem::path folder = std::filesystem::path(VELMORA_RENDER3D_ARCHIVE).parent_path();
    _setHalvexExePath(CString((folder.string() + "/").c_str()));
  }
  ~ContentArchive() { _setHalvexExePath(m_saved); }
  ContentArchive(const ContentArchive&) = delete;
  ContentArchive& operator=(const ContentArchive&) = delete;

private:
  CString m_saved;
};

} // namespace simulation_test
