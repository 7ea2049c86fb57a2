/*
 * Converts lists of column kinds to and from comma-separated text, using one constant table as the
 * source of names, numbers and owners. Writing looks a kind up by number; reading looks it up by
 * name and owner, or by number alone. Both readers clear the caller's list first and drop values
 * that match no entry, so the result can be shorter than the text.
 */
#include "orbisk/ieObjects/IEAsciiFields.h"

#include "orbisk/ieObjects/IEUtils.h"

#include <cstddef>
#include <cwchar>

namespace IEAsciiFields {
namespace {

struct Entry {
  const wchar_t* name;
  int type;
  unsigned owners; // bit n for owner n
};

// Gives the mask bit of one owner: O(3) is 8, and kPoints below is 1 | 2 | 4 = 7, the three point
// formats.
constexpr unsigned O(int a) { return 1u << a; }
constexpr unsigned kPoints = O(0) | O(1) | O(2);

// Names repeat for different owners: the first entry that matches wins.
const Entry kTable[] = {
    {L"Name", 0, kPoints},
    {L"Lat(North)", 1, kPoints},
    {L"Lon(East)", 2, kPoints},
    {L"Ht", 3, kPoints},
    {L"Ht(G)", 4, kPoints},
    {L"Notes", 5, O(0) | O(2)},
    {L"Codes", 6, kPoints | O(3)},
    {L"Codes&Strings", 7, O(0) | O(2)},
    {L"Codes&Attributes", 8, O(0) | O(2)},
    {L"FullCodes", 9, O(0) | O(2)},
    {L"HRMS", 10, O(2)},
    {L"VRMS", 11, O(2)},
    {L"Date", 12, O(2)},
    {L"Time", 13, O(2)},
    {L"HDOP", 15, O(2)},
    {L"PDOP", 14, O(2)},
    {L"VDOP", 16, O(2)},
    {L"Solution Type", 17, O(2)},
    {L"GPS satellites", 18, O(2)},
    {L"GLONASS satellites", 19, O(2)},
    {L"Design Point", 20, O(3)},
    {L"Staked Point", 21, O(3)},
    {L"Cut", 22, O(3)},
    {L"Fill", 23, O(3)},
    {L"Cut(Fill)", 24, O(3)},
    {L"Time Stamp", 25, O(3)},
    {L"Station", 26, O(3)},
    {L"Offset Direction", 27, O(3)},
    {L"Offset Distance", 28, O(3)},
    {L"Design North", 29, O(3)},
    {L"Design East", 30, O(3)},
    {L"Design Elevation", 31, O(3)},
    {L"Station North", 32, O(3)},
    {L"Station East", 33, O(3)},
    {L"Station Elevation", 34, O(3)},
    {L"Delta North", 35, O(3)},
    {L"Delta East", 36, O(3)},
    {L"Delta Elevation", 37, O(3)},
    {L"Chainage", 38, O(3)},
    {L"PTL Distance", 39, O(3)},
    {L"Delta H", 40, O(3)},
    {L"Template Name", 41, O(4)},
    {L"Road Side", 42, O(4)},
    {L"Chainage", 43, O(4)},
    {L"Offset From CL", 44, O(4)},
    {L"Offset From Prev. Seg.", 45, O(4)},
    {L"Absolute Height", 46, O(4)},
    {L"Height From CL", 47, O(4)},
    {L"Height From Prev. Seg.", 48, O(4)},
    {L"Code", 49, O(4)},
    {L"Cut", 50, O(4)},
    {L"Fill", 51, O(4)},
    {L"Code Separator", 53, O(5)},
    {L"Code", 52, O(5)},
    {L"String Separator", 57, O(5)},
    {L"Code String", 56, O(5)},
    {L"Control Code Separator", 55, O(5)},
    {L"Control Code", 54, O(5)},
    {L"Note Separator", 59, O(5)},
    {L"Note", 58, O(5)},
};
// Guards the count alone. Each number from 0 to 59 must also stand in exactly one row, because
// FindKind returns the first row with that number.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == 60, "the vocabulary has sixty entries");

// Searches instead of indexing because rows are not in number order: HDOP (15) stands before PDOP
// (14), and each separator before its item.
const Entry* FindKind(int type)
{
  for (const Entry& entry : kTable)
    if (entry.type == type)
      return &entry;
  return nullptr;
}

bool Offers(const Entry& entry, EOwner owner)
{
  // The range test comes first, so that a negative or too large owner matches nothing instead of
  // being turned into a flag for the 32-bit mask.
  return owner >= 0 && owner < 32 && (entry.owners & IEUtils::ConvertToFlag(static_cast<DWORD>(owner))) != 0;
}

// Shared loop of both writers; the callback decides whether the name or the number is appended.
// With names, {NAME, HEIGHT} gives "Name,Ht".
template <class Write> Text Join(const TypeList& types, Write write)
{
  Text out;
  for (int i = 0; i < types.GetSize(); ++i) {
    const Entry* entry = FindKind(types[i]);
    if (!entry)
      continue;
    if (i > 0)
      out += L",";
    write(out, *entry);
  }
  return out;
}

} // namespace

Text FieldsToString(const TypeList& types)
{
  return Join(types, [](Text& out, const Entry& entry) { out += entry.name; });
}

Text TypesToString(const TypeList& types)
{
  return Join(types, [](Text& out, const Entry& entry) { out += IEUtils::IntToString(entry.type); });
}

// The owner settles names that occur twice: "Chainage" becomes 38 for stakeout but 43 for
// templates, and "Code" is 49 for templates but 52 for code lists. The match is exact, including
// case, and a name repeated in the text is added again.
void StringToFields(const Text& text, TypeList& types, EOwner owner)
{
  types.RemoveAll();
  IEUtils::TextList values;
  IEUtils::ParseValues(text, values, L',', IEUtils::Text(), false);
  for (const IEUtils::Text& value : values) {
    for (const Entry& entry : kTable) {
      if (value == entry.name && Offers(entry, owner)) {
        types.Add(static_cast<EType>(entry.type));
        break;
      }
    }
  }
}

void StringToTypes(const Text& text, TypeList& types)
{
  types.RemoveAll();
  IEUtils::TextList values;
  IEUtils::ParseValues(text, values, L',', IEUtils::Text(), false);
  for (const IEUtils::Text& value : values) {
    const int type = IEUtils::StringToInt(value);
    // Filters numbers outside the table before the cast, so 75 is dropped. Unlike StringToFields,
    // no owner is checked here.
    if (FindKind(type))
      types.Add(static_cast<EType>(type));
  }
}

// Returns the first position, so 0 is a hit and only -1 means absent.
int FindTypeInArray(EType type, const TypeList& types)
{
  for (int i = 0; i < types.GetSize(); ++i)
    if (types[i] == type)
      return i;
  return -1;
}

// Order counts: {NAME, HEIGHT} and {HEIGHT, NAME} differ.
bool IsArraysEqual(const TypeList& a, const TypeList& b)
{
  if (a.GetSize() != b.GetSize())
    return false;
  for (int i = 0; i < a.GetSize(); ++i)
    if (a[i] != b[i])
      return false;
  return true;
}

// Appends in table order without clearing the list, so pass an empty one to get just this owner's
// kinds. OWNER_POINTS yields 0, 1, 2, 3, 4, 6.
void GetSupportedFieldsByOwner(TypeList& types, EOwner owner)
{
  for (const Entry& entry : kTable)
    if (Offers(entry, owner))
      types.Add(static_cast<EType>(entry.type));
}

} // namespace IEAsciiFields
