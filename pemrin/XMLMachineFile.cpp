/*
 * Gives the single named values below the current machine element their create, read, change and
 * remove calls, and holds small conversions between enumeration values, texts, baud rates and
 * connection types. The value calls first check that the document is open and that a machine
 * element has been selected, then pass that element to the typed operations of the base class. A
 * change that fails with the replace flag falls back on removal and creation through the same
 * calls. The conversions touch no document state; they rest on constant tables whose order carries
 * the meaning.
 */
#include "pemrin/XMLMachineFile.h"

#include "platform/base/Module.h"
#include "platform/base/VersionInfo.h"
#include "zentha/Paths.h"

#include <vector>

XMLMachine::XMLMachine()
{
  // A null version text leaves CreatedBy empty.
  const wchar_t* version = _halvexApplicationVersion();
  CreatedBy = version ? CString(version) : CString();
}

// ---- construction ----

CXMLMachineFile::CXMLMachineFile() = default;

// The element is a node of the other file's document, so it is taken over together with the base
// part that holds that document. With a null pointer both parts start in their default state, and
// value calls fail until a document is open and a machine selected.
CXMLMachineFile::CXMLMachineFile(const CXMLMachineFile* other)
    : CXMLBaseFile(other ? CXMLBaseFile(other) : CXMLBaseFile()),
      m_pMachineElement(other ? other->m_pMachineElement : nullptr)
{
}

CXMLMachineFile::CXMLMachineFile(const CXMLMachineFile& other) = default;

CXMLMachineFile& CXMLMachineFile::operator=(const CXMLMachineFile& other) = default;

CXMLMachineFile::~CXMLMachineFile() = default;

// ---- single values below the machine element ----

#define MF_MACHINE_GUARD(context)                                                                            \
  if (!m_bOpen)                                                                                              \
    return DocNotOpenError(context);                                                                         \
  if (!m_pMachineElement)                                                                                    \
    return SetError(L"No Machine Element");

bool CXMLMachineFile::CreateStringElement(const CString& name, const CString& value)
{
  // The guard holds hidden returns: a closed document is reported first, then a missing machine
  // element as "No Machine Element". Behind it the element pointer is not null, which the append
  // relies on.
  MF_MACHINE_GUARD(L"CreateRecord (StringElement)")
  return AppendXMLStringElement(m_pMachineElement, name, value);
}

bool CXMLMachineFile::CreateIntElement(const CString& name, int value)
{
  MF_MACHINE_GUARD(L"CreateRecord (IntElement)")
  return AppendXMLIntElement(m_pMachineElement, name, value);
}

bool CXMLMachineFile::CreateDWORDElement(const CString& name, DWORD value)
{
  MF_MACHINE_GUARD(L"CreateRecord (DWORDElement)")
  return AppendXMLDWORDElement(m_pMachineElement, name, value);
}

// The stored text keeps six decimals, so 0.0000001 is written as "0.000000" and reads back as 0.
bool CXMLMachineFile::CreateDoubleElement(const CString& name, double value)
{
  MF_MACHINE_GUARD(L"CreateRecord (DoubleElement)")
  return AppendXMLDoubleElement(m_pMachineElement, name, value);
}

bool CXMLMachineFile::CreateboolElement(const CString& name, bool value)
{
  MF_MACHINE_GUARD(L"CreateRecord (boolElement)")
  return AppendXMLboolElement(m_pMachineElement, name, value);
}

bool CXMLMachineFile::ExtractStringElement(const CString& name, CString& value, int index)
{
  MF_MACHINE_GUARD(L"StringElement")
  return ExtractXMLStringElement(m_pMachineElement, name, value, index);
}

bool CXMLMachineFile::ExtractIntElement(const CString& name, int& value, int index)
{
  MF_MACHINE_GUARD(L"IntElement")
  return ExtractXMLIntElement(m_pMachineElement, name, value, index);
}

bool CXMLMachineFile::ExtractDWORDElement(const CString& name, DWORD& value, int index)
{
  MF_MACHINE_GUARD(L"DWORDElement")
  return ExtractXMLDWORDElement(m_pMachineElement, name, value, index);
}

bool CXMLMachineFile::ExtractDoubleElement(const CString& name, double& value, int index)
{
  MF_MACHINE_GUARD(L"DoubleElement")
  return ExtractXMLDoubleElement(m_pMachineElement, name, value, index);
}

// The result tells whether the element could be read, not what it holds: a stored "no" returns
// true and sets the value to false.
bool CXMLMachineFile::ExtractboolElement(const CString& name, bool& value, int index)
{
  MF_MACHINE_GUARD(L"boolElement")
  return ExtractXMLboolElement(m_pMachineElement, name, value, index);
}

// A failed change with `replace` removes the element at `index` until none is left there and
// appends a new one at the end.
#define MF_MODIFY_ELEMENT(context, modify, create)                                                           \
  MF_MACHINE_GUARD(context)                                                                                  \
  if (modify(m_pMachineElement, name, value, index))                                                         \
    return true;                                                                                             \
  if (!replace)                                                                                              \
    return false;                                                                                            \
  while (RemoveElement(name, index)) {                                                                       \
  }                                                                                                          \
  return create(name, value);

bool CXMLMachineFile::ModifyStringElement(const CString& name, const CString& value, bool replace, int index)
{
  // Returns on every path. With three elements of the name, index 1 and replace set, a failed
  // change removes the second, then the third, which has moved up to index 1; the first stays and
  // the appended element becomes the new second. An index past the end removes nothing, and the
  // new element lands after the existing ones, not at that index. The removal loop ends on a
  // failed look-up, so LastError() holds a text even when the call succeeds.
  MF_MODIFY_ELEMENT(L"StringElement", ModifyXMLStringElement, CreateStringElement)
}

bool CXMLMachineFile::ModifyIntElement(const CString& name, int value, bool replace, int index)
{
  MF_MODIFY_ELEMENT(L"IntElement", ModifyXMLIntElement, CreateIntElement)
}

bool CXMLMachineFile::ModifyDWORDElement(const CString& name, DWORD value, bool replace, int index)
{
  MF_MODIFY_ELEMENT(L"DWORDElement", ModifyXMLDWORDElement, CreateDWORDElement)
}

bool CXMLMachineFile::ModifyDoubleElement(const CString& name, double value, bool replace, int index)
{
  MF_MODIFY_ELEMENT(L"DoubleElement", ModifyXMLDoubleElement, CreateDoubleElement)
}

bool CXMLMachineFile::ModifyboolElement(const CString& name, bool value, bool replace, int index)
{
  MF_MODIFY_ELEMENT(L"boolElement", ModifyXMLboolElement, CreateboolElement)
}

#undef MF_MODIFY_ELEMENT
#undef MF_MACHINE_GUARD

// Needs no guard of its own, as the other overload checks the document and the node. Without a
// current machine the error is therefore "No Parent Element".
bool CXMLMachineFile::RemoveElement(const CString& name, int index)
{
  return RemoveElement(m_pMachineElement, name, index);
}

bool CXMLMachineFile::RemoveElement(IXMLDOMNodePtr node, const CString& name, int index)
{
  if (!m_bOpen)
    return DocNotOpenError(L"Element");
  if (!node)
    return SetError(L"No Parent Element");
  IXMLDOMNodePtr child;
  // Later elements of the same name move down one index after a removal, so repeated calls with
  // one index take them all; the failure here is what ends such loops.
  if (!ExtractXMLElement(node, name, child, L"Remove Record", index))
    return false;
  node->removeChild(child);
  return true;
}

// ---- version, baud rates, enumeration texts ----

CString CXMLMachineFile::DllVersion()
{
  wchar_t path[256] = {};
  // Finds the library only if it is already loaded under this name. The call adds no reference, so
  // the handle must not be freed.
  HMODULE module = GetModuleHandle(L"Pemrin.dll");
  if (!module || GetModuleFileName(module, path, 256) == 0)
    return CString();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSize(path, &handle);
  if (size == 0)
    return CString();
  // The pointers that VerQueryValue returns lead into this block, so it must live until the
  // version text has been copied into the result.
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfo(path, handle, size, block.data()))
    return CString();
  void* translation = nullptr;
  UINT length = 0;
  // A translation entry is two 16-bit words, language and code page, hence at least 4 bytes. Only
  // the first entry is used.
  if (!VerQueryValue(block.data(), L"\\VarFileInfo\\Translation", &translation, &length) || !translation ||
      length < 4)
    return CString();
  const WORD* codes = static_cast<const WORD*>(translation);
  CString language;
  // The words 0x0409 and 0x04B0 give "040904b0", the name of the string table to look in; the zero
  // padding is part of that name.
  language.Format(L"%04x%04x", codes[0], codes[1]);
  CString key;
  key.Format(L"\\StringFileInfo\\%s\\%s", language.GetString(), L"ProductVersion");
  void* value = nullptr;
  if (!VerQueryValue(block.data(), key, &value, &length) || !value)
    return CString();
  return CString(static_cast<const wchar_t*>(value));
}

bool CXMLMachineFile::CheckBaudRate(DWORD rate)
{
  // Only exact members pass: 9600 is accepted, while 0, 9601 and the DWORD no-value mark are
  // refused.
  static constexpr DWORD kRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                     19200, 38400, 56000, 57600, 115200, 128000, 256000};
  for (DWORD valid : kRates)
    if (rate == valid)
      return true;
  return false;
}

namespace {

// A text's position is its enumeration number, so "FixedAzimuth" stands for 3. Inserting or
// reordering texts changes the meaning of all that move; the same holds for the two tables below.
const wchar_t* const kHeadingOverrideTexts[] = {L"None", L"UpStationing", L"DownStationing", L"FixedAzimuth"};
const wchar_t* const kNavigationModeTexts[] = {
    L"RunningStation",           L"TransitionPts",      L"IntervalPts",
    L"TransitionAndIntervalPts", L"SpecificStation",    L"CrossSection",
    L"ClosestStation",           L"TransitionPtsHandV", L"TransitionAndIntervalPtsHandV"};
// The spelling counts, since look-ups compare exactly: "UserDefinedGrade" would not match and
// would yield 0, "Surface".
const wchar_t* const kElevationModeTexts[] = {L"Surface", L"Feature", L"UserdefinedGrade", L"ExtendGrade",
                                              L"GradeInBetween"};

template <std::size_t N> CString TextOfValue(const wchar_t* const (&texts)[N], int value)
{
  // N comes from the table itself, so the range follows its size. With the nine navigation texts,
  // 8 is the last valid value, and 9 or -1 gives an empty text.
  return value >= 0 && value < static_cast<int>(N) ? CString(texts[value]) : CString();
}

// Unknown or empty text gives 0, the same as the table's first text, so callers cannot tell the
// two apart. A value out of range thus turns into an empty text and comes back as 0.
template <std::size_t N> int ValueOfText(const wchar_t* const (&texts)[N], const CString& text)
{
  for (std::size_t i = 0; i < N; ++i)
    if (text == texts[i])
      return static_cast<int>(i);
  return 0;
}

bool HasPrefix(const CString& text, const wchar_t* prefix)
{
  int length = static_cast<int>(wcslen(prefix));
  // For the prefix "TCP", both "TCP" and "TCPClient" match, while "tcp" and "TC" do not.
  return text.GetLength() >= length && text.Left(length) == prefix;
}

} // namespace

CString CXMLMachineFile::HeadingOverrideToString(MachineHeadingOverride value)
{
  return TextOfValue(kHeadingOverrideTexts, value);
}

CString CXMLMachineFile::NavigationModeToString(NAVIGATION_MODE value)
{
  return TextOfValue(kNavigationModeTexts, value);
}

CString CXMLMachineFile::NavigationElevationModeToString(NAVIGATION_ELEVATION_MODE value)
{
  return TextOfValue(kElevationModeTexts, value);
}

MachineHeadingOverride CXMLMachineFile::StringToHeadingOverride(const CString& text)
{
  // The cast is given only positions that exist in the table, 0 to 3 here, whatever the text.
  return static_cast<MachineHeadingOverride>(ValueOfText(kHeadingOverrideTexts, text));
}

NAVIGATION_MODE CXMLMachineFile::StringToNavigationMode(const CString& text)
{
  return static_cast<NAVIGATION_MODE>(ValueOfText(kNavigationModeTexts, text));
}

NAVIGATION_ELEVATION_MODE CXMLMachineFile::StringToNavigationElevationMode(const CString& text)
{
  return static_cast<NAVIGATION_ELEVATION_MODE>(ValueOfText(kElevationModeTexts, text));
}

// The four connection tests have prefixes with different first letters, so at most one of them is
// true for a text; an empty text fails them all.
bool CXMLMachineFile::IsSerialConnection(const CString& type)
{
  return HasPrefix(type, L"Serial");
}

bool CXMLMachineFile::IsTCPConnection(const CString& type)
{
  return HasPrefix(type, L"TCP");
}

bool CXMLMachineFile::IsUDPConnection(const CString& type)
{
  return HasPrefix(type, L"UDP");
}

// The prefix must stand at the very start, so plain "Bluetooth" does not count.
bool CXMLMachineFile::IsLRBluetoothConnection(const CString& type)
{
  return HasPrefix(type, L"LRBluetooth");
}
