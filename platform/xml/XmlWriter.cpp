// The `xml` text of nodes and the bytes `save` writes.
//
// Elements without content are written "<name/>"; attribute values in double quotes; text
// escapes '&', '<', '>' and carriage returns, attribute values also '"' and line breaks and
// tabs, so that text and values read back unchanged. Top-level nodes of a document each end with
// CR LF. The XML declaration is written from its pseudo-attributes: the `xml` text leaves out the
// encoding (the text is Unicode), a saved file keeps it. A character that XML 1.0 cannot carry (a
// control character other than tab, line feed and carriage return) is written as U+FFFD, as the
// stream writer does: written as it is, it would leave a file that no parser loads again. For
// the same reason a comment never holds "--" nor ends in "-": a space is written between two
// hyphens and after a last one, and the data of a processing instruction never holds "?>": a
// space is written between the '?' and the '>'.
#include "platform/xml/DomTree.h"
#include "platform/xml/XmlStreamWriter.h"

#include <libxml/xmlsave.h>

namespace platform::xml {
namespace {

void Escape(std::string* out, const xmlChar* s, bool attribute)
{
  AppendEscaped(out, ReplaceNonXmlCharacters(s ? reinterpret_cast<const char*>(s) : ""), attribute);
}

// The content of a CDATA section, comment or processing instruction, which is written unescaped.
void Raw(std::string* out, const xmlChar* s)
{
  out->append(ReplaceNonXmlCharacters(s ? reinterpret_cast<const char*>(s) : ""));
}

// A comment's text as it can stand between "<!--" and "-->".
void CommentText(std::string* out, const xmlChar* s)
{
  std::string text;
  Raw(&text, s);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i] == '-' && text[i - 1] == '-')
      out->push_back(' ');
    out->push_back(text[i]);
  }
  if (!text.empty() && text.back() == '-')
    out->push_back(' ');
}

// A processing instruction's data as it can stand before its closing "?>".
void InstructionData(std::string* out, const xmlChar* s)
{
  std::string text;
  Raw(&text, s);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && text[i] == '>' && text[i - 1] == '?')
      out->push_back(' ');
    out->push_back(text[i]);
  }
}

std::string PseudoAttribute(const std::string& data, const char* name)
{
  std::size_t at = 0;
  while ((at = data.find(name, at)) != std::string::npos) {
    std::size_t p = at + std::strlen(name);
    while (p < data.size() && data[p] == ' ')
      ++p;
    if (p < data.size() && data[p] == '=') {
      std::size_t q = data.find_first_of("'\"", p);
      if (q == std::string::npos)
        return {};
      std::size_t end = data.find(data[q], q + 1);
      return end == std::string::npos ? std::string() : data.substr(q + 1, end - q - 1);
    }
    at = p;
  }
  return {};
}

void WriteDeclaration(std::string* out, xmlNodePtr pi, bool forSave)
{
  std::string data = pi->content ? reinterpret_cast<const char*>(pi->content) : "";
  std::string version = PseudoAttribute(data, "version");
  std::string encoding = PseudoAttribute(data, "encoding");
  std::string standalone = PseudoAttribute(data, "standalone");
  out->append("<?xml version=\"").append(version.empty() ? "1.0" : version).append("\"");
  if (forSave && !encoding.empty())
    out->append(" encoding=\"").append(encoding).append("\"");
  if (!standalone.empty())
    out->append(" standalone=\"").append(standalone).append("\"");
  out->append("?>");
}

void Write(std::string* out, xmlNodePtr n, bool forSave);

void WriteChildren(std::string* out, xmlNodePtr n, bool forSave)
{
  for (xmlNodePtr c = FirstChild(n); c; c = c->next)
    Write(out, c, forSave);
}

void WriteElement(std::string* out, xmlNodePtr n, bool forSave)
{
  std::string name = QualifiedName(n);
  out->append("<").append(name);
  for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
    out->append(ns->prefix ? " xmlns:" : " xmlns");
    if (ns->prefix)
      out->append(reinterpret_cast<const char*>(ns->prefix));
    out->append("=\"");
    Escape(out, ns->href, true);
    out->append("\"");
  }
  for (xmlAttrPtr a = n->properties; a; a = a->next) {
    out->append(" ").append(QualifiedName(reinterpret_cast<xmlNodePtr>(a))).append("=\"");
    std::string value = AttributeValue(a);
    Escape(out, BAD_CAST value.c_str(), true);
    out->append("\"");
  }
  if (!n->children) {
    out->append("/>");
    return;
  }
  out->append(">");
  WriteChildren(out, n, forSave);
  out->append("</").append(name).append(">");
}

void WriteDtd(std::string* out, xmlNodePtr n)
{
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
  if (save) {
    xmlSaveTree(save, n);
    xmlSaveClose(save);
    out->append(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
  }
  xmlBufferFree(buffer);
}

void Write(std::string* out, xmlNodePtr n, bool forSave)
{
  switch (n->type) {
  case XML_ELEMENT_NODE:
    WriteElement(out, n, forSave);
    break;
  case XML_TEXT_NODE:
    Escape(out, n->content, false);
    break;
  case XML_CDATA_SECTION_NODE: {
    // A "]]>" in the text would end the section early: it is split across two sections.
    std::string text;
    Raw(&text, n->content);
    out->append("<![CDATA[");
    for (std::size_t at = 0, end; at < text.size(); at = end) {
      end = text.find("]]>", at);
      end = end == std::string::npos ? text.size() : end + 2;
      out->append(text, at, end - at);
      if (end < text.size())
        out->append("]]><![CDATA[");
    }
    out->append("]]>");
    break;
  }
  case XML_COMMENT_NODE:
    out->append("<!--");
    CommentText(out, n->content);
    out->append("-->");
    break;
  case XML_PI_NODE:
    if (xmlStrEqual(n->name, BAD_CAST "xml") && n->parent && n->parent->type == XML_DOCUMENT_NODE) {
      WriteDeclaration(out, n, forSave);
    } else {
      out->append("<?").append(reinterpret_cast<const char*>(n->name));
      if (n->content && *n->content) {
        out->append(" ");
        InstructionData(out, n->content);
      }
      out->append("?>");
    }
    break;
  case XML_ENTITY_REF_NODE:
    out->append("&").append(reinterpret_cast<const char*>(n->name)).append(";");
    break;
  case XML_DTD_NODE:
    WriteDtd(out, n);
    break;
  case XML_ATTRIBUTE_NODE: {
    out->append(QualifiedName(n)).append("=\"");
    std::string value = TextOf(n);
    Escape(out, BAD_CAST value.c_str(), true);
    out->append("\"");
    break;
  }
  case XML_DOCUMENT_NODE:
    for (xmlNodePtr c = n->children; c; c = c->next) {
      Write(out, c, forSave);
      out->append("\r\n");
    }
    break;
  case XML_DOCUMENT_FRAG_NODE:
    WriteChildren(out, n, forSave);
    break;
  default:
    break;
  }
}

} // namespace

std::string Serialize(xmlNodePtr n, bool forSave)
{
  std::string out;
  Write(&out, n, forSave);
  return out;
}

} // namespace platform::xml
