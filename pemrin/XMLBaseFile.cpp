/*
 * Loads, builds, edits and writes one XML document through MSXML, and converts its element texts
 * to and from int, DWORD, double, bool and string. Loading or creating a document sets it up on
 * first use, after which the append, extract and modify methods work on nodes the caller passes
 * in. Each typed method turns its value into text, or back, around a few shared helpers that do
 * the DOM work. Failures come back as false, in most cases with a text in m_strLastError, and COM
 * exceptions are caught around many of the node accesses. Edits are tracked in m_bChanged, and
 * copies of an object share the same DOM document.
 */
#include "pemrin/XMLBaseFile.h"

#include "pemrin/LibraryInit.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "zentha/FilePaths.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <utility>

namespace {

// WriteToStringUtf8 cuts this exact text off the front of the wide output by its length, or looks
// for it there, to put the UTF-8 form in its place. The wide form names no encoding because it
// heads a string of wide characters, not of UTF-8 bytes.
const wchar_t* const kDeclarationW = L"<?xml version=\"1.0\" standalone=\"no\"?>";
const char* const kDeclarationUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>";

// The number locale of the file formats: '.' as decimal point whatever the user's settings.
locale_t NumberLocale()
{
  // Created once, at the first call, and kept for the life of the process, so callers must not
  // free it.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

CString FromBstr(const _bstr_t& text)
{
  // A _bstr_t without a string converts to a null pointer, which becomes an empty CString here.
  const wchar_t* p = text;
  return p ? CString(p) : CString();
}

bool IsBlank(wchar_t ch)
{
  return ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n';
}

// Plain decimal text with optional blanks around it and an optional sign.
bool ParseDecimal(const CString& text, bool& negative, unsigned long long& magnitude)
{
  // Fails on empty or blank text, on a lone sign and on anything but digits after the sign; " -42
  // " gives negative with magnitude 42. Hexadecimal, fractions and blanks between the digits are
  // refused.
  std::wstring s(text.GetString(), static_cast<std::size_t>(text.GetLength()));
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b]))
    ++b;
  while (e > b && IsBlank(s[e - 1]))
    --e;
  negative = false;
  if (b < e && (s[b] == L'+' || s[b] == L'-'))
    negative = s[b++] == L'-';
  if (b == e)
    return false;
  magnitude = 0;
  for (std::size_t i = b; i < e; ++i) {
    if (s[i] < L'0' || s[i] > L'9')
      return false;
    magnitude = magnitude * 10 + static_cast<unsigned>(s[i] - L'0');
    // Stopping here keeps the 64-bit sum from overflowing on long digit strings. The limit is one
    // above the largest DWORD, so 4294967296 still passes, and the callers apply the exact range
    // of their type.
    if (magnitude > 0xFFFFFFFFull + 1)
      return false;
  }
  return true;
}

// The references an attribute value is written with in place of these characters.
const std::pair<wchar_t, const wchar_t*> kAttributeEntities[] = {
    {L'&', L"&amp;"},  {L'<', L"&lt;"},   {L'>', L"&gt;"},  {L'"', L"&quot;"},
    {L'\r', L"&#xD;"}, {L'\n', L"&#xA;"}, {L'\t', L"&#x9;"}};

// Null means that the character can be written as it is.
const wchar_t* AttributeEntity(wchar_t ch)
{
  for (const auto& [character, entity] : kAttributeEntities)
    if (character == ch)
      return entity;
  return nullptr;
}

void EscapeAttribute(CString& out, const CString& value)
{
  // Going through the value one character at a time keeps the ampersand of an inserted reference
  // from being escaped again. Tab and line breaks need references because an XML parser turns raw
  // ones in an attribute value into blanks.
  for (int i = 0; i < value.GetLength(); ++i) {
    if (const wchar_t* entity = AttributeEntity(value[i]))
      out += entity;
    else
      out += value[i];
  }
}

// XML 1.0 cannot hold every character: a text is stored with each character it cannot hold
// replaced by U+FFFD, so that no value (a device name received from outside, say) can make the
// whole file unreadable.
bool IsXmlChar(wchar_t ch)
{
  // Works on single wchar_t units: the surrogate range D800 to DFFF is refused, and a character
  // above U+FFFF passes only when it is held in one unit.
  auto c = static_cast<std::uint32_t>(ch);
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

CString XmlSafeText(const CString& text)
{
  // Characters are replaced one for one in a copy, so the length stays the same and a text that
  // was already valid comes back equal.
  CString safe = text;
  for (int i = 0; i < safe.GetLength(); ++i)
    if (!IsXmlChar(safe[i]))
      safe.SetAt(i, L'\uFFFD');
  return safe;
}

bool TextOf(const IXMLDOMNodePtr& node, CString& text)
{
  try {
    text = FromBstr(node->Gettext());
    return true;
  } catch (const _com_error&) {
    return false;
  }
}

CString ComMessage(const _com_error& e)
{
  const wchar_t* message = e.ErrorMessage();
  return message ? CString(message) : CString();
}

} // namespace

// ---- construction ----

CXMLBaseFile::CXMLBaseFile() : m_strLastError(L"None") {}

// The document pointer is copied, not the document, so an edit through one object shows in the
// other. The flags, the root pointer and the path are separate in each object from then on.
CXMLBaseFile::CXMLBaseFile(const CXMLBaseFile& other) = default;

// The pointer must not be null, as it is read at once. The new object works on the other's DOM
// document but does not take over its last error.
CXMLBaseFile::CXMLBaseFile(const CXMLBaseFile* other)
    : m_pXMLDoc(other->m_pXMLDoc), m_pRoot(other->m_pRoot), m_bInitialised(other->m_bInitialised),
      m_bOpen(other->m_bOpen), m_bChanged(other->m_bChanged), m_strFilePath(other->m_strFilePath)
{
}

CXMLBaseFile& CXMLBaseFile::operator=(const CXMLBaseFile& other) = default;

CXMLBaseFile::~CXMLBaseFile() = default;

// ---- text forms ----

CString CXMLBaseFile::IntToText(int value)
{
  // One int value is set aside to mean "no value" and is stored as the word NULL, which
  // ExtractNumberElement turns back. That int can therefore not be stored as an ordinary number.
  return value == XML_NULL_INT ? CString(L"NULL") : CString(std::to_wstring(value).c_str());
}

CString CXMLBaseFile::DWORDToText(DWORD value)
{
  return value == XML_NULL_DWORD ? CString(L"NULL") : CString(std::to_wstring(value).c_str());
}

CString CXMLBaseFile::DoubleToText(double value)
{
  if (value == XML_NULL_DOUBLE)
    return L"NULL";
  // Fixed notation with six decimals, as "%lf" writes it, independent of the user's locale.
  char buffer[400];
  // The largest double has 309 digits before the point; with sign, point and six decimals that
  // makes 317 characters, so the buffer of 400 holds every finite value. to_chars writes no
  // terminating zero, hence the explicit length.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return CString(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

CString CXMLBaseFile::BoolToText(bool value)
{
  return value ? L"yes" : L"no";
}

bool CXMLBaseFile::TextToInt(const CString& text, int& value)
{
  bool negative = false;
  unsigned long long magnitude = 0;
  if (!ParseDecimal(text, negative, magnitude))
    return false;
  // The negative range reaches one further: 2147483648 is accepted only with a minus sign. On
  // failure the caller's value is left untouched.
  if ((!negative && magnitude > 2147483647ull) || (negative && magnitude > 2147483648ull))
    return false;
  // Negating as long long first avoids overflow, since 2147483648 does not fit an int before the
  // sign is applied.
  value = negative ? static_cast<int>(-static_cast<long long>(magnitude)) : static_cast<int>(magnitude);
  return true;
}

bool CXMLBaseFile::TextToDWORD(const CString& text, DWORD& value)
{
  bool negative = false;
  unsigned long long magnitude = 0;
  if (!ParseDecimal(text, negative, magnitude))
    return false;
  // A minus sign is accepted only before zero, so "-0" gives 0 and "-1" fails.
  if (magnitude > 0xFFFFFFFFull || (negative && magnitude != 0))
    return false;
  value = static_cast<DWORD>(magnitude);
  return true;
}

double CXMLBaseFile::TextToDouble(const CString& text)
{
  std::string narrow = platform::ToUtf8(text);
  // Parsing stops at the first character that does not fit, and text without a leading number
  // gives 0.0; no failure is reported to the caller. The fixed locale keeps "1.5" from being read
  // as 1 where the user's decimal sign is a comma.
  return strtod_l(narrow.c_str(), nullptr, NumberLocale());
}

// ---- errors ----

bool CXMLBaseFile::SetError(const CString& text)
{
  // The result is always false, so that callers can record the text and fail in one statement.
  // Methods that succeed do not clear an older text, so it means something only right after a
  // failure.
  m_strLastError = text;
  return false;
}

// The offset is named only when it is not 0, that is, when a later element of the same name was
// asked for.
bool CXMLBaseFile::NodeNotFoundError(const CString& context, const CString& name, int index)
{
  CString text;
  if (index == 0)
    text.Format(L"%s: Could not find DOM Node <%s>", context.GetString(), name.GetString());
  else
    text.Format(L"%s: Could not find DOM Node <%s> offset %d", context.GetString(), name.GetString(), index);
  return SetError(text);
}

bool CXMLBaseFile::DocNotOpenError(const CString& context)
{
  return SetError(context + L": No DOM Document open");
}

// ---- DOM object ----

bool CXMLBaseFile::RetrieveXMLDocumentCLSID()
{
  // The class id is looked up once and kept; a failed lookup stores nothing, so the next call
  // tries again.
  if (m_clsid != CLSID{})
    return true;
  // The DOM class is registered with the COM layer under its version-independent name.
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(L"MSXML2.DOMDocument", &clsid)) || clsid == CLSID{})
    return SetError(L"Cannot find MSXML2::CLSID_DOMDocument in registry");
  m_clsid = clsid;
  return true;
}

bool CXMLBaseFile::Initialise()
{
  if (!RetrieveXMLDocumentCLSID())
    return false;
  IXMLDOMDocumentPtr document;
  HRESULT hr = document.CreateInstance(m_clsid, nullptr, CLSCTX_ALL);
  if (FAILED(hr) || !document)
    return SetError(ComMessage(_com_error(hr)));
  document->Putasync(VARIANT_FALSE);
  // Nothing outside the file is ever fetched, and documents naming a DTD are refused, so that
  // entity declarations cannot expand or reach out of the file.
  document->PutresolveExternals(VARIANT_FALSE);
  document->PutvalidateOnParse(VARIANT_FALSE);
  document->setProperty(L"ProhibitDTD", _variant_t(true));
  // The members are set only after the document is fully configured, so a failure to create it
  // leaves the object uninitialised and a later call can try again.
  m_pXMLDoc = document;
  m_bInitialised = true;
  return true;
}

void CXMLBaseFile::ClearDocument()
{
  // Only the content is removed. The document object stays, because copies of this object hold it
  // too, and so does the file path.
  if (!m_bOpen)
    return;
  while (IXMLDOMNodePtr first = m_pXMLDoc->GetfirstChild())
    m_pXMLDoc->removeChild(first);
  m_pRoot = nullptr;
  m_bOpen = false;
}

// ---- reading ----

bool CXMLBaseFile::LoadDocument(const _variant_t& source, bool fromString)
{
  if (!m_bInitialised && !Initialise())
    return false;
  // Loading into a separate document keeps the open one intact when the text cannot be read.
  IXMLDOMDocumentPtr fresh;
  if (FAILED(fresh.CreateInstance(m_clsid, nullptr, CLSCTX_ALL)) || !fresh)
    return SetError(fromString ? L"ReadFromString: Could not read DOM document"
                               : L"ReadFromFile: Could not read DOM document");
  // With synchronous loading, the result and the root element can be checked directly after the
  // load call; otherwise it could return before parsing is done.
  fresh->Putasync(VARIANT_FALSE);
  fresh->PutresolveExternals(VARIANT_FALSE);
  fresh->PutvalidateOnParse(VARIANT_FALSE);
  fresh->setProperty(L"ProhibitDTD", _variant_t(true));
  VARIANT_BOOL ok = fromString ? fresh->loadXML(_bstr_t(source)) : fresh->load(source);
  IXMLDOMElementPtr root = ok ? fresh->GetdocumentElement() : IXMLDOMElementPtr();
  if (!ok || !root)
    return SetError(fromString ? L"ReadFromString: Could not read DOM document"
                               : L"ReadFromFile: Could not read DOM document");
  // The parsed content moves into this object's document, which copies of it share.
  while (IXMLDOMNodePtr first = m_pXMLDoc->GetfirstChild())
    m_pXMLDoc->removeChild(first);
  // importNode makes a deep copy and leaves the node in the fresh document, so its next sibling
  // can still be reached. Moving the node itself would break the walk after the first step.
  for (IXMLDOMNodePtr node = fresh->GetfirstChild(); node; node = node->GetnextSibling())
    m_pXMLDoc->appendChild(m_pXMLDoc->importNode(node, VARIANT_TRUE));
  m_pRoot = m_pXMLDoc->GetdocumentElement();
  m_bOpen = true;
  m_bChanged = false;
  return true;
}

bool CXMLBaseFile::ReadFromFile(const CString& path)
{
  // The path is kept even when the file does not exist, so NewDocument followed by WriteToFile
  // with an empty path creates the file there.
  m_strFilePath = path;
  if (!qelv_util::CFilePath(path).FileExists())
    return SetError(L"ReadFromFile: File doesn't exist!");
  return LoadDocument(_variant_t(path.GetString()), false);
}

bool CXMLBaseFile::ReadFromString(const CString& text)
{
  // The remembered file path is not changed by this.
  return LoadDocument(_variant_t(text.GetString()), true);
}

bool CXMLBaseFile::CreateDocument(const wchar_t* declaration, const wchar_t* rootName)
{
  if (!m_bInitialised && !Initialise())
    return false;
  // The old content has to go first, since a document can hold only one root element. The object
  // counts as closed until the new root is in place.
  ClearDocument();
  IXMLDOMProcessingInstructionPtr pi = m_pXMLDoc->createProcessingInstruction(L"xml", declaration);
  if (!pi)
    return SetError(L"NewDocument: Could not create processing instruction");
  // The XML declaration must come before the root element, so it is appended first.
  m_pXMLDoc->appendChild(pi);
  IXMLDOMElementPtr root = m_pXMLDoc->createElement(rootName);
  if (!root)
    return SetError(L"NewDocument: Could not create Root Element");
  m_pXMLDoc->appendChild(root);
  m_pRoot = root;
  m_bOpen = true;
  return true;
}

bool CXMLBaseFile::NewDocument()
{
  if (!CreateDocument(L" version='1.0' encoding='UTF-8' ", L"HalvexXML"))
    return false;
  // A new document counts as unchanged until something is appended or modified.
  m_bChanged = false;
  return true;
}

// ---- writing ----

void CXMLBaseFile::WriteNodeW(CString& out, const IXMLDOMNodePtr& node, int indent)
{
  if (!node)
    return;
  out += CString(L' ', indent);
  IXMLDOMNodePtr first = node->GetfirstChild();
  DOMNodeType firstType = first ? first->GetnodeType() : NODE_INVALID;
  // Only the first child decides the layout. A node that is empty or starts with text is written
  // by MSXML on one line, as line breaks inside it would become part of its text. A node that
  // starts with an element or comment is opened here and its children follow four columns deeper.
  if (!first || (firstType != NODE_ELEMENT && firstType != NODE_COMMENT)) {
    out += FromBstr(node->Getxml());
    out += L"\r\n";
    return;
  }
  CString name = FromBstr(node->GetnodeName());
  out += L"<" + name;
  if (IXMLDOMNamedNodeMapPtr attributes = node->Getattributes()) {
    for (LONG i = 0; i < attributes->Getlength(); ++i) {
      IXMLDOMNodePtr attribute = attributes->Getitem(i);
      out += L" " + FromBstr(attribute->GetnodeName()) + L"=\"";
      // Gettext returns the attribute value with its references already resolved, so they must be
      // put back by hand here.
      EscapeAttribute(out, XmlSafeText(FromBstr(attribute->Gettext())));
      out += L"\"";
    }
  }
  out += L">\r\n";
  for (IXMLDOMNodePtr child = first; child; child = child->GetnextSibling())
    WriteNodeW(out, child, indent + 4);
  out += CString(L' ', indent) + L"</" + name + L">\r\n";
}

CString CXMLBaseFile::WriteToStringW(bool pretty)
{
  // The message is returned in place of XML, so a caller has to check m_bOpen or the first
  // character to tell them apart.
  if (!m_bOpen)
    return L"WriteToString: No DOM Document open";
  if (!pretty)
    return FromBstr(m_pXMLDoc->Getxml());
  CString out = kDeclarationW;
  out += L"\r\n";
  for (IXMLDOMNodePtr node = m_pXMLDoc->GetfirstChild(); node; node = node->GetnextSibling()) {
    // The document's own declaration is left out because kDeclarationW has already been written
    // above it.
    if (node->GetnodeType() == NODE_PROCESSING_INSTRUCTION && FromBstr(node->GetnodeName()) == L"xml")
      continue;
    WriteNodeW(out, node, 0);
  }
  return out;
}

CStringA CXMLBaseFile::WriteToStringUtf8(bool pretty)
{
  if (!m_bOpen)
    return "WriteToStringUtf8: No DOM Document open";
  if (pretty) {
    CString body = WriteToStringW(true).Mid(static_cast<int>(wcslen(kDeclarationW)));
    return CStringA(kDeclarationUtf8) + WideToUtf8(body);
  }
  CStringA text = WideToUtf8(WriteToStringW(false));
  const CStringA plain = WideToUtf8(kDeclarationW);
  // Without indentation the declaration comes from MSXML, and it is replaced only when it matches
  // the plain form exactly; any other beginning stays as it is.
  if (text.Left(plain.GetLength()) == plain)
    text = CStringA(kDeclarationUtf8) + text.Mid(plain.GetLength());
  return text;
}

bool CXMLBaseFile::WriteAtomically(const CString& path, const CStringA& bytes)
{
  platform::AtomicFile file;
  if (!file.Open(path.GetString(), FileMode())) {
    CString text;
    text.Format(L"WriteToFile returned INVALID_HANDLE_VALUE, GetLastError = %i",
                static_cast<int>(GetLastError()));
    return SetError(text);
  }
  // Commit is called only when all bytes were written; a failure of either step gives the same
  // error.
  if (file.Write(bytes.GetString(), static_cast<size_t>(bytes.GetLength())) && file.Commit())
    return true;
  return SetError(L"WriteToFile: Write failed");
}

bool CXMLBaseFile::WriteToFile(const CString& path, bool pretty)
{
  if (!m_bOpen)
    return DocNotOpenError(L"WritetoFile");
  // An empty path means the file last read or written.
  CString target = path.IsEmpty() ? m_strFilePath : path;
  if (target.IsEmpty())
    return SetError(L"WriteToFile: No filename given");
  CStringA text = WriteToStringUtf8(pretty);
  // XML output starts with an opening angle bracket, so any other first character means that the
  // text is an error message; it is passed on rather than written to the file.
  if (text.IsEmpty() || text[0] != '<')
    return SetError(L"WriteToFile: " + platform::FromUtf8(text.GetString()));
  if (!WriteAtomically(target, text))
    return false;
  // The path is remembered only after a successful write, so a failed attempt at another place
  // does not redirect later writes.
  m_strFilePath = target;
  return true;
}

// ---- element lookup ----

IXMLDOMNodePtr CXMLBaseFile::FindChild(const IXMLDOMNodePtr& node, const CString& name, int index)
{
  // The index starts at 0 and counts only child elements with this exact name. With the children
  // A, B, A, asking for A at index 1 gives the third child. Deeper levels are not searched.
  if (!node || index < 0)
    return nullptr;
  int seen = 0;
  for (IXMLDOMNodePtr child = node->GetfirstChild(); child; child = child->GetnextSibling()) {
    if (child->GetnodeType() != NODE_ELEMENT || FromBstr(child->GetnodeName()) != name)
      continue;
    if (seen++ == index)
      return child;
  }
  return nullptr;
}

IXMLDOMNodePtr CXMLBaseFile::FindChildQuietly(const IXMLDOMNodePtr& node, const CString& name, int index)
{
  // A COM error counts as "not found", so callers have a single case to handle.
  try {
    return FindChild(node, name, index);
  } catch (const _com_error&) {
    return nullptr;
  }
}

bool CXMLBaseFile::ExtractXMLElement(const IXMLDOMNodePtr& parent, const CString& name, IXMLDOMNodePtr& node,
                                     const CString& context, int index)
{
  if (!parent)
    return SetError(context + L": No elements in list");
  IXMLDOMNodePtr found = FindChildQuietly(parent, name, index);
  if (!found)
    return NodeNotFoundError(context, name, index);
  // The caller's node is replaced only on success.
  node = found;
  return true;
}

bool CXMLBaseFile::RemoveXMLElement(const IXMLDOMNodePtr& parent, const CString& name, int index)
{
  if (!parent)
    return SetError(L"Parent not found");
  if (name.IsEmpty())
    return SetError(L"Element name empty");
  IXMLDOMNodePtr node;
  if (!ExtractXMLElement(parent, name, node, L"Remove Element", index))
    return false;
  try {
    // Later elements of the same name move up by one index, so removing all of them means removing
    // index 0 repeatedly.
    parent->removeChild(node);
  } catch (const _com_error& e) {
    return SetError(L"Remove Element: " + ComMessage(e));
  }
  return true;
}

// ---- appending ----

bool CXMLBaseFile::AppendXMLElement(const IXMLDOMNodePtr& parent, const CString& name,
                                    IXMLDOMNodePtr& newNode, const CString& context)
{
  if (!parent)
    return SetError(context + L": Could not find parent node for create");
  IXMLDOMElementPtr element;
  try {
    element = m_pXMLDoc->createElement(_bstr_t(name.GetString()));
  } catch (const _com_error&) {
    element = nullptr;
  }
  if (!element)
    return SetError(name + L": Could not create element");
  // Set before the element is attached, so newNode can be filled although the method fails;
  // callers must go by the result.
  newNode = element;
  try {
    parent->appendChild(element);
  } catch (const _com_error& e) {
    return SetError(context + L": " + ComMessage(e));
  }
  m_bChanged = true;
  return true;
}

bool CXMLBaseFile::AppendTextElement(const IXMLDOMNodePtr& node, const CString& name, const CString& value)
{
  CString text = XmlSafeText(value);
  if (!node)
    return SetError(name + L": Could not find parent node for create");
  IXMLDOMElementPtr element;
  IXMLDOMTextPtr textNode;
  try {
    element = m_pXMLDoc->createElement(_bstr_t(name.GetString()));
    if (element)
      textNode = m_pXMLDoc->createTextNode(_bstr_t(text.GetString()));
  } catch (const _com_error&) {
    // Clearing the text node is enough, since the check below needs both nodes and so covers a
    // failure of either creation.
    textNode = nullptr;
  }
  if (!element || !textNode)
    return SetError(name + L": Could not create element");
  // The element gets its text before it joins the tree, so a failure in either step leaves the
  // parent without a half-built element.
  try {
    // An empty value is kept as an empty element, the form it has after the file is read back.
    if (!text.IsEmpty())
      element->appendChild(textNode);
    node->appendChild(element);
  } catch (const _com_error& e) {
    return SetError(name + L": " + ComMessage(e));
  }
  m_bChanged = true;
  return true;
}

bool CXMLBaseFile::AppendXMLStringElement(const IXMLDOMNodePtr& node, const CString& name,
                                          const CString& value)
{
  return AppendTextElement(node, name, value);
}

bool CXMLBaseFile::AppendXMLIntElement(const IXMLDOMNodePtr& node, const CString& name, int value)
{
  return AppendTextElement(node, name, IntToText(value));
}

bool CXMLBaseFile::AppendXMLDWORDElement(const IXMLDOMNodePtr& node, const CString& name, DWORD value)
{
  return AppendTextElement(node, name, DWORDToText(value));
}

bool CXMLBaseFile::AppendXMLDoubleElement(const IXMLDOMNodePtr& node, const CString& name, double value)
{
  return AppendTextElement(node, name, DoubleToText(value));
}

bool CXMLBaseFile::AppendXMLboolElement(const IXMLDOMNodePtr& node, const CString& name, bool value)
{
  return AppendTextElement(node, name, BoolToText(value));
}

// ---- extracting ----

bool CXMLBaseFile::FindTextChild(const IXMLDOMNodePtr& node, const CString& name, int index,
                                 IXMLDOMNodePtr& text, bool& noChildren)
{
  // There are three outcomes: true with the first text node; false with noChildren set when the
  // element exists but is empty; false with noChildren clear when it is missing or has only other
  // kinds of children. An empty element sets no error text. Callers must start noChildren at
  // false, as a missing element leaves it alone.
  try {
    IXMLDOMNodePtr element = FindChild(node, name, index);
    if (!element)
      return NodeNotFoundError(L"Extract Record", name, index);
    IXMLDOMNodePtr first = element->GetfirstChild();
    noChildren = !first;
    for (IXMLDOMNodePtr child = first; child; child = child->GetnextSibling()) {
      if (child->GetnodeType() == NODE_TEXT) {
        text = child;
        return true;
      }
    }
  } catch (const _com_error&) {
    return NodeNotFoundError(L"Extract Record", name, index);
  }
  return false;
}

bool CXMLBaseFile::ExtractXMLStringElement(const IXMLDOMNodePtr& node, const CString& name, CString& value,
                                           int index)
{
  IXMLDOMNodePtr text;
  bool noChildren = false;
  if (!FindTextChild(node, name, index, text, noChildren)) {
    // An existing but empty element is a valid empty string, matching the way AppendTextElement
    // stores one; the other cases are failures.
    if (!noChildren)
      return false;
    value.Empty();
    return true;
  }
  try {
    value = FromBstr(text->Gettext());
  } catch (const _com_error&) {
    return SetError(L"Extract String Element (" + name + L"): value out of range");
  }
  return true;
}

template <class T>
bool CXMLBaseFile::ExtractNumberElement(const IXMLDOMNodePtr& node, const CString& name, int index, T& value,
                                        T nullValue, bool (*parse)(const CString&, T&), const wchar_t* kind)
{
  IXMLDOMNodePtr text;
  bool noChildren = false;
  // Unlike for strings, an empty element is a failure here, because there is no number to read.
  // The value then stays as it was.
  if (!FindTextChild(node, name, index, text, noChildren))
    return false;
  CString content;
  if (!TextOf(text, content))
    return false;
  // The word must match exactly, in capitals and without blanks around it, while numbers may have
  // blanks.
  if (content == L"NULL") {
    value = nullValue;
    return true;
  }
  if (!parse(content, value))
    return SetError(CString(L"Extract ") + kind + L" Element (" + name + L"): value out of range");
  return true;
}

bool CXMLBaseFile::ExtractXMLIntElement(const IXMLDOMNodePtr& node, const CString& name, int& value,
                                        int index)
{
  return ExtractNumberElement(node, name, index, value, XML_NULL_INT, &TextToInt, L"Int");
}

bool CXMLBaseFile::ExtractXMLDWORDElement(const IXMLDOMNodePtr& node, const CString& name, DWORD& value,
                                          int index)
{
  return ExtractNumberElement(node, name, index, value, XML_NULL_DWORD, &TextToDWORD, L"DWORD");
}

bool CXMLBaseFile::ExtractXMLDoubleElement(const IXMLDOMNodePtr& node, const CString& name, double& value,
                                           int index)
{
  CString content;
  // Reading through the string method means that an empty element succeeds and gives 0.0, where
  // the int and DWORD methods fail.
  if (!ExtractXMLStringElement(node, name, content, index))
    return false;
  value = content == L"NULL" ? XML_NULL_DOUBLE : TextToDouble(content);
  return true;
}

bool CXMLBaseFile::ExtractXMLboolElement(const IXMLDOMNodePtr& node, const CString& name, bool& value,
                                         int index)
{
  IXMLDOMNodePtr text;
  bool noChildren = false;
  if (!FindTextChild(node, name, index, text, noChildren))
    return false;
  CString content;
  if (!TextOf(text, content))
    return false;
  // Any text other than "yes", in whatever case, reads as false and still succeeds; only a missing
  // or empty element, or one without readable text, makes the method fail.
  value = content.CompareNoCase(L"yes") == 0;
  return true;
}

// ---- modifying ----

template <class T>
bool CXMLBaseFile::NumberChanged(const CString& oldText, const CString& newText, const CString& name,
                                 T nullValue, bool (*parse)(const CString&, T&), const wchar_t* kind)
{
  // Compares the numbers and not their spelling, so an old "007" and a new "7" count as equal. An
  // old text that is no number is an error. The new text comes from IntToText or DWORDToText, so
  // its parse result is not checked.
  T oldValue = 0, newValue = 0;
  bool ok = oldText == L"NULL" ? (oldValue = nullValue, true) : parse(oldText, oldValue);
  if (!ok)
    return SetError(CString(L"Modify ") + kind + L" Element (" + name + L"): value out of range");
  newValue = newText == L"NULL" ? nullValue : (parse(newText, newValue), newValue);
  m_bChanged = oldValue != newValue;
  return true;
}

bool CXMLBaseFile::ValueChanged(const CString& oldText, const CString& newText, const CString& name,
                                ModifyKind kind)
{
  // The kind decides what counts as equal. The answer goes into m_bChanged, while the result only
  // tells whether the old text could be read.
  switch (kind) {
  case ModifyKind::String:
    m_bChanged = oldText != newText;
    return true;
  case ModifyKind::Bool:
    m_bChanged = (oldText == L"yes") != (newText == L"yes");
    return true;
  case ModifyKind::Int:
    return NumberChanged(oldText, newText, name, XML_NULL_INT, &TextToInt, L"Int");
  case ModifyKind::DWord:
    return NumberChanged(oldText, newText, name, XML_NULL_DWORD, &TextToDWORD, L"DWORD");
  }
  return true;
}

bool CXMLBaseFile::ModifyTextElement(const IXMLDOMNodePtr& node, const CString& name, const CString& value,
                                     int index, ModifyKind kind)
{
  CString text = XmlSafeText(value);
  IXMLDOMNodePtr element = FindChildQuietly(node, name, index);
  // A missing element is appended behind the parent's other children, whatever index was asked
  // for, so modifying also serves to create.
  if (!element)
    return AppendTextElement(node, name, text);
  IXMLDOMNodePtr first = element->GetfirstChild();
  if (!first && text.IsEmpty())
    return true; // an empty element already holds the empty value
  if (!first) {
    IXMLDOMTextPtr textNode;
    try {
      textNode = m_pXMLDoc->createTextNode(_bstr_t(text.GetString()));
    } catch (const _com_error&) {
      textNode = nullptr;
    }
    if (!textNode)
      return SetError(name + L": Could not create element");
    try {
      element->appendChild(textNode);
    } catch (const _com_error& e) {
      return SetError(name + L": " + ComMessage(e));
    }
    m_bChanged = true;
    return true;
  }
  IXMLDOMNodePtr textChild;
  for (IXMLDOMNodePtr child = first; child && !textChild; child = child->GetnextSibling())
    if (child->GetnodeType() == NODE_TEXT)
      textChild = child;
  if (!textChild)
    return false;
  // ValueChanged overwrites m_bChanged, so it is called only while the flag is still false;
  // otherwise an equal value would wipe out the record of an earlier change.
  if (!m_bChanged && !ValueChanged(FromBstr(textChild->Gettext()), text, name, kind))
    return false;
  try {
    // The text is written even when the value compares equal, so "007" becomes "7" without the
    // document counting as changed.
    textChild->PutnodeValue(_variant_t(text.GetString()));
  } catch (const _com_error&) {
    if (kind == ModifyKind::String)
      return SetError(L"Modify String Element (" + name + L"): value out of range");
    return SetError(name + L": could not replace the value");
  }
  return true;
}

bool CXMLBaseFile::ModifyXMLStringElement(const IXMLDOMNodePtr& node, const CString& name,
                                          const CString& value, int index)
{
  return ModifyTextElement(node, name, value, index, ModifyKind::String);
}

bool CXMLBaseFile::ModifyXMLIntElement(const IXMLDOMNodePtr& node, const CString& name, int value, int index)
{
  return ModifyTextElement(node, name, IntToText(value), index, ModifyKind::Int);
}

bool CXMLBaseFile::ModifyXMLDWORDElement(const IXMLDOMNodePtr& node, const CString& name, DWORD value,
                                         int index)
{
  return ModifyTextElement(node, name, DWORDToText(value), index, ModifyKind::DWord);
}

bool CXMLBaseFile::ModifyXMLDoubleElement(const IXMLDOMNodePtr& node, const CString& name, double value,
                                          int index)
{
  // Doubles are compared as text, so a file holding "1.5" counts as changed when 1.5 is written,
  // because the new text is "1.500000".
  return ModifyTextElement(node, name, DoubleToText(value), index, ModifyKind::String);
}

bool CXMLBaseFile::ModifyXMLboolElement(const IXMLDOMNodePtr& node, const CString& name, bool value,
                                        int index)
{
  return ModifyTextElement(node, name, BoolToText(value), index, ModifyKind::Bool);
}
