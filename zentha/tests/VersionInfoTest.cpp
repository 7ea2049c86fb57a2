/*
 * Checks how version records are read from loaded modules and from files named by path, and how
 * the results are compared and formatted. The test program declares a record of its own, whose
 * file and product versions differ on purpose for the tests below. For other numbers and texts,
 * the fixture packs a record into a minimal ELF image, writes it to a temporary folder and hands
 * the path to InitVersionInfo.
 */
#include "zentha/VersionInfo.h"

#include "platform/base/Module.h"
#include "platform/base/VersionInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using qelv_util::VersionInfo;
namespace VersionHelper = qelv_util::VersionHelper;

// The test program states a version of its own, as a language library does.
VELMORA_VERSION_INFO(VELMORA_VERSION(3, 1, 7, 2), VELMORA_VERSION(3, 1, 200, 0),
                     VELMORA_VERSION_STRING("ProductName", "Name")
                         VELMORA_VERSION_STRING("InternalName", "zentha_tests")
                             VELMORA_VERSION_STRING("FileVersion", "3.1.7.2")
                                 VELMORA_VERSION_STRING("BuildDate", "1700000000"));

namespace {

HINSTANCE ZenthaModule()
{
  // The lookup uses the Windows-style module name, although the file on disk is libZentha.so.
  return GetModuleHandleW(L"Zentha.dll");
}

// Writes small ELF files that hold nothing but a version record, with any numbers and texts.
class VersionFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/zentha-version-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Returns the path of the written file. Writing the same name again within a test replaces the
  // earlier file, which ComparisonCases relies on. The stream is a temporary, so it is flushed and
  // closed before the path is returned.
  CString Write(const std::string& name, std::uint64_t productVersion, const std::string& strings)
  {
    const std::string path = folder_ + "/" + name;
    const std::string bytes = Elf(Record(productVersion, strings));
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return CString(std::wstring(path.begin(), path.end()).c_str());
  }

  // Lays out the header with the text block straight after it. File and product version get the
  // same number here; only the program's own record tells the two apart.
  static std::string Record(std::uint64_t productVersion, const std::string& strings)
  {
    platform::VersionRecordHeader h{};
    // Eight bytes are the seven characters and their ending zero.
    std::memcpy(h.magic, "VLMVER1", 8);
    h.headerSize = sizeof h;
    h.stringsSize = static_cast<std::uint32_t>(strings.size());
    h.fileVersion = productVersion;
    h.productVersion = productVersion;
    h.language = 0x0409;
    h.codePage = 1200;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + strings;
  }

  // Header, section-name table, the version section, then three section headers.
  static std::string Elf(const std::string& section)
  {
    // The explicit length keeps the embedded zeros; without it the string would end at the first
    // one and be empty. The names start at offsets 1 and 11, which the section headers below refer
    // to.
    const std::string names("\0.shstrtab\0.velmora_version\0", 28);
    // Holds the place of the ELF header, which is filled in last, once the offsets are known.
    std::string file(sizeof(Elf64_Ehdr), '\0');
    const std::size_t namesAt = file.size();
    file += names;
    const std::size_t sectionAt = file.size();
    file += section;
    // Pads to a multiple of 8 so that the section headers are aligned: 93 bytes become 96, and 96
    // stay 96.
    file.resize((file.size() + 7) / 8 * 8, '\0');
    Elf64_Ehdr eh{};
    std::memcpy(eh.e_ident, ELFMAG, SELFMAG);
    eh.e_ident[EI_CLASS] = ELFCLASS64;
    eh.e_ident[EI_DATA] = ELFDATA2LSB;
    eh.e_ident[EI_VERSION] = EV_CURRENT;
    eh.e_type = ET_DYN;
    eh.e_machine = EM_X86_64;
    eh.e_version = EV_CURRENT;
    eh.e_ehsize = sizeof eh;
    eh.e_shentsize = sizeof(Elf64_Shdr);
    eh.e_shnum = 3;
    eh.e_shstrndx = 1;
    // Must be taken after the padding and before the headers are appended, since they start at
    // this offset.
    eh.e_shoff = file.size();
    Elf64_Shdr sh[3]{};
    // Entry 0 stays all zero, as ELF reserves it. Entry 1 is the name table that e_shstrndx points
    // to.
    sh[1] = Elf64_Shdr{1, SHT_STRTAB, 0, 0, namesAt, names.size(), 0, 0, 1, 0};
    sh[2] = Elf64_Shdr{11, SHT_PROGBITS, 0, 0, sectionAt, section.size(), 0, 0, 1, 0};
    file.append(reinterpret_cast<const char*>(sh), sizeof sh);
    // Replaces exactly as many bytes as were held back, so no offset moves. There are no program
    // headers, so the image can only be read as a file, not loaded as a library.
    file.replace(0, sizeof eh, reinterpret_cast<const char*>(&eh), sizeof eh);
    return file;
  }

  std::string folder_;
};

// One key and value pair, each ended by a zero. Pairs are joined by plain concatenation to form
// the text block.
std::string Str(const char* key, const char* value)
{
  return std::string(key) + '\0' + value + '\0';
}

} // namespace

TEST(VersionInfo, StartsAtOneZeroZeroOneAndKeepsItWhenNothingCanBeRead)
{
  VersionInfo info;
  const auto expectInitial = [&info] {
    EXPECT_EQ(info.GetMajorVersion(), 1);
    EXPECT_EQ(info.GetMinorVersion(), 0);
    EXPECT_EQ(info.GetSchemaVersion(), 0);
    EXPECT_EQ(info.GetBuild(), 1);
    EXPECT_TRUE(info.GetProductName().IsEmpty());
    EXPECT_TRUE(info.GetFileVersion().IsEmpty());
    EXPECT_EQ(info.GetBuildDate(), 0);
  };
  expectInitial();
  EXPECT_FALSE(info.InitVersionInfo(CString()));
  EXPECT_FALSE(info.InitVersionInfo(CString(L"/no/such/library.so")));
  // The platform library carries no version record.
  EXPECT_FALSE(info.InitVersionInfo(platform::PlatformModule()));
  expectInitial();
  // With no product name, the separating space still comes first.
  EXPECT_EQ(info.GetVersionString(), CString(L" 01.00.00.01"));
}

TEST(VersionInfo, LibraryReadsItsOwnDeclaredVersion)
{
  VersionInfo info;
  ASSERT_TRUE(info.InitVersionInfo(ZenthaModule()));
  EXPECT_EQ(info.GetMajorVersion(), 1);
  EXPECT_EQ(info.GetMinorVersion(), 0);
  EXPECT_EQ(info.GetSchemaVersion(), 0);
  // An unread object has build 1, so the 0 shows that the record was really read; the other three
  // numbers equal their initial values.
  EXPECT_EQ(info.GetBuild(), 0);
  EXPECT_EQ(info.GetProductName(), CString(L"Velmora"));
  EXPECT_EQ(info.GetInternalName(), CString(L"Zentha"));
  EXPECT_EQ(info.GetProductVersion(), CString(L"1.0.0.0"));
  EXPECT_EQ(info.GetFileVersion(), CString(L"1.0.0.0"));
  EXPECT_FALSE(info.GetFileDescription().IsEmpty());
  EXPECT_TRUE(info.GetComment().IsEmpty());
  EXPECT_EQ(info.GetVersionString(), CString(L"Velmora 01.00.00.00"));
  EXPECT_EQ(info.GetVersionMajorMinor(), CString(L"1.0"));
  EXPECT_EQ(VersionHelper::GetVersionMajorMinor(ZenthaModule()), CString(L"1.0"));
  EXPECT_EQ(VersionHelper::GetFileVersion(ZenthaModule()), CString(L"1.0.0.0"));
}

// Reads the same library by its path instead of its module handle.
TEST(VersionInfo, LibraryFileInTheBuildFolderHasTheSameVersion)
{
  const char* bin = std::getenv("VELMORA_BUILD_BIN");
  if (!bin)
    GTEST_SKIP() << "VELMORA_BUILD_BIN is set when the tests run under CTest";
  const std::string path = std::string(bin) + "/libZentha.so";
  VersionInfo info;
  ASSERT_TRUE(info.InitVersionInfo(CString(std::wstring(path.begin(), path.end()).c_str())));
  EXPECT_EQ(info.GetVersionString(), CString(L"Velmora 01.00.00.00"));
}

TEST(VersionInfo, ProgramVersionGivesNumbersTextsAndBuildDate)
{
  VersionInfo info;
  // A null handle means the running program, so this finds the record declared at the top.
  ASSERT_TRUE(info.InitVersionInfo(static_cast<HINSTANCE>(nullptr)));
  // Product version 3.1.200.0: the file version 3.1.7.2 is only a text here.
  EXPECT_EQ(info.GetMajorVersion(), 3);
  EXPECT_EQ(info.GetMinorVersion(), 1);
  EXPECT_EQ(info.GetSchemaVersion(), 200);
  EXPECT_EQ(info.GetBuild(), 0);
  // Two digits are a minimum width: 3 becomes 03, but 200 is not cut.
  EXPECT_EQ(info.GetVersionString(), CString(L"Name 03.01.200.00"));
  EXPECT_EQ(info.GetFileVersion(), CString(L"3.1.7.2"));
  EXPECT_EQ(info.GetBuildDate(), 1700000000);
  EXPECT_TRUE(info.GetProductVersion().IsEmpty()); // not among the program's texts
}

TEST(VersionInfo, ModulesMatchOnMajorAndMinorOnly)
{
  VersionInfo program;
  ASSERT_TRUE(program.InitVersionInfo(static_cast<HINSTANCE>(nullptr)));
  EXPECT_TRUE(program == static_cast<HINSTANCE>(nullptr));
  EXPECT_FALSE(program == ZenthaModule());             // 3.1 against 1.0
  EXPECT_FALSE(program == platform::PlatformModule()); // no version at all
  EXPECT_TRUE(VersionHelper::FileVersionsMatch(ZenthaModule(), ZenthaModule()));
  EXPECT_FALSE(VersionHelper::FileVersionsMatch(ZenthaModule(), nullptr));
  // A module without a version matches nothing, not even itself.
  EXPECT_FALSE(VersionHelper::FileVersionsMatch(platform::PlatformModule(), platform::PlatformModule()));
  EXPECT_TRUE(VersionHelper::GetVersionMajorMinor(platform::PlatformModule()).IsEmpty());
  EXPECT_TRUE(VersionHelper::GetFileVersion(platform::PlatformModule()).IsEmpty());
}

TEST_F(VersionFiles, ComparisonCases)
{
  struct Case {
    unsigned a[4];
    unsigned b[4];
    bool equal;
  };
  // 65535 is the largest value of a 16-bit part. The last case would pass as equal if major and
  // minor were simply added.
  const Case cases[] = {
      {{3, 1, 1, 0}, {3, 1, 9, 0}, true},     // schema versions differ
      {{3, 1, 200, 4}, {3, 1, 200, 9}, true}, // builds differ
      {{3, 1, 0, 0}, {3, 2, 0, 0}, false},    {{3, 1, 0, 0}, {4, 1, 0, 0}, false},
      {{0, 0, 0, 0}, {0, 0, 5, 5}, true},     {{65535, 65535, 0, 0}, {65535, 65535, 1, 1}, true},
      {{1, 0, 0, 0}, {0, 1, 0, 0}, false}, // major and minor are not mixed up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a[0] << '.' << c.a[1] << " vs " << c.b[0] << '.' << c.b[1]);
    VersionInfo a;
    VersionInfo b;
    // An empty text block is still a valid record, so the read succeeds on the numbers alone.
    ASSERT_TRUE(a.InitVersionInfo(Write("a.so", VELMORA_VERSION(c.a[0], c.a[1], c.a[2], c.a[3]), "")));
    ASSERT_TRUE(b.InitVersionInfo(Write("b.so", VELMORA_VERSION(c.b[0], c.b[1], c.b[2], c.b[3]), "")));
    // Compared both ways round, as the result must not depend on the order.
    EXPECT_EQ(a == b, c.equal);
    EXPECT_EQ(b == a, c.equal);
    EXPECT_EQ(a.GetSchemaVersion(), static_cast<int>(c.a[2]));
    EXPECT_EQ(b.GetBuild(), static_cast<int>(c.b[3]));
  }
}

TEST_F(VersionFiles, TextsAreReadFromTheFirstTranslation)
{
  const CString path = Write("texts.so", VELMORA_VERSION(2, 5, 12, 3),
                             Str("ProductName", "Site Tools") + Str("InternalName", "tools") +
                                 Str("ProductVersion", "2.5") + Str("FileVersion", "2.5.12.3") +
                                 Str("LegalCopyright", "(c) Halvex") + Str("FileDescription", "Tools") +
                                 Str("Comment", "field build") + Str("BuildDate", "1234567890123"));
  VersionInfo info;
  ASSERT_TRUE(info.InitVersionInfo(path));
  EXPECT_EQ(info.GetProductName(), CString(L"Site Tools"));
  EXPECT_EQ(info.GetInternalName(), CString(L"tools"));
  EXPECT_EQ(info.GetProductVersion(), CString(L"2.5"));
  EXPECT_EQ(info.GetFileVersion(), CString(L"2.5.12.3"));
  EXPECT_EQ(info.GetCopyright(), CString(L"(c) Halvex"));
  EXPECT_EQ(info.GetFileDescription(), CString(L"Tools"));
  EXPECT_EQ(info.GetComment(), CString(L"field build"));
  // Too large for 32 bits, so the date has to be parsed and kept in a wider type.
  EXPECT_EQ(info.GetBuildDate(), 1234567890123LL);
  // Built from the four numbers, not from the shorter ProductVersion text.
  EXPECT_EQ(info.GetVersionString(), CString(L"Site Tools 02.05.12.03"));
  EXPECT_EQ(info.GetVersionMajorMinor(), CString(L"2.5"));
}

TEST_F(VersionFiles, ASecondReadReplacesNumbersAndTexts)
{
  VersionInfo info;
  ASSERT_TRUE(info.InitVersionInfo(
      Write("first.so", VELMORA_VERSION(2, 5, 0, 0), Str("ProductName", "First") + Str("Comment", "one"))));
  // This record has no ProductName or Comment, so the texts of the first read must be cleared and
  // not merely overwritten where a new one exists.
  ASSERT_TRUE(
      info.InitVersionInfo(Write("second.so", VELMORA_VERSION(7, 8, 9, 10), Str("FileVersion", "7.8"))));
  EXPECT_EQ(info.GetVersionMajorMinor(), CString(L"7.8"));
  EXPECT_EQ(info.GetBuild(), 10);
  EXPECT_TRUE(info.GetProductName().IsEmpty());
  EXPECT_TRUE(info.GetComment().IsEmpty());
  EXPECT_EQ(info.GetFileVersion(), CString(L"7.8"));
  // A failed read leaves the last good one in place.
  EXPECT_FALSE(info.InitVersionInfo(CString(L"/no/such/file.so")));
  EXPECT_EQ(info.GetVersionMajorMinor(), CString(L"7.8"));
  EXPECT_EQ(info.GetFileVersion(), CString(L"7.8"));
}
