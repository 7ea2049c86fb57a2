// What the wheel loader tests share: the fixtures (WheelLoaderFixtures.h) and the stored machine
// files of the tests' data.
#pragma once

#include "rigvane/tests/smallmachines/WheelLoaderFixtures.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace loadertest {

// A stored machine file of the tests' data; the stored files seed the host-object fuzz target as
// they are.
inline std::unique_ptr<CXMLMachineFile> ReadFixture(const char* name)
{
  auto file = std::make_unique<CXMLMachineFile>();
  const std::string path = std::string(VELMORA_TEST_DATA) + "/smallmachines/" + name;
  EXPECT_TRUE(file->ReadFromFile(CString(path.c_str())));
  std::ifstream stored(path, std::ios::binary);
  testsupport::LeaveFuzzSeed("hostobject", std::string("wheelloader-") + name,
                             std::string(std::istreambuf_iterator<char>(stored), {}));
  return file;
}

} // namespace loadertest
