// The host's XML classes over a libxml2 tree. The document keeps one wrapper per node it has
// handed out, so an element pointer stays valid (and the same) while the document lives; Load
// replaces the tree and with it every wrapper. Saving is done here rather than by libxml2's
// writer so that the indentation and line ends are the document's own settings, not the
// library's process-wide ones.
#include "nimqext/MXML.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace nimq_ext {

namespace {

// xmlChar is an unsigned char type holding UTF-8, so X and C change the pointer's type alone;
// nothing is copied or checked, and ownership stays where it was.
const xmlChar* X(const char* text)
{
  return reinterpret_cast<const xmlChar*>(text);
}
const char* C(const xmlChar* text)
{
  return reinterpret_cast<const char*>(text);
}

// The document constructor calls this before it touches libxml2; call_once keeps two threads that
// make their first documents together from initialising the parser twice.
void InitLibrary()
{
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

bool IsXmlName(const char* name)
{
  // xmlValidateName returns 0 for a valid name; its second argument 0 refuses blanks around the
  // name, so " a" fails.
  return name != nullptr && *name != '\0' && xmlValidateName(X(name), 0) == 0;
}

// Text an XML 1.0 document can carry: valid UTF-8 without the control characters the format
// has no way to hold (everything below 0x20 except tab, line feed and carriage return).
bool IsXmlText(const char* text)
{
  if (text == nullptr || xmlCheckUTF8(X(text)) == 0)
    return false;
  // The bytes are read as unsigned: with a signed char, those of a multi-byte character would be
  // negative and fail the test against 0x20.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r')
      return false;
  return true;
}

// Works byte by byte, which is sound for UTF-8 because no byte of a multi-byte character equals
// one of the ASCII cases. In attributes, tabs and line feeds become character references, since a
// parser would otherwise normalise them to spaces.
void AppendEscaped(std::string& out, const char* text, bool attribute)
{
  for (const char* p = text; *p; ++p) {
    switch (*p) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    // Escaping '>' keeps the sequence "]]>" out of plain text, where XML does not allow it.
    case '>':
      out += "&gt;";
      break;
    case '\r':
      // A bare CR would be read back as a line feed.
      out += "&#13;";
      break;
    case '"':
      out += attribute ? "&quot;" : "\"";
      break;
    case '\n':
      out += attribute ? "&#10;" : "\n";
      break;
    case '\t':
      out += attribute ? "&#9;" : "\t";
      break;
    default:
      out += *p;
    }
  }
}

struct Writer {
  std::string out;
  int indent = 0;
  const char* lineEnd = "\n";

  // With indent 4 and depth 2 this adds the line end and eight spaces.
  void Break(int depth)
  {
    out += lineEnd;
    out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(depth), ' ');
  }

  // Looks at direct children alone; text deeper down is found when Node reaches the element that
  // holds it.
  static bool HasTextChild(xmlNodePtr node)
  {
    for (xmlNodePtr child = node->children; child; child = child->next)
      if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE ||
          child->type == XML_ENTITY_REF_NODE)
        return true;
    return false;
  }

  // Writes a node and, by recursion, its subtree. `pretty` can change from true to false on the
  // way down but not back, so everything below an element with text stays unindented. With indent
  // 2, a holding b holding "x" gives <a>, a new line with two spaces, <b>x</b>, a new line, </a>.
  void Node(xmlNodePtr node, int depth, bool pretty)
  {
    switch (node->type) {
    case XML_ELEMENT_NODE: {
      out += '<';
      out += C(node->name);
      for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        out += ' ';
        out += C(attr->name);
        out += "=\"";
        // libxml2 returns a newly allocated copy here, which has to be released with xmlFree.
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
        if (value) {
          AppendEscaped(out, C(value), true);
          xmlFree(value);
        }
        out += '"';
      }
      if (node->children == nullptr) {
        out += "/>";
        break;
      }
      out += '>';
      // Elements holding text are written as they are: indentation would change their text.
      const bool childPretty = pretty && !HasTextChild(node);
      for (xmlNodePtr child = node->children; child; child = child->next) {
        if (childPretty)
          Break(depth + 1);
        Node(child, depth + 1, childPretty);
      }
      if (childPretty)
        Break(depth);
      out += "</";
      out += C(node->name);
      out += '>';
      break;
    }
    case XML_TEXT_NODE:
      if (node->content)
        AppendEscaped(out, C(node->content), false);
      break;
    case XML_CDATA_SECTION_NODE: {
      std::string content = node->content ? C(node->content) : "";
      std::size_t at = 0;
      // A CDATA section cannot contain its own end mark, so the mark is split over two sections:
      // "a]]>b" becomes <![CDATA[a]]]]><![CDATA[>b]]>. The replacement is 15 characters long and
      // contains "]]>" itself; stepping over it keeps the loop from finding it again without end.
      while ((at = content.find("]]>", at)) != std::string::npos) {
        content.replace(at, 3, "]]]]><![CDATA[>");
        at += 15;
      }
      out += "<![CDATA[" + content + "]]>";
      break;
    }
    case XML_COMMENT_NODE:
      out += "<!--";
      if (node->content)
        out += C(node->content);
      out += "-->";
      break;
    case XML_PI_NODE:
      out += "<?";
      out += C(node->name);
      if (node->content && *node->content) {
        out += ' ';
        out += C(node->content);
      }
      out += "?>";
      break;
    case XML_ENTITY_REF_NODE:
      out += '&';
      out += C(node->name);
      out += ';';
      break;
    default:
      break; // document type declarations and the like are not written back
    }
  }
};

} // namespace

// Owns the libxml2 tree and the wrappers that point into it. There is no destructor here, so the
// tree is freed through Replace.
struct MXMLDocument::Impl {
  xmlDocPtr doc = nullptr;
  std::unordered_map<xmlNodePtr, std::unique_ptr<MXMLElement>> wrappers;
  bool declared = false;
  std::string version = "1.0";
  std::string encoding;
  int indent = 0;
  int options = 0;

  // Takes ownership of `next`, which may be null. The wrappers go together with the old tree: they
  // hold raw node pointers, and a new node at a reused address would otherwise be given a stale
  // wrapper. Indent and options are kept. A caller that goes on using the document must set m_node
  // again afterwards.
  void Replace(xmlDocPtr next)
  {
    wrappers.clear();
    if (doc)
      xmlFreeDoc(doc);
    doc = next;
    declared = false;
    version = "1.0";
    encoding.clear();
  }
};

// ---- streams ----

bool MXMLStream::WriteUtf8Bom()
{
  // Save writes no byte order mark, so a caller that wants one calls this first.
  static const unsigned char bom[3] = {0xEF, 0xBB, 0xBF};
  return Write(bom, sizeof bom);
}

MXMLStreamFile::MXMLStreamFile(std::FILE* file) : m_file(file), m_good(file != nullptr) {}

MXMLStreamFile::~MXMLStreamFile()
{
  if (m_file)
    std::fclose(m_file);
}

// A failure is remembered in m_good: a later write may succeed and return true, yet Good stays
// false.
bool MXMLStreamFile::Write(const void* data, std::size_t size)
{
  if (!m_file) {
    m_good = false;
    return false;
  }
  if (size == 0)
    return true;
  if (std::fwrite(data, 1, size, m_file) != size) {
    m_good = false;
    return false;
  }
  return true;
}

std::size_t MXMLStreamFile::Read(void* data, std::size_t size)
{
  if (!m_file || size == 0)
    return 0;
  return std::fread(data, 1, size, m_file);
}

bool MXMLStreamFile::Good() const
{
  return m_good;
}

// ---- elements ----

MXMLElement::MXMLElement(MXMLDocument& document, void* node) : m_document(document), m_node(node) {}

MXMLElement::~MXMLElement() = default;

namespace {

xmlNodePtr NodeOf(void* node)
{
  return static_cast<xmlNodePtr>(node);
}

bool IsDocumentNode(void* node)
{
  // libxml2's document and node structures begin with the same fields, so the type, and likewise
  // the children, of a document can be read through a node pointer.
  return node != nullptr && NodeOf(node)->type == XML_DOCUMENT_NODE;
}

} // namespace

MXMLElement* MXMLElement::AppendElement(const char* name)
{
  if (!IsXmlName(name))
    return nullptr;
  xmlDocPtr doc = m_document.m_impl->doc;
  if (IsDocumentNode(m_node)) {
    if (xmlDocGetRootElement(doc) != nullptr)
      return nullptr; // a document has one root
    xmlNodePtr node = xmlNewDocNode(doc, nullptr, X(name), nullptr);
    if (!node)
      return nullptr;
    xmlDocSetRootElement(doc, node);
    return m_document.Wrap(node);
  }
  xmlNodePtr node = xmlNewDocNode(doc, nullptr, X(name), nullptr);
  if (!node)
    return nullptr;
  // Until it is linked into the tree the new node belongs to this method, which therefore frees it
  // on failure.
  if (!xmlAddChild(NodeOf(m_node), node)) {
    xmlFreeNode(node);
    return nullptr;
  }
  return m_document.Wrap(node);
}

bool MXMLElement::AppendDeclaration(const char* version, const char* encoding)
{
  if (!IsDocumentNode(m_node) || xmlDocGetRootElement(m_document.m_impl->doc) != nullptr)
    return false;
  if (version == nullptr || std::strcmp(version, "1.0") != 0)
    return false;
  // The bytes written are always UTF-8; a declaration naming another encoding would lie.
  if (encoding != nullptr && xmlStrcasecmp(X(encoding), X("UTF-8")) != 0)
    return false;
  // Nothing is added to the tree; Save builds the declaration from these fields. The encoding
  // keeps the caller's spelling, so "utf-8" is written in lower case.
  MXMLDocument::Impl& impl = *m_document.m_impl;
  impl.declared = true;
  impl.version = version;
  impl.encoding = encoding ? encoding : "";
  return true;
}

// A null name matches the first element of whatever name. FindChild followed by repeated
// FindNextSibling with the same name visits the matching children in document order.
MXMLElement* MXMLElement::FindChild(const char* name) const
{
  if (!m_node)
    return nullptr;
  for (xmlNodePtr child = NodeOf(m_node)->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && (name == nullptr || xmlStrEqual(child->name, X(name))))
      return m_document.Wrap(child);
  return nullptr;
}

MXMLElement* MXMLElement::FindNextSibling(const char* name) const
{
  if (!m_node || IsDocumentNode(m_node))
    return nullptr;
  for (xmlNodePtr next = NodeOf(m_node)->next; next; next = next->next)
    if (next->type == XML_ELEMENT_NODE && (name == nullptr || xmlStrEqual(next->name, X(name))))
      return m_document.Wrap(next);
  return nullptr;
}

bool MXMLElement::AppendText(const char* text)
{
  if (IsDocumentNode(m_node) || !IsXmlText(text))
    return false;
  // Empty text succeeds without adding a node, so GetText still returns null for an element given
  // nothing else.
  if (*text == '\0')
    return true;
  xmlNodePtr node = xmlNewDocText(m_document.m_impl->doc, X(text));
  if (!node)
    return false;
  // xmlAddChild merges the text into an adjacent text node and frees `node` then.
  return xmlAddChild(NodeOf(m_node), node) != nullptr;
}

bool MXMLElement::AppendTextFormatted(const char* format, ...)
{
  if (format == nullptr)
    return false;
  va_list args;
  va_start(args, format);
  // The first vsnprintf, which measures, uses up its argument list, so it works on a copy and the
  // second call gets the untouched one. The length excludes the terminating zero, hence the extra
  // byte.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) {
    va_end(args);
    return false;
  }
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  return AppendText(buffer.data());
}

const char* MXMLElement::GetName() const
{
  if (!m_node || IsDocumentNode(m_node))
    return "";
  return C(NodeOf(m_node)->name);
}

// Joins the direct text children and skips those of nested elements: <a>x<b>y</b>z</a> gives "xz"
// for a. The result lives in m_text, so the next GetText on the same element overwrites it.
const char* MXMLElement::GetText() const
{
  if (!m_node || IsDocumentNode(m_node))
    return nullptr;
  bool found = false;
  m_text.clear();
  for (xmlNodePtr child = NodeOf(m_node)->children; child; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      found = true;
      if (child->content)
        m_text += C(child->content);
    }
  }
  return found ? m_text.c_str() : nullptr;
}

MXMLElement* MXMLElement::GetParent() const
{
  if (!m_node || IsDocumentNode(m_node))
    return nullptr;
  xmlNodePtr parent = NodeOf(m_node)->parent;
  if (!parent)
    return nullptr;
  if (parent->type == XML_DOCUMENT_NODE)
    return &m_document;
  return m_document.Wrap(parent);
}

void MXMLElement::SetFormatting(int, int) {}

bool MXMLElement::Attributes::SetNamedItem(const char* name, const char* value)
{
  void* node = m_owner.m_node;
  if (IsDocumentNode(node) || !IsXmlName(name) || !IsXmlText(value))
    return false;
  // Dropping the kept value ends the life of a pointer GetNamedItem returned earlier for this
  // name, even if the new value is then not set.
  m_owner.m_attributeValues.erase(name);
  return xmlSetProp(NodeOf(node), X(name), X(value)) != nullptr;
}

const char* MXMLElement::Attributes::GetNamedItem(const char* name) const
{
  void* node = m_owner.m_node;
  if (IsDocumentNode(node) || name == nullptr)
    return nullptr;
  xmlChar* value = xmlGetProp(NodeOf(node), X(name));
  if (!value)
    return nullptr;
  // The map's entries do not move when others are added, so pointers returned for other names stay
  // valid. An unchanged value is not assigned again.
  std::string& kept = m_owner.m_attributeValues[name];
  if (kept != C(value))
    kept = C(value);
  xmlFree(value);
  return kept.c_str();
}

// ---- document ----

MXMLDocument::MXMLDocument() : MXMLElement(*this, nullptr), m_impl(std::make_unique<Impl>())
{
  InitLibrary();
  m_impl->Replace(xmlNewDoc(X("1.0")));
  // The base was built with a null node because the tree did not exist yet; from here on the
  // document is its own document node.
  m_node = m_impl->doc;
}

MXMLDocument::~MXMLDocument()
{
  m_impl->Replace(nullptr);
}

// Wrappers are made here and nowhere else, which gives each node one stable pointer. The document
// node maps to the document object itself rather than to a second wrapper.
MXMLElement* MXMLDocument::Wrap(void* node) const
{
  if (!node)
    return nullptr;
  if (node == m_impl->doc)
    return const_cast<MXMLDocument*>(this);
  auto& slot = m_impl->wrappers[NodeOf(node)];
  // The lookup above inserts an empty slot for a new node. The element's constructor is protected
  // and open to this class as a friend, so make_unique could not call it.
  if (!slot)
    slot.reset(new MXMLElement(const_cast<MXMLDocument&>(*this), node));
  return slot.get();
}

MXMLElement* MXMLDocument::GetRootElement() const
{
  return Wrap(xmlDocGetRootElement(m_impl->doc));
}

void MXMLDocument::SetFormatting(int indent, int options)
{
  // Clamped to 0 to 16: -3 becomes 0 and 40 becomes 16.
  m_impl->indent = indent < 0 ? 0 : (indent > 16 ? 16 : indent);
  m_impl->options = options;
}

bool MXMLDocument::Save(MXMLStream& stream, bool standalone)
{
  Writer writer;
  writer.indent = m_impl->indent;
  writer.lineEnd = (m_impl->options & kMXMLLineEndCrLf) ? "\r\n" : "\n";
  // `first` puts a line end between top-level items and one after the last, even with indent 0. An
  // empty document without a declaration yields no bytes.
  bool first = true;
  if (m_impl->declared || standalone) {
    writer.out += "<?xml version=\"" + m_impl->version + "\"";
    if (!m_impl->encoding.empty())
      writer.out += " encoding=\"" + m_impl->encoding + "\"";
    if (standalone)
      writer.out += " standalone=\"yes\"";
    writer.out += "?>";
    first = false;
  }
  for (xmlNodePtr node = m_impl->doc->children; node; node = node->next) {
    if (node->type == XML_DTD_NODE)
      continue;
    if (!first)
      writer.out += writer.lineEnd;
    first = false;
    writer.Node(node, 0, writer.indent > 0);
  }
  if (!first)
    writer.out += writer.lineEnd;
  return stream.Write(writer.out.data(), writer.out.size());
}

void MXMLDocument::Clear()
{
  m_impl->Replace(xmlNewDoc(X("1.0")));
  m_node = m_impl->doc;
}

bool MXMLDocument::Load(MXMLStream& stream)
{
  std::string bytes;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    const std::size_t got = stream.Read(chunk.data(), chunk.size());
    if (got == 0)
      break;
    // Tested before the append, so the buffer cannot grow past the limit; input of exactly
    // kMaxLoadBytes is still accepted.
    if (bytes.size() + got > kMaxLoadBytes) {
      Clear();
      return false;
    }
    bytes.append(chunk.data(), got);
  }
  return LoadFromMemory(bytes.data(), bytes.size());
}

bool MXMLDocument::LoadFromMemory(const char* data, std::size_t size)
{
  xmlDocPtr parsed = nullptr;
  // xmlReadMemory takes an int length, hence the INT_MAX test. Dropping blank nodes matters to
  // Save as well: whitespace kept as text would make HasTextChild switch the indentation off.
  if (data != nullptr && size > 0 && size <= kMaxLoadBytes && size <= static_cast<std::size_t>(INT_MAX)) {
    // No network, no external entities or DTDs, entities left as references; libxml2's own
    // depth and amplification limits stay in force (no XML_PARSE_HUGE).
    parsed = xmlReadMemory(data, static_cast<int>(size), nullptr, nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOBLANKS |
                               XML_PARSE_NOCDATA);
    if (parsed && xmlDocGetRootElement(parsed) == nullptr) {
      xmlFreeDoc(parsed);
      parsed = nullptr;
    }
  }
  if (!parsed) {
    Clear();
    return false;
  }
  // Has to come before the fields below are set, because Replace resets them.
  m_impl->Replace(parsed);
  m_node = m_impl->doc;
  if (parsed->version) {
    m_impl->declared = true;
    m_impl->version = C(parsed->version);
    if (m_impl->version != "1.0")
      m_impl->version = "1.0";
    // libxml2 holds the tree in UTF-8 whatever the input's encoding was, and Save writes those
    // bytes; a document read as ISO-8859-1 is therefore declared as UTF-8.
    m_impl->encoding = parsed->encoding ? "UTF-8" : "";
  }
  return true;
}

} // namespace nimq_ext
