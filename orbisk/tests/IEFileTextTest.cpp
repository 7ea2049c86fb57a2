#include "orbisk/ieObjects/IEFileText.h"
#include "orbisk/tests/FuzzSeedNames.h"

#include <gtest/gtest.h>

#include <memory>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace IEUtils;

namespace {

class IEFileText : public ::testing::Test {
protected:
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orbisk_filetext_" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::wstring Store(const std::string& bytes, const char* name = "f.txt")
  {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    orbisk_test::LeaveSeed("orbisk-linereaders", bytes);
    return (folder / name).wstring();
  }
  static std::string Utf16(const std::u16string& text)
  {
    std::string out;
    for (char16_t u : text) {
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
    }
    return out;
  }
  std::vector<std::wstring> Lines(const std::wstring& path, bool utf16, bool skipBlank)
  {
    CFile file;
    EXPECT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    if (utf16)
      file.Seek(IsUTF16File(file) ? 2 : 0, CFile::begin);
    std::vector<std::wstring> out;
    Text line;
    while (ReadLine(file, line, utf16, skipBlank))
      out.emplace_back(line.GetString(), static_cast<std::size_t>(line.GetLength()));
    return out;
  }
};

using Lines_ = std::vector<std::wstring>;

// The readers scan a plain CFile in its own read-ahead block (64 KiB) and any other file through
// a block of their own (128 bytes first): both are run, and the cases put line ends, surrogate
// pairs and put-back bytes across both kinds of block end.
struct FileKind {
  const char* name;
  std::unique_ptr<CFile> (*make)();
};
const FileKind kFileKinds[] = {
    {"a plain file", [] { return std::make_unique<CFile>(); }},
    {"a file of another class", []() -> std::unique_ptr<CFile> { return std::make_unique<CStdioFile>(); }},
};
constexpr UINT kOpenRead = CFile::modeRead | CFile::typeBinary;

} // namespace

TEST_F(IEFileText, Utf16LinesDecodeSurrogatePairsAndMarkLoneHalves)
{
  const std::u16string text = u"\uFEFFA\U0001F600B\r\n\xD800X\r\n\r\n\xDC00\nlast";
  const std::wstring path = Store(Utf16(text) + "\x41"); // an odd last byte
  EXPECT_EQ(Lines(path, true, false), (Lines_{L"A\U0001F600B", L"\xFFFDX", L"", L"\xFFFD", L"last"}));
  EXPECT_EQ(Lines(path, true, true), (Lines_{L"A\U0001F600B", L"\xFFFDX", L"\xFFFD", L"last"}));
}

TEST_F(IEFileText, WrittenTextReadsBackWhateverItsLength)
{
  const std::wstring path = (folder / "w.txt").wstring();
  std::wstring longLine(100000, L'x');
  longLine[127] = L'\U00010348'; // a pair across the first piece's end
  longLine[5000] = L'\x00E9';
  const std::vector<std::wstring> written = {
      L"first", std::wstring(127, L'a'), std::wstring(128, L'b'), longLine, L"   ", L"end"};
  {
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    for (const std::wstring& line : written) {
      WriteUnicodeString(file, Text(line.c_str(), static_cast<int>(line.size())));
      WriteUnicodeString(file, Text(L"\r\n"));
    }
  }
  std::vector<std::wstring> expected = written;
  expected[4] = L""; // blank after trimming
  EXPECT_EQ(Lines(path, true, false), expected);
  CFile closed;
  WriteUnicodeString(closed, Text(L"nothing")); // a closed file is left alone
  EXPECT_FALSE(IsUTF16File(closed));
}

TEST_F(IEFileText, ReadUnicodeStringStopsAtItsCountAndMarksLineEnds)
{
  const std::wstring path = Store(Utf16(u"abcdef\r\n\r\nxy"));
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  wchar_t buffer[8];
  ASSERT_NE(ReadUnicodeString(file, buffer, 4, false), nullptr);
  EXPECT_STREQ(buffer, L"abcd");
  ASSERT_NE(ReadUnicodeString(file, buffer, -4, false), nullptr);
  EXPECT_STREQ(buffer, L"ef\n");
  // One CR and one LF belong to the first line end: the second CR starts a blank line.
  ASSERT_NE(ReadUnicodeString(file, buffer, -4, false), nullptr);
  EXPECT_STREQ(buffer, L"\n");
  ASSERT_NE(ReadUnicodeString(file, buffer, 4, false), nullptr);
  EXPECT_STREQ(buffer, L"xy");
  EXPECT_EQ(ReadUnicodeString(file, buffer, 4, false), nullptr);
  EXPECT_STREQ(buffer, L"");
}

TEST_F(IEFileText, EightBitLinesAndMarks)
{
  const std::wstring path = Store("\xEF\xBB\xBFone\r\n\r\n  \ntwo\xE9\rthree");
  CFile file;
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
  EXPECT_TRUE(IsUTF8File(file));
  EXPECT_FALSE(IsUTF16File(file));
  EXPECT_EQ(file.GetPosition(), 0u);
  file.Seek(3, CFile::begin);
  Text line;
  ASSERT_TRUE(ReadLine(file, line, false, true));
  EXPECT_EQ(line, L"one");
  ASSERT_TRUE(ReadLine(file, line, false, true));
  EXPECT_EQ(line, L"") << "a line of blanks becomes empty";
  ASSERT_TRUE(ReadLine(file, line, false, true));
  EXPECT_EQ(line, Text("two\xE9"));
  ASSERT_TRUE(ReadLine(file, line, false, true));
  EXPECT_EQ(line, L"three");
  EXPECT_FALSE(ReadLine(file, line, false, true));

  const std::wstring crPath = Store("ab\rXcd\r", "cr.txt");
  CFile cr;
  ASSERT_TRUE(cr.Open(crPath.c_str(), CFile::modeRead));
  ASSERT_TRUE(Read1Line(cr, line));
  EXPECT_EQ(line, L"ab");
  ASSERT_TRUE(Read1Line(cr, line));
  EXPECT_EQ(line, L"cd") << "the byte after the CR is dropped";
  EXPECT_FALSE(Read1Line(cr, line));
}

TEST_F(IEFileText, StreamsFoldersAndTheProgramFolder)
{
  const std::string out = (folder / "s.txt").string();
  std::FILE* stream = std::fopen(out.c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(WriteString(stream, "8-bit "));
  EXPECT_TRUE(WriteString(stream, Text(L"wide")));
  std::fclose(stream);
  std::ifstream in(out, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "8-bit wide");
  EXPECT_FALSE(WriteString(nullptr, "x"));

  std::filesystem::create_directories(folder / "sub");
  qelv_templ::CQelvArray<WIN32_FIND_DATAW> found;
  const Text where(folder.wstring().c_str());
  FindAllFilesInFolder(found, FIND_FILES, where, Text(L".txt"));
  EXPECT_EQ(found.GetSize(), 1);
  FindAllFilesInFolder(found, FIND_FOLDERS, where, Text());
  ASSERT_EQ(found.GetSize(), 1);
  EXPECT_STREQ(found[0].cFileName, L"sub");
  FindAllFilesInFolder(found, static_cast<EFindFolder>(FIND_FILES | FIND_FOLDERS), where + L"/none", Text());
  EXPECT_TRUE(found.IsEmpty());

  const Text root = GetRootDir();
  EXPECT_FALSE(root.IsEmpty());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(root.GetString()) / "orbisk_tests"));
  EXPECT_GT(GetFreeVirtMemory(), 0u);
}

namespace {

// The 8-bit line reader's rules on a string: the line starting at `at` and where the next one
// starts.
std::size_t NextLineStart(const std::string& s, std::size_t at, bool skipBlank, std::string& line)
{
  std::size_t i = at;
  line.clear();
  while (i < s.size() && s[i] != '\r' && s[i] != '\n')
    line += s[i++];
  if (i == s.size())
    return i;
  ++i;
  bool lf = false, cr = false;
  while (i < s.size()) {
    const char c = s[i];
    const bool end = c == '\r' || c == '\n';
    if ((skipBlank && end) || (!skipBlank && c == '\n' && !lf) || (!skipBlank && c == '\r' && !cr)) {
      lf = lf || (!skipBlank && c == '\n');
      cr = cr || (!skipBlank && c == '\r');
      ++i;
      continue;
    }
    break;
  }
  return i;
}

} // namespace

// After every line the file stands exactly after it: its position, and the bytes a plain read
// then gets, are those after the line, wherever the line ends fall in the reader's blocks.
TEST_F(IEFileText, EightBitLinesLeaveTheFileRightAfterTheLine)
{
  const std::string cases[] = {
      "one\r\ntwo\n\nthree\r\r\nfour\n\r\n",
      std::string(255, 'x') + "\r\ny\r\n", // a CR LF across the first block's end
      std::string(256, 'x') + "\n\r\rz",
      std::string(300, 'a') + "\r\n" + std::string(70000, 'b') + "\n" + "end",
      std::string(511, 'q') + "\n\n\n" + std::string(5, 'r'),
      std::string(65535, 'x') + "\r\ny\r\n",  // a CR LF across the file's block end
      std::string(65534, 'x') + "\r\nz\n",    // the byte after a line end the next block's first
      std::string(65536, 'w') + "\n\r" + "v", // a long line ending in the next block
  };
  for (const FileKind& kind : kFileKinds)
    for (const std::string& content : cases) {
      for (const bool skipBlank : {false, true}) {
        SCOPED_TRACE(std::string(kind.name) + ": " + content.substr(0, 20) +
                     (skipBlank ? " skipping blank lines" : ""));
        const std::wstring path = Store(content);
        const std::unique_ptr<CFile> opened = kind.make();
        CFile& file = *opened;
        ASSERT_TRUE(file.Open(path.c_str(), kOpenRead));
        std::size_t at = 0;
        Text line;
        while (ReadLine(file, line, false, skipBlank)) {
          std::string expected;
          at = NextLineStart(content, at, skipBlank, expected);
          Text trimmed(expected.c_str(), static_cast<int>(expected.size()));
          trimmed.Trim();
          EXPECT_EQ(line,
                    trimmed.IsEmpty() ? Text() : Text(expected.c_str(), static_cast<int>(expected.size())));
          ASSERT_EQ(file.GetPosition(), at);
          char next[6] = {};
          const UINT got = file.Read(next, sizeof next);
          ASSERT_EQ(std::string(next, got), content.substr(at, sizeof next));
          file.Seek(-static_cast<LONGLONG>(got), CFile::current);
        }
        EXPECT_EQ(at, content.size());
      }
    }
}

TEST_F(IEFileText, Read1LineAndUnicodeReadersLeaveTheFileRightAfterWhatTheyTook)
{
  {
    const std::wstring path = Store(std::string(200, 'c') + "\rXd", "one.txt");
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    Text line;
    ASSERT_TRUE(Read1Line(file, line));
    EXPECT_EQ(line.GetLength(), 128);
    EXPECT_EQ(file.GetPosition(), 128u) << "stopped at its length, the rest of the line left";
    ASSERT_TRUE(Read1Line(file, line));
    EXPECT_EQ(line.GetLength(), 72);
    EXPECT_EQ(file.GetPosition(), 202u) << "the byte after the CR dropped";
    char rest = 0;
    EXPECT_EQ(file.Read(&rest, 1), 1u);
    EXPECT_EQ(rest, 'd');
  }
  // A surrogate pair whose halves fall on both sides of a block's end, a lone high half before an
  // X there, and a long line: at the reader's own first block end (127 units in) and at the
  // file's block end (32767 units in).
  for (const FileKind& kind : kFileKinds)
    for (const std::size_t lead : {std::size_t{127}, std::size_t{32767}}) {
      SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(lead) + " units before the pair");
      const std::u16string first = std::u16string(lead, u'a') + u"\U0001F600";
      const std::u16string second = std::u16string(lead == 127 ? 127 : 32764, u'b') + u"\xD800X";
      const std::u16string third(3000, u'c');
      const std::string bytes = Utf16(first + u"\r\n" + second + u"\n" + third + u"\r\ntail");
      const std::wstring path = Store(bytes, "u.txt");
      const std::unique_ptr<CFile> opened = kind.make();
      CFile& file = *opened;
      ASSERT_TRUE(file.Open(path.c_str(), kOpenRead));
      Text line;
      ASSERT_TRUE(ReadLine(file, line, true, false));
      EXPECT_EQ(line, Text(std::wstring(lead, L'a').c_str()) + Text(L"\U0001F600"));
      EXPECT_EQ(file.GetPosition(), 2u * (first.size() + 2));
      ASSERT_TRUE(ReadLine(file, line, true, false));
      EXPECT_EQ(line, Text(std::wstring(second.size() - 2, L'b').c_str()) + Text(L"\xFFFDX"));
      EXPECT_EQ(file.GetPosition(), 2u * (first.size() + 2 + second.size() + 1));
      ASSERT_TRUE(ReadLine(file, line, true, false));
      EXPECT_EQ(line.GetLength(), 3000);
      const ULONGLONG tail = 2u * (first.size() + 2 + second.size() + 1 + third.size() + 2);
      EXPECT_EQ(file.GetPosition(), tail);
      wchar_t buffer[8];
      ASSERT_NE(ReadUnicodeString(file, buffer, 2, false), nullptr);
      EXPECT_STREQ(buffer, L"ta");
      EXPECT_EQ(file.GetPosition(), tail + 4);
      char rest[4] = {};
      ASSERT_EQ(file.Read(rest, 4), 4u);
      EXPECT_EQ(std::string(rest, 4), std::string("i\0l\0", 4));
    }
}

// The readers look at eight bytes (four UTF-16 units) at a time: a line end, a byte to decode or
// a surrogate half read the same at every place within such a word, before or after the other.
TEST_F(IEFileText, LineEndsAndSpecialCharactersReadTheSameAtEveryPlaceInAWord)
{
  for (int special = 0; special < 12; ++special)
    for (int end = 0; end < 12; ++end) {
      SCOPED_TRACE("special at " + std::to_string(special) + ", line end at " + std::to_string(end));
      std::string eight = "abcdefghijklmn";
      eight[static_cast<std::size_t>(special)] = '\xE9';
      eight.insert(static_cast<std::size_t>(end), "\r\n");
      const std::string first = eight.substr(0, static_cast<std::size_t>(end));
      const Text expected = first.empty() ? Text() : Text(first.c_str(), static_cast<int>(first.size()));
      CFile file;
      ASSERT_TRUE(file.Open(Store(eight).c_str(), CFile::modeRead));
      Text line;
      ASSERT_TRUE(ReadLine(file, line, false, false));
      EXPECT_EQ(line, expected);
      EXPECT_EQ(file.GetPosition(), static_cast<ULONGLONG>(end + 2));

      std::u16string wide = u"abcdefghijklmn";
      std::wstring read = L"abcdefghijklmn";
      wide.replace(static_cast<std::size_t>(special), 1, u"\U0001F600");
      read.replace(static_cast<std::size_t>(special), 1, L"\U0001F600");
      const std::size_t cut = static_cast<std::size_t>(end) + (end > special ? 1 : 0); // after the pair
      wide.insert(cut, u"\r\n");
      read.resize(static_cast<std::size_t>(end) > read.size() ? read.size() : static_cast<std::size_t>(end));
      CFile utf16;
      ASSERT_TRUE(utf16.Open(Store(Utf16(wide), "w.txt").c_str(), CFile::modeRead));
      wchar_t buffer[32] = {};
      const wchar_t* got = ReadUnicodeString(utf16, buffer, 30, false);
      EXPECT_EQ(std::wstring(got ? got : L""), read);
      EXPECT_EQ(utf16.GetPosition(), static_cast<ULONGLONG>(2 * (cut + 2)));
    }
}
