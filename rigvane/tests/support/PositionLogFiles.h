// Machine files and position logs written by their own writers, for the tests of the dialogs that
// list logs (headless and on an X server).
#pragma once

#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/machine/MachinePositionLogFile.h"
#include "rigvane/tests/support/PositionLogTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace logfiletest {

// The XML of a machine file whose header names `machine`.
inline std::string MachineXml(const wchar_t* machine)
{
  CXMLMachineFile file;
  file.NewDocument();
  XMLMachine header;
  header.Name = machine;
  file.CreateHeader(header);
  return std::string(file.WriteToStringUtf8(false).GetString());
}

// A position log of `machine` holding one position at each of `times` (ms since 1970).
inline void WriteLog(const std::filesystem::path& path, const wchar_t* machine,
                     std::initializer_list<std::uint64_t> times)
{
  CMachinePositionLogFile log;
  ASSERT_TRUE(log.Open(CString(path.wstring().c_str()), CFile::modeCreate | CFile::modeReadWrite)) << path;
  ASSERT_TRUE(log.SetMachineInfo(MachineXml(machine)));
  for (std::uint64_t t : times)
    ASSERT_EQ(log.WritePosition(positionlogtest::PositionAt(t)), 1);
  log.Close();
}

} // namespace logfiletest
