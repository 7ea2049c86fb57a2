/*
 * Implements ISAXXMLReader over libxml2, turning the parser's callbacks into calls on a content
 * handler and an error handler. Reader passes a string or an open file to Run, which sets up a
 * libxml2 context, feeds it and turns the outcome into an HRESULT. The callbacks share one
 * ParseRun, reached through the context, which carries the handlers, the open namespace prefixes,
 * the name caches and the outcome. A failing handler, a fatal error or an exceeded entity budget
 * marks the run, and RunOf then withholds it from later events. Handlers must be set before a
 * parse starts, because Run picks them up once at the beginning.
 */
#include "platform/xml/SaxReader.h"

#include "platform/base/Path.h"
#include "platform/xml/DomTree.h"
#include "platform/xml/XmlParse.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/dict.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <istream>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::xml {
namespace {

using MSXML2::ISAXAttributes;
using MSXML2::ISAXLocator;

// Bytes handed to the push parser at a time when a file is parsed.
constexpr std::size_t kChunkBytes = 64 * 1024;

std::wstring Wide(const xmlChar* s)
{
  return FromUtf8(s);
}

// Decodes UTF-8 into `out`, reusing its storage: plain ASCII (nearly all of a large document)
// is widened byte by byte, anything else goes through the full decoder.
void AssignWide(std::wstring& out, const xmlChar* s, std::size_t length)
{
  // libxml2 passes null for a missing prefix or namespace URI; the text then becomes empty.
  if (!s) {
    out.clear();
    return;
  }
  // This size fits ASCII, where one byte gives one character. For "ab" plus a two-byte character,
  // 4 bytes in all, the loop writes two characters, meets the lead byte at index 2 and replaces
  // the whole text with the decoder's result.
  out.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    if (s[i] >= 0x80) {
      out = FromUtf8(std::string_view(reinterpret_cast<const char*>(s), length));
      return;
    }
    out[i] = static_cast<wchar_t>(s[i]);
  }
}

void AssignWide(std::wstring& out, const xmlChar* s)
{
  AssignWide(out, s, s ? std::strlen(reinterpret_cast<const char*>(s)) : 0);
}

// Attribute values reach the reader with '&' kept as "&#38;" and references to internal
// entities as they were written (the parser replaces no entity); both are decoded here, the
// entities through the reader's look-up and its expansion budget. Everything else is already
// decoded.
void AssignAttributeText(std::wstring& out, void* ctx, const xmlChar* value, const xmlChar* end)
{
  // The value is a slice that ends at `end`, not at a null byte, so the length has to come from
  // the two pointers.
  const auto length = static_cast<std::size_t>(end - value);
  std::string_view s(reinterpret_cast<const char*>(value), length);
  if (s.find('&') == std::string_view::npos) {
    AssignWide(out, value, length);
    return;
  }
  // libxml2 looks entities up through the context's getEntity callback, which is OnGetEntity, so
  // this call can mark the run as failed; OnStartElement checks for that after its attribute loop.
  // A value held as "a&#38;b" comes out as "a&b". The result is allocated by libxml2 and has to go
  // back through xmlFree.
  xmlChar* decoded = xmlStringLenDecodeEntities(static_cast<xmlParserCtxtPtr>(ctx), value,
                                                static_cast<int>(length), XML_SUBSTITUTE_REF, 0, 0, 0);
  out = FromUtf8(decoded);
  xmlFree(decoded);
}

// Tells handlers where the parse stands. A fixed position of 0 or more wins, then the position of
// the live context, then 0 when there is no context. OnError fixes the position for the length of
// one report. Run clears ctxt before it frees the context, so a handler that kept a reference
// reads 0 instead of freed memory.
class Locator final : public platform::com::ComObject<Locator, ISAXLocator> {
public:
  xmlParserCtxtPtr ctxt = nullptr;
  int fixedLine = -1;
  int fixedColumn = -1;
  std::wstring systemId;

  HRESULT raw_getColumnNumber(int* column) override
  {
    if (!column)
      return E_POINTER;
    *column = fixedColumn >= 0 ? fixedColumn : ctxt ? xmlSAX2GetColumnNumber(ctxt) : 0;
    return S_OK;
  }
  HRESULT raw_getLineNumber(int* line) override
  {
    if (!line)
      return E_POINTER;
    *line = fixedLine >= 0 ? fixedLine : ctxt ? xmlSAX2GetLineNumber(ctxt) : 0;
    return S_OK;
  }
  HRESULT raw_getPublicId(const wchar_t** id) override
  {
    // No public identifier is tracked, so callers must accept a null id together with S_OK.
    if (!id)
      return E_POINTER;
    *id = nullptr;
    return S_OK;
  }
  HRESULT raw_getSystemId(const wchar_t** id) override
  {
    if (!id)
      return E_POINTER;
    *id = systemId.c_str();
    return S_OK;
  }
};

struct Attribute {
  std::wstring uri, local, qname, value;
};

// The attribute list handed to raw_startElement. One object serves the whole parse and
// OnStartElement overwrites its records for the next element, so a handler must copy the strings
// it wants to keep.
class Attributes final : public platform::com::ComObject<Attributes, ISAXAttributes> {
public:
  std::vector<Attribute> items;

  HRESULT raw_getLength(int* length) override
  {
    if (!length)
      return E_POINTER;
    *length = static_cast<int>(items.size());
    return S_OK;
  }
  HRESULT raw_getURI(int i, const wchar_t** s, int* n) override { return Field(i, &Attribute::uri, s, n); }
  HRESULT raw_getLocalName(int i, const wchar_t** s, int* n) override
  {
    return Field(i, &Attribute::local, s, n);
  }
  HRESULT raw_getQName(int i, const wchar_t** s, int* n) override
  {
    return Field(i, &Attribute::qname, s, n);
  }
  HRESULT raw_getName(int i, const wchar_t** uri, int* uriLength, const wchar_t** local, int* localLength,
                      const wchar_t** qname, int* qnameLength) override
  {
    HRESULT hr = Field(i, &Attribute::uri, uri, uriLength);
    if (SUCCEEDED(hr))
      hr = Field(i, &Attribute::local, local, localLength);
    if (SUCCEEDED(hr))
      hr = Field(i, &Attribute::qname, qname, qnameLength);
    return hr;
  }
  HRESULT raw_getIndexFromName(const wchar_t* uri, int uriLength, const wchar_t* local, int localLength,
                               int* index) override
  {
    // A miss stores -1 in `index` and returns E_INVALIDARG, which the by-name getters pass on
    // without touching their own outputs.
    if (!index)
      return E_POINTER;
    *index = Find([&](const Attribute& a) {
      return a.uri == View(uri, uriLength) && a.local == View(local, localLength);
    });
    return *index >= 0 ? S_OK : E_INVALIDARG;
  }
  HRESULT raw_getIndexFromQName(const wchar_t* qname, int qnameLength, int* index) override
  {
    if (!index)
      return E_POINTER;
    *index = Find([&](const Attribute& a) { return a.qname == View(qname, qnameLength); });
    return *index >= 0 ? S_OK : E_INVALIDARG;
  }
  HRESULT raw_getType(int i, const wchar_t** type, int* length) override
  {
    // Declared attribute types are not kept, so a valid index gets CDATA whatever the document
    // type says.
    if (i < 0 || static_cast<std::size_t>(i) >= items.size())
      return E_INVALIDARG;
    return CData(type, length);
  }
  HRESULT raw_getTypeFromName(const wchar_t* uri, int uriLength, const wchar_t* local, int localLength,
                              const wchar_t** type, int* length) override
  {
    int i = -1;
    HRESULT hr = raw_getIndexFromName(uri, uriLength, local, localLength, &i);
    return FAILED(hr) ? hr : CData(type, length);
  }
  HRESULT raw_getTypeFromQName(const wchar_t* qname, int qnameLength, const wchar_t** type,
                               int* length) override
  {
    int i = -1;
    HRESULT hr = raw_getIndexFromQName(qname, qnameLength, &i);
    return FAILED(hr) ? hr : CData(type, length);
  }
  HRESULT raw_getValue(int i, const wchar_t** s, int* n) override
  {
    return Field(i, &Attribute::value, s, n);
  }
  HRESULT raw_getValueFromName(const wchar_t* uri, int uriLength, const wchar_t* local, int localLength,
                               const wchar_t** value, int* length) override
  {
    int i = -1;
    HRESULT hr = raw_getIndexFromName(uri, uriLength, local, localLength, &i);
    return FAILED(hr) ? hr : raw_getValue(i, value, length);
  }
  HRESULT raw_getValueFromQName(const wchar_t* qname, int qnameLength, const wchar_t** value,
                                int* length) override
  {
    int i = -1;
    HRESULT hr = raw_getIndexFromQName(qname, qnameLength, &i);
    return FAILED(hr) ? hr : raw_getValue(i, value, length);
  }

private:
  // A negative length means the text is null-terminated. A null pointer counts as empty text,
  // which matches the uri of an attribute without a namespace.
  static std::wstring_view View(const wchar_t* s, int length)
  {
    if (!s)
      return {};
    return length < 0 ? std::wstring_view(s) : std::wstring_view(s, static_cast<std::size_t>(length));
  }
  template <class Pred> int Find(Pred pred) const
  {
    for (std::size_t i = 0; i < items.size(); ++i)
      if (pred(items[i]))
        return static_cast<int>(i);
    return -1;
  }
  // Common path of the string getters: the member pointer picks the text to return. The string
  // stays owned by the record, so the caller must not free it. With three items, indexes 0 to 2
  // are accepted, while -1 and 3 give E_INVALIDARG.
  HRESULT Field(int i, std::wstring Attribute::*field, const wchar_t** s, int* n)
  {
    if (!s || !n)
      return E_POINTER;
    if (i < 0 || static_cast<std::size_t>(i) >= items.size())
      return E_INVALIDARG;
    const std::wstring& v = items[static_cast<std::size_t>(i)].*field;
    *s = v.c_str();
    *n = static_cast<int>(v.size());
    return S_OK;
  }
  static HRESULT CData(const wchar_t** type, int* length)
  {
    if (!type || !length)
      return E_POINTER;
    *type = L"CDATA";
    *length = 5;
    return S_OK;
  }
};

// State of one parse, reached from the libxml2 callbacks through the context's _private.
struct ParseRun {
  xmlParserCtxtPtr ctxt = nullptr;
  // Both handlers are borrowed from the reader and may be null; their events are then dropped, but
  // the document is still parsed and judged.
  MSXML2::ISAXContentHandler* content = nullptr;
  MSXML2::ISAXErrorHandler* errors = nullptr;
  // Run creates the locator and the attribute list and gives up its reference to each at the end.
  Locator* locator = nullptr;
  Attributes* attributes = nullptr;
  // The prefixes each open element declared: their count per element, the prefixes in order.
  std::vector<std::size_t> prefixCounts;
  std::vector<std::wstring> prefixes;
  // The failure of a handler or of the entity budget. Run returns it in preference to the general
  // "not well-formed" code.
  HRESULT result = S_OK;
  bool malformed = false;
  std::size_t expanded = 0;

  // Names the parser keeps in its dictionary stay at one address for the whole parse, so each is
  // decoded once: a large document repeats a handful of element and attribute names millions of
  // times.
  std::unordered_map<const xmlChar*, std::wstring> names;
  // The standard library has no hash for std::pair. The factor 31 makes the order of the two
  // addresses count.
  struct PairHash {
    std::size_t operator()(const std::pair<const xmlChar*, const xmlChar*>& p) const
    {
      return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
    }
  };
  // Finished "prefix:local" texts, keyed by the two dictionary addresses, so a hit compares
  // pointers and builds no string.
  std::unordered_map<std::pair<const xmlChar*, const xmlChar*>, std::wstring, PairHash> qualified;
  // Buffers reused from event to event: names outside the dictionary and character data.
  std::wstring local, uri, qname, text;

  bool Interned(const xmlChar* s) const { return s && ctxt && ctxt->dict && xmlDictOwns(ctxt->dict, s) == 1; }

  // A name as wide text: from the cache when the dictionary holds it, else decoded into `scratch`.
  const std::wstring& Name(const xmlChar* s, std::wstring& scratch)
  {
    // A name met before is in the cache: no address outside the dictionary can equal one of its
    // names while the parse runs.
    if (const auto known = names.find(s); known != names.end())
      return known->second;
    // Memory outside the dictionary can be reused for another name, so its address must not become
    // a key. Null lands here too and gives empty text. The result lives in `scratch` until that
    // buffer is used again, whereas a cached reference stays valid for the parse, since
    // unordered_map does not move its elements when it grows.
    if (!Interned(s)) {
      AssignWide(scratch, s);
      return scratch;
    }
    auto [at, added] = names.try_emplace(s);
    if (added)
      AssignWide(at->second, s);
    return at->second;
  }
  // "prefix:local", or the local name alone without a prefix.
  const std::wstring& QualifiedName(const xmlChar* prefix, const xmlChar* localName, const std::wstring& local,
                                    std::wstring& scratch)
  {
    if (!prefix)
      return local;
    // Both parts must be in the dictionary, or the pair of addresses would not identify the name.
    if (!Interned(prefix) || !Interned(localName)) {
      std::wstring p;
      AssignWide(p, prefix);
      scratch = p + L":" + local;
      return scratch;
    }
    // `local` has to be the wide form of localName: the key is made of addresses, but the stored
    // text is built from `local`.
    auto [at, added] = qualified.try_emplace(std::make_pair(prefix, localName));
    if (added) {
      std::wstring p;
      AssignWide(p, prefix);
      at->second = p + L":" + local;
    }
    return at->second;
  }
};

// Entry check of the event callbacks. _private is null until Run links the run to the context, so
// a callback during set-up finds no run and does nothing.
ParseRun* RunOf(void* ctx)
{
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* run = ctxt ? static_cast<ParseRun*>(ctxt->_private) : nullptr;
  // After a fatal error or a failed handler no further event is delivered.
  return run && SUCCEEDED(run->result) && !run->malformed ? run : nullptr;
}

// Ends the parse with `hr`; the recorded result makes RunOf refuse events that still arrive.
// libxml2 may parse entity content in a further context that shares _private, so `ctx` can differ
// from the main context, and then both have to be stopped.
void Stop(ParseRun* run, void* ctx, HRESULT hr)
{
  run->result = hr;
  xmlStopParser(run->ctxt);
  if (ctx != run->ctxt)
    xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

void Check(ParseRun* run, void* ctx, HRESULT hr)
{
  // Success codes other than S_OK, such as S_FALSE, let the parse go on.
  if (FAILED(hr))
    Stop(run, ctx, hr);
}

void OnStartDocument(void* ctx)
{
  // Runs with or without a content handler, because libxml2's own declaration callbacks store into
  // the document created here. Run frees that document.
  xmlSAX2StartDocument(ctx); // keeps the document type's entity declarations
  if (ParseRun* run = RunOf(ctx); run && run->content)
    Check(run, ctx, run->content->raw_startDocument());
}

void OnEndDocument(void* ctx)
{
  // A document that was not well-formed has no end.
  if (ParseRun* run = RunOf(ctx); run && run->content && !run->malformed)
    Check(run, ctx, run->content->raw_endDocument());
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int,
                    const xmlChar** attrs)
{
  ParseRun* run = RunOf(ctx);
  if (!run || !run->content)
    return;
  // A count is pushed even for an element that declares nothing, since OnEndElement pops one per
  // element. With an outer element declaring p and q and an inner one declaring none, the counts
  // are 2, 0 and the prefixes p, q; closing the inner one removes nothing, closing the outer one
  // removes both.
  run->prefixCounts.push_back(0);
  // Mappings are announced before the element that declares them, so the handler knows them when
  // raw_startElement arrives. The array holds prefix and URI in turn, pair i at 2i and 2i + 1.
  for (int i = 0; i < nbNamespaces; ++i) {
    std::wstring p = Wide(namespaces[2 * i]), u = Wide(namespaces[2 * i + 1]);
    run->prefixes.push_back(p);
    ++run->prefixCounts.back();
    HRESULT hr = run->content->raw_startPrefixMapping(p.c_str(), static_cast<int>(p.size()), u.c_str(),
                                                      static_cast<int>(u.size()));
    if (FAILED(hr))
      return Stop(run, ctx, hr);
  }
  // The attribute records are kept from element to element, so their texts reuse their storage.
  std::vector<Attribute>& items = run->attributes->items;
  items.resize(static_cast<std::size_t>(std::max(nbAttributes, 0)));
  for (int i = 0; i < nbAttributes; ++i) {
    const xmlChar** a = attrs + 5 * i; // localname, prefix, URI, value, end
    Attribute& attribute = items[static_cast<std::size_t>(i)];
    // The names are copied into the record at once, because the next attribute may use the same
    // scratch buffers.
    attribute.local = run->Name(a[0], run->local);
    attribute.qname = run->QualifiedName(a[1], a[0], attribute.local, run->qname);
    attribute.uri = run->Name(a[2], run->uri);
    AssignAttributeText(attribute.value, ctx, a[3], a[4]);
  }
  // An expansion that broke the budget or was malformed ends the parse before the element.
  if (FAILED(run->result) || run->malformed)
    return;
  // The three references are in use together until the call below, so each name needs a scratch
  // buffer of its own.
  const std::wstring& local = run->Name(localname, run->local);
  const std::wstring& u = run->Name(uri, run->uri);
  const std::wstring& qname = run->QualifiedName(prefix, localname, local, run->qname);
  Check(run, ctx,
        run->content->raw_startElement(u.c_str(), static_cast<int>(u.size()), local.c_str(),
                                       static_cast<int>(local.size()), qname.c_str(),
                                       static_cast<int>(qname.size()), run->attributes));
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
  ParseRun* run = RunOf(ctx);
  if (!run || !run->content)
    return;
  const std::wstring& local = run->Name(localname, run->local);
  const std::wstring& u = run->Name(uri, run->uri);
  const std::wstring& qname = run->QualifiedName(prefix, localname, local, run->qname);
  // The element ends before its prefix mappings do, mirroring the order in OnStartElement.
  HRESULT hr = run->content->raw_endElement(u.c_str(), static_cast<int>(u.size()), local.c_str(),
                                            static_cast<int>(local.size()), qname.c_str(),
                                            static_cast<int>(qname.size()));
  if (FAILED(hr))
    return Stop(run, ctx, hr);
  if (!run->prefixCounts.empty()) {
    const std::size_t count = run->prefixCounts.back();
    run->prefixCounts.pop_back();
    // The last `count` entries belong to this element. With 5 prefixes open and a count of 2,
    // `first` is 3, so entries 3 and 4 are ended in the order they were declared and then dropped.
    const std::size_t first = run->prefixes.size() - count;
    for (std::size_t i = first; i < run->prefixes.size(); ++i) {
      const std::wstring& p = run->prefixes[i];
      hr = run->content->raw_endPrefixMapping(p.c_str(), static_cast<int>(p.size()));
      if (FAILED(hr))
        return Stop(run, ctx, hr);
    }
    run->prefixes.resize(first);
  }
}

// Serves plain text, ignorable whitespace and CDATA sections alike, so a handler cannot tell them
// apart. `chars` is not null-terminated, and the handler receives a pointer into a buffer that the
// next text event overwrites.
void OnCharacters(void* ctx, const xmlChar* chars, int length)
{
  ParseRun* run = RunOf(ctx);
  if (!run || !run->content)
    return;
  AssignWide(run->text, chars, static_cast<std::size_t>(std::max(length, 0)));
  Check(run, ctx, run->content->raw_characters(run->text.c_str(), static_cast<int>(run->text.size())));
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
{
  ParseRun* run = RunOf(ctx);
  if (!run || !run->content)
    return;
  std::wstring t = Wide(target), d = Wide(data);
  Check(run, ctx,
        run->content->raw_processingInstruction(t.c_str(), static_cast<int>(t.size()), d.c_str(),
                                                static_cast<int>(d.size())));
}

// Reached for entity references in text, since Run does not ask libxml2 to substitute them; the
// handler gets the entity's name instead of its content.
void OnReference(void* ctx, const xmlChar* name)
{
  ParseRun* run = RunOf(ctx);
  if (!run || !run->content)
    return;
  std::wstring n = Wide(name);
  Check(run, ctx, run->content->raw_skippedEntity(n.c_str(), static_cast<int>(n.size())));
}

// Entity look-up with an expansion budget: internal entities count against it, so an entity
// bomb stops the parse instead of expanding.
xmlEntityPtr OnGetEntity(void* ctx, const xmlChar* name)
{
  // The standard look-up comes first. Predefined entities such as "&lt;" and external ones are
  // returned without being counted.
  xmlEntityPtr ent = xmlSAX2GetEntity(ctx, name);
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* run = ctxt ? static_cast<ParseRun*>(ctxt->_private) : nullptr;
  if (!ent || !run || ent->etype != XML_INTERNAL_GENERAL_ENTITY)
    return ent;
  // A look-up costs the entity's length in bytes plus one, so a 9-byte entity used 100 times adds
  // 1000, and an empty one still costs 1. The sum runs over the whole parse.
  run->expanded += ent->content ? static_cast<std::size_t>(xmlStrlen(ent->content)) + 1 : 1;
  if (run->expanded > kEntityExpansionLimit) {
    // A failed result means that the refusal was already reported or that a handler ended the
    // parse, so the limit is not reported again.
    if (SUCCEEDED(run->result)) {
      run->malformed = true;
      if (run->errors) {
        std::wstring m = L"Entity expansion exceeds the limit of this parser; the document is refused.";
        run->errors->raw_fatalError(run->locator, m.c_str(), MSXML2::XML_E_PARSEERROR);
      }
      Stop(run, ctx, MSXML2::XML_E_PARSEERROR);
    }
    // libxml2 takes null as an unknown entity, so there is no text left to expand.
    return nullptr;
  }
  return ent;
}

xmlParserInputPtr OnResolveEntity(void*, const xmlChar*, const xmlChar*)
{
  return nullptr; // nothing outside the document is ever read
}

void OnError(void* ctx, xmlErrorPtr error)
{
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* run = ctxt ? static_cast<ParseRun*>(ctxt->_private) : nullptr;
  // Once the run has failed, follow-up errors from libxml2 are dropped.
  if (!run || !error || FAILED(run->result) || run->malformed)
    return;
  std::string message = error->message ? error->message : "XML parse error";
  // libxml2 ends its messages with a newline; "bad name \n" becomes "bad name".
  while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  std::wstring text = FromUtf8(message);
  // The position comes from the error record, where int2 is the column for parser errors, rather
  // than from where the parser stands now. It is reset at the end, or later events would keep
  // reporting this place.
  run->locator->fixedLine = error->line;
  run->locator->fixedColumn = error->int2;
  // Warnings and recoverable errors leave the parse running; a fatal error marks the document
  // malformed. The error handler's return value is ignored, so it cannot stop the parse.
  if (error->level == XML_ERR_WARNING) {
    if (run->errors)
      run->errors->raw_ignorableWarning(run->locator, text.c_str(), MSXML2::XML_E_PARSEERROR);
  } else {
    run->malformed = error->level == XML_ERR_FATAL || run->malformed;
    if (run->errors) {
      if (error->level == XML_ERR_FATAL)
        run->errors->raw_fatalError(run->locator, text.c_str(), MSXML2::XML_E_PARSEERROR);
      else
        run->errors->raw_error(run->locator, text.c_str(), MSXML2::XML_E_PARSEERROR);
    }
  }
  run->locator->fixedLine = run->locator->fixedColumn = -1;
}

class Reader final : public platform::com::ComObject<Reader, MSXML2::ISAXXMLReader> {
public:
  HRESULT raw_getFeature(const wchar_t* name, VARIANT_BOOL* value) override
  {
    if (!name || !value)
      return E_POINTER;
    auto it = features_.find(name);
    if (it == features_.end())
      return E_INVALIDARG;
    *value = it->second ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT raw_putFeature(const wchar_t* name, VARIANT_BOOL value) override
  {
    if (!name)
      return E_POINTER;
    auto it = features_.find(name);
    if (it == features_.end())
      return E_INVALIDARG;
    it->second = value != VARIANT_FALSE; // stored; external entities are never read whatever it says
    return S_OK;
  }
  HRESULT raw_getProperty(const wchar_t*, VARIANT* value) override
  {
    // No property is supported, but the output is still initialised, so the caller can clear it
    // after the failure.
    if (value)
      VariantInit(value);
    return E_INVALIDARG;
  }
  HRESULT raw_putProperty(const wchar_t*, VARIANT) override { return E_INVALIDARG; }
  HRESULT raw_getContentHandler(MSXML2::ISAXContentHandler** handler) override
  {
    return Hand(content_.GetInterfacePtr(), handler);
  }
  HRESULT raw_putContentHandler(MSXML2::ISAXContentHandler* handler) override
  {
    content_ = handler;
    return S_OK;
  }
  HRESULT raw_getErrorHandler(MSXML2::ISAXErrorHandler** handler) override
  {
    return Hand(errors_.GetInterfacePtr(), handler);
  }
  HRESULT raw_putErrorHandler(MSXML2::ISAXErrorHandler* handler) override
  {
    errors_ = handler;
    return S_OK;
  }
  HRESULT raw_getBaseURL(const wchar_t** url) override
  {
    // The string stays the reader's own, and the pointer is good until the next raw_putBaseURL.
    if (!url)
      return E_POINTER;
    *url = baseUrl_.c_str();
    return S_OK;
  }
  HRESULT raw_putBaseURL(const wchar_t* url) override
  {
    baseUrl_ = url ? url : L"";
    return S_OK;
  }
  HRESULT raw_parse(VARIANT input) override
  {
    if (input.vt != VT_BSTR)
      return Fail(E_INVALIDARG,
                  L"Only a document held in a string can be parsed here; use parseURL for files.");
    std::string bytes = ToUtf8(input.bstrVal, true);
    return Run(&bytes, nullptr, true, L"");
  }
  HRESULT raw_parseURL(const wchar_t* url) override
  {
    if (!url)
      return E_POINTER;
    std::wstring path = url;
    std::size_t scheme = path.find(L"://");
    if (scheme != std::wstring::npos) {
      if (path.compare(0, scheme, L"file") != 0)
        return Fail(E_ACCESSDENIED, L"Documents are not read from the network.");
      path = path.substr(scheme + 3);
    }
    std::ifstream in(platform::MapPath(path), std::ios::binary);
    if (!in)
      return Fail(static_cast<HRESULT>(0x800C0005u), L"The system cannot locate the resource specified.");
    return Run(nullptr, &in, false, url);
  }

private:
  template <class I> static HRESULT Hand(I* p, I** out)
  {
    // The caller gets a reference of its own and has to release it. A handler that is not set
    // comes back as null with S_OK.
    if (!out)
      return E_POINTER;
    *out = p;
    if (p)
      p->AddRef();
    return S_OK;
  }

  // Parses a document held in memory (`bytes`) or read from a stream in bounded chunks (`in`),
  // so a file of any size is parsed without being held whole: the events, line numbers and errors
  // are the same either way; only character data may arrive in more pieces.
  HRESULT Run(const std::string* bytes, std::istream* in, bool fromString, const std::wstring& url)
  {
    // libxml2 takes the size as an int, so a longer text would not survive the cast below.
    if (bytes && bytes->size() > static_cast<std::size_t>(INT32_MAX))
      return E_INVALIDARG;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof(sax));
    // Fills in libxml2's default callbacks, which go on collecting entity declarations, and marks
    // the table as SAX2; without that mark startElementNs and serror would be passed over. The
    // assignments below must therefore come after it.
    xmlSAXVersion(&sax, 2);
    sax.startDocument = &OnStartDocument;
    sax.endDocument = &OnEndDocument;
    sax.startElementNs = &OnStartElement;
    sax.endElementNs = &OnEndElement;
    sax.characters = &OnCharacters;
    sax.ignorableWhitespace = &OnCharacters;
    sax.cdataBlock = &OnCharacters;
    sax.processingInstruction = &OnProcessingInstruction;
    sax.comment = nullptr;
    sax.reference = &OnReference;
    sax.getEntity = &OnGetEntity;
    sax.resolveEntity = &OnResolveEntity;
    sax.externalSubset = nullptr;
    sax.setDocumentLocator = nullptr;
    sax.serror = &OnError;
    sax.warning = nullptr;
    sax.error = nullptr;
    sax.fatalError = nullptr;
    xmlParserCtxtPtr ctxt = nullptr;
    std::vector<char> chunk;
    if (bytes) {
      // This context comes with a handler table of its own. Copying into the table, instead of
      // replacing the pointer, leaves the context able to free it.
      ctxt = xmlCreateMemoryParserCtxt(bytes->data(), static_cast<int>(bytes->size()));
      if (ctxt)
        std::memcpy(ctxt->sax, &sax, sizeof(sax));
    } else {
      // The first bytes go with the context, which detects the encoding from them.
      chunk.resize(kChunkBytes);
      // With a file shorter than 4 bytes, gcount gives the real length and the stream is left in a
      // failed state, so the chunk loop below is skipped.
      in->read(chunk.data(), 4);
      std::string path = platform::PathToUtf8(url);
      // Without user data libxml2 passes the context itself as `ctx`, which the casts in the
      // callbacks depend on. The bytes are copied, so `chunk` can be reused at once.
      ctxt = xmlCreatePushParserCtxt(&sax, nullptr, chunk.data(), static_cast<int>(in->gcount()), path.c_str());
    }
    if (!ctxt)
      return E_OUTOFMEMORY;
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (fromString) {
      // The string has already been converted to UTF-8, so its XML declaration no longer applies:
      // following one that names UTF-16 would misread the text.
      options |= XML_PARSE_IGNORE_ENC;
      xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
    }
    xmlCtxtUseOptions(ctxt, options);

    // Lives on this stack frame, which is why the context's link to it is cut again before
    // returning.
    ParseRun run;
    run.ctxt = ctxt;
    run.content = content_.GetInterfacePtr();
    run.errors = errors_.GetInterfacePtr();
    run.locator = new Locator;
    run.locator->ctxt = ctxt;
    run.locator->systemId = url;
    run.attributes = new Attributes;
    ctxt->_private = &run;

    HRESULT hr = S_OK;
    if (run.content)
      hr = run.content->raw_putDocumentLocator(run.locator);
    // If the handler refuses the locator, nothing is parsed, and its code is returned after the
    // clean-up.
    if (SUCCEEDED(hr)) {
      if (bytes) {
        xmlParseDocument(ctxt);
      } else {
        // Chunk by chunk until the end of the file, a fatal error or a handler's failure.
        while (*in && SUCCEEDED(run.result) && !run.malformed && !ctxt->disableSAX) {
          // A short last read puts the stream in a failed state but still delivers bytes, so
          // gcount decides whether there is something to parse. A file of 70,000 bytes goes in as
          // 4, then 65,536, then 4,460.
          in->read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
          if (in->gcount() > 0)
            xmlParseChunk(ctxt, chunk.data(), static_cast<int>(in->gcount()), 0);
        }
        // The closing call tells libxml2 that the input is complete, which lets it detect a
        // document that stops short or deliver the end of a good one.
        if (SUCCEEDED(run.result) && !run.malformed)
          xmlParseChunk(ctxt, nullptr, 0, 1);
      }
      if (FAILED(run.result))
        hr = run.result;
      else if (run.malformed || !ctxt->wellFormed)
        hr = Fail(MSXML2::XML_E_PARSEERROR, L"The document is not well-formed.");
    }
    run.locator->ctxt = nullptr;
    run.locator->Release();
    run.attributes->Release();
    ctxt->_private = nullptr;
    // xmlFreeParserCtxt does not free the document built during the parse, so that is done first.
    if (ctxt->myDoc)
      xmlFreeDoc(ctxt->myDoc);
    ctxt->myDoc = nullptr;
    xmlFreeParserCtxt(ctxt);
    return hr;
  }

  MSXML2::ISAXContentHandlerPtr content_;
  MSXML2::ISAXErrorHandlerPtr errors_;
  std::wstring baseUrl_;
  // The closed set of feature names with their starting values: raw_putFeature changes a value but
  // adds no name, and an unknown name gives E_INVALIDARG.
  std::map<std::wstring, bool> features_{
      {L"http://xml.org/sax/features/namespaces", true},
      {L"http://xml.org/sax/features/namespace-prefixes", false},
      {L"http://xml.org/sax/features/external-general-entities", false},
      {L"http://xml.org/sax/features/external-parameter-entities", false},
      {L"prohibit-dtd", false},
      {L"normalize-line-breaks", true},
  };
};

} // namespace

HRESULT SaxReader::Create(REFIID iid, void** object)
{
  // The creation reference is dropped once QueryInterface has run. On success the caller's
  // reference keeps the reader alive; with an unsupported iid none is left and the reader is
  // destroyed.
  auto* reader = new Reader;
  HRESULT hr = reader->QueryInterface(iid, object);
  reader->Release();
  return hr;
}

} // namespace platform::xml
