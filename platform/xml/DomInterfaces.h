// The XML DOM interfaces (namespace MSXML2, also visible unqualified).
//
// Each interface has two layers, as type-library wrappers have them:
// - raw virtual methods that return an HRESULT: property accessors `get_text(BSTR*)`,
//   `put_text(BSTR)`, `putref_documentElement(...)`, and methods `raw_appendChild(...)`;
// - inline wrappers that return the value and throw `_com_error` on a failed HRESULT:
//   `Gettext()`, `Puttext(...)`, `PutRefdocumentElement(...)`, `appendChild(...)`.
//
// C++ here has no property syntax: where code would read `node->text`, it writes
// `node->Gettext()`; `node->text = v` is `node->Puttext(v)`; `list->length` is
// `list->Getlength()`; `list->item[i]` is `list->Getitem(i)`.
//
// Integers that are `long` in the interface definitions are 32-bit `LONG` here.
#pragma once

#include "platform/com/Com.h"

namespace MSXML2 {

// The numbers are those of the DOM standard, and libxml2 uses the same ones for these kinds.
// raw_createNode compares callers' numbers with them and tries names from 1 up to NODE_NOTATION,
// so a kind added after 12 would need that loop extended.
enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
};

// Declared ahead because the interfaces refer to one another in a circle: a node returns its
// document, and a document returns elements, which are nodes.
struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
struct IXMLDOMCharacterData;
struct IXMLDOMText;
struct IXMLDOMComment;
struct IXMLDOMCDATASection;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMDocumentFragment;
struct IXMLDOMParseError;

// These come before the smart pointer typedefs because each typedef takes the __uuidof of its
// interface. Changing a value would break QueryInterface for callers built with the old one.
VELMORA_DECLARE_UUID(IXMLDOMNode, "2933bf80-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMDocument, "2933bf81-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMNodeList, "2933bf82-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMNamedNodeMap, "2933bf83-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMCharacterData, "2933bf84-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMAttribute, "2933bf85-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMElement, "2933bf86-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMText, "2933bf87-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMComment, "2933bf88-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMProcessingInstruction, "2933bf89-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMCDATASection, "2933bf8a-7b36-11d2-b20e-00c04f983e60")
VELMORA_DECLARE_UUID(IXMLDOMDocumentFragment, "3efaa413-272f-11d2-836f-0000f87a7782")
VELMORA_DECLARE_UUID(IXMLDOMParseError, "3efaa426-272f-11d2-836f-0000f87a7782")

_COM_SMARTPTR_TYPEDEF(IXMLDOMNode, __uuidof(IXMLDOMNode));
// The Ptr types are made while the structs are still incomplete, since the inline wrappers below
// already use them as return types.
_COM_SMARTPTR_TYPEDEF(IXMLDOMNodeList, __uuidof(IXMLDOMNodeList));
_COM_SMARTPTR_TYPEDEF(IXMLDOMNamedNodeMap, __uuidof(IXMLDOMNamedNodeMap));
_COM_SMARTPTR_TYPEDEF(IXMLDOMDocument, __uuidof(IXMLDOMDocument));
_COM_SMARTPTR_TYPEDEF(IXMLDOMElement, __uuidof(IXMLDOMElement));
_COM_SMARTPTR_TYPEDEF(IXMLDOMAttribute, __uuidof(IXMLDOMAttribute));
_COM_SMARTPTR_TYPEDEF(IXMLDOMCharacterData, __uuidof(IXMLDOMCharacterData));
_COM_SMARTPTR_TYPEDEF(IXMLDOMText, __uuidof(IXMLDOMText));
_COM_SMARTPTR_TYPEDEF(IXMLDOMComment, __uuidof(IXMLDOMComment));
_COM_SMARTPTR_TYPEDEF(IXMLDOMCDATASection, __uuidof(IXMLDOMCDATASection));
_COM_SMARTPTR_TYPEDEF(IXMLDOMProcessingInstruction, __uuidof(IXMLDOMProcessingInstruction));
_COM_SMARTPTR_TYPEDEF(IXMLDOMDocumentFragment, __uuidof(IXMLDOMDocumentFragment));
_COM_SMARTPTR_TYPEDEF(IXMLDOMParseError, __uuidof(IXMLDOMParseError));

// Base of the interfaces for the single node kinds. Each of them has this one line of inheritance,
// so a pointer to an element or attribute has the same value as its IXMLDOMNode pointer;
// raw_createNode depends on that. Virtual methods must keep their order, because callers compiled
// separately find them by position.
struct IXMLDOMNode : IDispatch {
  // By the COM rules the caller owns what a raw getter returns: a BSTR must be freed and an
  // interface pointer released. The wrappers further down return types that do this by themselves.
  virtual HRESULT get_nodeName(BSTR* name) = 0;
  virtual HRESULT get_nodeValue(VARIANT* value) = 0;
  virtual HRESULT put_nodeValue(VARIANT value) = 0;
  virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
  virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
  virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
  virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_lastChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_previousSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
  // refChild: a node (VT_UNKNOWN/VT_DISPATCH) to insert before, or empty/null to append.
  virtual HRESULT raw_insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) = 0;
  // The new node comes first and the old one second, as in the DOM standard. Both have the same
  // type, so the compiler does not notice when they are swapped.
  virtual HRESULT raw_replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild,
                                   IXMLDOMNode** outOldChild) = 0;
  // The removed node is handed back and can be inserted again elsewhere.
  virtual HRESULT raw_removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) = 0;
  virtual HRESULT raw_appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
  // The answer is in the parameter and not in the HRESULT, which only tells whether the call
  // worked.
  virtual HRESULT raw_hasChildNodes(VARIANT_BOOL* hasChildren) = 0;
  virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
  // The copy has no parent; the caller has to insert it. For a copy that belongs to another
  // document, importNode on that document is the call to use.
  virtual HRESULT raw_cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;
  virtual HRESULT get_nodeTypeString(BSTR* typeName) = 0;
  virtual HRESULT get_text(BSTR* text) = 0;
  virtual HRESULT put_text(BSTR text) = 0;
  virtual HRESULT get_specified(VARIANT_BOOL* specified) = 0;
  virtual HRESULT get_nodeTypedValue(VARIANT* value) = 0;
  virtual HRESULT put_nodeTypedValue(VARIANT value) = 0;
  virtual HRESULT get_xml(BSTR* xml) = 0;
  virtual HRESULT raw_selectNodes(BSTR query, IXMLDOMNodeList** nodes) = 0;
  // For callers that need one match: no list has to be created or walked.
  virtual HRESULT raw_selectSingleNode(BSTR query, IXMLDOMNode** node) = 0;
  virtual HRESULT get_parsed(VARIANT_BOOL* parsed) = 0;
  // In the DOM, a node named "a:b" in a namespace has the prefix "a" and the base name "b", while
  // its node name stays "a:b". Compare the URI and the base name, because two documents may use
  // different prefixes for one namespace.
  virtual HRESULT get_namespaceURI(BSTR* uri) = 0;
  virtual HRESULT get_prefix(BSTR* prefix) = 0;
  virtual HRESULT get_baseName(BSTR* name) = 0;

  // From here on come the throwing wrappers. Their results own what they hold, so no Release or
  // SysFreeString is needed.
  _bstr_t GetnodeName();
  _variant_t GetnodeValue();
  void PutnodeValue(const _variant_t& value);
  DOMNodeType GetnodeType();
  IXMLDOMNodePtr GetparentNode();
  IXMLDOMNodeListPtr GetchildNodes();
  IXMLDOMNodePtr GetfirstChild();
  IXMLDOMNodePtr GetlastChild();
  IXMLDOMNodePtr GetpreviousSibling();
  IXMLDOMNodePtr GetnextSibling();
  IXMLDOMNamedNodeMapPtr Getattributes();
  // refChild is a variant so that it can hold a node or be left empty, which appends.
  IXMLDOMNodePtr insertBefore(IXMLDOMNode* newChild, const _variant_t& refChild);
  IXMLDOMNodePtr replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild);
  IXMLDOMNodePtr removeChild(IXMLDOMNode* child);
  IXMLDOMNodePtr appendChild(IXMLDOMNode* newChild);
  // True is VARIANT_TRUE, which is -1, so comparing the result with the C++ value true fails. Test
  // it against VARIANT_FALSE.
  VARIANT_BOOL hasChildNodes();
  IXMLDOMDocumentPtr GetownerDocument();
  IXMLDOMNodePtr cloneNode(VARIANT_BOOL deep);
  _bstr_t GetnodeTypeString();
  _bstr_t Gettext();
  void Puttext(const _bstr_t& text);
  VARIANT_BOOL Getspecified();
  _variant_t GetnodeTypedValue();
  void PutnodeTypedValue(const _variant_t& value);
  _bstr_t Getxml();
  IXMLDOMNodeListPtr selectNodes(const _bstr_t& query);
  IXMLDOMNodePtr selectSingleNode(const _bstr_t& query);
  VARIANT_BOOL Getparsed();
  _bstr_t GetnamespaceURI();
  _bstr_t Getprefix();
  _bstr_t GetbaseName();

protected:
  // Protected, so delete on an interface pointer does not compile. Objects end through Release,
  // and the class that implements the interface destroys them.
  ~IXMLDOMNode() = default;
};

// An indexed list that is also its own iterator. Indexes run from 0 to length - 1.
struct IXMLDOMNodeList : IDispatch {
  virtual HRESULT get_item(LONG index, IXMLDOMNode** node) = 0;
  virtual HRESULT get_length(LONG* length) = 0;
  // The position belongs to the list object, so two users of the same list move each other's
  // place. Call raw_reset before a new pass, or use indexes.
  virtual HRESULT raw_nextNode(IXMLDOMNode** node) = 0;
  virtual HRESULT raw_reset() = 0;

  IXMLDOMNodePtr Getitem(LONG index);
  LONG Getlength();
  IXMLDOMNodePtr nextNode();
  // Methods without a result return their HRESULT. A failure has already thrown by then, so only
  // success codes arrive here.
  HRESULT reset();

protected:
  ~IXMLDOMNodeList() = default;
};

// A collection of nodes, such as an element's attributes, reached by name or by index. Names are
// unique within a map, so setting an item with an existing name replaces the earlier one.
struct IXMLDOMNamedNodeMap : IDispatch {
  virtual HRESULT raw_getNamedItem(BSTR name, IXMLDOMNode** item) = 0;
  // outItem receives a node, so the caller must release it unless it passes a null pointer where
  // the implementation allows one.
  virtual HRESULT raw_setNamedItem(IXMLDOMNode* item, IXMLDOMNode** outItem) = 0;
  virtual HRESULT raw_removeNamedItem(BSTR name, IXMLDOMNode** outItem) = 0;
  virtual HRESULT get_item(LONG index, IXMLDOMNode** item) = 0;
  virtual HRESULT get_length(LONG* length) = 0;
  // Looks up by local name and namespace instead of the written name. An attribute written as a:id
  // is found here with "id" and the URI bound to a, whatever prefix the document uses;
  // raw_getNamedItem takes "a:id".
  virtual HRESULT raw_getQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** item) = 0;
  virtual HRESULT raw_removeQualifiedItem(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** item) = 0;
  virtual HRESULT raw_nextNode(IXMLDOMNode** item) = 0;
  virtual HRESULT raw_reset() = 0;

  IXMLDOMNodePtr getNamedItem(const _bstr_t& name);
  IXMLDOMNodePtr setNamedItem(IXMLDOMNode* item);
  IXMLDOMNodePtr removeNamedItem(const _bstr_t& name);
  IXMLDOMNodePtr Getitem(LONG index);
  LONG Getlength();
  IXMLDOMNodePtr getQualifiedItem(const _bstr_t& baseName, const _bstr_t& namespaceURI);
  IXMLDOMNodePtr removeQualifiedItem(const _bstr_t& baseName, const _bstr_t& namespaceURI);
  IXMLDOMNodePtr nextNode();
  HRESULT reset();

protected:
  ~IXMLDOMNamedNodeMap() = default;
};

// Describes the last load. DomDocument hands out an error object even after a good load, so test
// errorCode and not the pointer. The object does not follow later loads; ask the document for a
// new one after each.
struct IXMLDOMParseError : IDispatch {
  virtual HRESULT get_errorCode(LONG* code) = 0;
  virtual HRESULT get_url(BSTR* url) = 0;
  virtual HRESULT get_reason(BSTR* reason) = 0;
  virtual HRESULT get_srcText(BSTR* text) = 0;
  // Line and column are for showing to a person; filepos is an offset from the start of the input.
  virtual HRESULT get_line(LONG* line) = 0;
  virtual HRESULT get_linepos(LONG* column) = 0;
  virtual HRESULT get_filepos(LONG* offset) = 0;

  LONG GeterrorCode();
  _bstr_t Geturl();
  _bstr_t Getreason();
  _bstr_t GetsrcText();
  LONG Getline();
  LONG Getlinepos();
  LONG Getfilepos();

protected:
  ~IXMLDOMParseError() = default;
};

// An attribute is a node of its own, but it is not among its element's children; in the DOM it is
// reached through the attribute map or the element's attribute methods.
struct IXMLDOMAttribute : IXMLDOMNode {
  virtual HRESULT get_name(BSTR* name) = 0;
  // The value is a VARIANT, so a caller that needs text has to convert it; the _variant_t wrapper
  // helps with that.
  virtual HRESULT get_value(VARIANT* value) = 0;
  virtual HRESULT put_value(VARIANT value) = 0;

  _bstr_t Getname();
  _variant_t Getvalue();
  void Putvalue(const _variant_t& value);

protected:
  ~IXMLDOMAttribute() = default;
};

// Adds access to attributes by name or as nodes. The by-name methods are enough for plain values;
// the node methods are for attributes that carry a namespace or move between elements.
struct IXMLDOMElement : IXMLDOMNode {
  virtual HRESULT get_tagName(BSTR* name) = 0;
  // S_FALSE and a VT_NULL value when the attribute is absent.
  virtual HRESULT raw_getAttribute(BSTR name, VARIANT* value) = 0;
  // Creates the attribute, or replaces the value when it is already there.
  virtual HRESULT raw_setAttribute(BSTR name, VARIANT value) = 0;
  virtual HRESULT raw_removeAttribute(BSTR name) = 0;
  virtual HRESULT raw_getAttributeNode(BSTR name, IXMLDOMAttribute** attribute) = 0;
  // Attaches an attribute made with createAttribute or createNode, and hands back the one of the
  // same name that it displaced, if there was one.
  virtual HRESULT raw_setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** replaced) = 0;
  virtual HRESULT raw_removeAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) = 0;
  // Searches the descendants of this element, where the method of the same name on the document
  // covers the whole tree.
  virtual HRESULT raw_getElementsByTagName(BSTR name, IXMLDOMNodeList** elements) = 0;
  // Joins neighbouring text nodes, which arise from splitText or from repeated inserts, as the DOM
  // defines it.
  virtual HRESULT raw_normalize() = 0;

  _bstr_t GettagName();
  // An absent attribute does not throw, because S_FALSE is a success code. The result then has the
  // type VT_NULL, so test vt before using it as text.
  _variant_t getAttribute(const _bstr_t& name);
  HRESULT setAttribute(const _bstr_t& name, const _variant_t& value);
  HRESULT removeAttribute(const _bstr_t& name);
  IXMLDOMAttributePtr getAttributeNode(const _bstr_t& name);
  IXMLDOMAttributePtr setAttributeNode(IXMLDOMAttribute* attribute);
  IXMLDOMAttributePtr removeAttributeNode(IXMLDOMAttribute* attribute);
  IXMLDOMNodeListPtr getElementsByTagName(const _bstr_t& name);
  HRESULT normalize();

protected:
  ~IXMLDOMElement() = default;
};

// Shared by text, CDATA and comments. Offsets start at 0: on "abcd", substringData(1, 2) gives
// "bc".
struct IXMLDOMCharacterData : IXMLDOMNode {
  virtual HRESULT get_data(BSTR* data) = 0;
  virtual HRESULT put_data(BSTR data) = 0;
  virtual HRESULT get_length(LONG* length) = 0;
  virtual HRESULT raw_substringData(LONG offset, LONG count, BSTR* data) = 0;
  virtual HRESULT raw_appendData(BSTR data) = 0;
  virtual HRESULT raw_insertData(LONG offset, BSTR data) = 0;
  virtual HRESULT raw_deleteData(LONG offset, LONG count) = 0;
  // Works like a delete followed by an insert at the same offset; the new data may be longer or
  // shorter than count.
  virtual HRESULT raw_replaceData(LONG offset, LONG count, BSTR data) = 0;

  _bstr_t Getdata();
  void Putdata(const _bstr_t& data);
  LONG Getlength();
  _bstr_t substringData(LONG offset, LONG count);
  HRESULT appendData(const _bstr_t& data);
  HRESULT insertData(LONG offset, const _bstr_t& data);
  HRESULT deleteData(LONG offset, LONG count);
  HRESULT replaceData(LONG offset, LONG count, const _bstr_t& data);

protected:
  ~IXMLDOMCharacterData() = default;
};

struct IXMLDOMText : IXMLDOMCharacterData {
  // Cuts the node in two at offset and returns the second part as the next sibling: "abcd" split
  // at 2 keeps "ab" and returns "cd".
  virtual HRESULT raw_splitText(LONG offset, IXMLDOMText** rest) = 0;
  IXMLDOMTextPtr splitText(LONG offset);

protected:
  ~IXMLDOMText() = default;
};

// Adds no methods. The separate type and its UUID let QueryInterface tell a comment from other
// character data.
struct IXMLDOMComment : IXMLDOMCharacterData {
protected:
  ~IXMLDOMComment() = default;
};

// Derives from IXMLDOMText, so a CDATA pointer can be passed wherever text is expected. Code that
// treats the two differently has to check nodeType.
struct IXMLDOMCDATASection : IXMLDOMText {
protected:
  ~IXMLDOMCDATASection() = default;
};

// Not character data, so it has its own data accessors and no editing by offset. The target has no
// setter: to change it, create a new instruction.
struct IXMLDOMProcessingInstruction : IXMLDOMNode {
  virtual HRESULT get_target(BSTR* target) = 0;
  virtual HRESULT get_data(BSTR* data) = 0;
  virtual HRESULT put_data(BSTR data) = 0;

  _bstr_t Gettarget();
  _bstr_t Getdata();
  void Putdata(const _bstr_t& data);

protected:
  ~IXMLDOMProcessingInstruction() = default;
};

// A parentless holder for several nodes. In the DOM, inserting a fragment inserts its children and
// leaves the fragment empty, so many nodes can be added in one call.
struct IXMLDOMDocumentFragment : IXMLDOMNode {
protected:
  ~IXMLDOMDocumentFragment() = default;
};

// The document. The later revisions of the interface (IXMLDOMDocument2, IXMLDOMDocument3) are
// the same interface here: properties (`setProperty`) and `importNode` are part of it.
struct IXMLDOMDocument : IXMLDOMNode {
  virtual HRESULT get_documentElement(IXMLDOMElement** root) = 0;
  // Replaces the root element in place; comments and instructions around it keep their positions.
  // A null pointer or a node that is not an element is refused.
  virtual HRESULT putref_documentElement(IXMLDOMElement* root) = 0;
  // The create methods return nodes that belong to this document but are not placed in it yet.
  // They show up in the saved file only after an insert.
  virtual HRESULT raw_createElement(BSTR tagName, IXMLDOMElement** element) = 0;
  virtual HRESULT raw_createDocumentFragment(IXMLDOMDocumentFragment** fragment) = 0;
  virtual HRESULT raw_createTextNode(BSTR data, IXMLDOMText** text) = 0;
  virtual HRESULT raw_createComment(BSTR data, IXMLDOMComment** comment) = 0;
  virtual HRESULT raw_createCDATASection(BSTR data, IXMLDOMCDATASection** cdata) = 0;
  virtual HRESULT raw_createProcessingInstruction(BSTR target, BSTR data,
                                                  IXMLDOMProcessingInstruction** pi) = 0;
  virtual HRESULT raw_createAttribute(BSTR name, IXMLDOMAttribute** attribute) = 0;
  virtual HRESULT raw_getElementsByTagName(BSTR tagName, IXMLDOMNodeList** elements) = 0;
  // type: a DOMNodeType number or its name ("element", "text", ...).
  virtual HRESULT raw_createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) = 0;
  // Finds the element whose ID attribute has this value. An attribute that is merely named "id"
  // does not count, unless a DTD declares it as an ID.
  virtual HRESULT raw_nodeFromID(BSTR id, IXMLDOMNode** node) = 0;
  // source: a path (Windows form accepted) or a file: URL. Always synchronous.
  virtual HRESULT raw_load(VARIANT source, VARIANT_BOOL* ok) = 0;
  // Always 4, completed, in this implementation, so a loop waiting for that state ends at once.
  virtual HRESULT get_readyState(LONG* state) = 0;
  virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;
  virtual HRESULT get_url(BSTR* url) = 0;
  virtual HRESULT get_async(VARIANT_BOOL* async) = 0;
  virtual HRESULT put_async(VARIANT_BOOL async) = 0;
  virtual HRESULT raw_abort() = 0;
  virtual HRESULT raw_loadXML(BSTR xml, VARIANT_BOOL* ok) = 0;
  // destination: a path. Written in the encoding the XML declaration names (UTF-8 by default).
  virtual HRESULT raw_save(VARIANT destination) = 0;
  virtual HRESULT get_validateOnParse(VARIANT_BOOL* validate) = 0;
  // Accepted and read back, but it starts no validation in DomDocument.
  virtual HRESULT put_validateOnParse(VARIANT_BOOL validate) = 0;
  virtual HRESULT get_resolveExternals(VARIANT_BOOL* resolve) = 0;
  virtual HRESULT put_resolveExternals(VARIANT_BOOL resolve) = 0;
  // Set it before loading: the parser receives the flag with each load, and text it has dropped
  // does not come back.
  virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
  virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;
  // Reads the name without regard to case and fails for an unknown one. "SelectionNamespaces"
  // carries over to the next tree when the document loads again.
  virtual HRESULT raw_setProperty(BSTR name, VARIANT value) = 0;
  virtual HRESULT raw_getProperty(BSTR name, VARIANT* value) = 0;
  virtual HRESULT raw_validate(IXMLDOMParseError** error) = 0;
  // deep copies the whole subtree; otherwise an element arrives with its attributes but without
  // children. Insert the returned copy and not the source.
  virtual HRESULT raw_importNode(IXMLDOMNode* node, VARIANT_BOOL deep, IXMLDOMNode** clone) = 0;

  IXMLDOMElementPtr GetdocumentElement();
  void PutRefdocumentElement(IXMLDOMElement* root);
  IXMLDOMElementPtr createElement(const _bstr_t& tagName);
  IXMLDOMDocumentFragmentPtr createDocumentFragment();
  IXMLDOMTextPtr createTextNode(const _bstr_t& data);
  IXMLDOMCommentPtr createComment(const _bstr_t& data);
  IXMLDOMCDATASectionPtr createCDATASection(const _bstr_t& data);
  IXMLDOMProcessingInstructionPtr createProcessingInstruction(const _bstr_t& target, const _bstr_t& data);
  IXMLDOMAttributePtr createAttribute(const _bstr_t& name);
  IXMLDOMNodeListPtr getElementsByTagName(const _bstr_t& tagName);
  // Use this instead of createElement or createAttribute when the node needs a namespace; those
  // two take none.
  IXMLDOMNodePtr createNode(const _variant_t& type, const _bstr_t& name, const _bstr_t& namespaceURI);
  IXMLDOMNodePtr nodeFromID(const _bstr_t& id);
  // Returns VARIANT_FALSE for a missing file or malformed XML and does not throw, because the raw
  // call then gives S_FALSE. It throws when source is not a string. Check the result, then ask
  // GetparseError for the reason.
  VARIANT_BOOL load(const _variant_t& source);
  LONG GetreadyState();
  IXMLDOMParseErrorPtr GetparseError();
  _bstr_t Geturl();
  VARIANT_BOOL Getasync();
  void Putasync(VARIANT_BOOL async);
  HRESULT abort();
  // Replaces the whole document, also when the text is malformed: the document is then empty.
  VARIANT_BOOL loadXML(const _bstr_t& xml);
  // Unlike load, this throws when the file cannot be created or written, or when the declared
  // encoding cannot hold the text.
  HRESULT save(const _variant_t& destination);
  VARIANT_BOOL GetvalidateOnParse();
  void PutvalidateOnParse(VARIANT_BOOL validate);
  VARIANT_BOOL GetresolveExternals();
  void PutresolveExternals(VARIANT_BOOL resolve);
  VARIANT_BOOL GetpreserveWhiteSpace();
  void PutpreserveWhiteSpace(VARIANT_BOOL preserve);
  HRESULT setProperty(const _bstr_t& name, const _variant_t& value);
  _variant_t getProperty(const _bstr_t& name);
  // The document has no schema here, so the returned object reports no error for any content and
  // says nothing about validity.
  IXMLDOMParseErrorPtr validate();
  IXMLDOMNodePtr importNode(IXMLDOMNode* node, VARIANT_BOOL deep);

protected:
  ~IXMLDOMDocument() = default;
};

using IXMLDOMDocument2 = IXMLDOMDocument;
using IXMLDOMDocument3 = IXMLDOMDocument;
using IXMLDOMDocument2Ptr = IXMLDOMDocumentPtr;
using IXMLDOMDocument3Ptr = IXMLDOMDocumentPtr;
using IXMLDOMSelection = IXMLDOMNodeList;
using IXMLDOMSelectionPtr = IXMLDOMNodeListPtr;

// Component classes. `DOMDocument` and `DOMDocument30` (ProgIDs "Msxml2.DOMDocument",
// "Msxml2.DOMDocument.3.0") select with XPath too and allow a DTD (internal subset only);
// `DOMDocument60` ("Msxml2.DOMDocument.6.0") refuses documents with a DTD unless "ProhibitDTD" is
// set false. ProgIDs compare without regard to case.
struct DOMDocument;
// These class names are never defined; they exist to carry a UUID for __uuidof, so no object of
// these types can be made directly.
struct DOMDocument30;
struct DOMDocument60;
struct FreeThreadedDOMDocument;
VELMORA_DECLARE_UUID(DOMDocument, "f6d90f11-9c73-11d3-b32e-00c04f990bb4")
VELMORA_DECLARE_UUID(DOMDocument30, "f5078f32-c551-11d3-89b9-0000f81fe221")
VELMORA_DECLARE_UUID(DOMDocument60, "88d96a05-f192-11d4-a65f-0040963251e5")
VELMORA_DECLARE_UUID(FreeThreadedDOMDocument, "f6d90f12-9c73-11d3-b32e-00c04f990bb4")
constexpr CLSID CLSID_DOMDocument = __uuidof(DOMDocument);
// constexpr at namespace scope gives each source file its own copy, so including this header in
// several files causes no duplicate symbols.
constexpr CLSID CLSID_DOMDocument30 = __uuidof(DOMDocument30);
constexpr CLSID CLSID_DOMDocument60 = __uuidof(DOMDocument60);
constexpr CLSID CLSID_FreeThreadedDOMDocument = __uuidof(FreeThreadedDOMDocument);
// Named constants exist for these three interfaces; for the others, use __uuidof.
constexpr IID IID_IXMLDOMDocument = __uuidof(IXMLDOMDocument);
constexpr IID IID_IXMLDOMNode = __uuidof(IXMLDOMNode);
constexpr IID IID_IXMLDOMElement = __uuidof(IXMLDOMElement);

} // namespace MSXML2
