// Helpers shared by the transformation tests: the catalogue of the source tree, a capture of the
// library's log lines and a scratch folder.
#pragma once

#include "morvath/ProjectionFactory.h"
#include "testsupport/FuzzSeeds.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace morvath_test {

// The catalogue files' texts joined by form feeds, as the catalogue's fuzz target takes them.
inline std::string CatalogueSeed(const std::filesystem::path& folder)
{
  std::string seed;
  for (const char* name : {"Ellipsoids.txt", "Datums.txt", "Projections.txt"}) {
    std::ifstream in(folder / name, std::ios::binary);
    seed.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    seed += '\f';
  }
  return seed;
}

inline jp_Calvoro::ProjectionFactory& SourceCatalogue()
{
  static const bool seeded =
      (testsupport::LeaveFuzzSeed("morvath-catalogue", "shipped", CatalogueSeed(MORVATH_COORDSYS_DIR)), true);
  (void)seeded;
  auto& factory = jp_Calvoro::GetProjectionFactory();
  static const CString folder(std::filesystem::path(MORVATH_COORDSYS_DIR).wstring().c_str());
  if (CString(factory.GetXmlPath()) != folder)
    factory.SetXmlPath(folder.GetString());
  return factory;
}

// Collects the lines written to the library's log while it lives.
class LogCapture {
public:
  LogCapture() : m_channel(new Sink)
  {
    auto& logger = Poco::Logger::get("Morvath");
    m_previous = logger.getChannel();
    m_level = logger.getLevel();
    logger.setChannel(m_channel);
    logger.setLevel(Poco::Message::PRIO_DEBUG);
  }
  ~LogCapture()
  {
    auto& logger = Poco::Logger::get("Morvath");
    logger.setChannel(m_previous);
    logger.setLevel(m_level);
  }
  std::vector<std::string> Lines() const { return m_channel->Lines(); }
  bool Contains(const std::string& text) const
  {
    for (const auto& line : Lines())
      if (line.find(text) != std::string::npos)
        return true;
    return false;
  }

private:
  class Sink : public Poco::Channel {
  public:
    void log(const Poco::Message& msg) override
    {
      std::lock_guard lock(m_lock);
      m_lines.push_back(msg.getText());
    }
    std::vector<std::string> Lines() const
    {
      std::lock_guard lock(m_lock);
      return m_lines;
    }

  private:
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
  };
  Poco::AutoPtr<Sink> m_channel;
  Poco::Channel::Ptr m_previous;
  int m_level;
};

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
  explicit ScratchFolder(const std::string& name)
      : m_path(std::filesystem::temp_directory_path() /
               ("morvath_" + name + "_" + std::to_string(::getpid())))
  {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder() { std::filesystem::remove_all(m_path); }
  const std::filesystem::path& Path() const { return m_path; }
  std::wstring W() const { return m_path.wstring(); }

private:
  std::filesystem::path m_path;
};

} // namespace morvath_test
