/*
 * Implements the DOM document object over a libxml2 document: it creates nodes, loads and saves
 * XML, and keeps the per-document settings. The object holds a shared DocTree, and the tree points
 * back to it through owner and doc->_private; Attach moves both links when a load brings a new
 * tree. raw_load and raw_loadXML pass their bytes to Load, which parses them, records the outcome
 * and attaches the result. The create methods check names, build a parentless libxml2 node and
 * finish in NewNode; raw_createNode only routes to them. raw_save serializes, converts to the
 * declared encoding, then writes the file.
 */
#include "platform/xml/DomDocument.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"

#include <fstream>
#include <iconv.h>
#include <iterator>
#include <sstream>

namespace platform::xml {

using MSXML2::IXMLDOMNode;
using platform::com::EqualsNoCase;

namespace {

// A snapshot of one load's outcome. The failure and the path are held by value, so an error object
// a caller keeps does not change when the document loads something else.
class ParseErrorObject final
    : public platform::com::ComObject<ParseErrorObject, MSXML2::IXMLDOMParseError, IDispatch> {
public:
  ParseErrorObject(const ParseFailure& f, std::wstring url) : f_(f), url_(std::move(url)) {}
  HRESULT get_errorCode(LONG* v) override { return Put(v, f_.code); }
  // The path is reported only with a nonzero error code, although url_ holds it after a good load
  // too.
  HRESULT get_url(BSTR* v) override { return ReturnBstr(f_.code ? url_ : L"", v); }
  HRESULT get_reason(BSTR* v) override { return ReturnBstr(f_.reason, v); }
  HRESULT get_srcText(BSTR* v) override { return ReturnBstr(f_.srcText, v); }
  HRESULT get_line(LONG* v) override { return Put(v, f_.line); }
  HRESULT get_linepos(LONG* v) override { return Put(v, f_.linepos); }
  HRESULT get_filepos(LONG* v) override { return Put(v, f_.filepos); }

private:
  static HRESULT Put(LONG* out, LONG value)
  {
    if (!out)
      return E_POINTER;
    *out = value;
    return S_OK;
  }
  ParseFailure f_;
  std::wstring url_;
};

// Writes VARIANT_TRUE (-1) or VARIANT_FALSE (0), the two values COM callers compare against. A
// null pointer gives E_POINTER, which Load and raw_load ignore, so their callers may pass null for
// ok.
HRESULT BoolOut(VARIANT_BOOL* out, bool value)
{
  if (!out)
    return E_POINTER;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Takes the path out of a VARIANT for both load and save. Just a plain VT_BSTR is accepted;
// another type, a by-reference string included, sets *hr to a failure, so callers must test *hr
// and not the returned string.
std::wstring PathOfSource(const VARIANT& source, HRESULT* hr)
{
  *hr = S_OK;
  if (source.vt != VT_BSTR) {
    *hr = Fail(E_INVALIDARG, L"The source must be a file path.");
    return {};
  }
  return std::wstring(platform::com::BstrView(source.bstrVal));
}

bool IsNetworkUrl(const std::wstring& path)
{
  std::size_t colon = path.find(L"://");
  if (colon == std::wstring::npos)
    return false;
  return !EqualsNoCase(path.substr(0, colon), L"file");
}

std::wstring StripFileUrl(const std::wstring& path)
{
  if (path.size() > 7 && EqualsNoCase(path.substr(0, 7), L"file://")) {
    std::wstring rest = path.substr(7);
    // file:///C:/x -> C:/x
    if (rest.size() > 3 && rest[0] == L'/' && rest[2] == L':')
      rest = rest.substr(1);
    return rest;
  }
  return path;
}

// The encoding named by the XML declaration heading the document, if any.
std::string DeclaredEncoding(xmlDocPtr doc)
{
  // The declaration is looked for as a processing instruction named "xml" among the document's
  // direct children. The first one found decides the result, even when it names no encoding.
  for (xmlNodePtr c = doc->children; c; c = c->next) {
    if (c->type != XML_PI_NODE || !xmlStrEqual(c->name, BAD_CAST "xml"))
      continue;
    std::string data = c->content ? reinterpret_cast<const char*>(c->content) : "";
    std::size_t at = data.find("encoding");
    if (at == std::string::npos)
      return {};
    // Either quote character may open the value, and the same one must close it. In version="1.0"
    // encoding="UTF-16" the word is found at 14, the quotes at 23 and 30, so substr(24, 6) gives
    // UTF-16.
    std::size_t q = data.find_first_of("'\"", at);
    if (q == std::string::npos)
      return {};
    std::size_t end = data.find(data[q], q + 1);
    return end == std::string::npos ? std::string() : data.substr(q + 1, end - q - 1);
  }
  return {};
}

// Converts UTF-8 text to the named encoding with iconv. An empty name means UTF-8 and copies the
// text. It returns false for a name iconv does not know or a character it cannot convert; *out is
// written only on success.
bool Encode(const std::string& utf8, const std::string& encoding, std::string* out)
{
  std::string upper;
  for (char ch : encoding)
    upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  if (upper.empty() || upper == "UTF-8" || upper == "UTF8") {
    *out = utf8;
    return true;
  }
  // The byte order is fixed here because iconv's plain "UTF-16" leaves the order and the byte
  // order mark to the library. The mark is added below for these names, but not when the
  // declaration itself says UTF-16LE.
  std::string target = (upper == "UTF-16" || upper == "UCS-2" || upper == "UNICODE") ? "UTF-16LE" : upper;
  iconv_t cd = iconv_open(target.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1))
    return false;
  // Four output bytes for each input byte covers an ASCII character going to a 4-byte encoding,
  // and the extra 16 leaves room for a mark. The conversion is one call, so the buffer must be
  // large enough from the start.
  std::string result(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* o = result.data();
  std::size_t outLeft = result.size();
  std::size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1))
    return false;
  // outLeft is the unused part of the buffer. For a 2-byte "é" the buffer is 24 bytes; UTF-16LE
  // uses 2, outLeft is 22, and the result shrinks to 2.
  result.resize(result.size() - outLeft);
  *out = target == "UTF-16LE" && upper != "UTF-16LE" ? std::string("\xFF\xFE", 2) + result : result;
  return true;
}

// Puts a new element in the namespace `uri`, declared on the element itself for the prefix of
// its name (as the default namespace when it has none), so the name keeps its namespace wherever
// the element goes and in the file it is saved to.
void PutInNamespace(xmlNodePtr element, const std::string& uri)
{
  // The name is copied because xmlNodeSetName below replaces the string that element->name points
  // to. For "a:b" the prefix is "a" and the node is renamed "b"; for "b" the prefix is empty and
  // the name stays.
  const std::string qname = reinterpret_cast<const char*>(element->name);
  const std::size_t colon = qname.find(':');
  const std::string prefix = colon == std::string::npos ? std::string() : qname.substr(0, colon);
  xmlNsPtr ns = xmlNewNs(element, BAD_CAST uri.c_str(), prefix.empty() ? nullptr : BAD_CAST prefix.c_str());
  if (!ns)
    return; // the "xml" prefix, which is declared by XML itself
  // The prefix now lives in the namespace, and libxml2 writes it back in front of the name when
  // saving. Leaving it in the name as well would give "a:a:b".
  xmlSetNs(element, ns);
  if (colon != std::string::npos)
    xmlNodeSetName(element, BAD_CAST qname.substr(colon + 1).c_str());
}

// Puts a new attribute with a prefixed name in the namespace `uri`, kept on the document's spare
// list until the attribute is set on an element, which then declares it. (An attribute without
// a prefix is in no namespace.)
void PutAttributeInNamespace(xmlDocPtr doc, xmlNodePtr attribute, const std::string& uri)
{
  const std::string qname = reinterpret_cast<const char*>(attribute->name);
  const std::size_t colon = qname.find(':');
  // Names without a prefix stay as they are, and so do those with the prefix "xmlns", which are
  // namespace declarations and not ordinary attributes.
  if (colon == std::string::npos || qname.compare(0, colon, "xmlns") == 0)
    return;
  xmlNsPtr ns = SpareNamespace(doc, BAD_CAST uri.c_str(), BAD_CAST qname.substr(0, colon).c_str());
  if (!ns)
    return;
  // The name is shortened only once a namespace has been found, so an early return leaves the full
  // prefixed name in place.
  attribute->ns = ns;
  xmlNodeSetName(attribute, BAD_CAST qname.substr(colon + 1).c_str());
}

} // namespace

DomDocument::DomDocument(int version)
    : DomDocument(std::make_shared<DocTree>(xmlNewDoc(BAD_CAST "1.0")), version)
{
}

// Shows an existing tree. Version 6 and up refuses a DTD and reports XPath as its selection
// language; lower versions allow a DTD and report XSLPattern. The base gets a null node because
// the tree is moved into it first; the body then sets node.
DomDocument::DomDocument(TreeRef t, int version)
    : NodeImpl(std::move(t), nullptr), version_(version), resolveExternals_(false),
      prohibitDtd_(version >= 6), selectionLanguage_(version >= 6 ? L"XPath" : L"XSLPattern")
{
  node = reinterpret_cast<xmlNodePtr>(tree->doc);
  tree->owner = this;
  // _private is a void*, so the pointer is stored as IXMLDOMNode* and must be read back as that
  // same type; another base of this object may have a different address.
  tree->doc->_private = static_cast<IXMLDOMNode*>(this);
}

DomDocument::~DomDocument()
{
  // Both links are raw pointers and hold no reference, so they must go before the object does. The
  // tree can live on through other holders, and a later ForTree then finds no owner and makes a
  // new object. The test leaves the links alone if another object has become owner.
  if (tree && tree->owner == this) {
    tree->owner = nullptr;
    tree->doc->_private = nullptr;
  }
}

MSXML2::IXMLDOMDocument* DomDocument::ForTree(const TreeRef& tree)
{
  if (tree->owner) {
    tree->owner->AddRef();
    return tree->owner;
  }
  return new DomDocument(tree, 3);
}

// Copies the document into a new tree with its own document object, leaving the source alone. The
// path, the last error and flags such as async_ are not carried over and start at their defaults.
HRESULT DomDocument::Clone(const TreeRef& tree, bool deep, IXMLDOMNode** out)
{
  // With 0, xmlCopyDoc copies the document's own fields but no child nodes, so a shallow clone is
  // an empty document.
  xmlDocPtr copy = xmlCopyDoc(tree->doc, deep ? 1 : 0);
  if (!copy)
    return E_OUTOFMEMORY;
  auto fresh = std::make_shared<DocTree>(copy);
  fresh->selectionNamespaces = tree->selectionNamespaces;
  // The owner is null when the tree has outlived its document object. The clone then gets version
  // 3 defaults, as in ForTree.
  auto* doc = new DomDocument(fresh, tree->owner ? tree->owner->version_ : 3);
  if (tree->owner) {
    doc->preserveWhiteSpace_ = tree->owner->preserveWhiteSpace_;
    doc->prohibitDtd_ = tree->owner->prohibitDtd_;
    doc->selectionLanguage_ = tree->owner->selectionLanguage_;
  }
  *out = doc;
  return S_OK;
}

// The new object starts with one reference, which Release gives up. After a successful
// QueryInterface the caller's reference is the one left; after a failed one, Release destroys the
// object, so nothing leaks on either path.
template <class Class> static HRESULT CreateDocument(int version, REFIID iid, void** object)
{
  auto* doc = new Class(version);
  HRESULT hr = doc->QueryInterface(iid, object);
  doc->Release();
  return hr;
}

HRESULT DomDocument::Create3(REFIID iid, void** object)
{
  return CreateDocument<DomDocument>(3, iid, object);
}
HRESULT DomDocument::Create6(REFIID iid, void** object)
{
  return CreateDocument<DomDocument>(6, iid, object);
}

// Replaces the tree this document shows. Wrappers handed out earlier stay with the old tree; they
// do not move to the new one.
void DomDocument::Attach(TreeRef fresh)
{
  // The namespaces set with SelectionNamespaces are kept on the tree, so they must be copied
  // before the old tree is let go; otherwise each load would lose them.
  fresh->selectionNamespaces = tree->selectionNamespaces;
  // The old tree's back links are cleared while it can still be reached through tree. If another
  // holder keeps it alive, it must not go on pointing at this document.
  if (tree->owner == this) {
    tree->owner = nullptr;
    tree->doc->_private = nullptr;
  }
  tree = std::move(fresh);
  node = reinterpret_cast<xmlNodePtr>(tree->doc);
  tree->owner = this;
  tree->doc->_private = static_cast<IXMLDOMNode*>(this);
}

// Common end of the create methods. It takes over the new libxml2 node, passes it to AdoptNew and
// returns a wrapper for it. A null node means libxml2 could not allocate it.
template <class I> HRESULT DomDocument::NewNode(xmlNodePtr created, I** out)
{
  // The node was built before this check, and nothing else refers to it yet, so it is freed here
  // when there is nowhere to return it.
  if (!out) {
    xmlFreeNode(created);
    return E_POINTER;
  }
  if (!created)
    return E_OUTOFMEMORY;
  AdoptNew(tree, created);
  return WrapAs(tree, created, out);
}

HRESULT DomDocument::get_documentElement(MSXML2::IXMLDOMElement** root)
{
  // xmlDocGetRootElement skips comments and processing instructions and gives null for a document
  // without an element.
  return WrapAs(tree, xmlDocGetRootElement(tree->doc), root);
}

HRESULT DomDocument::putref_documentElement(MSXML2::IXMLDOMElement* root)
{
  NodeCore* core = CoreOf(root);
  if (!core || core->node->type != XML_ELEMENT_NODE)
    return Fail(E_INVALIDARG, L"The document element must be an element.");
  xmlNodePtr old = xmlDocGetRootElement(tree->doc);
  if (old == core->node)
    return S_OK;
  // The following sibling is read before Detach unlinks the old root. Inserting in front of it
  // keeps the order: with a comment, the root and an instruction as children, the new root lands
  // between the comment and the instruction. A null value means there is no sibling to insert
  // before.
  xmlNodePtr before = old ? old->next : nullptr;
  if (old)
    Detach(tree, old);
  HRESULT hr = Insert(tree, node, core, before);
  return hr;
}

HRESULT DomDocument::raw_createElement(BSTR tagName, MSXML2::IXMLDOMElement** element)
{
  std::string name = ToUtf8(tagName, true);
  // xmlValidateName returns 0 for a valid name, and a colon is allowed, so "a:b" passes and is
  // stored whole. Splitting it into prefix and name happens only in raw_createNode, when a
  // namespace is given.
  if (name.empty() || xmlValidateName(BAD_CAST name.c_str(), 0) != 0)
    return Fail(E_FAIL, L"This name may not contain the '" + std::wstring(platform::com::BstrView(tagName)) +
                            L"' character or is not a valid element name.");
  return NewNode(xmlNewDocNode(tree->doc, nullptr, BAD_CAST name.c_str(), nullptr), element);
}

HRESULT DomDocument::raw_createDocumentFragment(MSXML2::IXMLDOMDocumentFragment** fragment)
{
  return NewNode(xmlNewDocFragment(tree->doc), fragment);
}

HRESULT DomDocument::raw_createTextNode(BSTR data, MSXML2::IXMLDOMText** text)
{
  std::string s = ToUtf8(data, true);
  // The text is stored as plain characters and is not parsed for entities: "a & b" stays as it is
  // in the tree and is escaped when the document is written.
  return NewNode(xmlNewDocText(tree->doc, BAD_CAST s.c_str()), text);
}

HRESULT DomDocument::raw_createComment(BSTR data, MSXML2::IXMLDOMComment** comment)
{
  std::string s = ToUtf8(data, true);
  return NewNode(xmlNewDocComment(tree->doc, BAD_CAST s.c_str()), comment);
}

HRESULT DomDocument::raw_createCDATASection(BSTR data, MSXML2::IXMLDOMCDATASection** cdata)
{
  std::string s = ToUtf8(data, true);
  // The length is in UTF-8 bytes, taken after the conversion: a single "é" counts as 2. Using the
  // length of the BSTR would cut such text short.
  return NewNode(xmlNewCDataBlock(tree->doc, BAD_CAST s.c_str(), static_cast<int>(s.size())), cdata);
}

HRESULT DomDocument::raw_createProcessingInstruction(BSTR target, BSTR data,
                                                     MSXML2::IXMLDOMProcessingInstruction** pi)
{
  std::string t = ToUtf8(target, true);
  std::string d = ToUtf8(data, true);
  // "xml" passes as a target. An instruction made that way and added to the document is what
  // DeclaredEncoding reads when saving.
  if (t.empty() || xmlValidateName(BAD_CAST t.c_str(), 0) != 0)
    return Fail(E_FAIL, L"The processing instruction target is not a valid name.");
  return NewNode(xmlNewDocPI(tree->doc, BAD_CAST t.c_str(), BAD_CAST d.c_str()), pi);
}

HRESULT DomDocument::raw_createAttribute(BSTR name, MSXML2::IXMLDOMAttribute** attribute)
{
  std::string n = ToUtf8(name, true);
  // xmlValidateQName allows at most one colon, with a name on both sides: "a:b" passes, "a:" and
  // "a:b:c" do not.
  if (n.empty() || xmlValidateQName(BAD_CAST n.c_str(), 0) != 0)
    return Fail(E_FAIL, L"The name is not a valid attribute name.");
  // The cast works because xmlAttr and xmlNode begin with the same fields, the type among them, by
  // which libxml2 tells the two apart.
  return NewNode(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(tree->doc, BAD_CAST n.c_str(), nullptr)),
                 attribute);
}

HRESULT DomDocument::raw_getElementsByTagName(BSTR tagName, MSXML2::IXMLDOMNodeList** elements)
{
  return ElementsByTagName(tree, node, tagName, elements);
}

// Finds the node kind from a name or a number, then calls the matching create method. Kinds that
// no case lists, and an unknown name, which leaves kind at 0, end in the default branch. The name
// matters for elements, attributes and instructions; the namespace for the first two.
HRESULT DomDocument::raw_createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** out)
{
  LONG kind = 0;
  if (type.vt == VT_BSTR) {
    // "notation" is found too, and refused below as an unknown name is.
    for (LONG i = 1; i <= MSXML2::NODE_NOTATION; ++i)
      if (EqualsNoCase(platform::com::BstrView(type.bstrVal), NodeTypeName(i)))
        kind = i;
  } else {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, &type, 0, VT_I4)))
      return E_INVALIDARG;
    kind = v.lVal;
  }
  switch (kind) {
  case MSXML2::NODE_ELEMENT: {
    // The cast of out relies on the interface deriving from IXMLDOMNode alone, so that both
    // pointers have the same value. *out is read below only after S_OK, since a null out or a bad
    // name makes the call fail.
    HRESULT hr = raw_createElement(name, reinterpret_cast<MSXML2::IXMLDOMElement**>(out));
    const std::string uri = ToUtf8(namespaceURI, true);
    if (hr == S_OK && !uri.empty())
      PutInNamespace(CoreOf(*out)->node, uri);
    return hr;
  }
  case MSXML2::NODE_ATTRIBUTE: {
    HRESULT hr = raw_createAttribute(name, reinterpret_cast<MSXML2::IXMLDOMAttribute**>(out));
    const std::string uri = ToUtf8(namespaceURI, true);
    if (hr == S_OK && !uri.empty())
      PutAttributeInNamespace(tree->doc, CoreOf(*out)->node, uri);
    return hr;
  }
  case MSXML2::NODE_TEXT:
    return raw_createTextNode(nullptr, reinterpret_cast<MSXML2::IXMLDOMText**>(out));
  case MSXML2::NODE_CDATA_SECTION:
    return raw_createCDATASection(nullptr, reinterpret_cast<MSXML2::IXMLDOMCDATASection**>(out));
  case MSXML2::NODE_COMMENT:
    return raw_createComment(nullptr, reinterpret_cast<MSXML2::IXMLDOMComment**>(out));
  case MSXML2::NODE_PROCESSING_INSTRUCTION:
    return raw_createProcessingInstruction(name, nullptr,
                                           reinterpret_cast<MSXML2::IXMLDOMProcessingInstruction**>(out));
  case MSXML2::NODE_DOCUMENT_FRAGMENT:
    return raw_createDocumentFragment(reinterpret_cast<MSXML2::IXMLDOMDocumentFragment**>(out));
  default:
    return Fail(E_INVALIDARG, L"This node type cannot be created here.");
  }
}

HRESULT DomDocument::raw_nodeFromID(BSTR id, IXMLDOMNode** out)
{
  if (!out)
    return E_POINTER;
  *out = nullptr;
  std::string s = ToUtf8(id, true);
  // libxml2 registers the ID attribute and not the element, so the result is the attribute's
  // parent. An unknown ID gives S_FALSE and a null node, which FAILED does not catch.
  xmlAttrPtr a = xmlGetID(tree->doc, BAD_CAST s.c_str());
  if (!a || !a->parent)
    return S_FALSE;
  *out = Wrap(tree, a->parent);
  return S_OK;
}

void DomDocument::SetFailure(const ParseFailure& failure)
{
  lastError_ = failure;
}

// Parses the bytes and replaces the tree whether or not that works. Malformed XML gives S_FALSE, a
// success code, so callers must look at ok or parseError. The flags are read here, so changing one
// affects the next load and not the current tree.
HRESULT DomDocument::Load(const std::string& bytes, bool fromString, VARIANT_BOOL* ok)
{
  ParseOptions options;
  options.preserveWhiteSpace = preserveWhiteSpace_;
  options.prohibitDtd = prohibitDtd_;
  ParseFailure failure;
  xmlDocPtr parsed = ParseXml(bytes, fromString, options, &failure);
  if (!parsed) {
    SetFailure(failure);
    // A failed load leaves an empty document, as the DOM does.
    Attach(std::make_shared<DocTree>(xmlNewDoc(BAD_CAST "1.0")));
    BoolOut(ok, false);
    return S_FALSE;
  }
  // Clears the error of an earlier load, which get_parseError would otherwise still report.
  SetFailure(ParseFailure());
  Attach(std::make_shared<DocTree>(parsed));
  BoolOut(ok, true);
  return S_OK;
}

HRESULT DomDocument::raw_load(VARIANT source, VARIANT_BOOL* ok)
{
  // Set first so that the early returns below leave ok false.
  BoolOut(ok, false);
  HRESULT hr;
  std::wstring path = PathOfSource(source, &hr);
  if (FAILED(hr))
    return hr;
  // Stored before the checks, so that the error object can name the path that failed.
  url_ = path;
  ParseFailure failure;
  // This return and the one for an unreadable file come before Load, so only lastError_ changes
  // and the current tree stays.
  if (IsNetworkUrl(path)) {
    failure.code = static_cast<LONG>(E_ACCESSDENIED);
    failure.reason = L"Access is denied: documents are not loaded from the network.";
    SetFailure(failure);
    return S_FALSE;
  }
  // Opened in binary mode so that the parser sees the exact bytes, including a byte order mark and
  // multi-byte encodings.
  std::ifstream in(platform::MapPath(StripFileUrl(path)), std::ios::binary);
  if (!in) {
    failure.code = static_cast<LONG>(0x800C0005u); // resource not found
    failure.reason = L"The system cannot locate the object specified.";
    SetFailure(failure);
    return S_FALSE;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Load(bytes, false, ok);
}

HRESULT DomDocument::raw_loadXML(BSTR xml, VARIANT_BOOL* ok)
{
  BoolOut(ok, false);
  // Text has no source path, so the path of an earlier load must not be reported for it.
  url_.clear();
  return Load(ToUtf8(xml, true), true, ok);
}

HRESULT DomDocument::raw_save(VARIANT destination)
{
  HRESULT hr;
  std::wstring path = PathOfSource(destination, &hr);
  if (FAILED(hr))
    return hr;
  if (IsNetworkUrl(path))
    return Fail(E_ACCESSDENIED, L"Documents are not saved to the network.");
  // The text is encoded in memory before the file is opened, so an unknown encoding or a character
  // it cannot hold fails without touching the destination.
  std::string encoding = DeclaredEncoding(tree->doc);
  std::string bytes;
  if (!Encode(Serialize(node, true), encoding, &bytes))
    return Fail(E_FAIL, L"The document cannot be written in the encoding its declaration names.");
  // Saved whole or not at all: a save that fails or is cut short leaves the earlier file.
  platform::AtomicFile out;
  if (!out.Open(StripFileUrl(path)))
    return Fail(E_ACCESSDENIED, L"The file cannot be created.");
  if (!out.Write(bytes) || !out.Commit())
    return Fail(STG_E_WRITEFAULT, L"The file could not be written.");
  return S_OK;
}

HRESULT DomDocument::get_readyState(LONG* state)
{
  if (!state)
    return E_POINTER;
  *state = 4; // completed: loading is always synchronous
  return S_OK;
}

HRESULT DomDocument::get_parseError(MSXML2::IXMLDOMParseError** error)
{
  if (!error)
    return E_POINTER;
  *error = new ParseErrorObject(lastError_, url_);
  return S_OK;
}

HRESULT DomDocument::get_url(BSTR* url)
{
  return ReturnBstr(url_, url);
}
HRESULT DomDocument::get_async(VARIANT_BOOL* v)
{
  return BoolOut(v, async_);
}
HRESULT DomDocument::put_async(VARIANT_BOOL v)
{
  // Anything but VARIANT_FALSE counts as true, so a caller's 1 works like VARIANT_TRUE, which is
  // -1. The flag is only stored and read back; raw_load does not look at it.
  async_ = v != VARIANT_FALSE;
  return S_OK;
}
HRESULT DomDocument::raw_abort()
{
  // A load has finished by the time its call returns, so there is nothing to stop.
  return S_OK;
}
HRESULT DomDocument::get_validateOnParse(VARIANT_BOOL* v)
{
  return BoolOut(v, validateOnParse_);
}
HRESULT DomDocument::put_validateOnParse(VARIANT_BOOL v)
{
  validateOnParse_ = v != VARIANT_FALSE;
  return S_OK;
}
HRESULT DomDocument::get_resolveExternals(VARIANT_BOOL* v)
{
  return BoolOut(v, resolveExternals_);
}
HRESULT DomDocument::put_resolveExternals(VARIANT_BOOL v)
{
  // Stored for the caller; external resources are never resolved.
  resolveExternals_ = v != VARIANT_FALSE;
  return S_OK;
}
HRESULT DomDocument::get_preserveWhiteSpace(VARIANT_BOOL* v)
{
  return BoolOut(v, preserveWhiteSpace_);
}
HRESULT DomDocument::put_preserveWhiteSpace(VARIANT_BOOL v)
{
  preserveWhiteSpace_ = v != VARIANT_FALSE;
  return S_OK;
}

HRESULT DomDocument::raw_setProperty(BSTR name, VARIANT value)
{
  std::wstring_view n = platform::com::BstrView(name);
  VARIANT text;
  VariantInit(&text);
  // The value is turned into text before the name is looked at, so one with no text form fails for
  // any property. VARIANT_ALPHABOOL makes a boolean read "True" or "False" instead of "-1" or "0".
  HRESULT hr = VariantChangeType(&text, &value, VARIANT_ALPHABOOL, VT_BSTR);
  if (FAILED(hr))
    return hr;
  // Copied, because VariantClear frees the string that text holds.
  std::wstring v(platform::com::BstrView(text.bstrVal));
  VariantClear(&text);
  if (EqualsNoCase(n, L"SelectionLanguage")) {
    if (!EqualsNoCase(v, L"XPath") && !EqualsNoCase(v, L"XSLPattern"))
      return Fail(E_FAIL, L"Unknown selection language.");
    selectionLanguage_ = v; // both are served by XPath 1.0
  } else if (EqualsNoCase(n, L"SelectionNamespaces")) {
    tree->selectionNamespaces = v;
  } else if (EqualsNoCase(n, L"ProhibitDTD")) {
    // Converts the caller's original value and not its text form, so a boolean, a number and a
    // string such as "false" are all taken.
    VARIANT b;
    VariantInit(&b);
    if (FAILED(VariantChangeType(&b, &value, 0, VT_BOOL)))
      return E_INVALIDARG;
    prohibitDtd_ = b.boolVal != VARIANT_FALSE;
  } else if (EqualsNoCase(n, L"NewParser") || EqualsNoCase(n, L"AllowDocumentFunction") ||
             EqualsNoCase(n, L"AllowXsltScript") || EqualsNoCase(n, L"ResolveExternals") ||
             EqualsNoCase(n, L"ServerHTTPRequest") || EqualsNoCase(n, L"UseInlineSchema") ||
             EqualsNoCase(n, L"ValidateOnParse") || EqualsNoCase(n, L"MaxElementDepth") ||
             EqualsNoCase(n, L"MaxXMLSize") || EqualsNoCase(n, L"MultipleErrorMessages") ||
             EqualsNoCase(n, L"ForcedResync")) {
    // Accepted and without effect: no external resource is ever fetched here.
  } else {
    return Fail(E_FAIL, L"Property name is invalid.");
  }
  return S_OK;
}

HRESULT DomDocument::raw_getProperty(BSTR name, VARIANT* value)
{
  if (!value)
    return E_POINTER;
  // VariantInit overwrites without freeing, as fits an output parameter: the caller must not pass
  // a VARIANT that still owns something.
  VariantInit(value);
  std::wstring_view n = platform::com::BstrView(name);
  if (EqualsNoCase(n, L"SelectionLanguage")) {
    value->bstrVal = platform::com::AllocBstr(selectionLanguage_);
    value->vt = VT_BSTR;
  } else if (EqualsNoCase(n, L"SelectionNamespaces")) {
    value->bstrVal = platform::com::AllocBstr(tree->selectionNamespaces);
    value->vt = VT_BSTR;
  } else if (EqualsNoCase(n, L"ProhibitDTD")) {
    value->vt = VT_BOOL;
    value->boolVal = prohibitDtd_ ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    // Names that raw_setProperty accepts without effect, such as "NewParser", cannot be read back
    // and end here.
    return Fail(E_FAIL, L"Property name is invalid.");
  }
  return S_OK;
}

HRESULT DomDocument::raw_validate(MSXML2::IXMLDOMParseError** error)
{
  if (error)
    *error = new ParseErrorObject(ParseFailure(), url_);
  return S_OK; // no schema is ever attached, so there is nothing to validate against
}

// Copies a node, possibly from another document, into this tree. The source is not changed, and
// the copy has no parent until the caller inserts it.
HRESULT DomDocument::raw_importNode(IXMLDOMNode* source, VARIANT_BOOL deep, IXMLDOMNode** clone)
{
  if (!clone)
    return E_POINTER;
  *clone = nullptr;
  NodeCore* core = CoreOf(source);
  if (!core || core->node->type == XML_DOCUMENT_NODE)
    return Fail(E_INVALIDARG, L"This node cannot be imported.");
  // The last argument of xmlDocCopyNode is 1 for the whole subtree and 2 for the node with its
  // attributes and namespaces but no children, so a shallow import of an element keeps its
  // attributes.
  xmlNodePtr copy = core->node->type == XML_ATTRIBUTE_NODE
                        ? CopyAttribute(reinterpret_cast<xmlAttrPtr>(core->node), tree->doc)
                        : xmlDocCopyNode(core->node, tree->doc, deep ? 1 : 2);
  if (!copy)
    return E_OUTOFMEMORY;
  xmlSetTreeDoc(copy, tree->doc);
  AdoptNew(tree, copy);
  *clone = Wrap(tree, copy);
  return S_OK;
}

} // namespace platform::xml
