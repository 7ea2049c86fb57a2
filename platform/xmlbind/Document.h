// Parsed documents of the XML data-binding runtime, read with the platform XML layer's hardened
// parser: no network, no DTD at all (so no external entity and no entity expansion), nesting
// bounded by the parser, and white space kept exactly as written.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace xmlbind {

// The XML Schema instance namespace (the type attribute lives there).
inline constexpr const wchar_t* kSchemaInstanceNamespace = L"http://www.w3.org/2001/XMLSchema-instance";

// An attribute of a parsed element; a view that lives as long as its document.
class CXmlAttribute {
public:
  CXmlAttribute() = default;
  explicit CXmlAttribute(void* attribute) : m_attribute(attribute) {}

  bool IsNull() const { return m_attribute == nullptr; }
  // The element's next attribute.
  CXmlAttribute GetNext() const;
  std::wstring GetLocalName() const;
  // Whether the attribute's local name and namespace are these (no conversion of the names).
  bool NameIs(std::wstring_view localName, std::wstring_view namespaceUri) const;
  bool InNamespace(std::wstring_view namespaceUri) const;
  // The value, its text and entity parts joined.
  std::wstring GetValue() const;

private:
  void* m_attribute = nullptr;
};

// An element of a parsed document; a view that lives as long as its document.
class CXmlElement {
public:
  CXmlElement() = default;
  explicit CXmlElement(void* node) : m_node(node) {}

  bool IsNull() const { return m_node == nullptr; }
  std::wstring GetLocalName() const;
  std::wstring GetNamespaceURI() const;
  // Whether the element's local name and namespace are these (no conversion of the names).
  bool NameIs(std::wstring_view localName, std::wstring_view namespaceUri) const;
  bool LocalNameIs(std::wstring_view localName) const;
  // The first child element, and the next sibling element (other nodes are passed over).
  CXmlElement GetFirstElement() const;
  CXmlElement GetNextSiblingElement() const;
  // The first attribute (null when there is none); CXmlAttribute::GetNext walks the others.
  CXmlAttribute GetFirstAttribute() const;
  // The text and CDATA children joined, and whether any of them holds more than white space.
  std::wstring GetText() const;
  bool HasNonBlankText() const;
  // The value of the schema instance attribute "type": the local type name, and in
  // `namespaceUri` the namespace its prefix stands for. Empty when there is no such attribute.
  std::wstring GetTypeName(std::wstring* namespaceUri) const;

private:
  void* m_node = nullptr;
};

class CXmlDocument {
public:
  CXmlDocument();
  ~CXmlDocument();
  CXmlDocument(const CXmlDocument&) = delete;
  CXmlDocument& operator=(const CXmlDocument&) = delete;

  // Each raises CLtException with the parser's reason (and line) when the text is not a
  // well-formed document, holds a DTD, or the file cannot be read.
  void Load(const wchar_t* path);
  void LoadXml(const wchar_t* text);
  void LoadXmlStream(std::string_view bytes);

  CXmlElement GetDocumentElement() const;

private:
  void Parse(std::string_view bytes, bool fromString);
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

} // namespace xmlbind
