/*
 * Keeps the program's settings in memory and moves them to and from a registry key whose value
 * names mostly come from string resources. Read first lets MoveFromOlderLayout convert a key of
 * the older layout, and otherwise loads the values one by one, leaving a field alone when its
 * value is missing in most cases. Write stores the whole state again. Dozers live in sub-keys of
 * their own: the editing methods change only the two lists in memory, and the next Write creates,
 * updates or deletes the keys.
 */
#include "velmora/AppSettings.h"

#include "pemrin/UserDataProtection.h"
#include "platform/base/Process.h"
#include "velmora/RegistryHelpers.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"

#include <algorithm>
#include <cwchar>

namespace {

using velmora::ResourceString;

const wchar_t kMapBackgroundColor[] = L"Map background color";
const wchar_t kMaxGradeChange[] = L"Max grade change for continuity";
// The remote-view password, stored protected for the current user when it differs from
// the default.
const wchar_t kRemoteViewPassword[] = L"Remote view password";

// Reads a 4-byte value of any type into `value`; a missing value leaves it as it was.
template <class T> void ReadFourBytes(HKEY key, const CString& name, T& value)
{
  BYTE raw[4];
  if (RegReadExact(key, name, raw, 4, false))
    value = static_cast<T>(velmora::bytes::GetU32(raw));
}

// The old column-width names and the widths they go to.
struct OldWidth {
  UINT stringId;
  int column;
};
// The ids do not follow the column order: 1482 belongs to column 3 and 1483 to column 2.
const OldWidth kOldPointListWidths[] = {{1479, 0}, {1481, 1}, {1482, 3}, {1483, 2}, {1484, 4}, {1485, 5},
                                        {1486, 6}, {1487, 7}, {17, 8},   {18, 9},   {19, 10},  {22, 11}};
// Used by position in MoveFromOlderLayout: precision, field width, justification, delimiter and
// fixed width.
const UINT kOldTextFormat[] = {1504, 1505, 1506, 1507, 1508};
// These values are only deleted during the move; nothing is read from them.
const UINT kOldVolbrek[] = {1523, 1524, 1525, 1526};

} // namespace

// The computer's name is the starting value, which a name stored in the registry replaces in Read.
// If the call fails the field stays as it was.
CAppSettings::CAppSettings()
{
  WCHAR name[260] = {};
  DWORD size = 260;
  if (::GetComputerNameW(name, &size))
    localMachineName = name;
}

// An empty field stands for the default password, which is why Write stores nothing for it.
const CString& CAppSettings::RemoteViewPassword() const
{
  return m_remoteViewPassword.IsEmpty() ? ResourceString(IDS_REMOTE_VIEW_PASSWORD) : m_remoteViewPassword;
}

// ----- Reading --------------------------------------------------------------------------------------

bool CAppSettings::Read(HKEY mainKey)
{
  // True means that the values were converted and written in this very call, and nothing below
  // runs then.
  if (MoveFromOlderLayout(mainKey))
    return true;
  RegReadRecord(mainKey, ResourceString(IDS_REG_POINT_VIEW), pointList);
  RegReadRecord(mainKey, ResourceString(IDS_REG_ALIGNMENT_TABLE), alignmentTable);
  RegReadRecord(mainKey, ResourceString(IDS_REG_PROFILE_TABLE), profileTable);
  // Taken only as a record of exactly its size and version (a shorter or longer value was
  // read straight over the fields before).
  RegReadRecord(mainKey, ResourceString(IDS_REG_TEXT_PREFERENCES), textFileFormat);
  RegReadRecord(mainKey, ResourceString(IDS_REG_CONNECTIONS_LIST), connectionsLayout);
  RegReadString(mainKey, ResourceString(IDS_REG_LOCAL_MACHINE_NAME), localMachineName);
  RegReadString(mainKey, ResourceString(IDS_REG_TEXT_EDITOR), textFileEditor);
  RegReadString(mainKey, ResourceString(IDS_REG_LAST_FD3_PATH), lastFD3Path);
  RegReadString(mainKey, ResourceString(IDS_REG_LAST_GEOID_PATH), lastGeoidPath);
  RegReadString(mainKey, ResourceString(IDS_REG_TEXT_FILE_DIR), textFileDir);
  // Unlike the fields around it, this one does not keep its old state: a missing value reads as 0
  // and switches the editor off, and so does anything other than exactly 1.
  DWORD active = 0;
  ReadFourBytes(mainKey, ResourceString(IDS_REG_TEXT_EDITOR_ACTIVE), active);
  textFileEditorActive = active == 1;
  RegReadString(mainKey, ResourceString(IDS_REG_PRINT_TITLE_COMMENT), printTitleComment);
  RegReadString(mainKey, ResourceString(IDS_REG_PRINT_TITLE_COMPANY), printTitleCompany);
  // Each value on its own: a missing one keeps its field.
  ReadFourBytes(mainKey, ResourceString(IDS_REG_PRINT_FONT_SIZE), printFontSize);
  ReadFourBytes(mainKey, ResourceString(IDS_REG_MAP_FONT_SIZE), mapFontSize);
  ReadFourBytes(mainKey, kMapBackgroundColor, mapBackgroundColor);
  BYTE grade[8];
  if (RegReadExact(mainKey, kMaxGradeChange, grade, 8, true))
    maxGradeChange = velmora::bytes::GetF64(grade);
  // The stored text is taken only if it can be unprotected and is not empty; otherwise the field
  // stays as it was.
  CString protectedPassword, password;
  if (RegReadString(mainKey, kRemoteViewPassword, protectedPassword) &&
      CUserDataProtection::Unprotect(protectedPassword, kRemoteViewPassword, password) ==
          CUserDataProtection::Result::Ok &&
      !password.IsEmpty())
    m_remoteViewPassword = password;
  cameraLogin = velmora::cameras::ReadCameraLogin(mainKey);

  // Dozers: every sub-key whose name holds "Dozer_".
  std::vector<DozerDimensions> dozers;
  const CString prefix = ResourceString(IDS_REG_DOZER_PREFIX);
  // Nothing in this loop adds or deletes sub-keys, which would shift the indexes of the
  // enumeration.
  for (DWORD index = 0;; ++index) {
    WCHAR name[260] = {};
    // The call overwrites the length with that of the name found, so it has to be set again on
    // every round.
    DWORD length = 260;
    const LSTATUS status = ::RegEnumKeyExW(mainKey, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS)
      break;
    if (status != ERROR_SUCCESS)
      continue;
    const CString keyName(name);
    const int at = keyName.Find(prefix);
    if (at < 0)
      continue;
    DozerDimensions dozer;
    // The number is what follows the prefix: Dozer_12 gives 12, and a name without digits there
    // gives 0.
    dozer.number = static_cast<int32_t>(std::wcstol(static_cast<LPCWSTR>(keyName) + at + prefix.GetLength(),
                                                    nullptr, 10));
    // A dozer whose dimensions cannot be read is left out of the list.
    if (ReadDozer(mainKey, dozer))
      dozers.push_back(dozer);
  }
  // The list is replaced as a whole, so a dozer that was only in memory is gone after a Read.
  m_dozers = dozers;

  siteServerNames.clear();
  std::vector<CString> names;
  RegFindValueNames(mainKey, ResourceString(IDS_REG_SERVER_NAME_PREFIX), names);
  // A server stored under two names is listed once, at its first place.
  for (const CString& name : names) {
    CString server;
    if (RegReadString(mainKey, name, server) &&
        std::find(siteServerNames.begin(), siteServerNames.end(), server) == siteServerNames.end())
      siteServerNames.push_back(server);
  }
  versionInfo.Load();
  return true;
}

// A key name already set wins over the number, so a dozer that was read or written once keeps its
// sub-key. Only a record without one gets a name made from its number.
CString CAppSettings::DozerKeyName(const DozerDimensions& dozer) const
{
  if (!dozer.keyName.IsEmpty())
    return dozer.keyName;
  CString name;
  name.Format(ResourceString(IDS_REG_DOZER_KEY), dozer.number);
  return name;
}

// Sets the key name even when the key cannot be opened. The result depends on the dimensions
// alone; a missing description leaves that field as it was.
bool CAppSettings::ReadDozer(HKEY mainKey, DozerDimensions& dozer) const
{
  dozer.keyName = DozerKeyName(dozer);
  HKEY key = nullptr;
  if (::RegOpenKeyExW(mainKey, dozer.keyName, 0, KEY_READ | KEY_WRITE, &key) != ERROR_SUCCESS)
    return false;
  RegReadString(key, ResourceString(IDS_REG_DOZER_DESCRIPTION), dozer.description);
  const bool ok = RegReadRecord(key, ResourceString(IDS_REG_DOZER_DIMENSIONS), dozer);
  ::RegCloseKey(key);
  return ok;
}

// ----- The older layout -----------------------------------------------------------------------------

bool CAppSettings::MoveFromOlderLayout(HKEY mainKey)
{
  DWORD type = 0;
  DWORD flag = 0;
  DWORD size = sizeof flag;
  // Only the presence of a DWORD counts, not what it holds: a stored 0 also marks the key as
  // converted. A missing value, another type or one that does not fit the four bytes leads into
  // the move.
  if (::RegQueryValueExW(mainKey, ResourceString(IDS_REG_UPDATED_FORMAT), nullptr, &type,
                         reinterpret_cast<BYTE*>(&flag), &size) == ERROR_SUCCESS &&
      type == REG_DWORD)
    return false;

  RegDeleteValues(mainKey, std::vector<UINT>(std::begin(kOldVolbrek), std::end(kOldVolbrek)));

  // Writes straight into the field it is given, so a width missing from the registry leaves the
  // default in place.
  auto readOldWidth = [&](UINT id, int32_t& width) {
    BYTE raw[4];
    if (RegReadExact(mainKey, ResourceString(id), raw, 4, true))
      width = velmora::bytes::GetI32(raw);
  };
  // Collects the names while they are read, because the values may only be deleted once all of
  // them have been read.
  std::vector<UINT> oldValues;
  for (const OldWidth& w : kOldPointListWidths) {
    readOldWidth(w.stringId, pointList.GetColumnWidth(w.column));
    oldValues.push_back(w.stringId);
  }
  // The ten names have consecutive ids, 1488 to 1497.
  for (int i = 0; i < 10; ++i) {
    readOldWidth(1488 + i, alignmentTable.GetColumnWidth(i));
    oldValues.push_back(1488 + i);
  }
  for (int i = 0; i < 7; ++i) {
    // The first six ids are 1498 to 1503; the seventh column, i = 6, stands apart at 1740.
    const UINT id = i < 6 ? 1498 + i : 1740;
    readOldWidth(id, profileTable.GetColumnWidth(i));
    oldValues.push_back(id);
  }
  readOldWidth(kOldTextFormat[0], textFileFormat.precision);
  readOldWidth(kOldTextFormat[1], textFileFormat.fieldWidth);
  readOldWidth(kOldTextFormat[2], textFileFormat.justification);
  // The delimiter was stored as a single byte, so it cannot go through readOldWidth, which expects
  // four.
  BYTE delimiter = 0;
  if (RegReadExact(mainKey, ResourceString(kOldTextFormat[3]), &delimiter, 1, true))
    textFileFormat.delimiter = static_cast<char>(delimiter);
  readOldWidth(kOldTextFormat[4], textFileFormat.fixedWidth);
  oldValues.insert(oldValues.end(), std::begin(kOldTextFormat), std::end(kOldTextFormat));
  RegDeleteValues(mainKey, oldValues);

  // These values keep their names in the new layout but were stored as ANSI text. They are read in
  // that form and deleted here, and Write below creates them again in the new form; deleting after
  // Write would lose them.
  RegReadAnsiString(mainKey, ResourceString(IDS_REG_TEXT_EDITOR), textFileEditor);
  RegReadAnsiString(mainKey, ResourceString(IDS_REG_LAST_FD3_PATH), lastFD3Path);
  RegReadAnsiString(mainKey, ResourceString(IDS_REG_LAST_GEOID_PATH), lastGeoidPath);
  RegReadAnsiString(mainKey, ResourceString(IDS_REG_TEXT_FILE_DIR), textFileDir);
  BYTE raw[4];
  if (RegReadExact(mainKey, ResourceString(IDS_REG_TEXT_EDITOR_ACTIVE), raw, 4, false))
    textFileEditorActive = velmora::bytes::GetU32(raw) == 1;
  RegDeleteValues(mainKey, {IDS_REG_TEXT_EDITOR, IDS_REG_LAST_FD3_PATH, IDS_REG_LAST_GEOID_PATH,
                            IDS_REG_TEXT_FILE_DIR, IDS_REG_TEXT_EDITOR_ACTIVE});

  RegReadAnsiString(mainKey, ResourceString(IDS_REG_PRINT_TITLE_COMMENT), printTitleComment);
  RegReadAnsiString(mainKey, ResourceString(IDS_REG_PRINT_TITLE_COMPANY), printTitleCompany);
  ReadFourBytes(mainKey, ResourceString(IDS_REG_PRINT_FONT_SIZE), printFontSize);
  ReadFourBytes(mainKey, ResourceString(IDS_REG_MAP_FONT_SIZE), mapFontSize);
  RegDeleteValues(mainKey, {IDS_REG_PRINT_TITLE_COMMENT, IDS_REG_PRINT_TITLE_COMPANY, IDS_REG_PRINT_FONT_SIZE,
                            IDS_REG_MAP_FONT_SIZE});
  ::RegDeleteValueW(mainKey, kMaxGradeChange);

  Write(mainKey);
  // The mark goes in last, so a move that is cut short before this point is started again by the
  // next Read.
  RegWriteDword(mainKey, ResourceString(IDS_REG_UPDATED_FORMAT), 1);
  return true;
}

// ----- Writing --------------------------------------------------------------------------------------

void CAppSettings::Write(HKEY mainKey)
{
  RegWriteRecord(mainKey, ResourceString(IDS_REG_POINT_VIEW), pointList);
  RegWriteRecord(mainKey, ResourceString(IDS_REG_ALIGNMENT_TABLE), alignmentTable);
  RegWriteRecord(mainKey, ResourceString(IDS_REG_PROFILE_TABLE), profileTable);
  RegWriteRecord(mainKey, ResourceString(IDS_REG_TEXT_PREFERENCES), textFileFormat);
  RegWriteRecord(mainKey, ResourceString(IDS_REG_CONNECTIONS_LIST), connectionsLayout);
  RegWriteString(mainKey, ResourceString(IDS_REG_LOCAL_MACHINE_NAME), localMachineName);
  RegWriteString(mainKey, ResourceString(IDS_REG_TEXT_EDITOR), textFileEditor);
  RegWriteString(mainKey, ResourceString(IDS_REG_LAST_FD3_PATH), lastFD3Path);
  RegWriteString(mainKey, ResourceString(IDS_REG_LAST_GEOID_PATH), lastGeoidPath);
  RegWriteString(mainKey, ResourceString(IDS_REG_TEXT_FILE_DIR), textFileDir);
  // Read accepts only 1 as active, so the flag is stored as exactly 1 or 0.
  RegWriteDword(mainKey, ResourceString(IDS_REG_TEXT_EDITOR_ACTIVE), textFileEditorActive ? 1 : 0);
  RegWriteString(mainKey, ResourceString(IDS_REG_PRINT_TITLE_COMMENT), printTitleComment);
  RegWriteString(mainKey, ResourceString(IDS_REG_PRINT_TITLE_COMPANY), printTitleCompany);
  RegWriteDword(mainKey, ResourceString(IDS_REG_PRINT_FONT_SIZE), static_cast<DWORD>(printFontSize));
  RegWriteDword(mainKey, ResourceString(IDS_REG_MAP_FONT_SIZE), static_cast<DWORD>(mapFontSize));
  RegWriteDword(mainKey, kMapBackgroundColor, mapBackgroundColor);
  // Stored as the 8 bytes of the double, the length Read asks for.
  std::vector<BYTE> grade;
  velmora::bytes::PutF64(grade, maxGradeChange);
  RegWriteBinary(mainKey, kMaxGradeChange, grade.data(), 8);
  // A password equal to the default is not stored, and going back to the default deletes the value
  // stored earlier, so that the next Read does not bring the old password back.
  if (!m_remoteViewPassword.IsEmpty() && m_remoteViewPassword != ResourceString(IDS_REMOTE_VIEW_PASSWORD)) {
    CString protectedPassword;
    if (CUserDataProtection::Protect(m_remoteViewPassword, kRemoteViewPassword, protectedPassword))
      RegWriteString(mainKey, kRemoteViewPassword, protectedPassword);
  } else {
    ::RegDeleteValueW(mainKey, kRemoteViewPassword);
  }
  velmora::cameras::WriteCameraLogin(mainKey, cameraLogin);

  for (DozerDimensions& dozer : m_dozers) {
    // The name is kept in the record, so later writes and a removal reach the same sub-key.
    dozer.keyName = DozerKeyName(dozer);
    HKEY key = nullptr;
    // Opens the sub-key or creates it when it is missing. A failure skips this dozer only, and the
    // rest are still written.
    if (::RegCreateKeyExW(mainKey, dozer.keyName, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      continue;
    RegWriteString(key, ResourceString(IDS_REG_DOZER_DESCRIPTION), dozer.description);
    RegWriteRecord(key, ResourceString(IDS_REG_DOZER_DIMENSIONS), dozer);
    ::RegCloseKey(key);
  }

  static const CString serverPrefix = ResourceString(IDS_REG_SERVER_NAME_PREFIX);
  // The old names are deleted before the list is written. When five servers shrink to three, the
  // fourth and fifth values would otherwise remain and return with the next Read.
  std::vector<CString> stale;
  RegFindValueNames(mainKey, serverPrefix, stale);
  for (const CString& name : stale)
    ::RegDeleteValueW(mainKey, name);
  for (size_t i = 0; i < siteServerNames.size(); ++i) {
    CString name;
    // Numbering starts at 1 with at least two digits: the first server gets 01 after the prefix,
    // the hundredth 100.
    name.Format(L"%s%02d", static_cast<LPCWSTR>(serverPrefix), static_cast<int>(i + 1));
    RegWriteString(mainKey, name, siteServerNames[i]);
  }

  // Runs after the dozers have been written, so a removed record that shared its key name with a
  // listed one would take the new key with it. NextDozerNumber and StoreDozer keep the numbers of
  // the two lists apart.
  for (const DozerDimensions& removed : m_removedDozers)
    RegDeleteSubKey(mainKey, DozerKeyName(removed));
  m_removedDozers.clear();
}

// ----- Dozers ---------------------------------------------------------------------------------------

bool CAppSettings::GetDozer(size_t position, DozerDimensions& out) const
{
  if (position >= m_dozers.size())
    return false;
  out = m_dozers[position];
  return true;
}

// Takes the first dozer with the number and leaves out untouched when there is none.
bool CAppSettings::FindDozerDimensions(int number, DozerDimensions& out) const
{
  for (const DozerDimensions& d : m_dozers)
    if (d.number == number) {
      out = d;
      return true;
    }
  return false;
}

// Counts the removed dozers too, because their keys are deleted at the end of the next Write: with
// 3 as the largest listed number and 5 removed, the next is 6, not 4. Two empty lists give 1.
int CAppSettings::NextDozerNumber() const
{
  int largest = 0;
  for (const auto* list : {&m_dozers, &m_removedDozers})
    for (const DozerDimensions& d : *list)
      largest = std::max(largest, static_cast<int>(d.number));
  return largest + 1;
}

// The new dozer has default fields and no key name yet; its sub-key appears with the next Write.
void CAppSettings::AddDozer(DozerDimensions& out)
{
  DozerDimensions fresh;
  fresh.number = NextDozerNumber();
  m_dozers.push_back(fresh);
  out = fresh;
}

void CAppSettings::UpdateDozer(DozerDimensions& record)
{
  // The number finds the record, and the other fields are copied one by one, where StoreDozer
  // replaces the whole record.
  for (DozerDimensions& d : m_dozers)
    if (d.number == record.number) {
      d.keyName = record.keyName;
      d.description = record.description;
      d.active = record.active;
      d.dimensions = record.dimensions;
      return;
    }
  AddDozer(record);
}

void CAppSettings::StoreDozer(const DozerDimensions& record)
{
  // A dozer stored after its removal is no longer one whose key the next write deletes.
  std::erase_if(m_removedDozers, [&](const DozerDimensions& d) { return d.number == record.number; });
  for (DozerDimensions& d : m_dozers)
    if (d.number == record.number) {
      d = record;
      return;
    }
  // A number not in the list is added as given, without a new number as in AddDozer.
  m_dozers.push_back(record);
}

// Takes the dozer out of memory at once, while its sub-key stays until the next Write. An unknown
// number changes nothing and returns false.
bool CAppSettings::RemoveDozer(const DozerDimensions& record)
{
  const auto it = std::find_if(m_dozers.begin(), m_dozers.end(),
                               [&](const DozerDimensions& d) { return d.number == record.number; });
  if (it == m_dozers.end())
    return false;
  m_dozers.erase(it);
  // The caller's record is kept, so its key name, or its number if that is empty, decides which
  // sub-key is deleted.
  m_removedDozers.push_back(record);
  return true;
}
