/*
 * Turns XML bytes or a UTF-8 string into a libxml2 tree, or fills a failure record with the
 * message and, where known, the position and source line. ParseXml drives the work: it parses with
 * network access off, refuses a malformed, rootless or, on request, DTD-bearing document, then
 * reshapes the tree. The order of the reshaping matters: entity references are expanded first, the
 * text pieces this leaves are joined, blank text is dropped, and the XML declaration goes in front
 * last. Parser errors reach ParseXml through an ErrorSink on its stack, and one EntityExpander
 * carries the entity budget for the whole document.
 */
#include "platform/xml/XmlParse.h"

#include "platform/base/CodePage.h"
#include "platform/xml/DomTree.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>

namespace platform::xml {
namespace {

// The first error of one parse; `have` also tells ParseXml that an error was reported at all.
struct ErrorSink {
  bool have = false;
  std::string message;
  int line = 0;
  int column = 0;
};

// libxml2 passes its parser context as `data`, and the context's _private field leads to the sink.
// Warnings and errors after the first are ignored, so the reported position is that of the
// earliest error.
void OnParseError(void* data, xmlErrorPtr error)
{
  auto* ctxt = static_cast<xmlParserCtxtPtr>(data);
  auto* sink = static_cast<ErrorSink*>(ctxt->_private);
  if (!sink || sink->have || !error || error->level < XML_ERR_ERROR)
    return;
  sink->have = true;
  sink->message = error->message ? error->message : "XML parse error";
  // libxml2 ends its messages with a line feed, which would otherwise show up in the reason.
  while (!sink->message.empty() && (sink->message.back() == '\n' || sink->message.back() == ' '))
    sink->message.pop_back();
  sink->line = error->line;
  // For parser errors libxml2 puts the column in int2.
  sink->column = error->int2;
}

enum class Unit { Utf8, Utf16LE, Utf16BE };

// The encoding family of raw bytes and the length of a byte-order mark.
Unit DetectUnit(std::string_view b, std::size_t* bom)
{
  *bom = 0;
  // Past the end this yields 0x100, a value no byte has, so short input needs no length checks.
  // For the single byte '<', at(1) is neither zero nor part of a mark, and the result is Utf8.
  auto at = [&](std::size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0x100u; };
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    *bom = 3;
    return Unit::Utf8;
  }
  if (at(0) == 0xFF && at(1) == 0xFE) {
    *bom = 2;
    return Unit::Utf16LE;
  }
  if (at(0) == 0xFE && at(1) == 0xFF) {
    *bom = 2;
    return Unit::Utf16BE;
  }
  // Without a mark, the position of the zero byte tells the order: '<' is 3C 00 in little endian
  // and 00 3C in big endian.
  if (at(0) != 0 && at(1) == 0)
    return Unit::Utf16LE;
  if (at(0) == 0 && at(1) != 0)
    return Unit::Utf16BE;
  return Unit::Utf8;
}

// The text as UTF-8 for messages (source lines); the declared encoding is not honoured here.
std::string ToUtf8ForMessages(std::string_view b)
{
  std::size_t bom;
  Unit unit = DetectUnit(b, &bom);
  if (unit == Unit::Utf8)
    return std::string(b.substr(bom));
  // A trailing odd byte is dropped; an unpaired surrogate becomes U+FFFD.
  std::u16string units((b.size() - bom) / 2, u'\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    auto first = static_cast<unsigned char>(b[bom + 2 * k]),
         second = static_cast<unsigned char>(b[bom + 2 * k + 1]);
    units[k] = static_cast<char16_t>(unit == Unit::Utf16LE ? (second << 8 | first) : (first << 8 | second));
  }
  return platform::ToUtf8(platform::FromUtf16(units));
}

// The content of the XML declaration ("version=... encoding=..."), or false when there is none.
bool DeclarationOf(std::string_view utf8, std::string* data)
{
  // The white space after "<?xml" is required so that a target such as "<?xml-stylesheet" is not
  // taken for the declaration. It also keeps "?>" from being found before index 6, so end - 6
  // cannot wrap around.
  if (utf8.size() < 6 || utf8.compare(0, 5, "<?xml") != 0 || !std::strchr(" \t\r\n", utf8[5]))
    return false;
  std::size_t end = utf8.find("?>");
  if (end == std::string_view::npos)
    return false;
  std::string d(utf8.substr(6, end - 6));
  while (!d.empty() && std::strchr(" \t\r\n", d.front()))
    d.erase(d.begin());
  while (!d.empty() && std::strchr(" \t\r\n", d.back()))
    d.pop_back();
  *data = d;
  return true;
}

void Fill(ParseFailure* f, std::string_view text, const std::string& message, int line, int column)
{
  f->code = static_cast<LONG>(0xC00CE558u);
  f->reason = FromUtf8(message);
  f->line = line;
  f->linepos = column;
  std::size_t start = 0;
  for (int l = 1; l < line && start != std::string_view::npos; ++l) {
    start = text.find('\n', start);
    if (start != std::string_view::npos)
      ++start;
  }
  if (line > 0 && start != std::string_view::npos) {
    std::size_t end = text.find('\n', start);
    std::string src(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!src.empty() && src.back() == '\r')
      src.pop_back();
    f->srcText = FromUtf8(src);
    f->filepos = static_cast<LONG>(FromUtf8(text.substr(0, start)).size()) + std::max(column - 1, 0);
  }
}

// ---- post-processing of the parsed tree ----

bool PreservesSpace(xmlNodePtr n)
{
  // The nearest xml:space on the way up decides, so xml:space="default" on an inner element
  // cancels a "preserve" further out.
  for (; n && n->type == XML_ELEMENT_NODE; n = n->parent) {
    xmlChar* v = xmlGetNsProp(n, BAD_CAST "space", XML_XML_NAMESPACE);
    if (v) {
      bool preserve = xmlStrEqual(v, BAD_CAST "preserve");
      // xmlGetNsProp returns a copy that its caller has to free.
      xmlFree(v);
      return preserve;
    }
  }
  return false;
}

bool IsBlank(const xmlChar* s)
{
  // Null and empty content both count as blank.
  for (; s && *s; ++s)
    if (!std::strchr(" \t\r\n", *s))
      return false;
  return true;
}

// Tests plain text nodes only: a CDATA section that holds just spaces has another node type and
// stays.
void DropBlankText(xmlNodePtr parent)
{
  for (xmlNodePtr c = parent->children; c;) {
    xmlNodePtr next = c->next;
    if (c->type == XML_TEXT_NODE && IsBlank(c->content) && !PreservesSpace(parent)) {
      xmlUnlinkNode(c);
      xmlFreeNode(c);
    } else if (c->type == XML_ELEMENT_NODE) {
      DropBlankText(c);
    }
    c = next;
  }
}

// Replaces references to internal entities by copies of their content, within a budget.
class EntityExpander {
public:
  explicit EntityExpander(xmlDocPtr doc) : doc_(doc) {}

  // `context` is the element, attribute or document whose content the children of `parent`
  // are: `parent` itself, or for the holder of an expansion the node the reference stood in.
  bool ExpandChildren(xmlNodePtr parent, int depth, xmlNodePtr context)
  {
    // Ends entities that refer to themselves, directly or in a circle: each nested expansion adds
    // one to `depth`, and the walk gives up at 41.
    if (depth > 40)
      return false;
    for (xmlNodePtr c = parent->children; c;) {
      // ExpandReference frees `c`, so its successor is read first. The copies are linked in before
      // the reference and were already expanded in their holder, so this walk need not meet them.
      xmlNodePtr next = c->next;
      if (c->type == XML_ENTITY_REF_NODE) {
        if (!ExpandReference(c, depth, context))
          return false;
      } else if (c->type == XML_ELEMENT_NODE) {
        // Attributes are not among an element's children and need their own walk. The casts work
        // because libxml2's attribute, document and node structures begin with the same fields,
        // `children` among them.
        for (xmlAttrPtr a = c->properties; a; a = a->next)
          if (!ExpandChildren(reinterpret_cast<xmlNodePtr>(a), depth, reinterpret_cast<xmlNodePtr>(a)))
            return false;
        if (!ExpandChildren(c, depth, c))
          return false;
      } else if (c->content && depth > 0) {
        // Text that an expansion brought in; the document's own text is bounded by its size.
        used_ += static_cast<std::size_t>(xmlStrlen(c->content));
      }
      c = next;
    }
    return used_ <= kEntityExpansionLimit;
  }

private:
  bool ExpandReference(xmlNodePtr ref, int depth, xmlNodePtr context)
  {
    xmlEntityPtr ent = xmlGetDocEntity(doc_, ref->name);
    xmlNodePtr parent = ref->parent;
    if (!ent || ent->etype != XML_INTERNAL_GENERAL_ENTITY) {
      // Undeclared or external: nothing is read; the reference stays as a leaf.
      return true;
    }
    std::size_t length = ent->content ? static_cast<std::size_t>(xmlStrlen(ent->content)) : 0;
    // Charged before the content is parsed, so an entity that breaks the budget is refused without
    // building its nodes. The total is never lowered, so many small references add up too.
    used_ += length;
    if (used_ > kEntityExpansionLimit)
      return false;
    xmlNodePtr expansion = nullptr;
    // Content with '<' or '&' has to be parsed; other content becomes a text node as it is.
    // "<b>x</b>" takes the first way, "abc" the second.
    if (ent->content && (std::strchr(reinterpret_cast<const char*>(ent->content), '<') ||
                         std::strchr(reinterpret_cast<const char*>(ent->content), '&'))) {
      if (context->type == XML_ATTRIBUTE_NODE) {
        // Character and predefined references decoded, further entity references kept as nodes.
        expansion = xmlStringGetNodeList(doc_, ent->content);
      } else if (xmlParseInNodeContext(
                     context, reinterpret_cast<const char*>(ent->content), static_cast<int>(length),
                     XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING,
                     &expansion) != XML_ERR_OK) {
        if (expansion)
          xmlFreeNodeList(expansion);
        return false;
      }
    } else {
      expansion = xmlNewDocText(doc_, ent->content ? ent->content : BAD_CAST "");
    }
    // Link the expansion in place of the reference, then expand what it holds.
    xmlNodePtr holder = xmlNewDocFragment(doc_);
    // xmlAddChild wants a node without old links, and it may merge a text node into the one before
    // and free it; hence the saved `next` and the cleared pointers.
    for (xmlNodePtr e = expansion; e;) {
      xmlNodePtr next = e->next;
      e->prev = e->next = nullptr;
      e->parent = nullptr;
      xmlAddChild(holder, e);
      e = next;
    }
    // A reference inside the expansion is parsed where this one stood: the holder is no
    // context libxml2 parses in.
    if (!ExpandChildren(holder, depth + 1, context)) {
      // Frees the copies linked into the holder as well. The reference is still in the tree, which
      // ParseXml then discards.
      xmlFreeNode(holder);
      return false;
    }
    // Moves the copies one by one to just before the reference, which keeps their order: "a", ref,
    // "b" becomes "a", copy, ref, "b". `last` of the parent needs no change here because the
    // reference still follows them.
    while (xmlNodePtr e = holder->children) {
      xmlUnlinkNode(e);
      e->parent = parent;
      e->doc = doc_;
      e->next = ref;
      e->prev = ref->prev;
      if (ref->prev)
        ref->prev->next = e;
      else
        parent->children = e;
      ref->prev = e;
    }
    xmlFreeNode(holder);
    // The reference was the anchor for the insertions, so it goes last. Unlinking it also corrects
    // the parent's `last` when it was the final child.
    xmlUnlinkNode(ref);
    xmlFreeNode(ref);
    return true;
  }

  xmlDocPtr doc_;
  std::size_t used_ = 0;
};

// Joins adjacent text nodes (those an expansion left side by side).
void MergeText(xmlNodePtr parent)
{
  for (xmlNodePtr c = parent->children; c;) {
    xmlNodePtr next = c->next;
    if (c->type == XML_TEXT_NODE && next && next->type == XML_TEXT_NODE) {
      xmlNodeAddContent(c, next->content);
      xmlUnlinkNode(next);
      xmlFreeNode(next);
      // `c` stays where it is and is compared with its new neighbour: "a", "b", "c" become "ab"
      // and then "abc".
      continue;
    }
    if (c->type == XML_ELEMENT_NODE) {
      for (xmlAttrPtr a = c->properties; a; a = a->next)
        MergeText(reinterpret_cast<xmlNodePtr>(a));
      MergeText(c);
    }
    c = next;
  }
}

void PrependDeclaration(xmlDocPtr doc, const std::string& data)
{
  // The parser makes no node for the declaration, so one is linked in by hand as the first child.
  // `last` changes only for a document without children.
  xmlNodePtr pi = xmlNewDocPI(doc, BAD_CAST "xml", BAD_CAST data.c_str());
  pi->parent = reinterpret_cast<xmlNodePtr>(doc);
  pi->next = doc->children;
  if (doc->children)
    doc->children->prev = pi;
  else
    doc->last = pi;
  doc->children = pi;
}

} // namespace

// A returned tree belongs to the caller, who frees it with xmlFreeDoc. The failure paths free it
// here and fill in `failure`.
xmlDocPtr ParseXml(std::string_view bytes, bool fromString, const ParseOptions& options,
                   ParseFailure* failure)
{
  // The text as UTF-8, for the messages and the declaration: made only when it is not the bytes
  // themselves.
  std::size_t bom = 0;
  const bool utf8 = fromString || DetectUnit(bytes, &bom) == Unit::Utf8;
  const std::string converted = utf8 ? std::string() : ToUtf8ForMessages(bytes);
  // This may be a view into `converted`, which therefore has to live as long as the messages are
  // built.
  const std::string_view text = utf8 ? bytes.substr(fromString ? 0 : bom) : std::string_view(converted);
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    failure->code = static_cast<LONG>(E_OUTOFMEMORY);
    failure->reason = L"Out of memory.";
    return nullptr;
  }
  ErrorSink sink;
  ctxt->_private = &sink;
  ctxt->sax->serror = &OnParseError;
  int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (!options.sharedNames)
    flags |= XML_PARSE_NODICT;
  if (fromString)
    flags |= XML_PARSE_IGNORE_ENC;
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                    fromString ? "UTF-8" : nullptr, flags);
  // Read before the context is freed; the document does not need the context afterwards.
  bool wellFormed = ctxt->wellFormed != 0;
  xmlFreeParserCtxt(ctxt);
  // The sink is checked as well because libxml2 leaves wellFormed set for some errors, such as an
  // undeclared namespace prefix.
  if (!doc || !wellFormed || sink.have) {
    if (doc)
      xmlFreeDoc(doc);
    Fill(failure, text, sink.have ? sink.message : "The document is not well-formed.", sink.line,
         sink.column);
    return nullptr;
  }
  if (!xmlDocGetRootElement(doc)) {
    xmlFreeDoc(doc);
    Fill(failure, text, "XML document must have a top level element.", 0, 0);
    return nullptr;
  }
  if (options.prohibitDtd && (doc->intSubset || doc->extSubset)) {
    xmlFreeDoc(doc);
    std::size_t at = text.find("<!DOCTYPE");
    int line = 1;
    for (std::size_t i = 0; at != std::string_view::npos && i < at; ++i)
      line += text[i] == '\n';
    Fill(failure, text, "DTD is prohibited.", line, 1);
    return nullptr;
  }
  EntityExpander expander(doc);
  if (!expander.ExpandChildren(reinterpret_cast<xmlNodePtr>(doc), 0, reinterpret_cast<xmlNodePtr>(doc))) {
    xmlFreeDoc(doc);
    Fill(failure, text, "Entity expansion exceeds the limit of this parser; the document is refused.", 0, 0);
    return nullptr;
  }
  // Joining has to come before dropping blanks. With an entity holding one space between "a" and
  // "b", the pieces are "a", " " and "b"; dropping first would lose the space and leave "ab".
  MergeText(reinterpret_cast<xmlNodePtr>(doc));
  if (!options.preserveWhiteSpace)
    DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
  std::string declaration;
  if (DeclarationOf(text, &declaration))
    PrependDeclaration(doc, declaration);
  return doc;
}

} // namespace platform::xml
