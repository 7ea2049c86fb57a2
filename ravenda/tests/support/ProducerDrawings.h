// Drawings as a CAD producer writes them: the python3-ezdxf package (a test tool the machine
// setup installs) writes R12, R2000 and R2018 drawings, ASCII and binary, into a temp folder.
// A missing tool is a failure with a clear message, never a silent skip.
#pragma once

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#ifndef VELMORA_PRODUCER_DRAWINGS
#error "VELMORA_PRODUCER_DRAWINGS names ravenda/tests/support/producer_drawings.py"
#endif

namespace producertest {

// The drawings the script writes (file stems; "-bin" is the binary form of the same drawing).
inline constexpr std::array<const char*, 6> kDrawings = {"r12", "r12-bin", "r2000", "r2000-bin", "r2018",
                                                         "r2018-bin"};

class ProducerDrawings {
public:
  // Runs the script once into a fresh temp folder; Error() tells what failed.
  explicit ProducerDrawings(const std::string& tag)
      : m_folder(std::filesystem::temp_directory_path() / (tag + "_producer_" + std::to_string(::getpid())))
  {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
    std::filesystem::create_directories(m_folder);
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists(python)) {
      m_error = python + " is missing: install python3 (scripts/packages.txt)";
      return;
    }
    // The paths are the build's and the temp folder's own; quoted for spaces.
    const std::string command = python + " '" + VELMORA_PRODUCER_DRAWINGS + "' '" + m_folder.string() + "' >'" +
                                (m_folder / "written.txt").string() + "' 2>'" + (m_folder / "errors.txt").string() +
                                "'";
    const int status = std::system(command.c_str());
    if (status != 0) {
      const bool missing = WIFEXITED(status) && WEXITSTATUS(status) == 2;
      m_error = missing ? "python3-ezdxf is missing: install it (scripts/packages.txt lists it as a test tool)"
                        : "the producer script failed: " + Read("errors.txt");
    }
  }
  ~ProducerDrawings()
  {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  ProducerDrawings(const ProducerDrawings&) = delete;
  ProducerDrawings& operator=(const ProducerDrawings&) = delete;

  const std::string& Error() const { return m_error; }
  std::filesystem::path Path(const std::string& stem) const { return m_folder / (stem + ".dxf"); }
  std::string Read(const std::string& name) const
  {
    std::ifstream in(m_folder / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string Bytes(const std::string& stem) const { return Read(stem + ".dxf"); }

private:
  std::filesystem::path m_folder;
  std::string m_error;
};

} // namespace producertest
