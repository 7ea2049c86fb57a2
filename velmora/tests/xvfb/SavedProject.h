// The project file as the running program writes it: `save` asks for the write (Ctrl+S), and
// once the file's time has changed it is read back whole (the write renames a finished
// temporary over the file). Null when nothing was written within a minute or the file does not
// read.
#pragma once

#include "project/QJ3File.h"
#include "testsupport/WaitFor.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace xvfbprogram {

inline std::unique_ptr<CQJ3File> SavedProject(const std::filesystem::path& file, const std::function<void()>& save,
                                              std::chrono::milliseconds look)
{
  const auto written = std::filesystem::last_write_time(file);
  save();
  if (!testsupport::WaitFor([&] { return std::filesystem::last_write_time(file) != written; },
                            std::chrono::seconds(60), look))
    return nullptr;
  auto project = std::make_unique<CQJ3File>();
  if (!project->Read(file.wstring().c_str(), nullptr, nullptr))
    return nullptr;
  return project;
}

} // namespace xvfbprogram
