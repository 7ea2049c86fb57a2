// A position log that a station simulator's test plays back: written in a folder of the test's
// own (another copy of the test program may play back its own at the same time), and the process's
// playback mode, which Play turns on, turned off again when the log goes, however the test ends.
// Declared before the simulator that plays it, so that the simulator, gone first, has stopped
// reading the log when playback ends.
#pragma once

#include "dovrel/sensor/PositionSensor.h"
#include "testsupport/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tstest {

class PlaybackLog {
public:
  explicit PlaybackLog(const std::string& lines) : m_folder("station-playback")
  {
    if (m_folder.Made())
      std::ofstream(Path()) << lines;
  }
  ~PlaybackLog() { CPositionSensor::CloseAsciiLogFileForReading(); }
  PlaybackLog(const PlaybackLog&) = delete;
  PlaybackLog& operator=(const PlaybackLog&) = delete;

  bool Written() const
  {
    std::error_code error;
    const auto size = m_folder.Made() ? std::filesystem::file_size(Path(), error) : 0;
    return !error && size > 0;
  }
  std::filesystem::path Path() const { return m_folder.Path() / "play.log"; }
  // Playback mode on, from this log: simulators whose update thread starts now play it back.
  void Play() const { CPositionSensor::OpenAsciiLogFileForReading(CString(Path().wstring().c_str())); }

private:
  testsupport::TempFolder m_folder;
};

} // namespace tstest
