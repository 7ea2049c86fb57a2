// The XML layer: the DOM (DomInterfaces.h) and SAX (Sax.h) in namespace MSXML2, with the
// interface and class names also visible unqualified, as the system's code spells them either
// way (`MSXML2::IXMLDOMNodePtr` or `IXMLDOMNodePtr`).
//
// Creating a document:
//   MSXML2::IXMLDOMDocumentPtr doc;
//   doc.CreateInstance(__uuidof(MSXML2::DOMDocument60));     // or L"Msxml2.DOMDocument"
//
// Common calls (wrappers throw `_com_error` on failure; `load`/`loadXML` return VARIANT_FALSE):
//   doc->Putasync(VARIANT_FALSE);  doc->loadXML(text);  doc->load(L"C:\\data\\m.xml");
//   doc->GetparseError()->Getline() / ->Getreason();  doc->save(path);  doc->Getxml();
//   IXMLDOMElementPtr root = doc->GetdocumentElement();
//   IXMLDOMElementPtr e = doc->createElement(name);  parent->appendChild(e);
//   e->appendChild(doc->createTextNode(L"12.5"));  e->Puttext(L"new text");  e->Gettext();
//   e->setAttribute(L"name", value);  _variant_t v = e->getAttribute(L"name");  // VT_NULL if absent
//   IXMLDOMNodePtr n = parent->selectSingleNode(L"Sensor");   // null when nothing matches
//   IXMLDOMNodeListPtr list = parent->selectNodes(L"Sensor");  list->Getlength(); list->Getitem(i);
//   parent->removeChild(n);  n->GetnodeType() == NODE_ELEMENT;  n->GetnodeName();  n->GetnodeValue();
//   for (IXMLDOMNodePtr c = n->GetfirstChild(); c; c = c->GetnextSibling()) ...
//
// Documents and nodes are used from one thread at a time. A node keeps the tree it belongs to
// alive: a node removed from its document, or still held after the document object is released,
// stays valid until its last reference goes.
#pragma once

#include "platform/xml/DomInterfaces.h"
#include "platform/xml/DomWrappers.h"
#include "platform/xml/Sax.h"

namespace platform::xml {

// Registers the DOM document and SAX reader classes with the COM layer (idempotent). Called
// when the library loads; every file that includes this header also calls it, so a program
// that uses the layer only through CoCreateInstance still links and registers it.
bool RegisterClasses();
inline const bool kClassesRegistered = RegisterClasses();

// Writes the class identifiers of the layer's ProgIDs into the registry
// (HKEY_CLASSES_ROOT\<ProgID>\CLSID, default value "{XXXXXXXX-...}"), as installing the
// classes on Windows does, for code that looks a class up there ("MSXML2.DOMDocument\CLSID").
// The program's set-up calls it once; it is not done implicitly because it writes the user's
// registry file.
HRESULT RegisterServer();

} // namespace platform::xml

using namespace MSXML2; // NOLINT: the interface names are used unqualified as well
