// Inline bodies of the throwing wrappers declared in DomInterfaces.h: each calls the raw method
// and throws `_com_error` when it fails.
#pragma once

#include "platform/xml/DomInterfaces.h"

namespace MSXML2 {
namespace detail {

// The false means "do not copy": the _bstr_t takes over b and frees it later. A copy would leave
// the string handed out by the raw method without an owner, and it would leak.
inline _bstr_t TakeBstr(BSTR b)
{
  return _bstr_t(b, false);
}

// The reference in p was already counted when the raw method filled its out parameter, so it is
// attached without another AddRef; counting it again would keep the object, and the tree it holds,
// alive for good. A null p is fine and gives an empty smart pointer.
template <class I> _com_ptr_t<I> Take(I* p)
{
  return _com_ptr_t<I>(p, false);
}

// Moves the contents of v into the result instead of duplicating them. The caller must not clear v
// afterwards, since the string or interface in it now belongs to the returned _variant_t.
inline _variant_t TakeVariant(VARIANT& v)
{
  return _variant_t(v, false);
}

} // namespace detail

// Name is pasted into both method names: (IXMLDOMNode, nodeName) defines IXMLDOMNode::GetnodeName,
// which calls get_nodeName. The interface must already declare the wrapper with this exact
// signature, or the definition does not compile. The check runs before the string is wrapped, so a
// failing getter must leave nothing in b: the throw skips TakeBstr.
#define VELMORA_DOM_GET_BSTR(Iface, Name)                                                                    \
  inline _bstr_t Iface::Get##Name()                                                                          \
  {                                                                                                          \
    BSTR b = nullptr;                                                                                        \
    _com_util_check(get_##Name(&b));                                                                         \
    return detail::TakeBstr(b);                                                                              \
  }
// Result is the bare interface name; Ptr is appended for the smart pointer type, so IXMLDOMNode
// yields IXMLDOMNodePtr. A success code with a null p, such as S_FALSE, does not throw but returns
// an empty pointer. That is how a loop over GetnextSibling ends, and why callers test the result
// before using it.
#define VELMORA_DOM_GET_PTR(Iface, Name, Result)                                                             \
  inline Result##Ptr Iface::Get##Name()                                                                      \
  {                                                                                                          \
    Result* p = nullptr;                                                                                     \
    _com_util_check(get_##Name(&p));                                                                         \
    return detail::Take(p);                                                                                  \
  }
// For plain numbers, flags and enums, which need no ownership transfer. The braces zero v, so a
// getter that succeeds without writing still yields a defined value: 0, or VARIANT_FALSE for a
// flag.
#define VELMORA_DOM_GET_VALUE(Iface, Name, Type)                                                             \
  inline Type Iface::Get##Name()                                                                             \
  {                                                                                                          \
    Type v{};                                                                                                \
    _com_util_check(get_##Name(&v));                                                                         \
    return v;                                                                                                \
  }
// Used here for VARIANT_BOOL properties. Pass VARIANT_TRUE, which is -1; a C++ true would convert
// to 1 and fail a comparison with VARIANT_TRUE.
#define VELMORA_DOM_PUT_VALUE(Iface, Name, Type)                                                             \
  inline void Iface::Put##Name(Type v)                                                                       \
  {                                                                                                          \
    _com_util_check(put_##Name(v));                                                                          \
  }
// VariantInit has to come first: a VARIANT has no constructor, and with a random type tag the
// returned _variant_t could later try to free a pointer that was never set.
#define VELMORA_DOM_GET_VARIANT(Iface, Name)                                                                 \
  inline _variant_t Iface::Get##Name()                                                                       \
  {                                                                                                          \
    VARIANT v;                                                                                               \
    VariantInit(&v);                                                                                         \
    _com_util_check(get_##Name(&v));                                                                         \
    return detail::TakeVariant(v);                                                                           \
  }
// The caller's v keeps ownership of any string or interface inside it; the raw setter only borrows
// it for the call and has to copy what it wants to retain.
#define VELMORA_DOM_PUT_VARIANT(Iface, Name)                                                                 \
  inline void Iface::Put##Name(const _variant_t& v)                                                          \
  {                                                                                                          \
    _com_util_check(put_##Name(v));                                                                          \
  }
// The cast selects the wide conversion of _bstr_t, which also offers a narrow one. The pointer it
// gives still belongs to v, so it is valid for this call only and must not be freed by the setter.
#define VELMORA_DOM_PUT_BSTR(Iface, Name)                                                                    \
  inline void Iface::Put##Name(const _bstr_t& v)                                                             \
  {                                                                                                          \
    _com_util_check(put_##Name(static_cast<wchar_t*>(v)));                                                   \
  }

// ---- IXMLDOMNode ----
VELMORA_DOM_GET_BSTR(IXMLDOMNode, nodeName)
VELMORA_DOM_GET_VARIANT(IXMLDOMNode, nodeValue)
VELMORA_DOM_PUT_VARIANT(IXMLDOMNode, nodeValue)
VELMORA_DOM_GET_VALUE(IXMLDOMNode, nodeType, DOMNodeType)
VELMORA_DOM_GET_PTR(IXMLDOMNode, parentNode, IXMLDOMNode)
VELMORA_DOM_GET_PTR(IXMLDOMNode, childNodes, IXMLDOMNodeList)
VELMORA_DOM_GET_PTR(IXMLDOMNode, firstChild, IXMLDOMNode)
VELMORA_DOM_GET_PTR(IXMLDOMNode, lastChild, IXMLDOMNode)
VELMORA_DOM_GET_PTR(IXMLDOMNode, previousSibling, IXMLDOMNode)
VELMORA_DOM_GET_PTR(IXMLDOMNode, nextSibling, IXMLDOMNode)
VELMORA_DOM_GET_PTR(IXMLDOMNode, attributes, IXMLDOMNamedNodeMap)
VELMORA_DOM_GET_PTR(IXMLDOMNode, ownerDocument, IXMLDOMDocument)
VELMORA_DOM_GET_BSTR(IXMLDOMNode, nodeTypeString)
VELMORA_DOM_GET_BSTR(IXMLDOMNode, text)
VELMORA_DOM_PUT_BSTR(IXMLDOMNode, text)
VELMORA_DOM_GET_VALUE(IXMLDOMNode, specified, VARIANT_BOOL)
VELMORA_DOM_GET_VARIANT(IXMLDOMNode, nodeTypedValue)
VELMORA_DOM_PUT_VARIANT(IXMLDOMNode, nodeTypedValue)
VELMORA_DOM_GET_BSTR(IXMLDOMNode, xml)
VELMORA_DOM_GET_VALUE(IXMLDOMNode, parsed, VARIANT_BOOL)
VELMORA_DOM_GET_BSTR(IXMLDOMNode, namespaceURI)
VELMORA_DOM_GET_BSTR(IXMLDOMNode, prefix)
VELMORA_DOM_GET_BSTR(IXMLDOMNode, baseName)

inline IXMLDOMNodePtr IXMLDOMNode::insertBefore(IXMLDOMNode* newChild, const _variant_t& refChild)
{
  // refChild is a variant rather than a node pointer so that it can also stand for "no reference
  // node", which in the DOM means inserting at the end.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_insertBefore(newChild, refChild, &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMNode::replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild)
{
  // The new node comes first and the old one second; both have the same type, so the compiler does
  // not notice a swap. As the DOM defines it, the result is the node that was taken out, not the
  // one put in.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_replaceChild(newChild, oldChild, &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMNode::removeChild(IXMLDOMNode* child)
{
  // The removed node becomes an orphan of its tree and lives while some pointer refers into it.
  // Ignoring the result is harmless while the caller still holds child.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_removeChild(child, &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMNode::appendChild(IXMLDOMNode* newChild)
{
  // Once linked, the node is kept by the tree, so a temporary such as the result of createTextNode
  // can be passed directly. If the call throws, that temporary was the last reference and the
  // unlinked node goes with it.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_appendChild(newChild, &out));
  return detail::Take(out);
}
inline VARIANT_BOOL IXMLDOMNode::hasChildNodes()
{
  // VARIANT_TRUE is -1, so test the result for non-zero or against VARIANT_FALSE; comparing it
  // with true would compare -1 with 1.
  VARIANT_BOOL v = VARIANT_FALSE;
  _com_util_check(raw_hasChildNodes(&v));
  return v;
}
inline IXMLDOMNodePtr IXMLDOMNode::cloneNode(VARIANT_BOOL deep)
{
  // A clone has no parent. Only the returned pointer keeps it alive until it is inserted
  // somewhere, so dropping the result discards the copy.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_cloneNode(deep, &out));
  return detail::Take(out);
}
inline IXMLDOMNodeListPtr IXMLDOMNode::selectNodes(const _bstr_t& query)
{
  // Prefixes in the query are looked up in the selectionNamespaces text of the DocTree, not in the
  // string passed here; that setting is shared by all nodes of the tree.
  IXMLDOMNodeList* out = nullptr;
  _com_util_check(raw_selectNodes(static_cast<wchar_t*>(query), &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMNode::selectSingleNode(const _bstr_t& query)
{
  // Finding nothing is not an error: the null result passes the check and comes back as an empty
  // pointer, so a missing node has to be tested for, not caught.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_selectSingleNode(static_cast<wchar_t*>(query), &out));
  return detail::Take(out);
}

// ---- IXMLDOMNodeList ----
inline IXMLDOMNodePtr IXMLDOMNodeList::Getitem(LONG index)
{
  // Written out because the getter takes an index, which the property macros do not allow for.
  // Positions start at 0, so the last one is Getlength() - 1.
  IXMLDOMNode* out = nullptr;
  _com_util_check(get_item(index, &out));
  return detail::Take(out);
}
VELMORA_DOM_GET_VALUE(IXMLDOMNodeList, length, LONG)
inline IXMLDOMNodePtr IXMLDOMNodeList::nextNode()
{
  // The position is kept in the list object, not in the smart pointer: two loops over the same
  // list advance one shared cursor. An empty pointer marks the end.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_nextNode(&out));
  return detail::Take(out);
}
inline HRESULT IXMLDOMNodeList::reset()
{
  // A failure has already been thrown when the return is reached, so callers only ever see success
  // codes here. The other wrappers returning HRESULT work the same way.
  HRESULT hr = raw_reset();
  _com_util_check(hr);
  return hr;
}

// ---- IXMLDOMNamedNodeMap ----
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::getNamedItem(const _bstr_t& name)
{
  // The name is the qualified one, including any prefix; to look up by namespace use
  // getQualifiedItem.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_getNamedItem(static_cast<wchar_t*>(name), &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::setNamedItem(IXMLDOMNode* item)
{
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_setNamedItem(item, &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::removeNamedItem(const _bstr_t& name)
{
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_removeNamedItem(static_cast<wchar_t*>(name), &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::Getitem(LONG index)
{
  IXMLDOMNode* out = nullptr;
  _com_util_check(get_item(index, &out));
  return detail::Take(out);
}
VELMORA_DOM_GET_VALUE(IXMLDOMNamedNodeMap, length, LONG)
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::getQualifiedItem(const _bstr_t& baseName, const _bstr_t& uri)
{
  // baseName is the name without prefix and uri the namespace it belongs to. A lookup of "unit"
  // therefore finds p:unit as well as q:unit if both prefixes are bound to that uri. Both
  // arguments are strings, so a swapped pair compiles.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_getQualifiedItem(static_cast<wchar_t*>(baseName), static_cast<wchar_t*>(uri), &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::removeQualifiedItem(const _bstr_t& baseName, const _bstr_t& uri)
{
  // Takes its arguments in the same order as getQualifiedItem: base name, then namespace.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_removeQualifiedItem(static_cast<wchar_t*>(baseName), static_cast<wchar_t*>(uri), &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMNamedNodeMap::nextNode()
{
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_nextNode(&out));
  return detail::Take(out);
}
inline HRESULT IXMLDOMNamedNodeMap::reset()
{
  HRESULT hr = raw_reset();
  _com_util_check(hr);
  return hr;
}

// ---- IXMLDOMParseError ----
VELMORA_DOM_GET_VALUE(IXMLDOMParseError, errorCode, LONG)
VELMORA_DOM_GET_BSTR(IXMLDOMParseError, url)
VELMORA_DOM_GET_BSTR(IXMLDOMParseError, reason)
VELMORA_DOM_GET_BSTR(IXMLDOMParseError, srcText)
VELMORA_DOM_GET_VALUE(IXMLDOMParseError, line, LONG)
VELMORA_DOM_GET_VALUE(IXMLDOMParseError, linepos, LONG)
VELMORA_DOM_GET_VALUE(IXMLDOMParseError, filepos, LONG)

// ---- IXMLDOMAttribute ----
VELMORA_DOM_GET_BSTR(IXMLDOMAttribute, name)
VELMORA_DOM_GET_VARIANT(IXMLDOMAttribute, value)
VELMORA_DOM_PUT_VARIANT(IXMLDOMAttribute, value)

// ---- IXMLDOMElement ----
VELMORA_DOM_GET_BSTR(IXMLDOMElement, tagName)
inline _variant_t IXMLDOMElement::getAttribute(const _bstr_t& name)
{
  // An absent attribute arrives as a VT_NULL variant with a success code, so check the type before
  // converting the value to a string.
  VARIANT v;
  VariantInit(&v);
  _com_util_check(raw_getAttribute(static_cast<wchar_t*>(name), &v));
  return detail::TakeVariant(v);
}
inline HRESULT IXMLDOMElement::setAttribute(const _bstr_t& name, const _variant_t& value)
{
  HRESULT hr = raw_setAttribute(static_cast<wchar_t*>(name), value);
  _com_util_check(hr);
  return hr;
}
inline HRESULT IXMLDOMElement::removeAttribute(const _bstr_t& name)
{
  HRESULT hr = raw_removeAttribute(static_cast<wchar_t*>(name));
  _com_util_check(hr);
  return hr;
}
inline IXMLDOMAttributePtr IXMLDOMElement::getAttributeNode(const _bstr_t& name)
{
  // Unlike getAttribute, which gives a value, this gives the attribute's node; a later Putvalue on
  // it changes the element itself.
  IXMLDOMAttribute* out = nullptr;
  _com_util_check(raw_getAttributeNode(static_cast<wchar_t*>(name), &out));
  return detail::Take(out);
}
inline IXMLDOMAttributePtr IXMLDOMElement::setAttributeNode(IXMLDOMAttribute* attribute)
{
  // By the DOM's rule the result is the attribute of the same name that was displaced, or an empty
  // pointer when there was none. It is not the attribute passed in.
  IXMLDOMAttribute* out = nullptr;
  _com_util_check(raw_setAttributeNode(attribute, &out));
  return detail::Take(out);
}
inline IXMLDOMAttributePtr IXMLDOMElement::removeAttributeNode(IXMLDOMAttribute* attribute)
{
  IXMLDOMAttribute* out = nullptr;
  _com_util_check(raw_removeAttributeNode(attribute, &out));
  return detail::Take(out);
}
inline IXMLDOMNodeListPtr IXMLDOMElement::getElementsByTagName(const _bstr_t& name)
{
  // Searches all descendants, not just direct children, and accepts "*" for every element.
  IXMLDOMNodeList* out = nullptr;
  _com_util_check(raw_getElementsByTagName(static_cast<wchar_t*>(name), &out));
  return detail::Take(out);
}
inline HRESULT IXMLDOMElement::normalize()
{
  HRESULT hr = raw_normalize();
  _com_util_check(hr);
  return hr;
}

// ---- IXMLDOMCharacterData, IXMLDOMText ----
VELMORA_DOM_GET_BSTR(IXMLDOMCharacterData, data)
VELMORA_DOM_PUT_BSTR(IXMLDOMCharacterData, data)
VELMORA_DOM_GET_VALUE(IXMLDOMCharacterData, length, LONG)
inline _bstr_t IXMLDOMCharacterData::substringData(LONG offset, LONG count)
{
  // Offsets count from 0: on "abcdefg", offset 2 and count 3 give "cde".
  BSTR b = nullptr;
  _com_util_check(raw_substringData(offset, count, &b));
  return detail::TakeBstr(b);
}
inline HRESULT IXMLDOMCharacterData::appendData(const _bstr_t& data)
{
  HRESULT hr = raw_appendData(static_cast<wchar_t*>(data));
  _com_util_check(hr);
  return hr;
}
inline HRESULT IXMLDOMCharacterData::insertData(LONG offset, const _bstr_t& data)
{
  // The text goes in front of the character at offset: "X" at 2 turns "abcd" into "abXcd". An
  // offset equal to the length appends.
  HRESULT hr = raw_insertData(offset, static_cast<wchar_t*>(data));
  _com_util_check(hr);
  return hr;
}
inline HRESULT IXMLDOMCharacterData::deleteData(LONG offset, LONG count)
{
  HRESULT hr = raw_deleteData(offset, count);
  _com_util_check(hr);
  return hr;
}
inline HRESULT IXMLDOMCharacterData::replaceData(LONG offset, LONG count, const _bstr_t& data)
{
  // Works like deleteData followed by insertData at the same offset, so the lengths may differ: on
  // "abcdef", offset 1, count 2 and "X" give "aXdef".
  HRESULT hr = raw_replaceData(offset, count, static_cast<wchar_t*>(data));
  _com_util_check(hr);
  return hr;
}
inline IXMLDOMTextPtr IXMLDOMText::splitText(LONG offset)
{
  // The original node keeps the text before offset and the returned node holds the rest: "abcdef"
  // split at 2 leaves "ab" and returns "cdef", placed as the next sibling.
  IXMLDOMText* out = nullptr;
  _com_util_check(raw_splitText(offset, &out));
  return detail::Take(out);
}

// ---- IXMLDOMProcessingInstruction ----
VELMORA_DOM_GET_BSTR(IXMLDOMProcessingInstruction, target)
VELMORA_DOM_GET_BSTR(IXMLDOMProcessingInstruction, data)
VELMORA_DOM_PUT_BSTR(IXMLDOMProcessingInstruction, data)

// ---- IXMLDOMDocument ----
VELMORA_DOM_GET_PTR(IXMLDOMDocument, documentElement, IXMLDOMElement)
inline void IXMLDOMDocument::PutRefdocumentElement(IXMLDOMElement* root)
{
  // The property holds an object, so COM's by-reference setter, putref_, is used; the PUT macros
  // paste only put_ and cannot produce it.
  _com_util_check(putref_documentElement(root));
}
// Covers the document methods that take one string and return one object. Despite the macro's
// name, getElementsByTagName and nodeFromID look up existing nodes.
#define VELMORA_DOM_CREATE1(Name, Result)                                                                    \
  inline Result##Ptr IXMLDOMDocument::Name(const _bstr_t& arg)                                               \
  {                                                                                                          \
    Result* out = nullptr;                                                                                   \
    _com_util_check(raw_##Name(static_cast<wchar_t*>(arg), &out));                                           \
    return detail::Take(out);                                                                                \
  }
// The nodes made by the create methods belong to this document but have no parent yet. Keep the
// returned pointer until the node is inserted, or it is freed as an orphan.
VELMORA_DOM_CREATE1(createElement, IXMLDOMElement)
VELMORA_DOM_CREATE1(createTextNode, IXMLDOMText)
VELMORA_DOM_CREATE1(createComment, IXMLDOMComment)
VELMORA_DOM_CREATE1(createCDATASection, IXMLDOMCDATASection)
VELMORA_DOM_CREATE1(createAttribute, IXMLDOMAttribute)
VELMORA_DOM_CREATE1(getElementsByTagName, IXMLDOMNodeList)
VELMORA_DOM_CREATE1(nodeFromID, IXMLDOMNode)
#undef VELMORA_DOM_CREATE1
inline IXMLDOMDocumentFragmentPtr IXMLDOMDocument::createDocumentFragment()
{
  // Inserting a fragment moves its children to the target in one call; the fragment itself never
  // becomes part of the document.
  IXMLDOMDocumentFragment* out = nullptr;
  _com_util_check(raw_createDocumentFragment(&out));
  return detail::Take(out);
}
inline IXMLDOMProcessingInstructionPtr IXMLDOMDocument::createProcessingInstruction(const _bstr_t& target,
                                                                                    const _bstr_t& data)
{
  IXMLDOMProcessingInstruction* out = nullptr;
  _com_util_check(
      raw_createProcessingInstruction(static_cast<wchar_t*>(target), static_cast<wchar_t*>(data), &out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMDocument::createNode(const _variant_t& type, const _bstr_t& name,
                                                  const _bstr_t& uri)
{
  // type is a variant so that it can carry a DOMNodeType number or a type name such as "element".
  // This is the call for a node in a namespace, since createElement and createAttribute have no
  // uri argument.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_createNode(type, static_cast<wchar_t*>(name), static_cast<wchar_t*>(uri), &out));
  return detail::Take(out);
}
inline VARIANT_BOOL IXMLDOMDocument::load(const _variant_t& source)
{
  // There are two ways to fail: a failing HRESULT throws, while a document that cannot be parsed
  // gives VARIANT_FALSE without an exception. Callers must check the result and then read
  // GetparseError. Starting from VARIANT_FALSE makes an unwritten result count as not loaded.
  VARIANT_BOOL ok = VARIANT_FALSE;
  _com_util_check(raw_load(source, &ok));
  return ok;
}
VELMORA_DOM_GET_VALUE(IXMLDOMDocument, readyState, LONG)
VELMORA_DOM_GET_PTR(IXMLDOMDocument, parseError, IXMLDOMParseError)
VELMORA_DOM_GET_BSTR(IXMLDOMDocument, url)
VELMORA_DOM_GET_VALUE(IXMLDOMDocument, async, VARIANT_BOOL)
VELMORA_DOM_PUT_VALUE(IXMLDOMDocument, async, VARIANT_BOOL)
inline HRESULT IXMLDOMDocument::abort()
{
  HRESULT hr = raw_abort();
  _com_util_check(hr);
  return hr;
}
inline VARIANT_BOOL IXMLDOMDocument::loadXML(const _bstr_t& xml)
{
  // xml is the document text itself, not a path; the result is to be checked as for load.
  VARIANT_BOOL ok = VARIANT_FALSE;
  _com_util_check(raw_loadXML(static_cast<wchar_t*>(xml), &ok));
  return ok;
}
inline HRESULT IXMLDOMDocument::save(const _variant_t& destination)
{
  // There is no flag to test as with load; a failure to write shows up only as an exception.
  HRESULT hr = raw_save(destination);
  _com_util_check(hr);
  return hr;
}
// These switches affect how a document is parsed, so set them before load or loadXML; changing
// them does not alter a tree already built.
VELMORA_DOM_GET_VALUE(IXMLDOMDocument, validateOnParse, VARIANT_BOOL)
VELMORA_DOM_PUT_VALUE(IXMLDOMDocument, validateOnParse, VARIANT_BOOL)
VELMORA_DOM_GET_VALUE(IXMLDOMDocument, resolveExternals, VARIANT_BOOL)
VELMORA_DOM_PUT_VALUE(IXMLDOMDocument, resolveExternals, VARIANT_BOOL)
VELMORA_DOM_GET_VALUE(IXMLDOMDocument, preserveWhiteSpace, VARIANT_BOOL)
VELMORA_DOM_PUT_VALUE(IXMLDOMDocument, preserveWhiteSpace, VARIANT_BOOL)
inline HRESULT IXMLDOMDocument::setProperty(const _bstr_t& name, const _variant_t& value)
{
  // The property is chosen by a string at run time, so a misspelt name is not caught when
  // compiling.
  HRESULT hr = raw_setProperty(static_cast<wchar_t*>(name), value);
  _com_util_check(hr);
  return hr;
}
inline _variant_t IXMLDOMDocument::getProperty(const _bstr_t& name)
{
  VARIANT v;
  VariantInit(&v);
  _com_util_check(raw_getProperty(static_cast<wchar_t*>(name), &v));
  return detail::TakeVariant(v);
}
inline IXMLDOMParseErrorPtr IXMLDOMDocument::validate()
{
  // The verdict is in the returned object: a result reported with S_FALSE does not throw, so read
  // GeterrorCode rather than relying on an exception.
  IXMLDOMParseError* out = nullptr;
  _com_util_check(raw_validate(&out));
  return detail::Take(out);
}
inline IXMLDOMNodePtr IXMLDOMDocument::importNode(IXMLDOMNode* node, VARIANT_BOOL deep)
{
  // The source node stays in its own document; the result is a copy owned by this one, without a
  // parent until it is inserted.
  IXMLDOMNode* out = nullptr;
  _com_util_check(raw_importNode(node, deep, &out));
  return detail::Take(out);
}

#undef VELMORA_DOM_GET_BSTR
#undef VELMORA_DOM_GET_PTR
#undef VELMORA_DOM_GET_VALUE
#undef VELMORA_DOM_PUT_VALUE
#undef VELMORA_DOM_GET_VARIANT
#undef VELMORA_DOM_PUT_VARIANT
#undef VELMORA_DOM_PUT_BSTR

} // namespace MSXML2
