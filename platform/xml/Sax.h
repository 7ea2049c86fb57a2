// The SAX interfaces of the XML layer (namespace MSXML2, also visible unqualified) and the
// reader class `SAXXMLReader`.
//
// Strings reach the handlers as pointer and length (not null-terminated), valid for the call
// only. As with the DOM interfaces, each interface has raw virtual methods (`raw_startElement`)
// that a handler overrides, and throwing inline wrappers (`startElement`) for callers.
//
// The reader (created with CoCreateInstance of CLSID_SAXXMLReader / CLSID_SAXXMLReader30 /
// CLSID_SAXXMLReader60, ProgIDs "Msxml2.SAXXMLReader[.3.0|.6.0]"):
// - `parseURL(path)` reads a file (Windows form accepted) in bounded chunks, so a document of any
//   size parses in bounded memory; network URLs are refused (E_ACCESSDENIED). `parse(text)`
//   parses a document held in a BSTR variant. Character data may arrive in several pieces.
// - Events: startDocument, then element, character and processing-instruction events in
//   document order, endDocument. Whitespace between elements arrives through `characters`, as
//   without validation. Namespace declarations are not attributes (they arrive through
//   startPrefixMapping). References to entities other than the five predefined ones and character
//   references are not expanded: they arrive through `skippedEntity`; no external entity or DTD
//   is ever loaded.
// - A handler method that fails stops the parse, and parse/parseURL return its HRESULT.
// - Malformed XML: the error handler (when one is installed) receives `fatalError` with a
//   locator on the error's line and column; parse returns XML_E_PARSEERROR.
#pragma once

#include "platform/com/Com.h"

namespace MSXML2 {

// Result of parse/parseURL and error code of fatalError for a document that is not well-formed.
constexpr HRESULT XML_E_PARSEERROR = static_cast<HRESULT>(0xC00CE558u);

struct ISAXLocator;
struct ISAXAttributes;
struct ISAXContentHandler;
struct ISAXErrorHandler;
struct ISAXXMLReader;
VELMORA_DECLARE_UUID(ISAXLocator, "9b7e472a-0de4-4640-bff3-84d38a051c31")
VELMORA_DECLARE_UUID(ISAXAttributes, "f078abe1-45d2-4832-91ea-4466ce2f25c9")
VELMORA_DECLARE_UUID(ISAXContentHandler, "1545cdfa-9e4e-4497-a8a4-2bf7d0112c44")
VELMORA_DECLARE_UUID(ISAXErrorHandler, "a60511c4-ccf5-479e-98a3-dc8dc545b7d0")
VELMORA_DECLARE_UUID(ISAXXMLReader, "a4f96ed0-f829-476e-81c0-cdc7bd2a0802")
_COM_SMARTPTR_TYPEDEF(ISAXLocator, __uuidof(ISAXLocator));
_COM_SMARTPTR_TYPEDEF(ISAXAttributes, __uuidof(ISAXAttributes));
_COM_SMARTPTR_TYPEDEF(ISAXContentHandler, __uuidof(ISAXContentHandler));
_COM_SMARTPTR_TYPEDEF(ISAXErrorHandler, __uuidof(ISAXErrorHandler));
_COM_SMARTPTR_TYPEDEF(ISAXXMLReader, __uuidof(ISAXXMLReader));

struct ISAXLocator : IUnknown {
  virtual HRESULT raw_getColumnNumber(int* column) = 0;
  virtual HRESULT raw_getLineNumber(int* line) = 0;
  virtual HRESULT raw_getPublicId(const wchar_t** publicId) = 0;
  virtual HRESULT raw_getSystemId(const wchar_t** systemId) = 0;

  int getColumnNumber()
  {
    int v = 0;
    _com_util_check(raw_getColumnNumber(&v));
    return v;
  }
  int getLineNumber()
  {
    int v = 0;
    _com_util_check(raw_getLineNumber(&v));
    return v;
  }
  const wchar_t* getPublicId()
  {
    const wchar_t* v = nullptr;
    _com_util_check(raw_getPublicId(&v));
    return v;
  }
  const wchar_t* getSystemId()
  {
    const wchar_t* v = nullptr;
    _com_util_check(raw_getSystemId(&v));
    return v;
  }

protected:
  ~ISAXLocator() = default;
};

struct ISAXAttributes : IUnknown {
  virtual HRESULT raw_getLength(int* length) = 0;
  virtual HRESULT raw_getURI(int index, const wchar_t** uri, int* uriLength) = 0;
  virtual HRESULT raw_getLocalName(int index, const wchar_t** localName, int* localNameLength) = 0;
  virtual HRESULT raw_getQName(int index, const wchar_t** qName, int* qNameLength) = 0;
  virtual HRESULT raw_getName(int index, const wchar_t** uri, int* uriLength, const wchar_t** localName,
                              int* localNameLength, const wchar_t** qName, int* qNameLength) = 0;
  virtual HRESULT raw_getIndexFromName(const wchar_t* uri, int uriLength, const wchar_t* localName,
                                       int localNameLength, int* index) = 0;
  virtual HRESULT raw_getIndexFromQName(const wchar_t* qName, int qNameLength, int* index) = 0;
  virtual HRESULT raw_getType(int index, const wchar_t** type, int* typeLength) = 0;
  virtual HRESULT raw_getTypeFromName(const wchar_t* uri, int uriLength, const wchar_t* localName,
                                      int localNameLength, const wchar_t** type, int* typeLength) = 0;
  virtual HRESULT raw_getTypeFromQName(const wchar_t* qName, int qNameLength, const wchar_t** type,
                                       int* typeLength) = 0;
  virtual HRESULT raw_getValue(int index, const wchar_t** value, int* valueLength) = 0;
  virtual HRESULT raw_getValueFromName(const wchar_t* uri, int uriLength, const wchar_t* localName,
                                       int localNameLength, const wchar_t** value, int* valueLength) = 0;
  virtual HRESULT raw_getValueFromQName(const wchar_t* qName, int qNameLength, const wchar_t** value,
                                        int* valueLength) = 0;

  int getLength()
  {
    int v = 0;
    _com_util_check(raw_getLength(&v));
    return v;
  }
  HRESULT getURI(int index, const wchar_t** uri, int* length)
  {
    return Check(raw_getURI(index, uri, length));
  }
  HRESULT getLocalName(int index, const wchar_t** name, int* length)
  {
    return Check(raw_getLocalName(index, name, length));
  }
  HRESULT getQName(int index, const wchar_t** name, int* length)
  {
    return Check(raw_getQName(index, name, length));
  }
  HRESULT getName(int index, const wchar_t** uri, int* uriLength, const wchar_t** localName,
                  int* localNameLength, const wchar_t** qName, int* qNameLength)
  {
    return Check(raw_getName(index, uri, uriLength, localName, localNameLength, qName, qNameLength));
  }
  int getIndexFromName(const wchar_t* uri, int uriLength, const wchar_t* localName, int localNameLength)
  {
    int v = -1;
    _com_util_check(raw_getIndexFromName(uri, uriLength, localName, localNameLength, &v));
    return v;
  }
  int getIndexFromQName(const wchar_t* qName, int qNameLength)
  {
    int v = -1;
    _com_util_check(raw_getIndexFromQName(qName, qNameLength, &v));
    return v;
  }
  HRESULT getType(int index, const wchar_t** type, int* length)
  {
    return Check(raw_getType(index, type, length));
  }
  HRESULT getValue(int index, const wchar_t** value, int* length)
  {
    return Check(raw_getValue(index, value, length));
  }
  HRESULT getValueFromName(const wchar_t* uri, int uriLength, const wchar_t* localName, int localNameLength,
                           const wchar_t** value, int* valueLength)
  {
    return Check(raw_getValueFromName(uri, uriLength, localName, localNameLength, value, valueLength));
  }
  HRESULT getValueFromQName(const wchar_t* qName, int qNameLength, const wchar_t** value, int* valueLength)
  {
    return Check(raw_getValueFromQName(qName, qNameLength, value, valueLength));
  }

protected:
  ~ISAXAttributes() = default;

private:
  static HRESULT Check(HRESULT hr)
  {
    _com_util_check(hr);
    return hr;
  }
};

struct ISAXContentHandler : IUnknown {
  virtual HRESULT raw_putDocumentLocator(ISAXLocator* locator) = 0;
  virtual HRESULT raw_startDocument() = 0;
  virtual HRESULT raw_endDocument() = 0;
  virtual HRESULT raw_startPrefixMapping(const wchar_t* prefix, int prefixLength, const wchar_t* uri,
                                         int uriLength) = 0;
  virtual HRESULT raw_endPrefixMapping(const wchar_t* prefix, int prefixLength) = 0;
  virtual HRESULT raw_startElement(const wchar_t* namespaceUri, int namespaceUriLength,
                                   const wchar_t* localName, int localNameLength, const wchar_t* qName,
                                   int qNameLength, ISAXAttributes* attributes) = 0;
  virtual HRESULT raw_endElement(const wchar_t* namespaceUri, int namespaceUriLength,
                                 const wchar_t* localName, int localNameLength, const wchar_t* qName,
                                 int qNameLength) = 0;
  virtual HRESULT raw_characters(const wchar_t* chars, int length) = 0;
  virtual HRESULT raw_ignorableWhitespace(const wchar_t* chars, int length) = 0;
  virtual HRESULT raw_processingInstruction(const wchar_t* target, int targetLength, const wchar_t* data,
                                            int dataLength) = 0;
  virtual HRESULT raw_skippedEntity(const wchar_t* name, int nameLength) = 0;

protected:
  ~ISAXContentHandler() = default;
};

struct ISAXErrorHandler : IUnknown {
  virtual HRESULT raw_error(ISAXLocator* locator, const wchar_t* message, HRESULT errorCode) = 0;
  virtual HRESULT raw_fatalError(ISAXLocator* locator, const wchar_t* message, HRESULT errorCode) = 0;
  virtual HRESULT raw_ignorableWarning(ISAXLocator* locator, const wchar_t* message, HRESULT errorCode) = 0;

protected:
  ~ISAXErrorHandler() = default;
};

struct ISAXXMLReader : IUnknown {
  virtual HRESULT raw_getFeature(const wchar_t* name, VARIANT_BOOL* value) = 0;
  virtual HRESULT raw_putFeature(const wchar_t* name, VARIANT_BOOL value) = 0;
  virtual HRESULT raw_getProperty(const wchar_t* name, VARIANT* value) = 0;
  virtual HRESULT raw_putProperty(const wchar_t* name, VARIANT value) = 0;
  virtual HRESULT raw_getContentHandler(ISAXContentHandler** handler) = 0;
  virtual HRESULT raw_putContentHandler(ISAXContentHandler* handler) = 0;
  virtual HRESULT raw_getErrorHandler(ISAXErrorHandler** handler) = 0;
  virtual HRESULT raw_putErrorHandler(ISAXErrorHandler* handler) = 0;
  virtual HRESULT raw_getBaseURL(const wchar_t** url) = 0;
  virtual HRESULT raw_putBaseURL(const wchar_t* url) = 0;
  virtual HRESULT raw_parse(VARIANT input) = 0;
  virtual HRESULT raw_parseURL(const wchar_t* url) = 0;

  VARIANT_BOOL getFeature(const wchar_t* name)
  {
    VARIANT_BOOL v = VARIANT_FALSE;
    _com_util_check(raw_getFeature(name, &v));
    return v;
  }
  HRESULT putFeature(const wchar_t* name, VARIANT_BOOL value) { return Check(raw_putFeature(name, value)); }
  _variant_t getProperty(const wchar_t* name)
  {
    VARIANT v;
    VariantInit(&v);
    _com_util_check(raw_getProperty(name, &v));
    return _variant_t(v, false);
  }
  HRESULT putProperty(const wchar_t* name, const _variant_t& value)
  {
    return Check(raw_putProperty(name, value));
  }
  ISAXContentHandlerPtr getContentHandler()
  {
    ISAXContentHandler* p = nullptr;
    _com_util_check(raw_getContentHandler(&p));
    return ISAXContentHandlerPtr(p, false);
  }
  HRESULT putContentHandler(ISAXContentHandler* handler) { return Check(raw_putContentHandler(handler)); }
  ISAXErrorHandlerPtr getErrorHandler()
  {
    ISAXErrorHandler* p = nullptr;
    _com_util_check(raw_getErrorHandler(&p));
    return ISAXErrorHandlerPtr(p, false);
  }
  HRESULT putErrorHandler(ISAXErrorHandler* handler) { return Check(raw_putErrorHandler(handler)); }
  const wchar_t* getBaseURL()
  {
    const wchar_t* v = nullptr;
    _com_util_check(raw_getBaseURL(&v));
    return v;
  }
  HRESULT putBaseURL(const wchar_t* url) { return Check(raw_putBaseURL(url)); }
  // Returns the parse result; a failure (negative) result is thrown as `_com_error`.
  HRESULT parse(const _variant_t& input = _variant_t()) { return Check(raw_parse(input)); }
  HRESULT parseURL(const wchar_t* url) { return Check(raw_parseURL(url)); }

protected:
  ~ISAXXMLReader() = default;

private:
  static HRESULT Check(HRESULT hr)
  {
    _com_util_check(hr);
    return hr;
  }
};

struct SAXXMLReader;
struct SAXXMLReader30;
struct SAXXMLReader60;
VELMORA_DECLARE_UUID(SAXXMLReader, "079aa557-4a18-424a-8eee-e39f0a8d41b9")
VELMORA_DECLARE_UUID(SAXXMLReader30, "3124c396-fb13-4836-a6ad-1317f1713688")
VELMORA_DECLARE_UUID(SAXXMLReader60, "88d96a0c-f192-11d4-a65f-0040963251e5")
constexpr CLSID CLSID_SAXXMLReader = __uuidof(SAXXMLReader);
constexpr CLSID CLSID_SAXXMLReader30 = __uuidof(SAXXMLReader30);
constexpr CLSID CLSID_SAXXMLReader60 = __uuidof(SAXXMLReader60);

} // namespace MSXML2
