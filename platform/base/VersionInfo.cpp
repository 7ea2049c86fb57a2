/*
 * Reads a version record out of a named section of a 64-bit ELF file and answers the Windows
 * version queries from it. ReadRecord walks the section headers and fills a Record, and BuildBlock
 * flattens that into one block of header, entry table and wide text linked by offsets. A caller
 * asks for the size, supplies a buffer for GetFileVersionInfoW to fill, then passes that buffer to
 * VerQueryValueW, which returns pointers into it. The first two calls each read the file afresh
 * and nothing is cached between them. Offsets and sizes taken from the file or the block are
 * checked against their bounds before use.
 */
#include "platform/base/VersionInfo.h"

#include "platform/base/Path.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <elf.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr std::uint64_t kMaxSectionBytes = 1u << 20;   // a version record is a few hundred bytes
constexpr std::uint64_t kMaxNameTableBytes = 1u << 24; // section names of a large program

// Reads byte ranges of a file, refusing any range outside it.
class FileReader {
public:
  explicit FileReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
  {
    struct stat st;
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
      size_ = static_cast<std::uint64_t>(st.st_size);
    else if (fd_ >= 0)
      directory_ = true;
  }
  ~FileReader()
  {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool Opened() const { return fd_ >= 0 && !directory_; }
  // Whether the range lies in the file.
  bool Holds(std::uint64_t offset, std::uint64_t length) const
  {
    // Written as a subtraction so that a huge offset or length cannot wrap. In a file of 100
    // bytes, offset 90 with length 20 fails because 20 is more than the 10 left.
    return offset <= size_ && length <= size_ - offset;
  }
  bool Read(std::uint64_t offset, std::uint64_t length, void* out) const
  {
    if (!Holds(offset, length))
      return false;
    auto* p = static_cast<char*>(out);
    while (length > 0) {
      // pread may deliver less than asked, so the loop goes on from where it stopped. A return of
      // 0 means the file has become shorter since its size was taken, and the read fails.
      const ssize_t n = ::pread(fd_, p, length, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      p += n;
      offset += static_cast<std::uint64_t>(n);
      length -= static_cast<std::uint64_t>(n);
    }
    return true;
  }

private:
  int fd_;
  std::uint64_t size_ = 0;
  // Set for whatever opened but is not a regular file, and when fstat failed: there is then no
  // size to check ranges against.
  bool directory_ = false;
};

struct Record {
  VersionRecordHeader header{};
  std::vector<std::pair<std::wstring, std::wstring>> strings;
  DWORD fileType = VFT_UNKNOWN;
};

// Whether a table of `count` entries of `entrySize` bytes at `offset` lies in the file
// (checked without overflow by the reader, and before any room is made for it).
bool ReadTable(const FileReader& file, std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
               std::vector<char>& out)
{
  // Callers pass 16-bit ELF header fields for both factors, so the product is at most 65535 *
  // 65535, which is below 2^32 and cannot wrap.
  if (count == 0 || entrySize == 0 || count > 0xFFFF || !file.Holds(offset, count * entrySize))
    return false;
  out.resize(count * entrySize);
  return file.Read(offset, out.size(), out.data());
}

// Tells a program from a library. If the program headers cannot be read, the ELF type alone
// decides.
DWORD FileTypeOf(const FileReader& file, const Elf64_Ehdr& eh)
{
  std::vector<char> table;
  if (eh.e_phentsize >= sizeof(Elf64_Phdr) &&
      ReadTable(file, eh.e_phoff, eh.e_phnum, eh.e_phentsize, table)) {
    for (std::uint64_t i = 0; i < eh.e_phnum; ++i) {
      Elf64_Phdr ph;
      // Entries are stepped by the size the file states, which may be larger than the structure.
      // Copying them out avoids reading a structure at an unaligned address.
      std::memcpy(&ph, table.data() + i * eh.e_phentsize, sizeof ph);
      if (ph.p_type == PT_INTERP)
        return VFT_APP; // a program (position-independent ones are ET_DYN too)
    }
  }
  return eh.e_type == ET_EXEC ? VFT_APP : eh.e_type == ET_DYN ? VFT_DLL : VFT_UNKNOWN;
}

// The strings are pairs of zero-terminated key and value, ended by an empty key or the end of the
// data. The five bytes A 0 x 0 0 give the pair A = x, and the last zero is read as an empty key.
// An unterminated key also ends the list, so what was read before it is kept and the function does
// not fail.
bool ParseStrings(const char* data, std::uint64_t size, Record& record)
{
  std::uint64_t at = 0;
  const auto next = [&](std::string& out) {
    const void* end = std::memchr(data + at, '\0', size - at);
    if (!end)
      return false;
    out.assign(data + at, static_cast<const char*>(end));
    at = static_cast<std::uint64_t>(static_cast<const char*>(end) - data) + 1;
    return true;
  };
  std::string key, value;
  while (at < size && next(key) && !key.empty()) {
    if (!next(value))
      break; // an unterminated last value ends the list
    // Order and repeated keys are preserved; FindValue later returns the first match.
    record.strings.emplace_back(PathFromUtf8(key), PathFromUtf8(value));
  }
  return true;
}

bool ParseRecord(const std::vector<char>& bytes, Record& record)
{
  if (bytes.size() < sizeof(VersionRecordHeader))
    return false;
  std::memcpy(&record.header, bytes.data(), sizeof record.header);
  const VersionRecordHeader& h = record.header;
  // Eight bytes are compared, so the magic's terminating zero counts. A header longer than the
  // known one is accepted and its extra bytes are skipped. The test of headerSize against the
  // section size must come before the subtraction, which could otherwise wrap.
  if (std::memcmp(h.magic, "VLMVER1", 8) != 0 || h.headerSize < sizeof(VersionRecordHeader) ||
      h.headerSize > bytes.size() || h.stringsSize > bytes.size() - h.headerSize)
    return false;
  return ParseStrings(bytes.data() + h.headerSize, h.stringsSize, record);
}

// Finds and reads the version record of an ELF file: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_BAD_FORMAT or ERROR_RESOURCE_TYPE_NOT_FOUND.
DWORD ReadRecord(const std::string& path, Record& record)
{
  FileReader file(path);
  if (!file.Opened())
    return errno == EACCES ? static_cast<DWORD>(ERROR_ACCESS_DENIED)
                           : static_cast<DWORD>(ERROR_FILE_NOT_FOUND);
  Elf64_Ehdr eh;
  // The headers are copied into Elf64 structures without swapping bytes, so only 64-bit
  // little-endian files can be read.
  if (!file.Read(0, sizeof eh, &eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return ERROR_BAD_FORMAT;
  // A file without section headers is valid but has no record, hence a different error from a
  // damaged one.
  if (eh.e_shoff == 0 || eh.e_shnum == 0)
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
  std::vector<char> sections;
  // The index of the name section is tested here because the header lambda below does not check
  // its argument.
  if (eh.e_shentsize < sizeof(Elf64_Shdr) || eh.e_shstrndx >= eh.e_shnum ||
      !ReadTable(file, eh.e_shoff, eh.e_shnum, eh.e_shentsize, sections))
    return ERROR_BAD_FORMAT;
  const auto header = [&](std::uint64_t i) {
    Elf64_Shdr sh;
    std::memcpy(&sh, sections.data() + i * eh.e_shentsize, sizeof sh);
    return sh;
  };
  const Elf64_Shdr names = header(eh.e_shstrndx);
  // A NOBITS section has no bytes in the file. The size limit is applied before memory is reserved
  // for the table.
  if (names.sh_type == SHT_NOBITS || names.sh_size == 0 || names.sh_size > kMaxNameTableBytes)
    return ERROR_BAD_FORMAT;
  std::vector<char> nameTable(names.sh_size);
  if (!file.Read(names.sh_offset, names.sh_size, nameTable.data()))
    return ERROR_BAD_FORMAT;
  // Comparing the terminator as well keeps a longer name that merely begins with the wanted one
  // from matching. This needs kVersionSection to be an array, not a pointer.
  const std::uint64_t wanted = sizeof kVersionSection; // with its terminator
  for (std::uint64_t i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr sh = header(i);
    // One name offset outside the table rejects the whole file. The test also keeps the
    // subtraction in the next condition from wrapping.
    if (sh.sh_name >= nameTable.size())
      return ERROR_BAD_FORMAT;
    if (nameTable.size() - sh.sh_name < wanted ||
        std::memcmp(nameTable.data() + sh.sh_name, kVersionSection, wanted) != 0)
      continue;
    if (sh.sh_type == SHT_NOBITS || sh.sh_size > kMaxSectionBytes)
      return ERROR_BAD_FORMAT;
    std::vector<char> bytes(sh.sh_size);
    // The first section of the wanted name decides: if its record is bad, no later section is
    // tried.
    if (!file.Read(sh.sh_offset, sh.sh_size, bytes.data()) || !ParseRecord(bytes, record))
      return ERROR_BAD_FORMAT;
    record.fileType = FileTypeOf(file, eh);
    return ERROR_SUCCESS;
  }
  return ERROR_RESOURCE_TYPE_NOT_FOUND;
}

// ---- the block VerQueryValue reads ----

struct BlockHeader {
  // Tells VerQueryValueW that a buffer was filled by this code.
  std::uint32_t magic;     // "VLVB"
  // Less than size when the caller's buffer was too short for the whole block. Queries are bounded
  // by this field.
  std::uint32_t available; // bytes of the block present in this buffer
  std::uint32_t size;      // bytes of the whole block
  std::uint32_t stringCount;
  std::uint32_t entriesOffset;
  std::uint32_t translation; // language | code page << 16
  VS_FIXEDFILEINFO fixed;
};

// Offsets count bytes from the start of the block, lengths count characters. With no pointers
// inside, the block can be copied to any suitably aligned buffer.
struct BlockEntry {
  std::uint32_t keyOffset;
  std::uint32_t keyChars; // without the terminator
  std::uint32_t valueOffset;
  std::uint32_t valueChars;
};

constexpr std::uint32_t kBlockMagic = 0x4256'4C56; // "VLVB"

std::vector<BYTE> BuildBlock(const Record& r)
{
  BlockHeader h{};
  h.magic = kBlockMagic;
  h.stringCount = static_cast<std::uint32_t>(r.strings.size());
  h.entriesOffset = sizeof(BlockHeader);
  // Language 0x0409 with code page 0x04B0 gives 0x04B00409, which puts the language word first in
  // memory, as callers of the Translation query expect.
  h.translation =
      static_cast<std::uint32_t>(r.header.language) | (static_cast<std::uint32_t>(r.header.codePage) << 16);
  h.fixed.dwSignature = VS_FFI_SIGNATURE;
  h.fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
  // The upper half holds the first two parts of the version: 0x0001000200030004 splits into
  // 0x00010002 and 0x00030004, read as 1.2.3.4.
  h.fixed.dwFileVersionMS = static_cast<DWORD>(r.header.fileVersion >> 32);
  h.fixed.dwFileVersionLS = static_cast<DWORD>(r.header.fileVersion);
  h.fixed.dwProductVersionMS = static_cast<DWORD>(r.header.productVersion >> 32);
  h.fixed.dwProductVersionLS = static_cast<DWORD>(r.header.productVersion);
  h.fixed.dwFileFlagsMask = VS_FFI_FILEFLAGSMASK;
  h.fixed.dwFileFlags = r.header.fileFlags & VS_FFI_FILEFLAGSMASK;
  h.fixed.dwFileOS = VOS_NT_WINDOWS32;
  h.fixed.dwFileType = r.fileType;
  std::vector<BlockEntry> entries(r.strings.size());
  std::vector<wchar_t> text;
  // Header and entries consist of 32-bit fields, so the text starts at a multiple of four, the
  // size of wchar_t on Linux.
  const std::uint32_t textOffset =
      sizeof(BlockHeader) + static_cast<std::uint32_t>(entries.size() * sizeof(BlockEntry));
  // The offset must be taken before the text grows. With four-byte characters, a first key "Name"
  // gets textOffset and length 4, and the next string starts 20 bytes later, past the terminator.
  const auto add = [&](const std::wstring& s, std::uint32_t& offset, std::uint32_t& chars) {
    offset = textOffset + static_cast<std::uint32_t>(text.size() * sizeof(wchar_t));
    chars = static_cast<std::uint32_t>(s.size());
    text.insert(text.end(), s.begin(), s.end());
    text.push_back(L'\0');
  };
  for (size_t i = 0; i < r.strings.size(); ++i) {
    add(r.strings[i].first, entries[i].keyOffset, entries[i].keyChars);
    add(r.strings[i].second, entries[i].valueOffset, entries[i].valueChars);
  }
  std::vector<BYTE> block(textOffset + text.size() * sizeof(wchar_t));
  // The sizes are known only once all text is gathered, so the header is copied in after this.
  h.size = h.available = static_cast<std::uint32_t>(block.size());
  std::memcpy(block.data(), &h, sizeof h);
  if (!entries.empty())
    std::memcpy(block.data() + sizeof h, entries.data(), entries.size() * sizeof(BlockEntry));
  if (!text.empty())
    std::memcpy(block.data() + textOffset, text.data(), text.size() * sizeof(wchar_t));
  return block;
}

bool Inside(const BlockHeader& h, std::uint64_t offset, std::uint64_t length)
{
  // Measured against the bytes really present, not the full size, so a shortened block is never
  // read past its end.
  return offset <= h.available && length <= h.available - offset;
}

// Empty parts are dropped: a lone backslash gives no parts, which selects the fixed information,
// and leading or doubled backslashes do not matter.
std::vector<std::wstring> SplitQuery(LPCWSTR query)
{
  std::vector<std::wstring> parts;
  std::wstring current;
  for (const wchar_t* p = query; *p; ++p) {
    if (*p == L'\\') {
      if (!current.empty())
        parts.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  if (!current.empty())
    parts.push_back(current);
  return parts;
}

// The value of a string entry whose key matches, or null.
const wchar_t* FindValue(const BYTE* block, const BlockHeader& h, const std::wstring& key, UINT& chars)
{
  for (std::uint32_t i = 0; i < h.stringCount; ++i) {
    const std::uint64_t at = static_cast<std::uint64_t>(h.entriesOffset) + i * sizeof(BlockEntry);
    // Entries lie one after another, so once one is out of range the later ones are too.
    if (!Inside(h, at, sizeof(BlockEntry)))
      return nullptr;
    BlockEntry e;
    std::memcpy(&e, block + at, sizeof e);
    // An entry whose key or value is cut off is passed over, so a short buffer loses strings but
    // never yields a partial one. The lengths are widened before 1 is added for the terminator, so
    // the largest 32-bit value does not wrap to 0.
    if (!Inside(h, e.keyOffset, (static_cast<std::uint64_t>(e.keyChars) + 1) * sizeof(wchar_t)) ||
        !Inside(h, e.valueOffset, (static_cast<std::uint64_t>(e.valueChars) + 1) * sizeof(wchar_t)))
      continue;
    const auto* k = reinterpret_cast<const wchar_t*>(block + e.keyOffset);
    if (NamesEqualNoCase(std::wstring_view(k, e.keyChars), key)) {
      // The reported length includes the terminator, as Windows does for string values.
      chars = e.valueChars + 1;
      return reinterpret_cast<const wchar_t*>(block + e.valueOffset);
    }
  }
  return nullptr;
}

std::string MappedName(LPCWSTR fileName)
{
  return fileName ? MapPath(fileName) : std::string();
}

} // namespace
} // namespace platform

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
  if (handle)
    *handle = 0;
  platform::Record record;
  const DWORD error = platform::ReadRecord(platform::MappedName(fileName), record);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return 0;
  }
  // The block is built just to be measured; its text is wide, so the size differs from that of the
  // section in the file.
  return static_cast<DWORD>(platform::BuildBlock(record).size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data)
{
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  platform::Record record;
  const DWORD error = platform::ReadRecord(platform::MappedName(fileName), record);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  std::vector<BYTE> block = platform::BuildBlock(record);
  // VerQueryValueW copies a whole header before it checks anything, so a buffer that cannot hold
  // one is refused.
  if (length < sizeof(platform::BlockHeader)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // A buffer shorter than the block still succeeds and receives its beginning; in a longer one the
  // bytes after the block are left untouched.
  const std::uint32_t copied = std::min<std::uint32_t>(length, static_cast<std::uint32_t>(block.size()));
  platform::BlockHeader h;
  std::memcpy(&h, block.data(), sizeof h);
  // Records the cut in the copy handed out, which is how later queries know where to stop.
  h.available = copied;
  std::memcpy(block.data(), &h, sizeof h);
  std::memcpy(data, block.data(), copied);
  return TRUE;
}

// Nothing is copied: the result points into the caller's block and is valid only as long as that
// buffer. The length is in bytes for the fixed information and the translation, in characters for
// a string.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
  if (!block || !subBlock || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* bytes = static_cast<const BYTE*>(block);
  platform::BlockHeader h;
  std::memcpy(&h, bytes, sizeof h);
  if (h.magic != platform::kBlockMagic || h.available < sizeof h) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const std::vector<std::wstring> parts = platform::SplitQuery(subBlock);
  UINT size = 0;
  const void* found = nullptr;
  if (parts.empty()) {
    found = bytes + offsetof(platform::BlockHeader, fixed);
    size = sizeof(VS_FIXEDFILEINFO);
  } else if (parts.size() == 2 && platform::NamesEqualNoCase(parts[0], L"VarFileInfo") &&
             platform::NamesEqualNoCase(parts[1], L"Translation")) {
    found = bytes + offsetof(platform::BlockHeader, translation);
    size = sizeof(DWORD);
  } else if (parts.size() == 3 && platform::NamesEqualNoCase(parts[0], L"StringFileInfo")) {
    wchar_t key[16];
    // Language 0x0409 with code page 0x04B0 gives "040904b0". Both halves fit four digits, so the
    // key takes nine characters with its terminator. The comparison ignores case, so a query in
    // capitals matches too.
    std::swprintf(key, 16, L"%04x%04x", h.translation & 0xFFFF, h.translation >> 16);
    if (platform::NamesEqualNoCase(parts[1], key))
      found = platform::FindValue(bytes, h, parts[2], size);
  }
  // Reached for an unknown path, another language or a missing key. The length is cleared but the
  // caller's buffer pointer is left as it was.
  if (!found) {
    if (length)
      *length = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  *buffer = const_cast<void*>(found);
  if (length)
    *length = size;
  return TRUE;
}
