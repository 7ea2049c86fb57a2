/*
 * Decides from an SMBIOS table whether the machine is one of a few known rugged tablets. The
 * raw-data entry point strips its header and passes the bare table on; the walk then cuts it into
 * structures one at a time and hands each to an Examiner. The Examiner carries a string budget and
 * a base board switch from one structure to the next, so the order of the structures affects the
 * result. Unreadable or unrecognised input ends as the PC code.
 */
#include "zentha/Smbios.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace qelv_util {

namespace {

constexpr BYTE kTypeSystem = 1;
constexpr BYTE kTypeBaseBoard = 2;
constexpr BYTE kTypeEnclosure = 3;
constexpr BYTE kTypeEndOfTable = 127;
// Bytes shared by the counted strings of the whole table, each with its terminator.
constexpr std::size_t kStringBudget = 128;

constexpr const char* kRuggedModels[] = {"Mesa2", "Velsmark", "Wolbrenn", "Ervantis", "Yandrosk"};

bool EqualsNoCase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

using Structure = SmbiosStructure;

// Reads the structure at `offset`; false when it does not fit the buffer.
bool ReadStructure(const BYTE* table, std::size_t size, std::size_t offset, Structure& s)
{
  // The first test keeps size - offset from wrapping below zero; the four bytes are the
  // structure's header.
  if (offset > size || size - offset < 4)
    return false;
  s.type = table[offset];
  s.formattedLength = table[offset + 1];
  if (s.formattedLength < 4 || s.formattedLength > size - offset)
    return false;
  s.formatted = table + offset;
  s.strings.clear();
  std::size_t pos = offset + s.formattedLength;
  // The string set ends with an empty string; a set without strings is two zero bytes.
  if (pos < size && table[pos] == 0) {
    if (size - pos < 2 || table[pos + 1] != 0)
      return false;
    s.next = pos + 2;
    return true;
  }
  // With 27 formatted bytes at offset 0 and the strings "AB" and "C", pos goes 27, 30, 32; byte 32
  // is the closing zero, so next is 33.
  while (pos < size && table[pos] != 0) {
    const void* end = std::memchr(table + pos, 0, size - pos);
    if (!end)
      return false; // unterminated string
    const std::size_t length = static_cast<const BYTE*>(end) - (table + pos);
    s.strings.emplace_back(reinterpret_cast<const char*>(table + pos), length);
    pos += length + 1;
  }
  if (pos >= size)
    return false; // the closing empty string is missing
  s.next = pos + 1;
  return true;
}

bool FormattedByteIs(const Structure& s, std::size_t offset, std::size_t number)
{
  // A shorter structure lacks the later fields; they count as not matching instead of being read.
  return offset < s.formattedLength && s.formatted[offset] == number;
}

bool NumberedByAny(const Structure& s, std::size_t first, std::size_t last, std::size_t number)
{
  for (std::size_t o = first; o <= last; ++o) {
    if (FormattedByteIs(s, o, number))
      return true;
  }
  return false;
}

class Examiner {
public:
  // Examines one structure's counted strings; true when a recognised model was named.
  bool Examine(const Structure& s)
  {
    switch (s.type) {
    case kTypeSystem:
      return m_useBaseBoard ? false : ExamineNumbered(s, 4, 26, true);
    // Base boards are examined only after a system structure has set the switch, so one that comes
    // earlier in the table is passed over.
    case kTypeBaseBoard:
      return m_useBaseBoard ? ExamineNumbered(s, 4, 6, false) : false;
    case kTypeEnclosure:
      // An enclosure never names a model but still uses up budget: type 3 gives "(Desktop)", 9
      // characters plus terminator, which leaves 118 of 128.
      if (!s.strings.empty())
        Fits(std::strlen(SmbiosChassisText(Byte(s, 5)))); // string 1 stands for the chassis type
      return false;
    default:
      return false;
    }
  }

private:
  static BYTE Byte(const Structure& s, std::size_t offset)
  {
    return offset < s.formattedLength ? s.formatted[offset] : 0;
  }

  bool ExamineNumbered(const Structure& s, std::size_t first, std::size_t last, bool watchUnfilled)
  {
    bool found = false;
    for (std::size_t n = 1; n <= s.strings.size(); ++n) {
      // Only strings whose number appears in the given byte range are charged. One that does not
      // fit is skipped at no cost, so a shorter one may still be taken: after 60 characters 67
      // bytes remain, 70 characters fail, 20 pass.
      if (!NumberedByAny(s, first, last, n) || !Fits(s.strings[n - 1].size()))
        continue;
      const std::string_view text = s.strings[n - 1];
      if (watchUnfilled && EqualsNoCase(text, "System manufacturer"))
        m_useBaseBoard = true;
      // Only the sixth string can name a model, and the comparison is exact, including case.
      if (n == 6 && IsRuggedModel(text))
        found = true;
    }
    return found;
  }

  static bool IsRuggedModel(std::string_view text)
  {
    for (const char* model : kRuggedModels) {
      if (text == model)
        return true;
    }
    return false;
  }

  // Takes a string of this length (and its terminator) from the budget when it fits.
  bool Fits(std::size_t length)
  {
    if (length + 1 > m_budget)
      return false;
    m_budget -= length + 1;
    return true;
  }

  bool m_useBaseBoard = false;
  std::size_t m_budget = kStringBudget;
};

} // namespace

// The length of these texts is charged to the Examiner's budget, so rewording one can change which
// later strings are examined.
const char* SmbiosChassisText(BYTE type)
{
  switch (type) {
  case 2:
    return "(Unknown)";
  case 3:
    return "(Desktop)";
  case 4:
    return "(Low Profile Desktop)";
  case 6:
    return "(Mini Tower)";
  case 7:
    return "(Tower)";
  case 8:
    return "(Portable)";
  case 9:
    return "(Laptop)";
  case 10:
    return "(Notebook)";
  case 14:
    return "(Sub Notebook)";
  default:
    return "(Other)";
  }
}

void WalkSmbiosTable(const BYTE* table, std::size_t size,
                     const std::function<void(const SmbiosStructure&)>& visit)
{
  if (!table)
    return;
  Structure s;
  std::size_t offset = 0;
  // ReadStructure must run before the type test because it fills s. Each success moves offset
  // forward by at least five bytes, so the loop ends.
  while (offset < size && ReadStructure(table, size, offset, s) && s.type != kTypeEndOfTable) {
    visit(s);
    offset = s.next;
  }
}

int SmbiosDeviceModel(const BYTE* table, std::size_t size)
{
  if (!table)
    return kDeviceModelPC;
  Examiner examiner;
  bool rugged = false;
  // Examine stands left of the ||, so it runs for every visited structure and a match, once found,
  // is kept.
  WalkSmbiosTable(table, size, [&](const Structure& s) { rugged = examiner.Examine(s) || rugged; });
  return rugged ? kDeviceModelRuggedTablet : kDeviceModelPC;
}

int SmbiosDeviceModelFromRawData(const BYTE* data, std::size_t size)
{
  if (!data || size < 8)
    return kDeviceModelPC;
  DWORD length = 0;
  // Copied bytewise because data + 4 need not be aligned for a DWORD. With size 108 and a claimed
  // length of 500, 100 bytes are walked.
  std::memcpy(&length, data + 4, sizeof(length));
  const std::size_t available = size - 8;
  return SmbiosDeviceModel(data + 8, length < available ? length : available);
}

std::vector<BYTE> ReadFirmwareSmbiosTable(const char* path)
{
  // The kernel exposes the firmware's structure table under /sys; it is usually readable by the
  // administrator only, in which case the machine counts as a PC.
  std::ifstream in(path ? path : "", std::ios::binary);
  if (!in)
    return {};
  std::vector<BYTE> table;
  char chunk[4096];
  // The last, partial read fails but still delivers bytes, hence the gcount test: a 5000-byte file
  // arrives as 4096 and then 904.
  while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) {
    table.insert(table.end(), chunk, chunk + in.gcount());
    if (table.size() > (1u << 24))
      return {}; // no firmware table is this large
  }
  return table;
}

} // namespace qelv_util
