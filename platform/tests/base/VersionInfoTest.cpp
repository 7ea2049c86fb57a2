/*
 * Checks the Windows version calls on version records kept in a section of ELF files. The test
 * program first reads the record it declares about itself; later tests build small ELF images in
 * memory, write them to a temporary folder and read them back whole, damaged or truncated. Reading
 * follows a fixed order: ask for the block's size, copy the block, then query values inside it. A
 * size of zero means refusal, with the reason in the last error. The final test repeats the read
 * in a child process with limited address space.
 */
#include "platform/base/VersionInfo.h"

#include "platform/base/Module.h"
#include "platform/base/WinError.h"
#include "testsupport/AddressSpaceLeft.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The test program declares its own version, as a deliverable does.
VELMORA_VERSION_INFO(VELMORA_VERSION(3, 1, 200, 0), VELMORA_VERSION(3, 1, 200, 7),
                     VELMORA_VERSION_STRING("ProductName", "Name")
                         VELMORA_VERSION_STRING("InternalName", "platform_base_tests")
                             VELMORA_VERSION_STRING("FileVersion", "3.1.200.0")
                                 VELMORA_VERSION_STRING("BuildDate", "1700000000")
                                     VELMORA_VERSION_STRING("Comment", "Gr\xc3\xbc\xc3\x9f"
                                                                       "e"));

namespace {

// The returned length leaves out the terminator, so it can be used directly as the string's
// length.
std::wstring ProgramPath()
{
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, n);
}

// Returns an empty vector when the file has no readable version, so callers check for that before
// querying.
std::vector<BYTE> ReadBlock(const std::wstring& path)
{
  // Starts nonzero to show that the size call itself writes the 0 expected below.
  DWORD handle = 7;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<BYTE> block(size);
  if (size) {
    EXPECT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  }
  return block;
}

std::wstring QueryString(const std::vector<BYTE>& block, const wchar_t* query, UINT* chars = nullptr)
{
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), query, &value, &length))
    return L"<none>";
  if (chars)
    *chars = length;
  return std::wstring(static_cast<const wchar_t*>(value));
}

// A minimal ELF64 file: null section, section names, and a version section.
std::vector<char> BuildElf(const std::vector<char>& section)
{
  // The explicit length keeps the embedded nulls. Offset 0 is the empty name, ".shstrtab" starts
  // at 1 and ".velmora_version" at 11 (1 + 9 characters + 1 null); these are the sh_name values
  // used below.
  const std::string names = std::string("\0.shstrtab\0.velmora_version\0", 28);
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
  // Section 1 holds the names, so readers can resolve the name of section 2 through it.
  eh.e_shstrndx = 1;
  // Reserves 64 zero bytes for the header, which is written last because e_shoff is known only
  // after the sections are placed. The names then start at 64 and the version section at 92.
  std::string file(sizeof eh, '\0');
  const size_t namesAt = file.size();
  file += names;
  const size_t sectionAt = file.size();
  file.append(section.begin(), section.end());
  // Pads to a multiple of 8, the alignment of Elf64_Shdr, since the tests edit the table in place
  // through pointers.
  while (file.size() % 8)
    file += '\0';
  eh.e_shoff = file.size();
  // Entry 0 stays all zero, the null section that ELF requires.
  Elf64_Shdr sh[3]{};
  sh[1].sh_name = 1;
  sh[1].sh_type = SHT_STRTAB;
  sh[1].sh_offset = namesAt;
  sh[1].sh_size = names.size();
  sh[2].sh_name = 11;
  sh[2].sh_type = SHT_PROGBITS;
  sh[2].sh_offset = sectionAt;
  sh[2].sh_size = section.size();
  file.append(reinterpret_cast<const char*>(sh), sizeof sh);
  file.replace(0, sizeof eh, reinterpret_cast<const char*>(&eh), sizeof eh);
  return std::vector<char>(file.begin(), file.end());
}

// Builds the section's content: a fixed header followed by the string list, which is a run of
// null-terminated keys and values in turn.
std::vector<char> Record(const std::string& strings)
{
  platform::VersionRecordHeader h{};
  // Eight bytes: seven characters and the terminator.
  std::memcpy(h.magic, "VLMVER1", 8);
  h.headerSize = sizeof h;
  h.stringsSize = static_cast<std::uint32_t>(strings.size());
  // Eight different parts, so swapped or mixed-up fields would show in the results.
  h.fileVersion = VELMORA_VERSION(1, 2, 3, 4);
  h.productVersion = VELMORA_VERSION(5, 6, 7, 8);
  // In hexadecimal, 0x0409 and 1200 (0x04B0) form the "040904b0" that the string queries name.
  h.language = 0x0409;
  h.codePage = 1200;
  std::string out(reinterpret_cast<const char*>(&h), sizeof h);
  out += strings;
  return std::vector<char>(out.begin(), out.end());
}

// Gives each test its own folder and deletes it with everything in it afterwards.
class VersionFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // literal.
    char templ[] = "/tmp/velmora-version-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    folder_ = templ;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Writing the same name again replaces the earlier file, which the loops below rely on. The path
  // is widened byte by byte, which is correct because these paths are plain ASCII.
  std::wstring Write(const std::string& name, const std::vector<char>& bytes)
  {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return std::wstring(path.begin(), path.end());
  }
  std::string folder_;
};

} // namespace

TEST(VersionInfo, ProgramReadsTheVersionItDeclares)
{
  const std::vector<BYTE> block = ReadBlock(ProgramPath());
  ASSERT_FALSE(block.empty());
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Two 16-bit parts share a DWORD: 3 and 1 give 0x00030001, and 200 and 0 give 0x00C80000.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00030001u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00C80000u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00030001u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00C80007u);
  EXPECT_EQ(fixed->dwFileType, VFT_APP);

  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  // The language is in the low word and the code page in the high word, the reverse of their order
  // in the query path.
  const DWORD translation = *static_cast<const DWORD*>(value);
  EXPECT_EQ(LOWORD(translation), 0x0409);
  EXPECT_EQ(HIWORD(translation), 1200);

  UINT chars = 0;
  EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904b0\\ProductName", &chars), L"Name");
  EXPECT_EQ(chars, 5u); // with the terminator
  // Neither the translation nor the key is case-sensitive.
  EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904B0\\productname"), L"Name");
  EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904b0\\BuildDate"), L"1700000000");
  // The declaration holds UTF-8 bytes and the query returns wide characters. Its literal is split
  // before the "e" because a hex escape would otherwise take that letter as another digit.
  EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904b0\\Comment"), L"Gr\u00fc\u00dfe");
  EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904b0\\LegalCopyright"), L"<none>");
  // A language other than the recorded one finds nothing; there is no fallback.
  EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040704b0\\ProductName"), L"<none>");
}

TEST(VersionInfo, FilesWithoutVersionAreRefusedWithWindowsErrors)
{
  // The platform library declares no version.
  wchar_t library[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(platform::PlatformModule(), library, MAX_PATH), 0u);
  DWORD handle = 0;
  SetLastError(0);
  // Three different refusals: a valid ELF file without a record, a file that does not exist, and a
  // file that is not ELF.
  EXPECT_EQ(GetFileVersionInfoSizeW(library, &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSizeW(L"/no/such/file.dll", &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSizeW(L"/etc/passwd", &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
}

TEST_F(VersionFiles, RecordInAnyElfFileIsFoundAndItsStringsEndAtTheList)
{
  // The last string is unterminated: the list ends there.
  const std::wstring path =
      Write("good.so", BuildElf(Record(std::string("ProductName\0Demo\0Broken\0val", 27))));
  const std::vector<BYTE> block = ReadBlock(path);
  ASSERT_FALSE(block.empty());
  // A complete pair before the broken one is still found.
  EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904b0\\ProductName"), L"Demo");
  EXPECT_EQ(QueryString(block, L"\\StringFileInfo\\040904b0\\Broken"), L"<none>");
  LPVOID value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(value)->dwProductVersionMS, 0x00050006u);
  // The built file has no program headers and is reported as a library, while the test program
  // above is reported as an application.
  EXPECT_EQ(static_cast<const VS_FIXEDFILEINFO*>(value)->dwFileType, VFT_DLL);

  // A buffer smaller than the block: answers stay inside what was copied.
  std::vector<BYTE> part(block.size() - 6);
  // Copying into a block six bytes too short still succeeds.
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(part.size()), part.data()));
  EXPECT_EQ(QueryString(part, L"\\StringFileInfo\\040904b0\\ProductName"), L"<none>");
  // The cut costs only the strings; the fixed part can still be queried.
  EXPECT_TRUE(VerQueryValueW(part.data(), L"\\", &value, &length));
}

TEST_F(VersionFiles, HostileElfFilesAreRefusedWithoutHarm)
{
  const std::vector<char> good = BuildElf(Record(std::string("ProductName\0Demo\0", 17)));
  const auto ehdr = [](std::vector<char>& f) { return reinterpret_cast<Elf64_Ehdr*>(f.data()); };
  // Finds the section table through e_shoff, so it works only while that field is intact.
  const auto shdr = [&](std::vector<char>& f, int i) {
    return reinterpret_cast<Elf64_Shdr*>(f.data() + ehdr(f)->e_shoff) + i;
  };
  const std::vector<std::pair<const char*, std::function<void(std::vector<char>&)>>> cases = {
      {"section table past the end", [&](std::vector<char>& f) { ehdr(f)->e_shoff = 0xFFFFFFFFFFFFFF00ull; }},
      {"section table cut short", [&](std::vector<char>& f) { ehdr(f)->e_shoff = f.size() - 10; }},
      {"huge section count", [&](std::vector<char>& f) { ehdr(f)->e_shnum = 0xFFFF; }},
      {"tiny entries", [&](std::vector<char>& f) { ehdr(f)->e_shentsize = 1; }},
      {"names index out of range", [&](std::vector<char>& f) { ehdr(f)->e_shstrndx = 99; }},
      {"names past the end", [&](std::vector<char>& f) { shdr(f, 1)->sh_offset = 0x7FFFFFFFFFFFFFFFull; }},
      {"names of wrapping size", [&](std::vector<char>& f) { shdr(f, 1)->sh_size = ~0ull; }},
      {"name offset out of range", [&](std::vector<char>& f) { shdr(f, 2)->sh_name = 0xFFFFFFF0u; }},
      {"record of wrapping size", [&](std::vector<char>& f) { shdr(f, 2)->sh_size = ~0ull - 8; }},
      {"record past the end", [&](std::vector<char>& f) { shdr(f, 2)->sh_offset = f.size(); }},
      {"record magic", [&](std::vector<char>& f) { f[shdr(f, 2)->sh_offset] = 'X'; }},
      {"string list longer than the record",
       [&](std::vector<char>& f) {
         const std::uint32_t size = 0xFFFFFFF0u;
         // Copied bytewise because the record starts at offset 92, which is not a multiple of 8.
         std::memcpy(f.data() + shdr(f, 2)->sh_offset + offsetof(platform::VersionRecordHeader, stringsSize),
                     &size, 4);
       }},
      {"header longer than the record",
       [&](std::vector<char>& f) {
         const std::uint32_t size = 0xFFFF;
         std::memcpy(f.data() + shdr(f, 2)->sh_offset + offsetof(platform::VersionRecordHeader, headerSize),
                     &size, 4);
       }},
      {"32-bit class", [&](std::vector<char>& f) { f[EI_CLASS] = ELFCLASS32; }},
  };
  for (const auto& [what, damage] : cases) {
    // Starts from the good file again, so one kind of damage is tested at a time.
    std::vector<char> bad = good;
    damage(bad);
    const std::wstring path = Write("bad.so", bad);
    DWORD handle = 0;
    SetLastError(0);
    EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), &handle), 0u) << what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT)) << what;
  }
  // Every truncation is refused; the section table sits at the end.
  for (size_t n = 0; n < good.size(); ++n) {
    const std::wstring path =
        Write("cut.so", std::vector<char>(good.begin(), good.begin() + static_cast<long>(n)));
    DWORD handle = 0;
    EXPECT_EQ(GetFileVersionInfoSizeW(path.c_str(), &handle), 0u) << n;
  }
  // Random damage never harms the reader; whatever it accepts answers queries safely.
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    std::vector<char> bad = good;
    for (int k = 0; k < 4; ++k)
      bad[random() % bad.size()] = static_cast<char>(random());
    const std::wstring path = Write("random.so", bad);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    // Refusal is a valid outcome here; only accepted files go on to the copy and the query.
    if (size == 0)
      continue;
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    // The answer is ignored, since damaged text may read as anything; the query only has to stay
    // within the block.
    QueryString(block, L"\\StringFileInfo\\040904b0\\ProductName");
  }
}

namespace {

// The address space the calling process takes now, in bytes (0 when unknown).
} // namespace

// A header's table sizes are checked against the file before any room is made for the table: a
// file of a few bytes naming 65535 entries of 65535 bytes each asked for 4 GB at once.
TEST_F(VersionFiles, TableSizesBeyondTheFileAreRefusedBeforeAnyRoomIsMadeForThem)
{
  const std::vector<char> good = BuildElf(Record(std::string("ProductName\0Demo\0", 17)));
  struct Case {
    const char* what;
    std::function<void(Elf64_Ehdr&)> damage;
    bool found; // the record is still read: the program headers only give the file type
  };
  const Case cases[] = {
      {"section table",
       [](Elf64_Ehdr& h) {
         // 65535 entries of 65535 bytes come to 4,294,836,225 bytes, far more than the 1 GB the
         // child may still take.
         h.e_shnum = 0xFFFF;
         h.e_shentsize = 0xFFFF;
       },
       false},
      {"program header table",
       [](Elf64_Ehdr& h) {
         // Offset 64 lies right behind the ELF header and inside the file, so only the table's
         // size is impossible.
         h.e_phoff = 64;
         h.e_phnum = 0xFFFF;
         h.e_phentsize = 0xFFFF;
       },
       true},
  };
  for (const auto& [what, damage, found] : cases) {
    std::vector<char> bad = good;
    damage(*reinterpret_cast<Elf64_Ehdr*>(bad.data()));
    const std::wstring path = Write("tables.so", bad);
    // The reader runs in a child that has 1 GB of address space left, so the table cannot be made.
    const int code = testsupport::ExitCodeWithAddressSpaceLeft(1ull << 30, [&] {
      // An exception must not leave the child's function, so it becomes an exit code. 0 is
      // success, 2 a record that was not found, 3 a missing or wrong refusal.
      try {
        DWORD handle = 0;
        SetLastError(0);
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        if (found)
          return size != 0 ? 0 : 2;
        return size == 0 && GetLastError() == ERROR_BAD_FORMAT ? 0 : 3;
      } catch (...) {
        return 5; // the reader threw, out of memory
      }
    });
    if (code == -1)
      GTEST_SKIP() << "the address space cannot be limited here";
    // Values above 255 stand for a signal plus 256, so 267 is printed as signal 11.
    EXPECT_EQ(code, 0) << what << ": " << (code > 255 ? "ended by signal " : "exit code ")
                       << (code > 255 ? code - 256 : code);
  }
}
