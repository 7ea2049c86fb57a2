#include "platform/xml/DomTree.h"

#include "platform/xml/DomDocument.h"

#include <cstring>
#include <iterator>

namespace platform::xml {
namespace {

bool IsAttr(xmlNodePtr n)
{
  return n->type == XML_ATTRIBUTE_NODE;
}

// Whether any node object refers into the subtree of n (attributes included).
bool HasObject(xmlNodePtr n)
{
  if (n->_private)
    return true;
  if (n->type == XML_ENTITY_REF_NODE || n->type == XML_DTD_NODE)
    return false;
  if (n->type == XML_ELEMENT_NODE)
    for (xmlAttrPtr a = n->properties; a; a = a->next)
      if (HasObject(reinterpret_cast<xmlNodePtr>(a)))
        return true;
  for (xmlNodePtr c = n->children; c; c = c->next)
    if (HasObject(c))
      return true;
  return false;
}

void FreeSubtree(xmlNodePtr n)
{
  if (IsAttr(n))
    xmlFreeProp(reinterpret_cast<xmlAttrPtr>(n));
  else if (n->type == XML_DTD_NODE)
    xmlFreeDtd(reinterpret_cast<xmlDtdPtr>(n));
  else
    xmlFreeNode(n);
}

xmlNodePtr RootOf(xmlNodePtr n)
{
  while (n->parent)
    n = n->parent;
  return n;
}

void FreeIfUnused(const TreeRef& tree, xmlNodePtr root)
{
  auto it = tree->orphans.find(root);
  if (it == tree->orphans.end() || HasObject(root))
    return;
  tree->orphans.erase(it);
  FreeSubtree(root);
}

void LinkBefore(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before)
{
  child->parent = parent;
  child->doc = parent->doc;
  if (before) {
    child->next = before;
    child->prev = before->prev;
    if (before->prev)
      before->prev->next = child;
    else
      parent->children = child;
    before->prev = child;
  } else {
    child->next = nullptr;
    child->prev = parent->last;
    if (parent->last)
      parent->last->next = child;
    else
      parent->children = child;
    parent->last = child;
  }
}

bool IsXmlPrefix(xmlNsPtr ns)
{
  return ns->prefix && xmlStrEqual(ns->prefix, BAD_CAST "xml");
}

} // namespace

xmlNsPtr SpareNamespace(xmlDocPtr doc, const xmlChar* href, const xmlChar* prefix)
{
  // The list starts with the declaration of the "xml" prefix, where libxml2 looks for it.
  xmlNsPtr last = xmlSearchNs(doc, reinterpret_cast<xmlNodePtr>(doc), BAD_CAST "xml");
  if (!prefix || !last)
    return nullptr;
  for (xmlNsPtr d = doc->oldNs; d; last = d, d = d->next)
    if (xmlStrEqual(d->prefix, prefix) && xmlStrEqual(d->href, href))
      return d;
  xmlNsPtr ns = xmlNewNs(nullptr, href, prefix);
  last->next = ns;
  return ns;
}

namespace {

// Whether `ns` is declared on `element` or on an ancestor of it up to `root`.
bool DeclaredWithin(xmlNodePtr element, xmlNodePtr root, xmlNsPtr ns)
{
  for (xmlNodePtr p = element; p; p = p->parent) {
    if (p->type == XML_ELEMENT_NODE)
      for (xmlNsPtr d = p->nsDef; d; d = d->next)
        if (d == ns)
          return true;
    if (p == root)
      break;
  }
  return false;
}

// The declaration on `holder` of ns's prefix for ns's name: the one it has or a new one; null when
// `holder` binds that prefix to another name.
xmlNsPtr DeclareOn(xmlNodePtr holder, xmlNsPtr ns)
{
  for (xmlNsPtr d = holder->nsDef; d; d = d->next)
    if (xmlStrEqual(d->prefix, ns->prefix))
      return xmlStrEqual(d->href, ns->href) ? d : nullptr;
  return xmlNewNs(holder, ns->href, ns->prefix);
}

// Points a name of `element` (its own or an attribute's) that takes its namespace from outside
// `root` at a declaration inside: on `root`, or on `element` when `root` binds the prefix to
// another name.
void KeepName(xmlNodePtr root, xmlNodePtr element, xmlNsPtr* ns)
{
  if (!*ns || IsXmlPrefix(*ns) || DeclaredWithin(element, root, *ns))
    return;
  xmlNsPtr kept = DeclareOn(root, *ns);
  if (!kept && element != root)
    kept = DeclareOn(element, *ns);
  if (kept)
    *ns = kept;
}

void KeepNamesBelow(xmlNodePtr root, xmlNodePtr n)
{
  if (n->type != XML_ELEMENT_NODE)
    return;
  KeepName(root, n, &n->ns);
  for (xmlAttrPtr a = n->properties; a; a = a->next)
    KeepName(root, n, &a->ns);
  for (xmlNodePtr c = FirstChild(n); c; c = c->next)
    KeepNamesBelow(root, c);
}

// Before an element leaves its place: declares on it every namespace that a name in its subtree
// takes from an ancestor, so the subtree keeps its names wherever it goes (a prefix would else
// be bound to nothing where it lands, and refer to a declaration that may be freed).
void KeepNamespaces(xmlNodePtr root)
{
  KeepNamesBelow(root, root);
}

// After a subtree moved into `doc`: names with the "xml" prefix take that document's own
// declaration of it, and a detached attribute its namespace from the document's spare list.
void RetreeXmlNamespace(xmlNodePtr n, xmlDocPtr doc)
{
  if (n->type == XML_ATTRIBUTE_NODE) {
    if (n->ns && (IsXmlPrefix(n->ns) || !n->parent))
      n->ns = SpareNamespace(doc, n->ns->href, n->ns->prefix);
    return;
  }
  if (n->type != XML_ELEMENT_NODE)
    return;
  if (n->ns && IsXmlPrefix(n->ns))
    n->ns = xmlSearchNs(doc, reinterpret_cast<xmlNodePtr>(doc), BAD_CAST "xml");
  for (xmlAttrPtr a = n->properties; a; a = a->next)
    RetreeXmlNamespace(reinterpret_cast<xmlNodePtr>(a), doc);
  for (xmlNodePtr c = FirstChild(n); c; c = c->next)
    RetreeXmlNamespace(c, doc);
}

// Before an attribute leaves its element: its namespace is kept on the document's spare list, as
// the declaration on the element or above may be freed.
void KeepAttributeNamespace(xmlDocPtr doc, xmlNodePtr attr)
{
  if (attr->ns)
    attr->ns = SpareNamespace(doc, attr->ns->href, attr->ns->prefix);
}

bool CanContain(xmlNodePtr parent, xmlNodePtr child, std::wstring* why)
{
  xmlElementType p = parent->type;
  xmlElementType c = child->type;
  if (c == XML_ATTRIBUTE_NODE || c == XML_DOCUMENT_NODE) {
    *why = L"This operation cannot be performed with a node of this type.";
    return false;
  }
  if (p == XML_ELEMENT_NODE || p == XML_DOCUMENT_FRAG_NODE)
    return c != XML_DTD_NODE || (*why = L"Insert of a document type is not allowed here.", false);
  if (p == XML_ATTRIBUTE_NODE)
    return c == XML_TEXT_NODE || c == XML_ENTITY_REF_NODE ||
           (*why = L"An attribute can only hold text.", false);
  if (p == XML_DOCUMENT_NODE) {
    if (c == XML_TEXT_NODE || c == XML_CDATA_SECTION_NODE || c == XML_ENTITY_REF_NODE) {
      *why = L"Text cannot be inserted at the top level of a document.";
      return false;
    }
    if (c == XML_ELEMENT_NODE) {
      for (xmlNodePtr k = parent->children; k; k = k->next)
        if (k->type == XML_ELEMENT_NODE && k != child) {
          *why = L"Only one top level element is allowed in an XML document.";
          return false;
        }
    }
    return true;
  }
  *why = L"This operation cannot be performed with a node of this type.";
  return false;
}

} // namespace

DocTree::DocTree(xmlDocPtr document) : doc(document) {}

DocTree::~DocTree()
{
  for (xmlNodePtr n : orphans)
    FreeSubtree(n);
  orphans.clear();
  if (doc)
    xmlFreeDoc(doc);
}

NodeCore::NodeCore(TreeRef t, xmlNodePtr n) : tree(std::move(t)), node(n) {}

NodeCore::~NodeCore()
{
  if (node && node->type != XML_DOCUMENT_NODE) {
    node->_private = nullptr;
    Released(tree, node);
  }
}

NodeCore* CoreOf(IUnknown* object)
{
  return object ? dynamic_cast<NodeCore*>(object) : nullptr;
}

xmlNodePtr FirstChild(xmlNodePtr n)
{
  if (!n || n->type == XML_ENTITY_REF_NODE || n->type == XML_DTD_NODE)
    return nullptr;
  return n->children;
}

xmlNodePtr LastChild(xmlNodePtr n)
{
  if (!n || n->type == XML_ENTITY_REF_NODE || n->type == XML_DTD_NODE)
    return nullptr;
  return n->last;
}

MSXML2::DOMNodeType TypeOf(xmlNodePtr n)
{
  switch (n->type) {
  case XML_ELEMENT_NODE:
    return MSXML2::NODE_ELEMENT;
  case XML_ATTRIBUTE_NODE:
    return MSXML2::NODE_ATTRIBUTE;
  case XML_TEXT_NODE:
    return MSXML2::NODE_TEXT;
  case XML_CDATA_SECTION_NODE:
    return MSXML2::NODE_CDATA_SECTION;
  case XML_ENTITY_REF_NODE:
    return MSXML2::NODE_ENTITY_REFERENCE;
  case XML_ENTITY_NODE:
  case XML_ENTITY_DECL:
    return MSXML2::NODE_ENTITY;
  case XML_PI_NODE:
    return MSXML2::NODE_PROCESSING_INSTRUCTION;
  case XML_COMMENT_NODE:
    return MSXML2::NODE_COMMENT;
  case XML_DOCUMENT_NODE:
    return MSXML2::NODE_DOCUMENT;
  case XML_DOCUMENT_TYPE_NODE:
  case XML_DTD_NODE:
    return MSXML2::NODE_DOCUMENT_TYPE;
  case XML_DOCUMENT_FRAG_NODE:
    return MSXML2::NODE_DOCUMENT_FRAGMENT;
  case XML_NOTATION_NODE:
    return MSXML2::NODE_NOTATION;
  default:
    return MSXML2::NODE_INVALID;
  }
}

std::wstring_view NodeTypeName(LONG type)
{
  static const wchar_t* const kNames[] = {L"",
                                          L"element",
                                          L"attribute",
                                          L"text",
                                          L"cdatasection",
                                          L"entityreference",
                                          L"entity",
                                          L"processinginstruction",
                                          L"comment",
                                          L"document",
                                          L"documenttype",
                                          L"documentfragment",
                                          L"notation"};
  return type > 0 && type < static_cast<LONG>(std::size(kNames)) ? kNames[type] : L"";
}

void AdoptNew(const TreeRef& tree, xmlNodePtr n)
{
  tree->orphans.insert(n);
}

void Detach(const TreeRef& tree, xmlNodePtr n)
{
  if (!n->parent)
    return;
  if (IsAttr(n))
    KeepAttributeNamespace(tree->doc, n);
  else
    KeepNamespaces(n);
  xmlUnlinkNode(n);
  tree->orphans.insert(n);
  FreeIfUnused(tree, n);
}

void Released(const TreeRef& tree, xmlNodePtr n)
{
  xmlNodePtr root = RootOf(n);
  if (root->type != XML_DOCUMENT_NODE)
    FreeIfUnused(tree, root);
}

namespace {

void RetreeObjects(xmlNodePtr n, const TreeRef& to)
{
  if (n->_private)
    CoreOf(static_cast<MSXML2::IXMLDOMNode*>(n->_private))->tree = to;
  if (n->type == XML_ENTITY_REF_NODE || n->type == XML_DTD_NODE)
    return;
  if (n->type == XML_ELEMENT_NODE)
    for (xmlAttrPtr a = n->properties; a; a = a->next)
      RetreeObjects(reinterpret_cast<xmlNodePtr>(a), to);
  for (xmlNodePtr c = n->children; c; c = c->next)
    RetreeObjects(c, to);
}

} // namespace

void MoveToTree(const TreeRef& from, const TreeRef& to, xmlNodePtr root)
{
  if (root->parent) {
    if (IsAttr(root))
      KeepAttributeNamespace(from->doc, root);
    else
      KeepNamespaces(root);
    xmlUnlinkNode(root);
  }
  from->orphans.erase(root);
  xmlSetTreeDoc(root, to->doc);
  RetreeXmlNamespace(root, to->doc);
  to->orphans.insert(root);
  // The node objects of the subtree now keep the new tree alive; `from` may go with them.
  TreeRef keep = from;
  RetreeObjects(root, to);
}

HRESULT Insert(const TreeRef& tree, xmlNodePtr parent, NodeCore* child, xmlNodePtr before)
{
  if (!child)
    return Fail(E_INVALIDARG, L"The node is not one of this XML layer.");
  if (child->tree != tree) {
    if (RootOf(child->node)->type == XML_DOCUMENT_NODE && child->node->type != XML_DOCUMENT_NODE)
      Detach(child->tree, child->node);
    if (child->node->type == XML_DOCUMENT_NODE)
      return Fail(E_INVALIDARG, L"A document cannot be inserted.");
    MoveToTree(child->tree, tree, child->node);
  }
  xmlNodePtr c = child->node;
  if (before && before->parent != parent)
    return Fail(E_INVALIDARG, L"The reference node is not a child of this node.");
  for (xmlNodePtr p = parent; p; p = p->parent)
    if (p == c)
      return Fail(E_FAIL, L"This operation cannot be performed on a node that is an ancestor of the parent.");
  if (c->type == XML_DOCUMENT_FRAG_NODE) {
    std::wstring why;
    for (xmlNodePtr k = c->children; k; k = k->next)
      if (!CanContain(parent, k, &why))
        return Fail(E_FAIL, why);
    while (xmlNodePtr k = c->children) {
      KeepNamespaces(k);
      xmlUnlinkNode(k);
      LinkBefore(parent, k, before);
    }
    return S_OK;
  }
  std::wstring why;
  if (!CanContain(parent, c, &why))
    return Fail(E_FAIL, why);
  if (c == before)
    return S_OK;
  if (c->parent) {
    KeepNamespaces(c);
    xmlUnlinkNode(c);
  } else {
    tree->orphans.erase(c);
  }
  LinkBefore(parent, c, before);
  return S_OK;
}

void SetTextContent(const TreeRef& tree, xmlNodePtr n, const std::string& utf8)
{
  while (xmlNodePtr c = n->children) {
    if (c->parent == n) {
      Detach(tree, c);
    } else {
      break;
    }
  }
  n->children = n->last = nullptr;
  if (utf8.empty())
    return;
  xmlNodePtr text = xmlNewDocText(tree->doc, reinterpret_cast<const xmlChar*>(utf8.c_str()));
  LinkBefore(n, text, nullptr);
}

std::string QualifiedName(xmlNodePtr n)
{
  std::string name = n->name ? reinterpret_cast<const char*>(n->name) : "";
  if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns && n->ns->prefix)
    return std::string(reinterpret_cast<const char*>(n->ns->prefix)) + ":" + name;
  return name;
}

xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qname)
{
  if (!element || element->type != XML_ELEMENT_NODE)
    return nullptr;
  for (xmlAttrPtr a = element->properties; a; a = a->next)
    if (QualifiedName(reinterpret_cast<xmlNodePtr>(a)) == qname)
      return a;
  return nullptr;
}

std::string AttributeValue(xmlAttrPtr a)
{
  return TextOf(reinterpret_cast<xmlNodePtr>(a));
}

void SetAttribute(const TreeRef& tree, xmlNodePtr element, const std::string& qname, const std::string& value)
{
  xmlAttrPtr a = FindAttribute(element, qname);
  if (!a) {
    a = xmlNewDocProp(tree->doc, reinterpret_cast<const xmlChar*>(qname.c_str()), nullptr);
    LinkAttribute(tree, element, a);
  }
  SetTextContent(tree, reinterpret_cast<xmlNodePtr>(a), value);
}

namespace {

// A linked attribute's namespace comes from its element's scope, declared on the element when
// that scope lacks it (the attribute held it on the document's spare list while detached).
void DeclareAttributeNamespace(xmlNodePtr element, xmlAttrPtr attr)
{
  if (!attr->ns || IsXmlPrefix(attr->ns))
    return;
  xmlNsPtr found = xmlSearchNs(element->doc, element, attr->ns->prefix);
  if (!found || !xmlStrEqual(found->href, attr->ns->href))
    found = DeclareOn(element, attr->ns);
  if (found)
    attr->ns = found;
}

} // namespace

xmlAttrPtr LinkAttribute(const TreeRef& tree, xmlNodePtr element, xmlAttrPtr attr)
{
  xmlAttrPtr old = FindAttribute(element, QualifiedName(reinterpret_cast<xmlNodePtr>(attr)));
  tree->orphans.erase(reinterpret_cast<xmlNodePtr>(attr));
  attr->parent = element;
  attr->doc = element->doc;
  attr->next = nullptr;
  if (old) {
    // Take the old attribute's place in the list.
    attr->prev = old->prev;
    attr->next = old->next;
    if (old->prev)
      old->prev->next = attr;
    else
      element->properties = attr;
    if (old->next)
      old->next->prev = attr;
    old->prev = old->next = nullptr;
    old->parent = nullptr;
    KeepAttributeNamespace(tree->doc, reinterpret_cast<xmlNodePtr>(old));
    tree->orphans.insert(reinterpret_cast<xmlNodePtr>(old));
    DeclareAttributeNamespace(element, attr);
    return old;
  }
  xmlAttrPtr last = element->properties;
  while (last && last->next)
    last = last->next;
  attr->prev = last;
  if (last)
    last->next = attr;
  else
    element->properties = attr;
  DeclareAttributeNamespace(element, attr);
  return nullptr;
}

xmlNodePtr CopyAttribute(xmlAttrPtr attr, xmlDocPtr doc)
{
  xmlAttrPtr copy = xmlCopyProp(nullptr, attr);
  if (copy && attr->ns)
    copy->ns = SpareNamespace(doc, attr->ns->href, attr->ns->prefix);
  return reinterpret_cast<xmlNodePtr>(copy);
}

namespace {

void AppendText(xmlNodePtr n, std::string* out)
{
  for (xmlNodePtr c = FirstChild(n); c; c = c->next) {
    if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
      if (c->content)
        out->append(reinterpret_cast<const char*>(c->content));
    } else if (c->type == XML_ELEMENT_NODE) {
      AppendText(c, out);
    }
  }
}

} // namespace

std::string TextOf(xmlNodePtr n)
{
  switch (n->type) {
  case XML_TEXT_NODE:
  case XML_CDATA_SECTION_NODE:
  case XML_COMMENT_NODE:
  case XML_PI_NODE:
    return n->content ? reinterpret_cast<const char*>(n->content) : "";
  case XML_ATTRIBUTE_NODE: {
    std::string out;
    for (xmlNodePtr c = n->children; c; c = c->next)
      if (c->content)
        out.append(reinterpret_cast<const char*>(c->content));
    return out;
  }
  default: {
    std::string out;
    AppendText(n, &out);
    return out;
  }
  }
}

std::string ToUtf8(const wchar_t* text)
{
  return text ? platform::com::Utf8FromWide(text) : std::string();
}

std::string ToUtf8(BSTR text, bool)
{
  return platform::com::Utf8FromWide(platform::com::BstrView(text));
}

std::wstring FromUtf8(const xmlChar* text)
{
  return text ? platform::com::WideFromUtf8(reinterpret_cast<const char*>(text)) : std::wstring();
}

std::wstring FromUtf8(std::string_view text)
{
  return platform::com::WideFromUtf8(text);
}

HRESULT ReturnBstr(std::wstring_view text, BSTR* out)
{
  if (!out)
    return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReturnNode(MSXML2::IXMLDOMNode* n, MSXML2::IXMLDOMNode** out)
{
  if (!out) {
    if (n)
      n->Release();
    return E_POINTER;
  }
  *out = n;
  return n ? S_OK : S_FALSE;
}

HRESULT ReturnBstrUtf8(std::string_view text, BSTR* out)
{
  return ReturnBstr(FromUtf8(text), out);
}

HRESULT Fail(HRESULT hr, const std::wstring& description)
{
  platform::com::SetErrorDescription(description);
  return hr;
}

} // namespace platform::xml
