// Internal: the node objects. `NodeImpl<I>` implements IUnknown and IXMLDOMNode for a node
// interface I on top of `NodeCore`; the element, attribute, character-data, processing
// instruction and fragment classes add their own interfaces.
#pragma once

#include "platform/xml/DomTree.h"

#include <atomic>

namespace platform::xml {

// The IXMLDOMNode operations, shared by every node class.
namespace node_ops {
HRESULT NodeName(NodeCore& n, BSTR* out);
HRESULT NodeValue(NodeCore& n, VARIANT* out);
HRESULT PutNodeValue(NodeCore& n, const VARIANT& value);
HRESULT ParentNode(NodeCore& n, MSXML2::IXMLDOMNode** out);
HRESULT ChildNodes(NodeCore& n, MSXML2::IXMLDOMNodeList** out);
HRESULT Relative(NodeCore& n, xmlNodePtr target, MSXML2::IXMLDOMNode** out);
HRESULT Attributes(NodeCore& n, MSXML2::IXMLDOMNamedNodeMap** out);
HRESULT InsertBefore(NodeCore& n, MSXML2::IXMLDOMNode* child, const VARIANT& ref, MSXML2::IXMLDOMNode** out);
HRESULT ReplaceChild(NodeCore& n, MSXML2::IXMLDOMNode* child, MSXML2::IXMLDOMNode* old,
                     MSXML2::IXMLDOMNode** out);
HRESULT RemoveChild(NodeCore& n, MSXML2::IXMLDOMNode* child, MSXML2::IXMLDOMNode** out);
HRESULT OwnerDocument(NodeCore& n, MSXML2::IXMLDOMDocument** out);
HRESULT CloneNode(NodeCore& n, VARIANT_BOOL deep, MSXML2::IXMLDOMNode** out);
HRESULT NodeTypeString(NodeCore& n, BSTR* out);
HRESULT Text(NodeCore& n, BSTR* out);
HRESULT PutText(NodeCore& n, BSTR text);
HRESULT Xml(NodeCore& n, BSTR* out);
HRESULT SelectNodes(NodeCore& n, BSTR query, MSXML2::IXMLDOMNodeList** out);
HRESULT SelectSingleNode(NodeCore& n, BSTR query, MSXML2::IXMLDOMNode** out);
HRESULT NamespaceUri(NodeCore& n, BSTR* out);
HRESULT Prefix(NodeCore& n, BSTR* out);
HRESULT BaseName(NodeCore& n, BSTR* out);
} // namespace node_ops

template <class I> class NodeImpl : public I, public NodeCore {
public:
  NodeImpl(TreeRef t, xmlNodePtr n) : NodeCore(std::move(t), n) {}

  HRESULT QueryInterface(REFIID iid, void** object) override
  {
    if (!object)
      return E_POINTER;
    *object = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(MSXML2::IXMLDOMNode))
      *object = static_cast<MSXML2::IXMLDOMNode*>(this);
    else
      *object = CastTo(iid);
    if (!*object)
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override
  {
    ULONG left = --refs_;
    if (left == 0)
      delete this;
    return left;
  }
  MSXML2::IXMLDOMNode* Self() override { return static_cast<MSXML2::IXMLDOMNode*>(this); }
  void* CastTo(REFIID iid) override { return iid == __uuidof(I) ? static_cast<I*>(this) : nullptr; }

  HRESULT get_nodeName(BSTR* out) override { return node_ops::NodeName(*this, out); }
  HRESULT get_nodeValue(VARIANT* out) override { return node_ops::NodeValue(*this, out); }
  HRESULT put_nodeValue(VARIANT value) override { return node_ops::PutNodeValue(*this, value); }
  HRESULT get_nodeType(MSXML2::DOMNodeType* out) override
  {
    if (!out)
      return E_POINTER;
    *out = TypeOf(node);
    return S_OK;
  }
  HRESULT get_parentNode(MSXML2::IXMLDOMNode** out) override { return node_ops::ParentNode(*this, out); }
  HRESULT get_childNodes(MSXML2::IXMLDOMNodeList** out) override { return node_ops::ChildNodes(*this, out); }
  HRESULT get_firstChild(MSXML2::IXMLDOMNode** out) override
  {
    return node_ops::Relative(*this, FirstChild(node), out);
  }
  HRESULT get_lastChild(MSXML2::IXMLDOMNode** out) override
  {
    return node_ops::Relative(*this, LastChild(node), out);
  }
  HRESULT get_previousSibling(MSXML2::IXMLDOMNode** out) override
  {
    return node_ops::Relative(*this, node->type == XML_DOCUMENT_NODE || !node->parent ? nullptr : node->prev,
                              out);
  }
  HRESULT get_nextSibling(MSXML2::IXMLDOMNode** out) override
  {
    return node_ops::Relative(*this, node->type == XML_DOCUMENT_NODE || !node->parent ? nullptr : node->next,
                              out);
  }
  HRESULT get_attributes(MSXML2::IXMLDOMNamedNodeMap** out) override
  {
    return node_ops::Attributes(*this, out);
  }
  HRESULT raw_insertBefore(MSXML2::IXMLDOMNode* child, VARIANT ref, MSXML2::IXMLDOMNode** out) override
  {
    return node_ops::InsertBefore(*this, child, ref, out);
  }
  HRESULT raw_replaceChild(MSXML2::IXMLDOMNode* child, MSXML2::IXMLDOMNode* old,
                           MSXML2::IXMLDOMNode** out) override
  {
    return node_ops::ReplaceChild(*this, child, old, out);
  }
  HRESULT raw_removeChild(MSXML2::IXMLDOMNode* child, MSXML2::IXMLDOMNode** out) override
  {
    return node_ops::RemoveChild(*this, child, out);
  }
  HRESULT raw_appendChild(MSXML2::IXMLDOMNode* child, MSXML2::IXMLDOMNode** out) override
  {
    VARIANT none;
    VariantInit(&none);
    return node_ops::InsertBefore(*this, child, none, out);
  }
  HRESULT raw_hasChildNodes(VARIANT_BOOL* out) override
  {
    if (!out)
      return E_POINTER;
    *out = FirstChild(node) ? VARIANT_TRUE : VARIANT_FALSE;
    return *out ? S_OK : S_FALSE;
  }
  HRESULT get_ownerDocument(MSXML2::IXMLDOMDocument** out) override
  {
    return node_ops::OwnerDocument(*this, out);
  }
  HRESULT raw_cloneNode(VARIANT_BOOL deep, MSXML2::IXMLDOMNode** out) override
  {
    return node_ops::CloneNode(*this, deep, out);
  }
  HRESULT get_nodeTypeString(BSTR* out) override { return node_ops::NodeTypeString(*this, out); }
  HRESULT get_text(BSTR* out) override { return node_ops::Text(*this, out); }
  HRESULT put_text(BSTR text) override { return node_ops::PutText(*this, text); }
  HRESULT get_specified(VARIANT_BOOL* out) override
  {
    if (!out)
      return E_POINTER;
    *out = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_nodeTypedValue(VARIANT* out) override { return node_ops::NodeValue(*this, out); }
  HRESULT put_nodeTypedValue(VARIANT value) override { return node_ops::PutNodeValue(*this, value); }
  HRESULT get_xml(BSTR* out) override { return node_ops::Xml(*this, out); }
  HRESULT raw_selectNodes(BSTR query, MSXML2::IXMLDOMNodeList** out) override
  {
    return node_ops::SelectNodes(*this, query, out);
  }
  HRESULT raw_selectSingleNode(BSTR query, MSXML2::IXMLDOMNode** out) override
  {
    return node_ops::SelectSingleNode(*this, query, out);
  }
  HRESULT get_parsed(VARIANT_BOOL* out) override
  {
    if (!out)
      return E_POINTER;
    *out = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_namespaceURI(BSTR* out) override { return node_ops::NamespaceUri(*this, out); }
  HRESULT get_prefix(BSTR* out) override { return node_ops::Prefix(*this, out); }
  HRESULT get_baseName(BSTR* out) override { return node_ops::BaseName(*this, out); }

protected:
  ~NodeImpl() override = default;

private:
  std::atomic<ULONG> refs_{1};
};

// Creates the node object for a node of any type but the document (Wrap calls it).
MSXML2::IXMLDOMNode* CreateNodeObject(const TreeRef& tree, xmlNodePtr node);
// The elements below `root` with the given name ("*" for all), in document order.
HRESULT ElementsByTagName(const TreeRef& tree, xmlNodePtr root, BSTR name, MSXML2::IXMLDOMNodeList** out);

} // namespace platform::xml
