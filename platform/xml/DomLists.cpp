#include "platform/xml/DomLists.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cwctype>

namespace platform::xml {
namespace {

using MSXML2::IXMLDOMNode;

class FixedList final : public platform::com::ComObject<FixedList, MSXML2::IXMLDOMNodeList, IDispatch> {
public:
  explicit FixedList(std::vector<IXMLDOMNode*> nodes) : nodes_(std::move(nodes)) {}
  ~FixedList() override
  {
    for (IXMLDOMNode* n : nodes_)
      n->Release();
  }
  HRESULT get_item(LONG index, IXMLDOMNode** out) override
  {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size())
      return S_FALSE;
    *out = nodes_[static_cast<std::size_t>(index)];
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT get_length(LONG* out) override
  {
    if (!out)
      return E_POINTER;
    *out = static_cast<LONG>(nodes_.size());
    return S_OK;
  }
  HRESULT raw_nextNode(IXMLDOMNode** out) override
  {
    HRESULT hr = get_item(static_cast<LONG>(cursor_), out);
    if (hr == S_OK)
      ++cursor_;
    return hr;
  }
  HRESULT raw_reset() override
  {
    cursor_ = 0;
    return S_OK;
  }

private:
  std::vector<IXMLDOMNode*> nodes_;
  std::size_t cursor_ = 0;
};

class ChildList final : public platform::com::ComObject<ChildList, MSXML2::IXMLDOMNodeList, IDispatch> {
public:
  explicit ChildList(NodeCore* parent) : parent_(parent) { parent_->Self()->AddRef(); }
  ~ChildList() override { parent_->Self()->Release(); }
  HRESULT get_item(LONG index, IXMLDOMNode** out) override
  {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    xmlNodePtr c = FirstChild(parent_->node);
    for (LONG i = 0; c && i < index; ++i)
      c = c->next;
    if (index < 0 || !c)
      return S_FALSE;
    return ReturnNode(Wrap(parent_->tree, c), out);
  }
  HRESULT get_length(LONG* out) override
  {
    if (!out)
      return E_POINTER;
    LONG n = 0;
    for (xmlNodePtr c = FirstChild(parent_->node); c; c = c->next)
      ++n;
    *out = n;
    return S_OK;
  }
  HRESULT raw_nextNode(IXMLDOMNode** out) override
  {
    HRESULT hr = get_item(cursor_, out);
    if (hr == S_OK)
      ++cursor_;
    return hr;
  }
  HRESULT raw_reset() override
  {
    cursor_ = 0;
    return S_OK;
  }

private:
  NodeCore* parent_;
  LONG cursor_ = 0;
};

class AttributeMap final
    : public platform::com::ComObject<AttributeMap, MSXML2::IXMLDOMNamedNodeMap, IDispatch> {
public:
  explicit AttributeMap(NodeCore* element) : element_(element) { element_->Self()->AddRef(); }
  ~AttributeMap() override { element_->Self()->Release(); }

  HRESULT raw_getNamedItem(BSTR name, IXMLDOMNode** out) override
  {
    if (!out)
      return E_POINTER;
    xmlAttrPtr a = FindAttribute(element_->node, ToUtf8(name, true));
    return ReturnNode(Wrap(element_->tree, reinterpret_cast<xmlNodePtr>(a)), out);
  }
  HRESULT raw_setNamedItem(IXMLDOMNode* item, IXMLDOMNode** out) override
  {
    NodeCore* core = CoreOf(item);
    if (!core || core->node->type != XML_ATTRIBUTE_NODE)
      return Fail(E_INVALIDARG, L"Only attributes can be added to an attribute map.");
    if (core->node->parent && core->node->parent != element_->node)
      return Fail(E_FAIL, L"The attribute belongs to another element.");
    if (core->tree != element_->tree)
      MoveToTree(core->tree, element_->tree, core->node);
    if (core->node->parent == element_->node) {
      IXMLDOMNode* same = Wrap(element_->tree, core->node);
      if (out)
        *out = same;
      else
        same->Release();
      return S_OK;
    }
    xmlAttrPtr old = LinkAttribute(element_->tree, element_->node, reinterpret_cast<xmlAttrPtr>(core->node));
    IXMLDOMNode* result = Wrap(element_->tree, core->node);
    if (old)
      Released(element_->tree, reinterpret_cast<xmlNodePtr>(old));
    if (!out) {
      result->Release();
      return S_OK;
    }
    *out = result;
    return S_OK;
  }
  HRESULT raw_removeNamedItem(BSTR name, IXMLDOMNode** out) override
  {
    xmlAttrPtr a = FindAttribute(element_->node, ToUtf8(name, true));
    if (!a) {
      if (out)
        *out = nullptr;
      return S_FALSE;
    }
    IXMLDOMNode* result = out ? Wrap(element_->tree, reinterpret_cast<xmlNodePtr>(a)) : nullptr;
    Detach(element_->tree, reinterpret_cast<xmlNodePtr>(a));
    if (out)
      *out = result;
    return S_OK;
  }
  HRESULT get_item(LONG index, IXMLDOMNode** out) override
  {
    if (!out)
      return E_POINTER;
    *out = nullptr;
    xmlAttrPtr a = element_->node->type == XML_ELEMENT_NODE ? element_->node->properties : nullptr;
    for (LONG i = 0; a && i < index; ++i)
      a = a->next;
    if (index < 0 || !a)
      return S_FALSE;
    return ReturnNode(Wrap(element_->tree, reinterpret_cast<xmlNodePtr>(a)), out);
  }
  HRESULT get_length(LONG* out) override
  {
    if (!out)
      return E_POINTER;
    LONG n = 0;
    for (xmlAttrPtr a = element_->node->properties; a; a = a->next)
      ++n;
    *out = n;
    return S_OK;
  }
  HRESULT raw_getQualifiedItem(BSTR baseName, BSTR uri, IXMLDOMNode** out) override
  {
    if (!out)
      return E_POINTER;
    std::string local = ToUtf8(baseName, true), ns = ToUtf8(uri, true);
    for (xmlAttrPtr a = element_->node->properties; a; a = a->next) {
      std::string href = a->ns && a->ns->href ? reinterpret_cast<const char*>(a->ns->href) : "";
      if (local == reinterpret_cast<const char*>(a->name) && ns == href)
        return ReturnNode(Wrap(element_->tree, reinterpret_cast<xmlNodePtr>(a)), out);
    }
    *out = nullptr;
    return S_FALSE;
  }
  HRESULT raw_removeQualifiedItem(BSTR baseName, BSTR uri, IXMLDOMNode** out) override
  {
    IXMLDOMNode* found = nullptr;
    raw_getQualifiedItem(baseName, uri, &found);
    if (!found) {
      if (out)
        *out = nullptr;
      return S_FALSE;
    }
    Detach(element_->tree, CoreOf(found)->node);
    if (out)
      *out = found;
    else
      found->Release();
    return S_OK;
  }
  HRESULT raw_nextNode(IXMLDOMNode** out) override
  {
    HRESULT hr = get_item(cursor_, out);
    if (hr == S_OK)
      ++cursor_;
    return hr;
  }
  HRESULT raw_reset() override
  {
    cursor_ = 0;
    return S_OK;
  }

private:
  NodeCore* element_;
  LONG cursor_ = 0;
};

struct XPathErrors {
  std::wstring first;
};

void OnXPathError(void* data, xmlErrorPtr error)
{
  auto* errors = static_cast<XPathErrors*>(data);
  if (errors->first.empty() && error && error->message) {
    std::wstring m = FromUtf8(reinterpret_cast<const xmlChar*>(error->message));
    while (!m.empty() && std::iswspace(static_cast<wint_t>(m.back())))
      m.pop_back();
    errors->first = m;
  }
}

// Registers the prefixes of "xmlns:a='uri' xmlns:b=\"uri\"".
void RegisterNamespaces(xmlXPathContextPtr xp, const std::wstring& mapping)
{
  std::string s = ToUtf8(mapping.c_str());
  std::size_t i = 0;
  while ((i = s.find("xmlns:", i)) != std::string::npos) {
    std::size_t eq = s.find('=', i);
    if (eq == std::string::npos)
      break;
    std::string prefix = s.substr(i + 6, eq - i - 6);
    while (!prefix.empty() && prefix.back() == ' ')
      prefix.pop_back();
    std::size_t q = s.find_first_of("'\"", eq);
    if (q == std::string::npos)
      break;
    std::size_t end = s.find(s[q], q + 1);
    if (end == std::string::npos)
      break;
    std::string uri = s.substr(q + 1, end - q - 1);
    xmlXPathRegisterNs(xp, reinterpret_cast<const xmlChar*>(prefix.c_str()),
                       reinterpret_cast<const xmlChar*>(uri.c_str()));
    i = end + 1;
  }
}

} // namespace

MSXML2::IXMLDOMNodeList* NewFixedList(std::vector<MSXML2::IXMLDOMNode*> nodes)
{
  return new FixedList(std::move(nodes));
}

MSXML2::IXMLDOMNodeList* NewChildList(NodeCore* parent)
{
  return new ChildList(parent);
}

MSXML2::IXMLDOMNamedNodeMap* NewAttributeMap(NodeCore* element)
{
  return new AttributeMap(element);
}

HRESULT EvaluateXPath(NodeCore& context, BSTR query, std::vector<MSXML2::IXMLDOMNode*>* nodes)
{
  std::string expr = ToUtf8(query, true);
  xmlXPathContextPtr xp = xmlXPathNewContext(context.tree->doc);
  if (!xp)
    return E_OUTOFMEMORY;
  XPathErrors errors;
  xp->error = &OnXPathError;
  xp->userData = &errors;
  xp->node = context.node;
  RegisterNamespaces(xp, context.tree->selectionNamespaces);
  xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.c_str()), xp);
  HRESULT hr = S_OK;
  if (!result) {
    hr = Fail(E_FAIL, errors.first.empty() ? L"Invalid XPath expression." : errors.first);
  } else if (result->type != XPATH_NODESET) {
    hr = Fail(E_FAIL, L"Expression does not evaluate to a node-set.");
  } else if (result->nodesetval) {
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
      xmlNodePtr n = result->nodesetval->nodeTab[i];
      if (n && n->type != XML_NAMESPACE_DECL)
        nodes->push_back(Wrap(context.tree, n));
    }
  }
  if (result)
    xmlXPathFreeObject(result);
  xmlXPathFreeContext(xp);
  return hr;
}

} // namespace platform::xml
