// The legacy MB3 machine description into a machine XML header.
#include "rigvane/machine/XMLMB3Converter.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/File.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kSignature[] = "Halvex MB3";
constexpr std::uint16_t kMachineTypeBlock = 1;
constexpr std::uint16_t kBladeBlock = 2;
constexpr std::uint16_t kReceiverBlock = 3;
// The bytes of each block's record that this reader takes; the rest of a block is not read.
constexpr DWORD kMachineTypeRecord = 2; // uint16 machine-type code
constexpr DWORD kBladeRecord = 50;      // doubles at 2, 26, 34 and 42
constexpr DWORD kReceiverRecord = 12;   // kind at 0, baud rate at 4, correction format at 10
constexpr DWORD kEntrySize = 10;

std::uint16_t Word(const std::uint8_t* bytes)
{
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t DoubleWord(const std::uint8_t* bytes)
{
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool ReadExactly(HANDLE file, void* buffer, DWORD count)
{
  DWORD read = 0;
  return count == 0 || (::ReadFile(file, buffer, count, &read, nullptr) && read == count);
}

bool KnownBlock(std::uint16_t type)
{
  switch (type) {
  case 1:
  case 2:
  case 3:
  case 5:
  case 6:
  case 7:
  case 8:
  case 9:
  case 10:
  case 15:
  case 18:
  case 20:
  case 22:
  case 26:
    return true;
  default:
    return false;
  }
}

DWORD RecordSize(std::uint16_t type)
{
  switch (type) {
  case kMachineTypeBlock:
    return kMachineTypeRecord;
  case kBladeBlock:
    return kBladeRecord;
  case kReceiverBlock:
    return kReceiverRecord;
  default:
    return 0;
  }
}

// A count (capped at 10) and its entries.
bool ReadDirectory(HANDLE file, std::uint16_t& count,
                   mb3def_DirectoryEntry (&entries)[mb3def_FileHeader::kMaxEntries])
{
  if (count > mb3def_FileHeader::kMaxEntries)
    count = mb3def_FileHeader::kMaxEntries;
  std::uint8_t bytes[mb3def_FileHeader::kMaxEntries * kEntrySize];
  if (!ReadExactly(file, bytes, count * kEntrySize))
    return false;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* entry = bytes + i * kEntrySize;
    entries[i].type = Word(entry);
    entries[i].size = DoubleWord(entry + 2);
    entries[i].offset = DoubleWord(entry + 6);
  }
  return true;
}

// Closes the handle however the conversion ends.
class HandleCloser {
public:
  explicit HandleCloser(HANDLE handle) : m_handle(handle) {}
  ~HandleCloser() { ::CloseHandle(m_handle); }
  HandleCloser(const HandleCloser&) = delete;
  HandleCloser& operator=(const HandleCloser&) = delete;

private:
  HANDLE m_handle;
};

} // namespace

CXMLMB3Converter::CXMLMB3Converter()
{
  m_machineTypes = {{0, L"BullDozer"},
                    {1, L"Motor Grader"},
                    {2, L"Range Pole"},
                    {5, L"Generic Elevation"},
                    {14, L"Light Truck"}};
  m_correctionFormats = {{0, L"CMR"},    {1, L"RTCM21"},  {2, L"CMR_PLUS"},
                         {3, L"RTCM30"}, {4, L"RTCMVRS"}, {6, L"RTCM32_MSM3"}};
  m_receiverKinds = {
      {0, L"Machine Control Box"}, {1, L"Turvane Rover"}, {2, L"Dremo Rover"}, {3, L"Brasmund E Rover"}};
}

CString CXMLMB3Converter::MachineType(int code) const
{
  const auto found = m_machineTypes.find(code);
  return found != m_machineTypes.end() ? found->second : CString();
}

bool CXMLMB3Converter::ReadMB3Header(HANDLE file, mb3def_FileHeader& header)
{
  if (file == INVALID_HANDLE_VALUE || file == nullptr)
    return false;
  std::uint8_t fixed[30];
  if (!ReadExactly(file, fixed, sizeof fixed))
    return false;
  std::memcpy(header.signature, fixed, sizeof header.signature);
  // The text and its zero byte.
  if (std::memcmp(fixed, kSignature, sizeof kSignature) != 0)
    return false;
  header.majorVersion = DoubleWord(fixed + 16);
  header.minorVersion = DoubleWord(fixed + 20);
  header.unused = DoubleWord(fixed + 24);
  header.nameCapacity = Word(fixed + 28);

  // The name's n characters and the directory count right after them.
  const DWORD nameBytes = 2u * header.nameCapacity;
  std::vector<std::uint8_t> name(nameBytes + 2);
  if (!ReadExactly(file, name.data(), static_cast<DWORD>(name.size())))
    return false;
  // The UTF-16 units before the last kept place (which holds the zero), a surrogate pair joined
  // into one character and a pair that place would cut in half left out.
  const int kept = std::min<int>(header.nameCapacity, mb3def_FileHeader::kNameCapacity);
  std::u16string units;
  for (int i = 0; i + 1 < kept; ++i)
    units.push_back(static_cast<char16_t>(Word(name.data() + 2 * i)));
  if (const std::size_t zero = units.find(u'\0'); zero != std::u16string::npos)
    units.resize(zero);
  else if (!units.empty() && units.back() >= 0xD800 && units.back() < 0xDC00)
    units.pop_back();
  const CString text = platform::FromUtf16(units);
  std::fill(std::begin(header.name), std::end(header.name), L'\0');
  std::copy_n(text.GetString(), std::min<int>(text.GetLength(), mb3def_FileHeader::kNameCapacity - 1),
              header.name);
  header.count = Word(name.data() + nameBytes);
  if (!ReadDirectory(file, header.count, header.entries))
    return false;

  if (header.majorVersion < 2 && header.minorVersion < 4)
    return true;
  std::uint8_t second[2];
  if (!ReadExactly(file, second, sizeof second))
    return false;
  header.secondCount = Word(second);
  return ReadDirectory(file, header.secondCount, header.secondEntries);
}

bool CXMLMB3Converter::LoadAndConvert(const CString& path, CXMLMachineFile& file)
{
  m_errorStringId = 0;
  HANDLE handle =
      ::CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  HandleCloser closer(handle);
  mb3def_FileHeader mb3;
  if (!ReadMB3Header(handle, mb3))
    return false;
  XMLMachine header;
  header.Name = mb3.name;
  header.Type = L"None";
  header.Last2D3DButtonCombo = 0;
  if (!file.CreateHeader(header))
    return false;
  return ReadBlocks(handle, mb3, file, header);
}

// Each known block of the first directory, in order; a block that does not lie wholly in the
// file ends the loop with false. Only the type-1 block reaches the document.
bool CXMLMB3Converter::ReadBlocks(HANDLE file, const mb3def_FileHeader& mb3, CXMLMachineFile& document,
                                  XMLMachine& header)
{
  LARGE_INTEGER length{};
  if (!::GetFileSizeEx(file, &length))
    return false;
  const auto fileLength = static_cast<unsigned long long>(length.QuadPart);
  for (int i = 0; i < mb3.count; ++i) {
    const mb3def_DirectoryEntry& entry = mb3.entries[i];
    if (!KnownBlock(entry.type))
      continue;
    if (static_cast<unsigned long long>(entry.offset) + entry.size > fileLength)
      return false;
    const DWORD wanted = std::min<DWORD>(entry.size, RecordSize(entry.type));
    std::uint8_t record[kBladeRecord] = {};
    LARGE_INTEGER offset{};
    offset.QuadPart = entry.offset;
    if (!::SetFilePointerEx(file, offset, nullptr, FILE_BEGIN))
      return false;
    if (!ReadExactly(file, record, wanted))
      return false;
    if (entry.type != kMachineTypeBlock)
      continue;
    // A type block too short for its code carries no type.
    if (wanted < kMachineTypeRecord)
      return false;
    header.Type = MachineType(Word(record));
    if (!document.ModifyHeader(header, 0))
      return false;
  }
  return true;
}
