// Internal: node lists (children of a node, live; query results, fixed) and the attribute map of
// an element (live).
#pragma once

#include "platform/xml/DomTree.h"

#include <vector>

namespace platform::xml {

// A fixed list; takes over the references in `nodes`.
MSXML2::IXMLDOMNodeList* NewFixedList(std::vector<MSXML2::IXMLDOMNode*> nodes);
// The live list of the children of `parent` (keeps the parent object alive).
MSXML2::IXMLDOMNodeList* NewChildList(NodeCore* parent);
// The live attribute map of an element.
MSXML2::IXMLDOMNamedNodeMap* NewAttributeMap(NodeCore* element);

// Evaluates an XPath 1.0 expression with `context` as context node; node objects in document
// order. Namespace nodes in the result are left out.
HRESULT EvaluateXPath(NodeCore& context, BSTR query, std::vector<MSXML2::IXMLDOMNode*>* nodes);

} // namespace platform::xml
