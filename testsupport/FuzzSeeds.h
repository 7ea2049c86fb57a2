// Seeds for the fuzz targets: with $VELMORA_FUZZ_SEEDS naming a folder, tests leave the inputs
// they build there, one sub-folder per fuzz target.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

inline void LeaveFuzzSeed(const std::string& target, const std::string& name, const std::string& bytes)
{
  const char* root = std::getenv("VELMORA_FUZZ_SEEDS");
  if (!root || !*root)
    return;
  const std::filesystem::path folder = std::filesystem::path(root) / target;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

} // namespace testsupport
