// Internal: the libxml2 tree behind the DOM objects and the rules that keep it memory-safe.
//
// Ownership: a `DocTree` owns one xmlDoc and every detached subtree ("orphan") that was created
// in it or removed from it. Each node object holds a shared reference to its DocTree, so the tree
// outlives the document object while any node object lives. An orphan subtree is freed, exactly
// once, as soon as no node object refers into it; whatever is left goes with the DocTree.
//
// Node objects are found again through xmlNode::_private (one object per node at a time), so the
// same node always yields the same object and comparisons by identity work.
//
// Adjacent text nodes are never merged and no libxml2 call that may free or merge a linked node
// is used on the tree: children are linked by hand.
#pragma once

#include "platform/xml/DomInterfaces.h"

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace platform::xml {

class DomDocument;

struct DocTree {
  explicit DocTree(xmlDocPtr document);
  ~DocTree();
  DocTree(const DocTree&) = delete;
  DocTree& operator=(const DocTree&) = delete;

  xmlDocPtr doc;
  std::unordered_set<xmlNodePtr> orphans;
  DomDocument* owner = nullptr;     // the document object currently showing this tree, if any
  std::wstring selectionNamespaces; // "xmlns:p='uri' ..." for XPath
};
using TreeRef = std::shared_ptr<DocTree>;

// The part every node object shares; found from an interface pointer with dynamic_cast.
class NodeCore {
public:
  NodeCore(TreeRef tree, xmlNodePtr node);
  virtual ~NodeCore();
  NodeCore(const NodeCore&) = delete;
  NodeCore& operator=(const NodeCore&) = delete;

  // The object's IXMLDOMNode interface (not AddRef'ed).
  virtual MSXML2::IXMLDOMNode* Self() = 0;
  // Further interfaces the object answers (not AddRef'ed); null for none.
  virtual void* CastTo(REFIID iid) = 0;

  TreeRef tree;
  xmlNodePtr node;
};

// The node core behind an interface pointer of this layer; null for a foreign object.
NodeCore* CoreOf(IUnknown* object);

// The node object of a libxml2 node (created when needed), AddRef'ed; null for null.
MSXML2::IXMLDOMNode* Wrap(const TreeRef& tree, xmlNodePtr node);
template <class I> HRESULT WrapAs(const TreeRef& tree, xmlNodePtr node, I** out)
{
  if (!out)
    return E_POINTER;
  *out = nullptr;
  MSXML2::IXMLDOMNode* n = Wrap(tree, node);
  if (!n)
    return S_FALSE;
  HRESULT hr = n->QueryInterface(__uuidof(I), reinterpret_cast<void**>(out));
  n->Release();
  return hr;
}

// ---- tree operations ----

// Children as the DOM shows them (entity references and document types are leaves).
xmlNodePtr FirstChild(xmlNodePtr n);
xmlNodePtr LastChild(xmlNodePtr n);
MSXML2::DOMNodeType TypeOf(xmlNodePtr n);
// A node type's name as `nodeTypeString` gives it ("element", "text" ...); "" for an unknown type.
std::wstring_view NodeTypeName(LONG type);

// A new detached node, registered as an orphan of the tree.
void AdoptNew(const TreeRef& tree, xmlNodePtr n);
// Unlinks n from its parent (or attribute list) and keeps it as an orphan; frees it at once when
// no node object refers into it.
void Detach(const TreeRef& tree, xmlNodePtr n);
// Called when the node object of n goes away: frees n's orphan subtree if nothing else refers
// into it.
void Released(const TreeRef& tree, xmlNodePtr n);
// Moves a detached subtree of another tree into this one (node objects follow).
void MoveToTree(const TreeRef& from, const TreeRef& to, xmlNodePtr root);

// Inserts `child` (a fragment inserts its children) under `parent` before `before` (null:
// at the end). Checks the hierarchy; sets the error description on failure.
HRESULT Insert(const TreeRef& tree, xmlNodePtr parent, NodeCore* child, xmlNodePtr before);
// Replaces the children of an element, attribute or document fragment by one text node (none
// for empty text).
void SetTextContent(const TreeRef& tree, xmlNodePtr n, const std::string& utf8);

// Attributes.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qname);
std::string QualifiedName(xmlNodePtr n);
std::string AttributeValue(xmlAttrPtr a);
// Sets (creating when absent) an attribute's value.
void SetAttribute(const TreeRef& tree, xmlNodePtr element, const std::string& qname,
                  const std::string& value);
// A copy of an attribute for `doc`, detached, with the attribute's namespace.
xmlNodePtr CopyAttribute(xmlAttrPtr attr, xmlDocPtr doc);
// The namespace a detached attribute of `doc` refers to: kept on the document's spare list
// (libxml2's `oldNs`), which goes with the document. Null without a prefix.
xmlNsPtr SpareNamespace(xmlDocPtr doc, const xmlChar* href, const xmlChar* prefix);
// Links a detached attribute into an element, replacing (and returning) one of the same name.
xmlAttrPtr LinkAttribute(const TreeRef& tree, xmlNodePtr element, xmlAttrPtr attr);

// Text of a node as the DOM's `text` gives it, in UTF-8.
std::string TextOf(xmlNodePtr n);

// ---- strings ----
std::string ToUtf8(const wchar_t* text);
std::string ToUtf8(BSTR text, bool isBstr);
std::wstring FromUtf8(const xmlChar* text);
std::wstring FromUtf8(std::string_view text);
HRESULT ReturnBstr(std::wstring_view text, BSTR* out);
HRESULT ReturnBstrUtf8(std::string_view text, BSTR* out);
// Hands a new node reference to `out` (S_FALSE when there is none); released when `out` is null.
HRESULT ReturnNode(MSXML2::IXMLDOMNode* n, MSXML2::IXMLDOMNode** out);
// Sets the error description and returns hr.
HRESULT Fail(HRESULT hr, const std::wstring& description);

// ---- serialisation (XmlWriter.cpp) ----
// The `xml` text of a node. forSave: the XML declaration keeps its encoding.
std::string Serialize(xmlNodePtr n, bool forSave);

} // namespace platform::xml
