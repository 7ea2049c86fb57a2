/*
 * Parses XML into a libxml2 tree and lets the binding walk it through light handles that give
 * names, namespaces and text as wide strings. The document's three load functions all end in
 * Parse, and reading then starts at GetDocumentElement and moves on through child, sibling and
 * attribute steps. The handles point straight into the tree, so they must not be used once the
 * document is destroyed or has parsed another input. A null handle is a valid end marker: its
 * steps give null handles, its texts are empty and its name tests are false.
 */
#include "platform/xmlbind/Document.h"

#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/base/Utf8.h"
#include "platform/xml/XmlParse.h"
#include "platform/xmlbind/Exception.h"

#include <libxml/tree.h>

#include <cstdio>
#include <cstring>

namespace xmlbind {
namespace {

xmlNodePtr Node(void* n)
{
  return static_cast<xmlNodePtr>(n);
}

// Copies byte by byte while the text is ASCII; the first byte of 0x80 or more drops that work and
// converts the whole string from UTF-8. Null gives an empty string.
std::wstring Wide(const xmlChar* s)
{
  if (!s)
    return {};
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(s));
  std::wstring out(length, L'\0');
  for (std::size_t k = 0; k < length; ++k) {
    if (s[k] >= 0x80)
      return std::wstring(platform::FromUtf8(reinterpret_cast<const char*>(s)).GetString());
    out[k] = static_cast<wchar_t>(s[k]);
  }
  return out;
}

// The text of a run of nodes (text, CDATA or entity content) as wide text: without a copy when
// there is one part.
template <class Accept> std::wstring JoinedText(xmlNodePtr first, Accept accept)
{
  const xmlChar* single = nullptr;
  std::string utf8;
  int parts = 0;
  for (xmlNodePtr c = first; c; c = c->next) {
    if (!accept(c) || !c->content)
      continue;
    // The first part is only remembered by pointer, and the second starts the buffer with it. For
    // the parts "a", "b", "c", utf8 stays empty, then becomes "ab", then "abc". With no parts,
    // single stays null and the result is empty.
    if (++parts == 1) {
      single = c->content;
      continue;
    }
    if (parts == 2)
      utf8 = reinterpret_cast<const char*>(single);
    utf8 += reinterpret_cast<const char*>(c->content);
  }
  if (parts <= 1)
    return Wide(single);
  return Wide(BAD_CAST utf8.c_str());
}

// Compares UTF-8 text with wide text without converting when both are ASCII.
bool Equal(const xmlChar* utf8, std::wstring_view wide)
{
  // Null counts as empty text, so a node without a namespace matches an empty namespace argument
  // and no other.
  const xmlChar* p = utf8 ? utf8 : BAD_CAST "";
  std::size_t k = 0;
  for (; *p; ++p, ++k) {
    if (*p >= 0x80)
      return Wide(utf8) == wide;
    if (k >= wide.size() || wide[k] != static_cast<wchar_t>(*p))
      return false;
  }
  // The wide text may be longer: "ab" against "abc" leaves the loop with k = 2, and 2 is not 3.
  return k == wide.size();
}

// The search includes n itself, so callers pass the first child or the next sibling, not the
// current element. Text, comments and processing instructions are passed over.
xmlNodePtr NextElement(xmlNodePtr n)
{
  while (n && n->type != XML_ELEMENT_NODE)
    n = n->next;
  return n;
}

} // namespace

std::wstring CXmlElement::GetLocalName() const
{
  return m_node ? Wide(Node(m_node)->name) : std::wstring();
}

std::wstring CXmlElement::GetNamespaceURI() const
{
  return m_node && Node(m_node)->ns ? Wide(Node(m_node)->ns->href) : std::wstring();
}

bool CXmlElement::NameIs(std::wstring_view localName, std::wstring_view namespaceUri) const
{
  if (!m_node)
    return false;
  const xmlNodePtr n = Node(m_node);
  return Equal(n->name, localName) && Equal(n->ns ? n->ns->href : nullptr, namespaceUri);
}

bool CXmlElement::LocalNameIs(std::wstring_view localName) const
{
  return m_node && Equal(Node(m_node)->name, localName);
}

CXmlElement CXmlElement::GetFirstElement() const
{
  return CXmlElement(m_node ? NextElement(Node(m_node)->children) : nullptr);
}

CXmlElement CXmlElement::GetNextSiblingElement() const
{
  return CXmlElement(m_node ? NextElement(Node(m_node)->next) : nullptr);
}

// libxml2 keeps namespace declarations apart from the properties list, so xmlns bindings don't
// turn up in this walk.
CXmlAttribute CXmlElement::GetFirstAttribute() const
{
  return CXmlAttribute(m_node ? Node(m_node)->properties : nullptr);
}

// Joins only the element's direct text and CDATA children; text inside child elements is left out.
std::wstring CXmlElement::GetText() const
{
  if (!m_node)
    return {};
  return JoinedText(Node(m_node)->children,
                    [](xmlNodePtr c) { return c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE; });
}

bool CXmlElement::HasNonBlankText() const
{
  if (m_node)
    for (xmlNodePtr c = Node(m_node)->children; c; c = c->next)
      if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
        for (const xmlChar* p = c->content; *p; ++p)
          if (!std::strchr(" \t\r\n", *p))
            return true;
  return false;
}

// Splits the attribute's qualified name: " p:Row " is trimmed to "p:Row", then gives prefix "p"
// and the result "Row". The namespace output is cleared first, so it stays empty when the
// attribute is missing or the prefix is not bound.
std::wstring CXmlElement::GetTypeName(std::wstring* namespaceUri) const
{
  if (namespaceUri)
    namespaceUri->clear();
  if (!m_node)
    return {};
  const xmlNodePtr n = Node(m_node);
  xmlChar* value = xmlGetNsProp(n, BAD_CAST "type", BAD_CAST "http://www.w3.org/2001/XMLSchema-instance");
  if (!value)
    return {};
  // xmlGetNsProp returns an allocated copy that the caller must release with xmlFree, so the text
  // is taken over before that.
  std::string text = reinterpret_cast<const char*>(value);
  xmlFree(value);
  while (!text.empty() && std::strchr(" \t\r\n", text.back()))
    text.pop_back();
  while (!text.empty() && std::strchr(" \t\r\n", text.front()))
    text.erase(text.begin());
  std::string prefix;
  const std::size_t colon = text.find(':');
  if (colon != std::string::npos) {
    prefix = text.substr(0, colon);
    text = text.substr(colon + 1);
  }
  // A null prefix makes libxml2 look up the default namespace, which is what an unprefixed type
  // name belongs to.
  xmlNsPtr ns = xmlSearchNs(n->doc, n, prefix.empty() ? nullptr : BAD_CAST prefix.c_str());
  if (namespaceUri && ns && ns->href)
    *namespaceUri = Wide(ns->href);
  return Wide(BAD_CAST text.c_str());
}

// ---- attributes ----

namespace {

xmlAttrPtr Attr(void* a)
{
  return static_cast<xmlAttrPtr>(a);
}

} // namespace

CXmlAttribute CXmlAttribute::GetNext() const
{
  return CXmlAttribute(m_attribute ? Attr(m_attribute)->next : nullptr);
}

std::wstring CXmlAttribute::GetLocalName() const
{
  return m_attribute ? Wide(Attr(m_attribute)->name) : std::wstring();
}

bool CXmlAttribute::NameIs(std::wstring_view localName, std::wstring_view namespaceUri) const
{
  return m_attribute && Equal(Attr(m_attribute)->name, localName) && InNamespace(namespaceUri);
}

// An unprefixed attribute has no namespace, even where its element has a default one, so it
// matches only an empty namespaceUri.
bool CXmlAttribute::InNamespace(std::wstring_view namespaceUri) const
{
  const xmlAttrPtr a = Attr(m_attribute);
  return a && Equal(a->ns ? a->ns->href : nullptr, namespaceUri);
}

std::wstring CXmlAttribute::GetValue() const
{
  if (!m_attribute)
    return {};
  return JoinedText(Attr(m_attribute)->children, [](xmlNodePtr) { return true; });
}

// ---- documents ----

struct CXmlDocument::Impl {
  // Owned here; null until the first successful parse.
  xmlDocPtr doc = nullptr;
  ~Impl()
  {
    if (doc)
      xmlFreeDoc(doc);
  }
};

CXmlDocument::CXmlDocument() : m_impl(std::make_unique<Impl>()) {}
// Defined here because destroying the held Impl needs its complete type.
CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::Parse(std::string_view bytes, bool fromString)
{
  platform::xml::ParseOptions options;
  options.preserveWhiteSpace = true;
  options.prohibitDtd = true;
  options.sharedNames = true; // the binding only reads the tree
  platform::xml::ParseFailure failure;
  xmlDocPtr doc = platform::xml::ParseXml(bytes, fromString, options, &failure);
  if (!doc)
    throw CLtException(FormatString(L"The XML could not be parsed (line %d, column %d): %s", failure.line,
                                    failure.linepos, failure.reason.c_str()));
  // The old tree is freed only after the new one has parsed, so a failed parse throws and leaves
  // the earlier document usable.
  if (m_impl->doc)
    xmlFreeDoc(m_impl->doc);
  m_impl->doc = doc;
}

void CXmlDocument::Load(const wchar_t* path)
{
  const std::string linuxPath = platform::MapPath(path ? path : L"");
  std::FILE* f = std::fopen(linuxPath.c_str(), "rb");
  if (!f)
    throw CLtException(FormatString(L"The file %s could not be opened", path ? path : L""));
  std::string bytes;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.append(buffer, n);
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart and must
  // be asked before the stream is closed.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed)
    throw CLtException(FormatString(L"The file %s could not be read", path));
  Parse(bytes, false);
}

void CXmlDocument::LoadXml(const wchar_t* text)
{
  const std::wstring_view t = text ? text : L"";
  // The text becomes UTF-8 whatever encoding its XML declaration names, and the true flag tells
  // the parser that it came from a string. File and stream bytes are passed on unconverted with
  // false.
  Parse(platform::ToUtf8(t.data(), t.size()), true);
}

void CXmlDocument::LoadXmlStream(std::string_view bytes)
{
  Parse(bytes, false);
}

CXmlElement CXmlDocument::GetDocumentElement() const
{
  return CXmlElement(m_impl->doc ? xmlDocGetRootElement(m_impl->doc) : nullptr);
}

} // namespace xmlbind
