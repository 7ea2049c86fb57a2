// Stand-ins for the surface cache's owner and tile codecs, and a test folder, for the cache tests.
#pragma once

#include "SurfaceCache/SurfaceCacheL2.h"
#include "testsupport/FuzzSeeds.h"

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace surface_cache_test {

// Records what the store reports; its meta data payload is one int32 that tests set and read.
class RecordingNotify : public surface_cache::SurfaceCacheL2::Notify {
public:
  void TileChanged(std::int32_t surfaceId, std::int32_t x, std::int32_t y) override
  {
    std::lock_guard lock(mutex);
    changed.emplace_back(surfaceId, x, y);
  }
  void SetSequence(std::int64_t value) override { sequence = value; }
  // The value is stored before acceptRead is looked at, so a test that refuses the data can still
  // check what arrived. A stream that ends early gives false whatever acceptRead says.
  bool ReadUserMetaData(Poco::BinaryReader& reader) override
  {
    reader >> payloadRead;
    return reader.good() && acceptRead;
  }
  // The payload goes out even when acceptWrite is false; a refusal shows only in the return value.
  bool WriteUserMetaData(Poco::BinaryWriter& writer) override
  {
    writer << payload;
    return acceptWrite;
  }

  // Guards changed alone. The payload and accept fields are plain, so set them before another
  // thread can reach this object.
  std::mutex mutex;
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> changed;
  // Stays at -1 until a sequence is reported.
  std::atomic<std::int64_t> sequence{-1};
  std::int32_t payload = 0x1234;
  std::int32_t payloadRead = 0;
  bool acceptRead = true;
  bool acceptWrite = true;
};

// A codec of its own: runs of equal bytes as (count, byte) pairs. It can be told to throw.
class RunLengthCodec : public surface_cache::SurfaceCacheL2::Codec {
public:
  explicit RunLengthCodec(std::uint32_t fourcc) : m_fourcc(fourcc) {}
  std::uint32_t GetFourCC() const override { return m_fourcc; }
  // 300 equal bytes become (255, b), (45, b). Input without equal neighbours doubles in length,
  // and empty input gives an output length of 0.
  bool Encode(const unsigned char* source, std::size_t length, std::unique_ptr<unsigned char[]>& output,
              std::size_t& outputLength) override
  {
    if (throwOnEncode)
      throw std::runtime_error("Compression failed!");
    std::vector<unsigned char> coded;
    for (std::size_t i = 0; i < length;) {
      std::size_t run = 1;
      // The bound is tested before the byte is read, and the limit of 255 lets the count fit in
      // one byte.
      while (i + run < length && run < 255 && source[i + run] == source[i])
        ++run;
      coded.push_back(static_cast<unsigned char>(run));
      coded.push_back(source[i]);
      i += run;
    }
    output.reset(new unsigned char[coded.size()]);
    std::memcpy(output.get(), coded.data(), coded.size());
    outputLength = coded.size();
    return true;
  }
  // Bad data is reported by throwing, never by returning false.
  bool Decode(const unsigned char* source, std::size_t length, unsigned char* destination,
              std::size_t destinationLength) override
  {
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
      // Checked ahead of the memset, so no run is written past the destination; earlier runs stay
      // written when this throws.
      if (at + source[i] > destinationLength)
        throw std::runtime_error("Decompression failed!");
      std::memset(destination + at, source[i + 1], source[i]);
      at += source[i];
    }
    // The runs must fill the destination exactly: (3, a), (2, b) suits 5 bytes and throws for 6.
    if (at != destinationLength)
      throw std::runtime_error("Decompression failed!");
    return true;
  }

  // Atomic, so a test can switch it while another thread encodes.
  std::atomic<bool> throwOnEncode{false};

private:
  std::uint32_t m_fourcc;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TestFolder {
public:
  // Must be built inside a running test, since the name comes from the current test info. The
  // process id separates parallel runs. A second folder in the same test would get the same path
  // and empty the first.
  TestFolder()
  {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() / ("surface_cache_" + std::string(info->test_suite_name()) +
                                                     "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TestFolder()
  {
    // Has to come before the removal, which deletes the files it reads.
    LeaveStoreFilesAsFuzzSeeds();
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ignored);
  }
  std::string Base(const std::string& name = "cache") const { return (path / name).string(); }

  std::filesystem::path path;

private:
  // The store files a test leaves seed the tile cache file's fuzz target.
  void LeaveStoreFilesAsFuzzSeeds() const
  {
    // Being set is enough; the variable's value isn't read.
    if (!std::getenv("VELMORA_FUZZ_SEEDS"))
      return;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
      if (entry.path().extension() == ".db") {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The folder's name in front keeps equally named stores of different tests apart.
        testsupport::LeaveFuzzSeed("surfacecache-file",
                                   path.filename().string() + "-" + entry.path().filename().string(), bytes);
      }
  }
};

} // namespace surface_cache_test
