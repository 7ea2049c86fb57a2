#include "platform/xml/DomNode.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomLists.h"

namespace platform::xml {

using MSXML2::IXMLDOMNode;

namespace {

bool IsCharacterData(xmlNodePtr n)
{
  return n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE || n->type == XML_COMMENT_NODE ||
         n->type == XML_PI_NODE;
}

std::string VariantText(const VARIANT& value, HRESULT* hr)
{
  VARIANT tmp;
  VariantInit(&tmp);
  *hr = VariantChangeType(&tmp, &value, 0, VT_BSTR);
  std::string s = SUCCEEDED(*hr) ? ToUtf8(tmp.bstrVal, true) : std::string();
  VariantClear(&tmp);
  return s;
}

} // namespace

namespace node_ops {

HRESULT NodeName(NodeCore& n, BSTR* out)
{
  switch (n.node->type) {
  case XML_TEXT_NODE:
    return ReturnBstr(L"#text", out);
  case XML_CDATA_SECTION_NODE:
    return ReturnBstr(L"#cdata-section", out);
  case XML_COMMENT_NODE:
    return ReturnBstr(L"#comment", out);
  case XML_DOCUMENT_NODE:
    return ReturnBstr(L"#document", out);
  case XML_DOCUMENT_FRAG_NODE:
    return ReturnBstr(L"#document-fragment", out);
  default:
    return ReturnBstrUtf8(QualifiedName(n.node), out);
  }
}

HRESULT NodeValue(NodeCore& n, VARIANT* out)
{
  if (!out)
    return E_POINTER;
  VariantInit(out);
  if (!IsCharacterData(n.node) && n.node->type != XML_ATTRIBUTE_NODE) {
    out->vt = VT_NULL;
    return S_FALSE;
  }
  out->bstrVal = platform::com::AllocBstr(FromUtf8(TextOf(n.node)));
  out->vt = VT_BSTR;
  return S_OK;
}

HRESULT PutNodeValue(NodeCore& n, const VARIANT& value)
{
  if (!IsCharacterData(n.node) && n.node->type != XML_ATTRIBUTE_NODE)
    return Fail(E_FAIL, L"This operation cannot be performed with a node of this type.");
  HRESULT hr;
  std::string text = VariantText(value, &hr);
  if (FAILED(hr))
    return hr;
  if (n.node->type == XML_ATTRIBUTE_NODE)
    SetTextContent(n.tree, n.node, text);
  else
    xmlNodeSetContent(n.node, reinterpret_cast<const xmlChar*>(text.c_str()));
  return S_OK;
}

HRESULT ParentNode(NodeCore& n, IXMLDOMNode** out)
{
  // Attributes have no parent node in the DOM; their element is not their parent.
  xmlNodePtr parent =
      n.node->type == XML_ATTRIBUTE_NODE || n.node->type == XML_DOCUMENT_NODE ? nullptr : n.node->parent;
  return ReturnNode(Wrap(n.tree, parent), out);
}

HRESULT ChildNodes(NodeCore& n, MSXML2::IXMLDOMNodeList** out)
{
  if (!out)
    return E_POINTER;
  *out = NewChildList(&n);
  return S_OK;
}

HRESULT Relative(NodeCore& n, xmlNodePtr target, IXMLDOMNode** out)
{
  return ReturnNode(Wrap(n.tree, target), out);
}

HRESULT Attributes(NodeCore& n, MSXML2::IXMLDOMNamedNodeMap** out)
{
  if (!out)
    return E_POINTER;
  *out = n.node->type == XML_ELEMENT_NODE ? NewAttributeMap(&n) : nullptr;
  return *out ? S_OK : S_FALSE;
}

HRESULT InsertBefore(NodeCore& n, IXMLDOMNode* child, const VARIANT& ref, IXMLDOMNode** out)
{
  if (out)
    *out = nullptr;
  if (!child)
    return Fail(E_INVALIDARG, L"The node to insert is null.");
  xmlNodePtr before = nullptr;
  if ((ref.vt == VT_UNKNOWN || ref.vt == VT_DISPATCH) && ref.punkVal) {
    NodeCore* r = CoreOf(ref.punkVal);
    if (!r)
      return Fail(E_INVALIDARG, L"The reference node is not one of this XML layer.");
    before = r->node;
  } else if (ref.vt != VT_EMPTY && ref.vt != VT_NULL && ref.vt != VT_ERROR && ref.vt != VT_UNKNOWN &&
             ref.vt != VT_DISPATCH &&
             !((ref.vt == VT_I4 || ref.vt == VT_I8) && ref.llVal == 0 && ref.lVal == 0)) {
    // An integer 0 (NULL passed for the reference) also means "append".
    return Fail(E_INVALIDARG, L"The reference node must be a node or null.");
  }
  NodeCore* c = CoreOf(child);
  HRESULT hr = Insert(n.tree, n.node, c, before);
  if (FAILED(hr))
    return hr;
  if (out) {
    child->AddRef();
    *out = child;
  }
  return S_OK;
}

HRESULT ReplaceChild(NodeCore& n, IXMLDOMNode* child, IXMLDOMNode* old, IXMLDOMNode** out)
{
  if (out)
    *out = nullptr;
  NodeCore* o = CoreOf(old);
  if (!o || o->node->parent != n.node || o->node->type == XML_ATTRIBUTE_NODE)
    return Fail(E_INVALIDARG, L"The node to replace is not a child of this node.");
  if (child == old) {
    if (out) {
      old->AddRef();
      *out = old;
    }
    return S_OK;
  }
  old->AddRef(); // keeps the old child while it is detached
  xmlNodePtr before = o->node->next;
  Detach(n.tree, o->node);
  HRESULT hr = Insert(n.tree, n.node, CoreOf(child), before);
  if (FAILED(hr)) {
    Insert(n.tree, n.node, o, before); // put the old child back
    old->Release();
    return hr;
  }
  if (out)
    *out = old;
  else
    old->Release();
  return S_OK;
}

HRESULT RemoveChild(NodeCore& n, IXMLDOMNode* child, IXMLDOMNode** out)
{
  if (out)
    *out = nullptr;
  NodeCore* c = CoreOf(child);
  if (!c || c->node->parent != n.node || c->node->type == XML_ATTRIBUTE_NODE)
    return Fail(E_INVALIDARG, L"The node to remove is not a child of this node.");
  Detach(n.tree, c->node);
  if (out) {
    child->AddRef();
    *out = child;
  }
  return S_OK;
}

HRESULT OwnerDocument(NodeCore& n, MSXML2::IXMLDOMDocument** out)
{
  if (!out)
    return E_POINTER;
  *out = nullptr;
  if (n.node->type == XML_DOCUMENT_NODE)
    return S_FALSE;
  *out = DomDocument::ForTree(n.tree);
  return S_OK;
}

HRESULT CloneNode(NodeCore& n, VARIANT_BOOL deep, IXMLDOMNode** out)
{
  if (!out)
    return E_POINTER;
  *out = nullptr;
  if (n.node->type == XML_DOCUMENT_NODE)
    return DomDocument::Clone(n.tree, deep != VARIANT_FALSE, out);
  xmlNodePtr copy;
  if (n.node->type == XML_ATTRIBUTE_NODE)
    copy = CopyAttribute(reinterpret_cast<xmlAttrPtr>(n.node), n.tree->doc);
  else if (n.node->type == XML_DTD_NODE)
    return Fail(E_FAIL, L"A document type cannot be cloned.");
  else
    copy = xmlDocCopyNode(n.node, n.tree->doc, deep ? 1 : 2);
  if (!copy)
    return E_OUTOFMEMORY;
  copy->doc = n.tree->doc;
  AdoptNew(n.tree, copy);
  *out = Wrap(n.tree, copy);
  return S_OK;
}

HRESULT NodeTypeString(NodeCore& n, BSTR* out)
{
  return ReturnBstr(NodeTypeName(TypeOf(n.node)), out);
}

HRESULT Text(NodeCore& n, BSTR* out)
{
  return ReturnBstrUtf8(TextOf(n.node), out);
}

HRESULT PutText(NodeCore& n, BSTR text)
{
  std::string value = ToUtf8(text, true);
  switch (n.node->type) {
  case XML_ELEMENT_NODE:
  case XML_ATTRIBUTE_NODE:
  case XML_DOCUMENT_FRAG_NODE:
    SetTextContent(n.tree, n.node, value);
    return S_OK;
  case XML_TEXT_NODE:
  case XML_CDATA_SECTION_NODE:
  case XML_COMMENT_NODE:
  case XML_PI_NODE:
    xmlNodeSetContent(n.node, reinterpret_cast<const xmlChar*>(value.c_str()));
    return S_OK;
  default:
    return Fail(E_FAIL, L"This operation cannot be performed with a node of this type.");
  }
}

HRESULT Xml(NodeCore& n, BSTR* out)
{
  return ReturnBstrUtf8(Serialize(n.node, false), out);
}

HRESULT SelectNodes(NodeCore& n, BSTR query, MSXML2::IXMLDOMNodeList** out)
{
  if (!out)
    return E_POINTER;
  *out = nullptr;
  std::vector<IXMLDOMNode*> nodes;
  HRESULT hr = EvaluateXPath(n, query, &nodes);
  if (FAILED(hr))
    return hr;
  *out = NewFixedList(std::move(nodes));
  return S_OK;
}

HRESULT SelectSingleNode(NodeCore& n, BSTR query, IXMLDOMNode** out)
{
  if (!out)
    return E_POINTER;
  *out = nullptr;
  std::vector<IXMLDOMNode*> nodes;
  HRESULT hr = EvaluateXPath(n, query, &nodes);
  if (FAILED(hr))
    return hr;
  for (std::size_t i = 1; i < nodes.size(); ++i)
    nodes[i]->Release();
  if (nodes.empty())
    return S_FALSE;
  *out = nodes[0];
  return S_OK;
}

HRESULT NamespaceUri(NodeCore& n, BSTR* out)
{
  bool named = n.node->type == XML_ELEMENT_NODE || n.node->type == XML_ATTRIBUTE_NODE;
  const xmlChar* href = named && n.node->ns ? n.node->ns->href : nullptr;
  return ReturnBstr(FromUtf8(href), out);
}

HRESULT Prefix(NodeCore& n, BSTR* out)
{
  bool named = n.node->type == XML_ELEMENT_NODE || n.node->type == XML_ATTRIBUTE_NODE;
  const xmlChar* prefix = named && n.node->ns ? n.node->ns->prefix : nullptr;
  if (named && !prefix) {
    std::string q = QualifiedName(n.node);
    std::size_t colon = q.find(':');
    if (colon != std::string::npos)
      return ReturnBstrUtf8(q.substr(0, colon), out);
  }
  return ReturnBstr(FromUtf8(prefix), out);
}

HRESULT BaseName(NodeCore& n, BSTR* out)
{
  bool named = n.node->type == XML_ELEMENT_NODE || n.node->type == XML_ATTRIBUTE_NODE ||
               n.node->type == XML_PI_NODE || n.node->type == XML_ENTITY_REF_NODE;
  if (!named)
    return ReturnBstr(L"", out);
  std::string name = n.node->name ? reinterpret_cast<const char*>(n.node->name) : "";
  std::size_t colon = name.find(':');
  return ReturnBstrUtf8(colon == std::string::npos ? name : name.substr(colon + 1), out);
}

} // namespace node_ops

namespace {

using MSXML2::IXMLDOMAttribute;

class ElementNode final : public NodeImpl<MSXML2::IXMLDOMElement> {
public:
  using NodeImpl::NodeImpl;

  HRESULT get_tagName(BSTR* out) override { return ReturnBstrUtf8(QualifiedName(node), out); }
  HRESULT raw_getAttribute(BSTR name, VARIANT* out) override
  {
    if (!out)
      return E_POINTER;
    VariantInit(out);
    xmlAttrPtr a = FindAttribute(node, ToUtf8(name, true));
    if (!a) {
      out->vt = VT_NULL;
      return S_FALSE;
    }
    out->bstrVal = platform::com::AllocBstr(FromUtf8(AttributeValue(a)));
    out->vt = VT_BSTR;
    return S_OK;
  }
  HRESULT raw_setAttribute(BSTR name, VARIANT value) override
  {
    std::string qname = ToUtf8(name, true);
    if (qname.empty() || xmlValidateQName(reinterpret_cast<const xmlChar*>(qname.c_str()), 0) != 0)
      return Fail(E_FAIL, L"The name is not a valid attribute name.");
    HRESULT hr;
    std::string text = VariantText(value, &hr);
    if (FAILED(hr))
      return hr;
    SetAttribute(tree, node, qname, text);
    return S_OK;
  }
  HRESULT raw_removeAttribute(BSTR name) override
  {
    xmlAttrPtr a = FindAttribute(node, ToUtf8(name, true));
    if (!a)
      return S_FALSE;
    Detach(tree, reinterpret_cast<xmlNodePtr>(a));
    return S_OK;
  }
  HRESULT raw_getAttributeNode(BSTR name, IXMLDOMAttribute** out) override
  {
    xmlAttrPtr a = FindAttribute(node, ToUtf8(name, true));
    return WrapAs(tree, reinterpret_cast<xmlNodePtr>(a), out);
  }
  HRESULT raw_setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) override
  {
    if (replaced)
      *replaced = nullptr;
    NodeCore* core = CoreOf(attribute);
    if (!core || core->node->type != XML_ATTRIBUTE_NODE)
      return Fail(E_INVALIDARG, L"The node is not an attribute of this XML layer.");
    if (core->node->parent == node)
      return S_OK;
    if (core->node->parent)
      return Fail(E_FAIL, L"The attribute belongs to another element.");
    if (core->tree != tree)
      MoveToTree(core->tree, tree, core->node);
    xmlAttrPtr old = LinkAttribute(tree, node, reinterpret_cast<xmlAttrPtr>(core->node));
    if (!old)
      return S_OK;
    if (replaced)
      WrapAs(tree, reinterpret_cast<xmlNodePtr>(old), replaced);
    else
      Released(tree, reinterpret_cast<xmlNodePtr>(old));
    return S_OK;
  }
  HRESULT raw_removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) override
  {
    if (removed)
      *removed = nullptr;
    NodeCore* core = CoreOf(attribute);
    if (!core || core->node->parent != node)
      return Fail(E_INVALIDARG, L"The attribute does not belong to this element.");
    Detach(tree, core->node);
    if (removed) {
      attribute->AddRef();
      *removed = attribute;
    }
    return S_OK;
  }
  HRESULT raw_getElementsByTagName(BSTR name, MSXML2::IXMLDOMNodeList** out) override
  {
    return ElementsByTagName(tree, node, name, out);
  }
  HRESULT raw_normalize() override
  {
    Normalize(node);
    return S_OK;
  }

  static HRESULT ElementsByTagName(const TreeRef& tree, xmlNodePtr root, BSTR name,
                                   MSXML2::IXMLDOMNodeList** out)
  {
    if (!out)
      return E_POINTER;
    std::string wanted = ToUtf8(name, true);
    std::vector<IXMLDOMNode*> found;
    Collect(tree, root, wanted, &found);
    *out = NewFixedList(std::move(found));
    return S_OK;
  }

private:
  static void Collect(const TreeRef& tree, xmlNodePtr n, const std::string& wanted,
                      std::vector<IXMLDOMNode*>* out)
  {
    for (xmlNodePtr c = FirstChild(n); c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE)
        continue;
      if (wanted == "*" || QualifiedName(c) == wanted)
        out->push_back(Wrap(tree, c));
      Collect(tree, c, wanted, out);
    }
  }
  // Joins adjacent text nodes that no node object refers to.
  void Normalize(xmlNodePtr n)
  {
    for (xmlNodePtr c = FirstChild(n); c;) {
      xmlNodePtr next = c->next;
      if (c->type == XML_TEXT_NODE && next && next->type == XML_TEXT_NODE && !next->_private) {
        xmlNodeAddContent(c, next->content);
        Detach(tree, next);
        continue;
      }
      if (c->type == XML_ELEMENT_NODE)
        Normalize(c);
      c = next;
    }
  }
};

class AttributeNode final : public NodeImpl<MSXML2::IXMLDOMAttribute> {
public:
  using NodeImpl::NodeImpl;
  HRESULT get_name(BSTR* out) override { return ReturnBstrUtf8(QualifiedName(node), out); }
  HRESULT get_value(VARIANT* out) override { return node_ops::NodeValue(*this, out); }
  HRESULT put_value(VARIANT value) override { return node_ops::PutNodeValue(*this, value); }
};

template <class I> class CharacterDataNode : public NodeImpl<I> {
public:
  using NodeImpl<I>::NodeImpl;
  void* CastTo(REFIID iid) override
  {
    if (iid == __uuidof(MSXML2::IXMLDOMCharacterData))
      return static_cast<MSXML2::IXMLDOMCharacterData*>(this);
    return NodeImpl<I>::CastTo(iid);
  }
  HRESULT get_data(BSTR* out) override { return ReturnBstr(Data(), out); }
  HRESULT put_data(BSTR data) override { return SetData(platform::com::BstrView(data)); }
  HRESULT get_length(LONG* out) override
  {
    if (!out)
      return E_POINTER;
    *out = static_cast<LONG>(Data().size());
    return S_OK;
  }
  HRESULT raw_substringData(LONG offset, LONG count, BSTR* out) override
  {
    std::wstring d = Data();
    if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) > d.size())
      return E_INVALIDARG;
    return ReturnBstr(
        std::wstring_view(d).substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)), out);
  }
  HRESULT raw_appendData(BSTR data) override
  {
    return SetData(Data() + std::wstring(platform::com::BstrView(data)));
  }
  HRESULT raw_insertData(LONG offset, BSTR data) override { return raw_replaceData(offset, 0, data); }
  HRESULT raw_deleteData(LONG offset, LONG count) override { return raw_replaceData(offset, count, nullptr); }
  HRESULT raw_replaceData(LONG offset, LONG count, BSTR data) override
  {
    std::wstring d = Data();
    if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) > d.size())
      return E_INVALIDARG;
    d.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(count),
              platform::com::BstrView(data));
    return SetData(d);
  }

protected:
  std::wstring Data() { return FromUtf8(TextOf(this->node)); }
  HRESULT SetData(std::wstring_view d)
  {
    std::string utf8 = platform::com::Utf8FromWide(d);
    xmlNodeSetContent(this->node, reinterpret_cast<const xmlChar*>(utf8.c_str()));
    return S_OK;
  }
};

template <class I> class TextLikeNode : public CharacterDataNode<I> {
public:
  using CharacterDataNode<I>::CharacterDataNode;
  void* CastTo(REFIID iid) override
  {
    if (iid == __uuidof(MSXML2::IXMLDOMText))
      return static_cast<MSXML2::IXMLDOMText*>(this);
    return CharacterDataNode<I>::CastTo(iid);
  }
  HRESULT raw_splitText(LONG offset, MSXML2::IXMLDOMText** out) override
  {
    std::wstring d = this->Data();
    if (offset < 0 || static_cast<std::size_t>(offset) > d.size())
      return E_INVALIDARG;
    std::string rest =
        platform::com::Utf8FromWide(std::wstring_view(d).substr(static_cast<std::size_t>(offset)));
    xmlNodePtr second =
        this->node->type == XML_CDATA_SECTION_NODE
            ? xmlNewCDataBlock(this->tree->doc, reinterpret_cast<const xmlChar*>(rest.c_str()),
                               static_cast<int>(rest.size()))
            : xmlNewDocText(this->tree->doc, reinterpret_cast<const xmlChar*>(rest.c_str()));
    this->SetData(std::wstring_view(d).substr(0, static_cast<std::size_t>(offset)));
    AdoptNew(this->tree, second);
    if (this->node->parent) {
      // Link right after this node.
      xmlNodePtr next = this->node->next;
      this->tree->orphans.erase(second);
      second->parent = this->node->parent;
      second->prev = this->node;
      second->next = next;
      this->node->next = second;
      if (next)
        next->prev = second;
      else
        this->node->parent->last = second;
    }
    MSXML2::IXMLDOMText* result = nullptr;
    WrapAs(this->tree, second, &result);
    if (out)
      *out = result;
    else
      result->Release();
    return S_OK;
  }
};

using TextNode = TextLikeNode<MSXML2::IXMLDOMText>;
using CDataNode = TextLikeNode<MSXML2::IXMLDOMCDATASection>;
using CommentNode = CharacterDataNode<MSXML2::IXMLDOMComment>;

class PINode final : public NodeImpl<MSXML2::IXMLDOMProcessingInstruction> {
public:
  using NodeImpl::NodeImpl;
  HRESULT get_target(BSTR* out) override { return ReturnBstr(FromUtf8(node->name), out); }
  HRESULT get_data(BSTR* out) override { return ReturnBstrUtf8(TextOf(node), out); }
  HRESULT put_data(BSTR data) override
  {
    std::string utf8 = ToUtf8(data, true);
    xmlNodeSetContent(node, reinterpret_cast<const xmlChar*>(utf8.c_str()));
    return S_OK;
  }
};

using FragmentNode = NodeImpl<MSXML2::IXMLDOMDocumentFragment>;

// Entity references and document types: plain nodes.
class OtherNode final : public NodeImpl<MSXML2::IXMLDOMNode> {
public:
  using NodeImpl::NodeImpl;
};

} // namespace

MSXML2::IXMLDOMNode* CreateNodeObject(const TreeRef& tree, xmlNodePtr node)
{
  switch (node->type) {
  case XML_ELEMENT_NODE:
    return (new ElementNode(tree, node))->Self();
  case XML_ATTRIBUTE_NODE:
    return (new AttributeNode(tree, node))->Self();
  case XML_TEXT_NODE:
    return (new TextNode(tree, node))->Self();
  case XML_CDATA_SECTION_NODE:
    return (new CDataNode(tree, node))->Self();
  case XML_COMMENT_NODE:
    return (new CommentNode(tree, node))->Self();
  case XML_PI_NODE:
    return (new PINode(tree, node))->Self();
  case XML_DOCUMENT_FRAG_NODE:
    return (new FragmentNode(tree, node))->Self();
  default:
    return (new OtherNode(tree, node))->Self();
  }
}

HRESULT ElementsByTagName(const TreeRef& tree, xmlNodePtr root, BSTR name, MSXML2::IXMLDOMNodeList** out)
{
  return ElementNode::ElementsByTagName(tree, root, name, out);
}

MSXML2::IXMLDOMNode* Wrap(const TreeRef& tree, xmlNodePtr node)
{
  if (!node)
    return nullptr;
  if (node->type == XML_DOCUMENT_NODE) {
    MSXML2::IXMLDOMDocument* doc = DomDocument::ForTree(tree);
    return static_cast<IXMLDOMNode*>(doc);
  }
  if (node->_private) {
    auto* existing = static_cast<IXMLDOMNode*>(node->_private);
    existing->AddRef();
    return existing;
  }
  IXMLDOMNode* created = CreateNodeObject(tree, node);
  node->_private = created;
  return created;
}

} // namespace platform::xml
