// The pattern every chat-log binding class follows: the runtime names it uses, the common bases,
// the class identifiers, the class factory, typed collections, and the member and metadata
// helpers from which the eighteen classes are written.
#pragma once

#include "lorvik/Enumerations.h"
#include "platform/xmlbind/Binding.h"

#include <string>

namespace Lorvik {

using xmlbind::CAttributeInfo;
using xmlbind::CBigInteger;
using xmlbind::CDateTime;
using xmlbind::CElementInfo;
using xmlbind::CInstanceMonitor;
using xmlbind::CLtException;
using xmlbind::CLtInvalidStateException;
using xmlbind::CLtInvalidValueException;
using xmlbind::CLtIterator;
using xmlbind::CParentElementInfo;
using xmlbind::CSmartPtr;
using xmlbind::CWhitespaceUtils;
using xmlbind::CXmlCollectionBase;
using xmlbind::CXmlElement;
using xmlbind::CXmlObjectBase;
using xmlbind::CXmlSerializationContext;
using xmlbind::LtVariant;
using xmlbind::SmartCast;

// The ids are consecutive from 0, so inserting one renumbers those after it. They select the class
// in CClassFactory and are template arguments of the typed collections, so code using them must be
// rebuilt together after a change.
enum Lorvik_Classes {
  ClassNone = 0,
  ClassChatAttachment,
  ClassChatClient,
  ClassChatEntry,
  ClassChatLog,
  ClassChatProject,
  ClassChatSession,
  ClassChatSessionStats,
  ClassConnectionStateChange,
  ClassCrashReport,
  // Stands for an interface with pure virtual members, which cannot be instantiated itself. The
  // factory has IConnectionStateChangeCreateObject to choose a concrete object from the element.
  ClassIConnectionStateChange,
  ClassLogTime,
  ClassSchemaVersion,
  ClassSessionError,
  ClassVeskConnection,
  ClassVeskConnectionState,
  ClassVeskSession,
  ClassVPNConnection,
  ClassVPNConnectionState,
  ClassVPNSession,
  // The collection ids begin here, at 20, after the nineteen element ids. A typed collection is
  // given the id of its item class, not one of these: CVeskConnectionStateCol uses
  // ClassVeskConnectionState.
  ClassChatClientCol,
  ClassChatEntryCol,
  ClassChatProjectCol,
  ClassChatSessionCol,
  ClassCrashReportCol,
  ClassSessionErrorCol,
  ClassVeskConnectionStateCol,
  ClassVPNConnectionStateCol,
};

// The common base of all element classes.
class CXmlCommonBase : public xmlbind::CXmlGeneratedClass {
public:
  ~CXmlCommonBase() override = default;
  // The conversion is implicit and needs a single CXmlObjectBase in the object. That is why
  // element classes with several paths to this class inherit it virtually.
  CXmlObjectBase* GetBase() { return this; }

protected:
  // Used where no element name is passed on, as in the defaulted constructor of an interface. With
  // virtual inheritance the most derived class chooses the base constructor; if it does not call
  // the named form, this one runs and the name stays empty.
  CXmlCommonBase() : xmlbind::CXmlGeneratedClass(std::wstring()) {}
  // Explicit, so that a text pointer is not silently converted to an element object.
  explicit CXmlCommonBase(const wchar_t* elementName) : xmlbind::CXmlGeneratedClass(elementName) {}
  // Copying is protected here so that a bare base cannot be copied out of a larger object.
  // LORVIK_CLASS_PATTERN makes it public again for the concrete classes.
  CXmlCommonBase(const CXmlCommonBase&) = default;
  CXmlCommonBase& operator=(const CXmlCommonBase&) = default;
};

// The common base of all collections.
class CXmlCollectionCommonBase : public xmlbind::CXmlCollection {
public:
  ~CXmlCollectionCommonBase() override = default;

protected:
  // Hands the name, namespace and occurrence limits unchanged to the runtime. The typed
  // collections inherit this constructor with a using declaration, so a change to its parameters
  // must also be made in LORVIK_COLLECTION_CLASS.
  CXmlCollectionCommonBase(const wchar_t* elementName, const wchar_t* namespaceUri, long minOccurs, long maxOccurs)
      : xmlbind::CXmlCollection(elementName, namespaceUri, minOccurs, maxOccurs)
  {
  }
  CXmlCollectionCommonBase(const CXmlCollectionCommonBase&) = default;
  CXmlCollectionCommonBase& operator=(const CXmlCollectionCommonBase&) = default;
};

// Central creation point, made of static functions and holding no data of its own. It must be
// complete before CTypedCollection, whose members call it by a name that does not depend on the
// template parameters. The collection classes name it as a friend so that it can reach their
// protected constructors.
class CClassFactory {
public:
  CClassFactory() = default;
  CClassFactory(const CClassFactory&) = default;
  CClassFactory& operator=(const CClassFactory&) = default;
  virtual ~CClassFactory() = default;

  // The result has the common base type, so a caller that needs the concrete class casts it, as
  // CTypedCollection::Add does with SmartCast. The element name is given at creation, which spares
  // a later SetElementName.
  static CSmartPtr<CXmlObjectBase> CreateClass(Lorvik_Classes id, const wchar_t* elementName);
  // The arguments after the id match, in type and order, the constructor that
  // LORVIK_COLLECTION_CLASS gives a collection.
  static CSmartPtr<CXmlCollectionBase> CreateClassCollection(Lorvik_Classes id, const wchar_t* elementName,
                                                             const wchar_t* namespaceUri, long minOccurs,
                                                             long maxOccurs);
  static CSmartPtr<CXmlCollectionBase> CreateEnumCollection(Lorvik_Classes id, const wchar_t* elementName,
                                                            const wchar_t* namespaceUri, long minOccurs,
                                                            long maxOccurs);
  // Loads a document whose type is known only from its root element.
  static CSmartPtr<CXmlObjectBase> FromXmlElement(const CXmlElement& element,
                                                  const CXmlSerializationContext& context);
  static CSmartPtr<CXmlObjectBase> FromXmlElement(const CXmlElement& element);
  // The path and the XML text below have the same parameter type, so the compiler cannot catch a
  // mix-up: FromXmlFile takes a path, FromXml the document itself.
  static CSmartPtr<CXmlObjectBase> FromXmlFile(const wchar_t* path);
  static CSmartPtr<CXmlObjectBase> FromXmlFile(const wchar_t* path, const CXmlSerializationContext& context);
  static CSmartPtr<CXmlObjectBase> FromXml(const wchar_t* text);
  static CSmartPtr<CXmlObjectBase> FromXml(const wchar_t* text, const CXmlSerializationContext& context);
  // A string_view neither owns its bytes nor promises a terminating zero. The buffer must stay
  // alive and unchanged during the call, and the length must come from the view.
  static CSmartPtr<CXmlObjectBase> FromXmlStream(std::string_view bytes);
  static CSmartPtr<CXmlObjectBase> FromXmlStream(std::string_view bytes, const CXmlSerializationContext& context);
  // The connection-state object an element of the interface's type stands for (content not read).
  static CSmartPtr<CXmlObjectBase> IConnectionStateChangeCreateObject(const CXmlElement& element);
  // Each element class also has a static CleanMetaData of its own, declared by
  // LORVIK_CLASS_PATTERN.
  static void CleanMetaData();

  // Only for the collections' reader: CreateClass with a plain integer id.
  static CSmartPtr<CXmlObjectBase> Create(int id, const wchar_t* elementName)
  {
    // The cast checks nothing, so the number must be a value of Lorvik_Classes; the collections
    // satisfy this by passing their ItemId.
    return CreateClass(static_cast<Lorvik_Classes>(id), elementName);
  }
};

// A collection of one item class; each item added takes the collection's element name.
template <class T, Lorvik_Classes ItemId> class CTypedCollection : public CXmlCollectionCommonBase {
public:
  // Takes an item the caller has already made. To have the collection make one, use the overload
  // without arguments.
  void Add(T* item)
  {
    // The collection's element name serves as the property name in the error, and the check comes
    // first because the next line dereferences the item.
    CXmlObjectBase::Throw_IfPropertyIsNull(item, GetElementName().c_str());
    // This changes the caller's object: whatever name it was created with, it now carries the
    // collection's. FromXml_Int recognises items by that name, so an item under another name would
    // not be matched on reading. Renaming before the append means no item enters through here with
    // a foreign name.
    item->SetElementName(GetElementName());
    AppendItem(item);
  }
  // Creates an empty item, appends it and returns it for the caller to fill in, so the item is
  // already part of the collection while its properties are still unset.
  CSmartPtr<T> Add()
  {
    // The item gets the collection's element name from the factory, so no renaming is needed as in
    // the other overload.
    CSmartPtr<CXmlObjectBase> item = CClassFactory::CreateClass(ItemId, GetElementName().c_str());
    AppendItem(item.get());
    // The cast relies on ItemId naming class T. The compiler does not check that pairing; it is
    // set where LORVIK_COLLECTION_CLASS is used.
    return SmartCast<T>(item.get());
  }
  void AddAt(int position, T* item)
  {
    AddItemAt(position, item);
    item->SetElementName(GetElementName());
  }
  // Removes by object, while the overload below removes by position. A literal 0 selects the
  // position overload, because an exact int match is preferred over a null pointer.
  void Remove(T* item) { RemoveNode(item); }
  // The Remove overloads here hide the base's, so the call must be qualified; without the
  // qualifier it would call itself without end.
  void Remove(int index) { CXmlCollectionCommonBase::Remove(index); }
  // The index goes to the base as given, with no range check here. The base holds untyped nodes,
  // so the cast restores the item class.
  CSmartPtr<T> Item(int index) const { return SmartCast<T>(GetNodeAtIndex(index)); }
  // Together with end(), this lets a range-based for run over typed items. The iterators wrap
  // positions in m_items, so do not add or remove items inside such a loop.
  CLtIterator<T> begin() const { return CLtIterator<T>(m_items.begin()); }
  CLtIterator<T> end() const { return CLtIterator<T>(m_items.end()); }

  // Reads the run of neighbouring elements that belong to this collection and returns the first
  // one that does not, from which the caller goes on. With siblings State, State, Connection it
  // appends two items and returns Connection. A State after that is not reached by this call. If
  // the first element does not match, nothing is appended and that element is returned unchanged.
  // Existing items are not cleared, so a second read adds to them.
  CXmlElement FromXml_Int(const CXmlElement&, CXmlElement element, const CXmlSerializationContext& context) override
  {
    // The null test must come first: it ends the loop after the last sibling, before NameIs is
    // asked about an element that is not there. Name and namespace must both match.
    while (!element.IsNull() && element.NameIs(GetElementName(), GetCollectionNamespace())) {
      CSmartPtr<CXmlObjectBase> item = CClassFactory::Create(ItemId, GetElementName().c_str());
      // The item is filled before it is appended. If reading throws, the unfinished item stays out
      // of the collection, while those read earlier remain in it.
      item->FromXmlElement(element, context);
      AppendItem(item.get());
      // Without this step the same element would match again and the loop would not end.
      element = element.GetNextSiblingElement();
    }
    return element;
  }

protected:
  using CXmlCollectionCommonBase::CXmlCollectionCommonBase;
};

// Defines a complete collection class, including the closing semicolon, so uses are written
// without one. The constructor is protected and the factory is a friend, which directs creation
// through CClassFactory. L"" #Col turns the class name into a wide literal for the instance
// monitor, for example L"CVPNConnectionStateCol".
#define LORVIK_COLLECTION_CLASS(Col, Item, ItemId)                                                 \
  class Col : public CTypedCollection<Item, ItemId>, public CInstanceMonitor {                     \
    friend class CClassFactory;                                                                    \
                                                                                                   \
  protected:                                                                                       \
    Col(const wchar_t* name, const wchar_t* ns, long minOccurs, long maxOccurs)                    \
        : CTypedCollection<Item, ItemId>(name, ns, minOccurs, maxOccurs), CInstanceMonitor(L"" #Col) \
    {                                                                                              \
    }                                                                                              \
  };

// ---- the generated members of an element class ----

#define LORVIK_CLASS_PATTERN(Class)                                                                \
public:                                                                                            \
  static CSmartPtr<Class> CreateInstance(const wchar_t* elementName);                              \
  Class(const Class&) = default;                                                                   \
  Class& operator=(const Class&) = default;                                                        \
  ~Class() override;                                                                               \
  void AccessProperty(int index, bool read, LtVariant& value) override;                            \
  const CParentElementInfo* GetClassInfoW() const override;                                        \
  const CElementInfo* GetClassElementInfo() const override;                                        \
  const CAttributeInfo* GetClassAttributeInfo() const override;                                    \
  void Init() override;                                                                            \
  void Cleanup();                                                                                  \
  static void CleanMetaData();                                                                     \
  std::wstring GetNamespace() const override { return {}; }                                        \
  std::wstring GetTargetNamespace() const override { return {}; }                                  \
                                                                                                   \
protected:                                                                                         \
  explicit Class(const wchar_t* elementName);                                                      \
                                                                                                   \
public:

// A mandatory string without a validity flag: unset and empty look the same, and the getter does
// not throw. The setter passes the value through CWhitespaceUtils::Preserve. Like the other member
// macros, it ends in a protected section, so a class that declares public members after it must
// write public: again.
#define LORVIK_STRING(Name)                                                                        \
public:                                                                                            \
  std::wstring Get##Name() const { return m_##Name; }                                              \
  void Set##Name(const std::wstring& value) { m_##Name = CWhitespaceUtils::Preserve(value); }      \
                                                                                                   \
protected:                                                                                         \
  std::wstring m_##Name;

// The flag is kept apart from the text, so a present but empty string differs from an absent one.
// SetValid acts only on a change: after Set(L"a"), SetValid(true) keeps "a", SetValid(false)
// clears it, and a further SetValid(true) makes the getter return an empty string. Reading an
// absent value throws, so call IsValid first.
#define LORVIK_OPT_STRING(Name)                                                                    \
public:                                                                                            \
  std::wstring Get##Name() const                                                                   \
  {                                                                                                \
    if (!m_##Name##Valid)                                                                          \
      throw CLtInvalidStateException(L"The Property Get" #Name " is not valid. Set" #Name          \
                                     " must be called first");                                     \
    return m_##Name;                                                                               \
  }                                                                                                \
  void Set##Name(const std::wstring& value)                                                        \
  {                                                                                                \
    m_##Name = CWhitespaceUtils::Preserve(value);                                                  \
    m_##Name##Valid = true;                                                                        \
  }                                                                                                \
  bool IsValid##Name() const { return m_##Name##Valid; }                                           \
  void SetValid##Name(bool valid)                                                                  \
  {                                                                                                \
    if (valid != m_##Name##Valid) {                                                                \
      m_##Name.clear();                                                                            \
      m_##Name##Valid = valid;                                                                     \
    }                                                                                              \
  }                                                                                                \
                                                                                                   \
protected:                                                                                         \
  std::wstring m_##Name;                                                                           \
  bool m_##Name##Valid = false;

// A mandatory integer held as CBigInteger, with no validity flag and no range check in the setter.
// A limit on the value, such as one for a port, has to be applied by the caller.
#define LORVIK_INTEGER(Name)                                                                       \
public:                                                                                            \
  CBigInteger Get##Name() const { return m_##Name; }                                               \
  void Set##Name(CBigInteger value) { m_##Name = value; }                                          \
                                                                                                   \
protected:                                                                                         \
  CBigInteger m_##Name;

// An optional date and time with the same flag rules as the optional string. The member is created
// with Kind::DateTime, and a change of validity replaces it with a new value of that kind, so an
// old time cannot reappear. SetValid(true) on an absent value makes that new value readable; it
// does not fill in the current time.
#define LORVIK_OPT_DATETIME(Name)                                                                  \
public:                                                                                            \
  CDateTime Get##Name() const                                                                      \
  {                                                                                                \
    if (!m_##Name##Valid)                                                                          \
      throw CLtInvalidStateException(L"The Property Get" #Name " is not valid. Set" #Name          \
                                     " must be called first");                                     \
    return m_##Name;                                                                               \
  }                                                                                                \
  void Set##Name(const CDateTime& value)                                                           \
  {                                                                                                \
    m_##Name.Assign(value);                                                                        \
    m_##Name##Valid = true;                                                                        \
  }                                                                                                \
  bool IsValid##Name() const { return m_##Name##Valid; }                                           \
  void SetValid##Name(bool valid)                                                                  \
  {                                                                                                \
    if (valid != m_##Name##Valid) {                                                                \
      m_##Name = CDateTime(CDateTime::Kind::DateTime);                                             \
      m_##Name##Valid = valid;                                                                     \
    }                                                                                              \
  }                                                                                                \
                                                                                                   \
protected:                                                                                         \
  CDateTime m_##Name{CDateTime::Kind::DateTime};                                                   \
  bool m_##Name##Valid = false;

// The braces initialise the member to 0, the first enumerator, so an unset value cannot be told
// from one set to it. The setter accepts whatever the type can hold; a number outside the
// enumeration is noticed only when CEnumerations converts it to text.
#define LORVIK_ENUM(Name, Type)                                                                    \
public:                                                                                            \
  CEnumerations::Type Get##Name() const { return m_##Name; }                                       \
  void Set##Name(CEnumerations::Type value) { m_##Name = value; }                                  \
                                                                                                   \
protected:                                                                                         \
  CEnumerations::Type m_##Name{};

// Adds a validity flag to the enumeration, so an absent value differs from the first enumerator.
// For State in CVeskConnectionState, SetState(VeskClose) followed by SetValidState(false) makes
// GetState throw. A later SetValidState(true) then gives VeskOpen, value 0, because each change of
// validity resets the member and VeskClose is not remembered.
#define LORVIK_OPT_ENUM(Name, Type)                                                                \
public:                                                                                            \
  CEnumerations::Type Get##Name() const                                                            \
  {                                                                                                \
    if (!m_##Name##Valid)                                                                          \
      throw CLtInvalidStateException(L"Get" #Name " is not valid. Call SetValid" #Name             \
                                     "(true), or Set" #Name "(..) first");                         \
    return m_##Name;                                                                               \
  }                                                                                                \
  void Set##Name(CEnumerations::Type value)                                                        \
  {                                                                                                \
    m_##Name = value;                                                                              \
    m_##Name##Valid = true;                                                                        \
  }                                                                                                \
  bool IsValid##Name() const { return m_##Name##Valid; }                                           \
  void SetValid##Name(bool valid)                                                                  \
  {                                                                                                \
    if (valid != m_##Name##Valid) {                                                                \
      m_##Name = CEnumerations::Type{};                                                            \
      m_##Name##Valid = valid;                                                                     \
    }                                                                                              \
  }                                                                                                \
                                                                                                   \
protected:                                                                                         \
  CEnumerations::Type m_##Name{};                                                                  \
  bool m_##Name##Valid = false;

// A mandatory class child: null refused; the child takes the property's element name.
#define LORVIK_CHILD(Name, Class)                                                                  \
public:                                                                                            \
  CSmartPtr<Class> Get##Name() const { return m_##Name; }                                          \
  void Set##Name(Class* value)                                                                     \
  {                                                                                                \
    CXmlObjectBase::Throw_IfPropertyIsNull(value, L"" #Name);                                      \
    value->SetElementName(L"" #Name);                                                              \
    m_##Name = value;                                                                              \
  }                                                                                                \
                                                                                                   \
protected:                                                                                         \
  CSmartPtr<Class> m_##Name;

// An optional class child: null removes it.
#define LORVIK_OPT_CHILD(Name, Class)                                                              \
public:                                                                                            \
  CSmartPtr<Class> Get##Name() const { return m_##Name; }                                          \
  void Set##Name(Class* value)                                                                     \
  {                                                                                                \
    if (value)                                                                                     \
      value->SetElementName(L"" #Name);                                                            \
    m_##Name = value;                                                                              \
  }                                                                                                \
                                                                                                   \
protected:                                                                                         \
  CSmartPtr<Class> m_##Name;

// There is a getter but no setter: callers change the contents through the returned pointer and
// cannot replace the collection. The macro does not create the collection either, so the class has
// to do that before its members use the pointer.
#define LORVIK_COLLECTION(Name, Col)                                                               \
public:                                                                                            \
  CSmartPtr<Col> Get##Name() const { return m_##Name; }                                            \
                                                                                                   \
protected:                                                                                         \
  CSmartPtr<Col> m_##Name;

} // namespace Lorvik
