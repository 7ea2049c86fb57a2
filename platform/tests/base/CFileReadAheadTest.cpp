// CFile's read-ahead block: small reads are served from it, and every other call sees the logical
// position (the byte after the last one handed out) as if each read had gone to the system.
#include "platform/base/CFile.h"
#include "platform/base/File.h"
#include "platform/base/Handle.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

class CFileReadAheadTest : public ::testing::Test {
protected:
  // Bytes that tell every position apart within a few bytes.
  static std::string Pattern(std::size_t size)
  {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
  }
  std::wstring Make(const std::string& name, const std::string& bytes) const
  {
    const std::string path = (m_folder.Path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return std::wstring(path.begin(), path.end());
  }
  static std::string Contents(const std::wstring& path)
  {
    std::ifstream in(std::string(path.begin(), path.end()), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  testsupport::TempFolder m_folder{"velmora-cfile-readahead"};
};

// A walk of small and large reads and seeks of every kind, within and beyond the block, checked
// against the file's bytes and position at every step.
TEST_F(CFileReadAheadTest, ReadsAndSeeksGiveTheFileAsItStands)
{
  const std::string bytes = Pattern(3 * CFile::kReadAheadSize + 1234);
  const std::wstring path = Make("walk.bin", bytes);
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
  std::mt19937 random(20261229);
  std::size_t position = 0;
  std::string got(40000, '\0');
  for (int step = 0; step < 4000; ++step) {
    const int kind = static_cast<int>(random() % 10);
    if (kind < 6) {
      // Mostly small reads; now and then one past the direct-read size.
      const UINT want = kind == 5 ? CFile::kDirectReadSize + static_cast<UINT>(random() % 20000)
                                  : static_cast<UINT>(1 + random() % 300);
      const UINT read = file.Read(got.data(), want);
      const std::size_t expected = std::min<std::size_t>(want, bytes.size() - position);
      ASSERT_EQ(read, expected) << "step " << step;
      ASSERT_EQ(got.compare(0, read, bytes, position, read), 0) << "step " << step;
      position += read;
    } else if (kind == 6) {
      const LONGLONG back = -static_cast<LONGLONG>(random() % std::min<std::size_t>(position + 1, 700));
      ASSERT_EQ(file.Seek(back, CFile::current), position + back) << "step " << step;
      position = static_cast<std::size_t>(static_cast<LONGLONG>(position) + back);
    } else if (kind == 7) {
      const std::size_t to = random() % (bytes.size() + 1);
      ASSERT_EQ(file.Seek(static_cast<LONGLONG>(to), CFile::begin), to);
      position = to;
    } else if (kind == 8) {
      const std::size_t back = random() % 3000;
      ASSERT_EQ(file.Seek(-static_cast<LONGLONG>(back), CFile::end), bytes.size() - back);
      position = bytes.size() - back;
    } else {
      const LONGLONG ahead = static_cast<LONGLONG>(random() % (2 * CFile::kReadAheadSize));
      ASSERT_EQ(file.Seek(ahead, CFile::current), position + ahead);
      position += static_cast<std::size_t>(ahead);
    }
    ASSERT_EQ(file.GetPosition(), position) << "step " << step;
    if (position >= bytes.size()) {
      file.SeekToBegin();
      position = 0;
    }
  }
}

// After a small read the system's pointer stands a block ahead: a write, a length change and a
// flush must each act at the logical position, and a read after a write sees what was written.
TEST_F(CFileReadAheadTest, WriteSetLengthAndFlushActAtTheLogicalPosition)
{
  const std::string bytes = Pattern(200000);
  const std::wstring path = Make("rw.bin", bytes);
  {
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeReadWrite));
    char got[10];
    ASSERT_EQ(file.Read(got, 10), 10u);
    file.Write("XYZ", 3);
    EXPECT_EQ(file.GetPosition(), 13u);
    ASSERT_EQ(file.Read(got, 5), 5u);
    EXPECT_EQ(std::string(got, 5), bytes.substr(13, 5));
    file.Flush();
    EXPECT_EQ(file.GetPosition(), 18u);
    file.Seek(-3, CFile::current);
    file.Write("ab", 2);
    // Read back across the written bytes: the block made before the write must not hide them.
    file.Seek(8, CFile::begin);
    ASSERT_EQ(file.Read(got, 10), 10u);
    EXPECT_EQ(std::string(got, 10),
              bytes.substr(8, 2) + "XYZ" + bytes.substr(13, 2) + "ab" + bytes.substr(17, 1));
  }
  std::string expected = bytes;
  expected.replace(10, 3, "XYZ");
  expected.replace(15, 2, "ab");
  EXPECT_EQ(Contents(path), expected);

  {
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeReadWrite));
    char got[100];
    ASSERT_EQ(file.Read(got, 100), 100u);
    file.SetLength(150000);
    EXPECT_EQ(file.GetLength(), 150000u);
    EXPECT_EQ(file.GetPosition(), 150000u);
    file.Seek(40, CFile::begin);
    file.Write("end", 3);
  }
  expected.resize(150000);
  expected.replace(40, 3, "end");
  EXPECT_EQ(Contents(path), expected);
}

// A file that grows behind the reader: the end read once is not the end for good.
TEST_F(CFileReadAheadTest, DataAppendedAfterTheEndIsReadLater)
{
  const std::wstring path = Make("grow.bin", "abc");
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
  char got[16];
  ASSERT_EQ(file.Read(got, 16), 3u);
  ASSERT_EQ(file.Read(got, 16), 0u);
  std::ofstream(std::string(path.begin(), path.end()), std::ios::binary | std::ios::app) << "defg";
  ASSERT_EQ(file.Read(got, 16), 4u);
  EXPECT_EQ(std::string(got, 4), "defg");
  EXPECT_EQ(file.GetPosition(), 7u);
}

// A handle without a file pointer (a pipe) is read as it stands.
TEST_F(CFileReadAheadTest, PipesAreReadWithoutABlock)
{
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "line one\nline two\n", 18), 18);
  ::close(ends[1]);
  HANDLE handle = platform::RegisterHandle(
      std::make_shared<platform::FileObject>(ends[0], "", GENERIC_READ, 0ull, false));
  CFile file(handle);
  file.m_bCloseOnDelete = TRUE;
  char got[32];
  ASSERT_EQ(file.Read(got, 5), 5u);
  ASSERT_EQ(file.Read(got + 5, 20), 13u);
  EXPECT_EQ(std::string(got, 18), "line one\nline two\n");
  EXPECT_EQ(file.Read(got, 5), 0u);
}

// Scanning the block in place hands out the same bytes as reads would, across block ends, and
// keeps the logical position for every other call; a pipe keeps no block.
TEST_F(CFileReadAheadTest, PeekingTheBlockInPlaceGivesTheBytesAReadWould)
{
  const std::string bytes = Pattern(CFile::kReadAheadSize * 2 + 1000);
  const std::wstring path = Make("peek.bin", bytes);
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  file.Seek(10, CFile::begin);
  std::string seen;
  const unsigned char* block = nullptr;
  for (int held; (held = file.PeekBlock(block)) > 0;) {
    // Take part of what is held each time, so that the block's end falls inside a take.
    const UINT take = std::min<UINT>(static_cast<UINT>(held), 3000);
    seen.append(reinterpret_cast<const char*>(block), take);
    file.SkipBlock(take);
    EXPECT_EQ(file.GetPosition(), 10 + seen.size());
  }
  EXPECT_EQ(seen, bytes.substr(10));
  // Read, Seek and a further peek go on from the logical position.
  file.Seek(CFile::kReadAheadSize - 2, CFile::begin);
  ASSERT_GT(file.PeekBlock(block), 0);
  EXPECT_EQ(block[0], static_cast<unsigned char>(bytes[CFile::kReadAheadSize - 2]));
  file.SkipBlock(1);
  char next = 0;
  ASSERT_EQ(file.Read(&next, 1), 1u);
  EXPECT_EQ(next, bytes[CFile::kReadAheadSize - 1]);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "abc", 3), 3);
  ::close(ends[1]);
  CFile pipe(platform::RegisterHandle(
      std::make_shared<platform::FileObject>(ends[0], "", GENERIC_READ, 0ull, false)));
  pipe.m_bCloseOnDelete = TRUE;
  EXPECT_EQ(pipe.PeekBlock(block), -1);
  char got[4];
  EXPECT_EQ(pipe.Read(got, 4), 3u);
}

} // namespace
