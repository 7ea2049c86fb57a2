// Internal: the document object (the DOM document classes of the layer).
#pragma once

#include "platform/xml/DomNode.h"
#include "platform/xml/XmlParse.h"

namespace platform::xml {

// The object behind IXMLDOMDocument. It shows one tree at a time, and the inherited node must
// always be that tree's document node; the constructor and Attach set the two together. Other
// wrappers may share the tree and outlive this object.
class DomDocument final : public NodeImpl<MSXML2::IXMLDOMDocument> {
public:
  // A new empty document; `version` 3 or 6 sets the defaults of that class.
  explicit DomDocument(int version);
  // Makes itself the tree's owner without asking, so use ForTree for a tree that may already have
  // a document object.
  DomDocument(TreeRef tree, int version);
  ~DomDocument() override;

  // The document object of a tree (the current one, or a new one when none shows it), AddRef'ed.
  static MSXML2::IXMLDOMDocument* ForTree(const TreeRef& tree);
  // A deep clone copies the nodes; a shallow one gives an empty document with the same main
  // settings.
  static HRESULT Clone(const TreeRef& tree, bool deep, MSXML2::IXMLDOMNode** out);
  // CoCreateInstance entry points.
  static HRESULT Create3(REFIID iid, void** object);
  static HRESULT Create6(REFIID iid, void** object);

  HRESULT get_documentElement(MSXML2::IXMLDOMElement** root) override;
  HRESULT putref_documentElement(MSXML2::IXMLDOMElement* root) override;
  HRESULT raw_createElement(BSTR tagName, MSXML2::IXMLDOMElement** element) override;
  HRESULT raw_createDocumentFragment(MSXML2::IXMLDOMDocumentFragment** fragment) override;
  HRESULT raw_createTextNode(BSTR data, MSXML2::IXMLDOMText** text) override;
  HRESULT raw_createComment(BSTR data, MSXML2::IXMLDOMComment** comment) override;
  HRESULT raw_createCDATASection(BSTR data, MSXML2::IXMLDOMCDATASection** cdata) override;
  HRESULT raw_createProcessingInstruction(BSTR target, BSTR data,
                                          MSXML2::IXMLDOMProcessingInstruction** pi) override;
  HRESULT raw_createAttribute(BSTR name, MSXML2::IXMLDOMAttribute** attribute) override;
  HRESULT raw_getElementsByTagName(BSTR tagName, MSXML2::IXMLDOMNodeList** elements) override;
  HRESULT raw_createNode(VARIANT type, BSTR name, BSTR namespaceURI, MSXML2::IXMLDOMNode** node) override;
  HRESULT raw_nodeFromID(BSTR id, MSXML2::IXMLDOMNode** node) override;
  HRESULT raw_load(VARIANT source, VARIANT_BOOL* ok) override;
  HRESULT get_readyState(LONG* state) override;
  HRESULT get_parseError(MSXML2::IXMLDOMParseError** error) override;
  HRESULT get_url(BSTR* url) override;
  HRESULT get_async(VARIANT_BOOL* async) override;
  HRESULT put_async(VARIANT_BOOL async) override;
  HRESULT raw_abort() override;
  HRESULT raw_loadXML(BSTR xml, VARIANT_BOOL* ok) override;
  HRESULT raw_save(VARIANT destination) override;
  HRESULT get_validateOnParse(VARIANT_BOOL* validate) override;
  HRESULT put_validateOnParse(VARIANT_BOOL validate) override;
  HRESULT get_resolveExternals(VARIANT_BOOL* resolve) override;
  HRESULT put_resolveExternals(VARIANT_BOOL resolve) override;
  HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) override;
  HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) override;
  HRESULT raw_setProperty(BSTR name, VARIANT value) override;
  HRESULT raw_getProperty(BSTR name, VARIANT* value) override;
  HRESULT raw_validate(MSXML2::IXMLDOMParseError** error) override;
  HRESULT raw_importNode(MSXML2::IXMLDOMNode* node, VARIANT_BOOL deep, MSXML2::IXMLDOMNode** clone) override;

private:
  // The one place where a live document changes trees; it keeps the back links of both trees
  // right.
  void Attach(TreeRef fresh);
  // fromString is true for text already converted to UTF-8 and false for raw file bytes.
  HRESULT Load(const std::string& bytes, bool fromString, VARIANT_BOOL* ok);
  void SetFailure(const ParseFailure& failure);
  // Defined in the source file, so it can be used only there. It owns created from the call on,
  // also when it fails.
  template <class I> HRESULT NewNode(xmlNodePtr created, I** out);

  // Read by Clone, so that a copy gets the defaults of the same class.
  int version_;
  bool async_ = true;
  // Stored and read back; Load does not pass it to the parser.
  bool validateOnParse_ = true;
  bool resolveExternals_ = false;
  bool preserveWhiteSpace_ = false;
  // The constructor overrides this default: true from version 6 on.
  bool prohibitDtd_ = false;
  std::wstring selectionLanguage_;
  // The path as the caller gave it, before a file: prefix is removed; empty after raw_loadXML.
  std::wstring url_;
  // Outcome of the latest load, copied into each error object that get_parseError hands out.
  ParseFailure lastError_;
};

} // namespace platform::xml
