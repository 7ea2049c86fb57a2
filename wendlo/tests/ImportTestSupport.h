// What the import tests share: a callback that records every report, a scratch folder, plug-in
// folders holding the stand-in plug-ins under the plug-ins' names, and a catcher of the
// diagnostic log's lines.
#pragma once

#include "platform/brastel/Brastel.h"
#include "testsupport/WaitFor.h"
#include "wendlo/ImportMessage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace wendlo::test {

class RecordingCallback : public ImportCallback {
public:
  void Invoke(const ImportMessage& message) override
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(message);
  }
  std::vector<ImportMessage> Messages() const
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
  }
  // Whether a report with exactly these flags (and this code) arrived.
  bool Has(std::uint32_t flags, std::uint32_t code) const
  {
    const auto all = Messages();
    return std::any_of(all.begin(), all.end(), [&](const ImportMessage& m) { return m.flags == flags && m.code == code; });
  }
  // The report that ends an import (completed or failed) arrived.
  bool Ended() const
  {
    const auto all = Messages();
    return std::any_of(all.begin(), all.end(),
                       [](const ImportMessage& m) { return (m.flags & (importmsg_Completed | importmsg_Failed)) != 0; });
  }
  bool WaitForEnd() const
  {
    return testsupport::WaitFor([this] { return Ended(); }, std::chrono::seconds(30));
  }
  // The summary lines, in order.
  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    for (const ImportMessage& m : Messages())
      if (m.flags == importmsg_Text && !m.text.IsEmpty())
        lines.emplace_back(CStringA(m.text).GetString());
    return lines;
  }

private:
  mutable std::mutex m_mutex;
  std::vector<ImportMessage> m_messages;
};

// A fresh folder under the temporary folder, removed with the object.
class ScratchFolder {
public:
  ScratchFolder()
  {
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("wendlo_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const
  {
    const auto file = m_path / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  void Copy(const char* from, const std::string& name) const
  {
    std::filesystem::copy_file(from, m_path / name, std::filesystem::copy_options::overwrite_existing);
  }
  std::wstring Wide() const { return m_path.wstring(); }

private:
  std::filesystem::path m_path;
};

// Collects the diagnostic log's lines while it lives.
class LogCatcher {
public:
  LogCatcher() { qelv_diag::SetSink(&LogCatcher::Take, this); }
  ~LogCatcher() { qelv_diag::SetSink(nullptr, nullptr); }
  std::vector<std::string> Lines()
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }

private:
  static void Take(const char* line, void* context)
  {
    auto* self = static_cast<LogCatcher*>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_lines.emplace_back(line ? line : "");
  }
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

} // namespace wendlo::test
