// The XML data-binding runtime: counted references, the object and collection bases of
// generated classes, their schema metadata, the property value `LtVariant`, the serialisation
// context, and the metadata-driven writer and reader.
//
// A generated class describes its element (name, text property), its child elements (class
// children, optional class children, collections, text-only children) and its attributes
// (primitive or enumeration) in static tables, and exposes its members by index through
// `AccessProperty`. The runtime writes and reads every such class from those tables alone.
#pragma once

#include "platform/xml/XmlStreamWriter.h"
#include "platform/xmlbind/Document.h"
#include "platform/xmlbind/Exception.h"
#include "platform/xmlbind/Values.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmlbind {

class CXmlObjectBase;
class CXmlCollectionBase;

// A counted reference to a runtime object (`AddRef`/`Release`).
template <class T> class CSmartPtr {
public:
  CSmartPtr() = default;
  CSmartPtr(std::nullptr_t) {}
  CSmartPtr(T* p) : m_p(p)
  {
    if (m_p)
      m_p->AddRef();
  }
  CSmartPtr(const CSmartPtr& o) : CSmartPtr(o.m_p) {}
  CSmartPtr(CSmartPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  template <class U> CSmartPtr(const CSmartPtr<U>& o) : CSmartPtr(static_cast<T*>(o.get())) {}
  ~CSmartPtr()
  {
    if (m_p)
      m_p->Release();
  }
  CSmartPtr& operator=(CSmartPtr o) noexcept
  {
    std::swap(m_p, o.m_p);
    return *this;
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  operator T*() const { return m_p; }
  bool operator==(const CSmartPtr& o) const { return m_p == o.m_p; }
  bool operator==(std::nullptr_t) const { return m_p == nullptr; }

private:
  T* m_p = nullptr;
};

// The type of a counted reference to one of a class tree's members, taken from an object of
// another member (for classes with a virtual base the cast is dynamic).
template <class T, class U> CSmartPtr<T> SmartCast(U* p)
{
  return CSmartPtr<T>(dynamic_cast<T*>(p));
}

class IEventSink {
public:
  virtual ~IEventSink() = default;
  virtual void OnEvent(CXmlObjectBase* source, int message, void* data) = 0;
};

// Counts nothing here; kept as the generated classes' named base.
class CInstanceMonitor {
public:
  explicit CInstanceMonitor(const wchar_t*) {}
};

enum class ELineEnding { CRLF, LF };
enum class EEncoding { UTF8 };

// How documents are written and read: the schema kind and the namespace prefixes bound on the
// root element.
class CXmlSerializationContext {
public:
  class NamespaceAliases {
  public:
    void Add(const std::wstring& prefix, const std::wstring& namespaceUri);
    const std::vector<std::pair<std::wstring, std::wstring>>& Items() const { return m_items; }
    // The prefix bound to a namespace, empty when none is.
    std::wstring PrefixOf(std::wstring_view namespaceUri) const;

  private:
    std::vector<std::pair<std::wstring, std::wstring>> m_items;
  };

  // The process-wide default context.
  static CXmlSerializationContext& GetDefaultContext();
  void SetSchemaType(int type) { m_schemaType = type; }
  int GetSchemaType() const { return m_schemaType; }
  NamespaceAliases& GetNamespaceAliases() { return m_aliases; }
  const NamespaceAliases& GetNamespaceAliases() const { return m_aliases; }

private:
  int m_schemaType = 0;
  NamespaceAliases m_aliases;
};

class LtVariant {
public:
  enum class Type { Invalid, String, I4, Integer, DateTime, XmlObject, XmlCollection };

  Type GetType() const { return m_type; }
  bool IsValid() const { return m_type != Type::Invalid; }
  void SetInvalid();
  void SetString(std::wstring value);
  void SetI4(int value);
  void SetInteger(const CBigInteger& value);
  void SetDateTime(const CDateTime& value);
  void SetXmlObject(CXmlObjectBase* value);
  void SetXmlCollection(CXmlCollectionBase* value);

  // Each raises CLtInvalidStateException when the value holds another type.
  const std::wstring& GetString() const;
  int GetI4() const;
  const CBigInteger& GetInteger() const;
  const CDateTime& GetDateTime() const;
  CXmlObjectBase* GetXmlObject() const;
  CXmlCollectionBase* GetXmlCollection() const;

private:
  void Expect(Type type) const;
  Type m_type = Type::Invalid;
  std::wstring m_string;
  int m_i4 = 0;
  CBigInteger m_integer;
  CDateTime m_dateTime;
  CXmlObjectBase* m_object = nullptr;
  CXmlCollectionBase* m_collection = nullptr;
};

class CXmlObjectBase : public IEventSink {
public:
  CXmlObjectBase(const CXmlObjectBase& o) : IEventSink(o), m_elementName(o.m_elementName) {}
  CXmlObjectBase& operator=(const CXmlObjectBase& o)
  {
    m_elementName = o.m_elementName;
    return *this;
  }
  ~CXmlObjectBase() override = default;

  void AddRef() { ++m_refs; }
  void Release()
  {
    if (--m_refs == 0)
      delete this;
  }

  const std::wstring& GetElementName() const { return m_elementName; }
  void SetElementName(const std::wstring& name) { m_elementName = name; }
  virtual std::wstring GetNamespace() const { return {}; }
  virtual std::wstring GetTargetNamespace() const { return {}; }

  // Raises the runtime's null-property error naming `property` when `value` is null.
  static void Throw_IfPropertyIsNull(const void* value, const wchar_t* property);
  static bool DoesElementNameMatch(const CXmlElement& element, std::wstring_view name, std::wstring_view namespaceUri)
  {
    return element.NameIs(name, namespaceUri);
  }

  // Writes the object as a whole document (replacing the file through a temporary, so a failed
  // write leaves no half file); CLtException when the content breaks the schema or the file
  // cannot be written.
  void ToXmlFile(const wchar_t* path, bool declaration = true, bool indent = true,
                 EEncoding encoding = EEncoding::UTF8, ELineEnding eol = ELineEnding::CRLF,
                 const CXmlSerializationContext& context = CXmlSerializationContext::GetDefaultContext(),
                 bool compress = false);
  std::wstring ToXml(bool declaration = true, bool indent = true, ELineEnding eol = ELineEnding::CRLF,
                     const CXmlSerializationContext& context = CXmlSerializationContext::GetDefaultContext());
  // The UTF-8 bytes of the document.
  std::string ToXmlStream(bool declaration = true, bool indent = true, ELineEnding eol = ELineEnding::CRLF,
                          const CXmlSerializationContext& context = CXmlSerializationContext::GetDefaultContext());

  // Read a document into this object, which takes the root element's name.
  void FromXmlFile(const wchar_t* path,
                   const CXmlSerializationContext& context = CXmlSerializationContext::GetDefaultContext());
  void FromXml(const wchar_t* text,
               const CXmlSerializationContext& context = CXmlSerializationContext::GetDefaultContext());
  void FromXmlStream(std::string_view bytes,
                     const CXmlSerializationContext& context = CXmlSerializationContext::GetDefaultContext());
  void FromXmlElement(const CXmlElement& element,
                      const CXmlSerializationContext& context = CXmlSerializationContext::GetDefaultContext());

  // Writes the object as one element (the root carries the context's namespace bindings).
  virtual void ToXml_Int(platform::xml::XmlStreamWriter& writer, bool root, const CXmlSerializationContext& context) = 0;
  // Reads the attributes and content of `element` into the object.
  virtual void ReadElement(const CXmlElement& element, const CXmlSerializationContext& context) = 0;

  void OnEvent(CXmlObjectBase*, int, void*) override {}

protected:
  explicit CXmlObjectBase(const std::wstring& elementName) : m_elementName(elementName) {}

private:
  std::string Serialize(bool declaration, bool indent, ELineEnding eol, const CXmlSerializationContext& context);
  std::wstring m_elementName;
  int m_refs = 0;
};

// ---- schema metadata ----

enum class PrimitiveType { String, Integer, DateTime };
enum class ElementInfoKind {
  SeqClsMnd,  // mandatory class child
  SeqClsOpt,  // optional class child
  SeqClsCol,  // collection
  SeqPrimMnd, // mandatory text-only child
};

using ClassCreator = CSmartPtr<CXmlObjectBase> (*)(int classId, const wchar_t* elementName);

struct CPrimitiveRestrictions {}; // the chat-log schema has no facets

struct CParentElementInfo {
  const wchar_t* name;       // the type name
  const wchar_t* namespaceUri;
  int textIndex;             // property of the text content, -1 for none
  bool failOnUnknownAttribute;
  bool hasBaseClasses;       // written with a type attribute under a name other than its type's
};

struct CElementInfo {
  ElementInfoKind kind;
  const wchar_t* name; // null ends a table
  const wchar_t* namespaceUri;
  int index;
  ClassCreator creator;
  int classId;
  WhitespaceRule rule; // text-only children
};

struct CAttributeInfo {
  const wchar_t* name; // null ends a table
  const wchar_t* namespaceUri;
  int index;
  bool optional;
  PrimitiveType type;
  WhitespaceRule rule;
  int (*fromString)(const wchar_t*);    // enumerations: text to value
  const wchar_t* (*toString)(int);      // enumerations: value to text
};

// The base of generated element classes: writes and reads from the class's metadata.
class CXmlGeneratedClass : public CXmlObjectBase {
public:
  virtual void AccessProperty(int index, bool read, LtVariant& value) = 0;
  virtual const CParentElementInfo* GetClassInfoW() const = 0;
  virtual const CElementInfo* GetClassElementInfo() const = 0;
  virtual const CAttributeInfo* GetClassAttributeInfo() const = 0;
  virtual void Init() = 0;

  void ToXml_Int(platform::xml::XmlStreamWriter& writer, bool root, const CXmlSerializationContext& context) override;
  void ReadElement(const CXmlElement& element, const CXmlSerializationContext& context) override;
  void AttributesToXml_Int(platform::xml::XmlStreamWriter& writer, const CXmlSerializationContext& context);

  // The metadata of this runtime lives in static tables: there is nothing to free.
  static void CleanMetaData(const CParentElementInfo*&, const CElementInfo*&, const CAttributeInfo*&) {}

protected:
  using CXmlObjectBase::CXmlObjectBase;
  CXmlGeneratedClass(const CXmlGeneratedClass&) = default;
  CXmlGeneratedClass& operator=(const CXmlGeneratedClass&) = default;
};

// The base of collections: ordered items, each written under the collection's element name,
// and the bounds of their count (maximum -1: unbounded).
class CXmlCollectionBase : public CXmlObjectBase {
public:
  int GetCount() const { return static_cast<int>(m_items.size()); }
  void Clear() { m_items.clear(); }
  void Remove(int index);
  // CLtValidationException when the count is outside the bounds.
  void ValidateCount() const;
  long GetMinOccurs() const { return m_min; }
  long GetMaxOccurs() const { return m_max; }

  void ToXml_Int(platform::xml::XmlStreamWriter& writer, bool root, const CXmlSerializationContext& context) override;
  void ReadElement(const CXmlElement& element, const CXmlSerializationContext& context) override;
  // Reads the consecutive elements of the collection's name from `first` on; returns the first
  // element not taken (null at the end).
  virtual CXmlElement FromXml_Int(const CXmlElement& parent, CXmlElement first, const CXmlSerializationContext& context) = 0;

protected:
  CXmlCollectionBase(const std::wstring& elementName, const std::wstring& namespaceUri, long minOccurs, long maxOccurs)
      : CXmlObjectBase(elementName), m_namespace(namespaceUri), m_min(minOccurs), m_max(maxOccurs)
  {
  }
  CXmlCollectionBase(const CXmlCollectionBase&) = default;
  CXmlCollectionBase& operator=(const CXmlCollectionBase&) = default;

  void AppendItem(CXmlObjectBase* item);
  // Positions 0 to the count; CLtInvalidValueException for any other.
  void AddItemAt(int index, CXmlObjectBase* item);
  // CLtInvalidValueException outside 0 to count - 1.
  CXmlObjectBase* GetNodeAtIndex(int index) const;
  // The item's position, -1 when it is not held.
  int GetNodeForItem(const CXmlObjectBase* item) const;
  // CLtInvalidValueException when the item is not held.
  void RemoveNode(const CXmlObjectBase* item);
  const std::wstring& GetCollectionNamespace() const { return m_namespace; }

  std::vector<CSmartPtr<CXmlObjectBase>> m_items;

private:
  std::wstring m_namespace;
  long m_min;
  long m_max;
};

class CXmlCollection : public CXmlCollectionBase {
protected:
  using CXmlCollectionBase::CXmlCollectionBase;
};

// Iteration over a collection's items as their class.
template <class T> class CLtIterator {
public:
  using Base = std::vector<CSmartPtr<CXmlObjectBase>>::const_iterator;
  explicit CLtIterator(Base it) : m_it(it) {}
  CSmartPtr<T> operator*() const { return SmartCast<T>(m_it->get()); }
  CLtIterator& operator++()
  {
    ++m_it;
    return *this;
  }
  bool operator==(const CLtIterator& o) const { return m_it == o.m_it; }

private:
  Base m_it;
};

class CClassfactoryBase {
public:
  // The type named by an element's schema instance "type" attribute, and its namespace.
  static std::wstring GetElementType(const CXmlElement& element);
  static std::wstring GetElementTypeNamespaceUri(const CXmlElement& element);
};

} // namespace xmlbind
