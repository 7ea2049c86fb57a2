/*
 * Creates the chat-log classes, either by class id or by reading XML. The file, text and stream
 * loaders parse a document and end in FromXmlElement, which finds the class by name in kTypes, has
 * CreateClass build it and lets the new object load itself from the element. CreateClassCollection
 * does the same job for collections, by id alone. A static object at the end prepares the default
 * context on load and releases class metadata on unload. A new element type has to be added to
 * kTypes, CreateClass and CleanMetaData alike.
 */
#include "lorvik/ChatLog.h"
#include "lorvik/GeneratedImpl.h"

namespace Lorvik {

namespace detail {

// Called by the AccessProperty methods for an index that has no case, which points to a table and
// a switch that disagree.
void ThrowUnknownPropertyIndex()
{
  throw CLtException(L"Unknown Property Index");
}

void ThrowCollectionsCannotBeSet()
{
  throw CLtException(L"Collections can not be set");
}

} // namespace detail

namespace {

// Pairs an XML type name with its class id. Names are compared exactly, including case:
// "VPNSession" finds ClassVPNSession, while "VpnSession" finds nothing.
struct TypeEntry {
  const wchar_t* name;
  Lorvik_Classes id;
};

// The element types in the order the factory tries them.
constexpr TypeEntry kTypes[] = {
    {L"ChatAttachment", ClassChatAttachment},
    {L"ChatClient", ClassChatClient},
    {L"ChatEntry", ClassChatEntry},
    {L"ChatLog", ClassChatLog},
    {L"ChatProject", ClassChatProject},
    {L"ChatSession", ClassChatSession},
    {L"ChatSessionStats", ClassChatSessionStats},
    {L"ConnectionStateChange", ClassConnectionStateChange},
    {L"CrashReport", ClassCrashReport},
    {L"LogTime", ClassLogTime},
    {L"SchemaVersion", ClassSchemaVersion},
    {L"SessionError", ClassSessionError},
    {L"VeskConnection", ClassVeskConnection},
    {L"VeskConnectionState", ClassVeskConnectionState},
    {L"VeskSession", ClassVeskSession},
    {L"VPNConnection", ClassVPNConnection},
    {L"VPNConnectionState", ClassVPNConnectionState},
    {L"VPNSession", ClassVPNSession},
};

template <class C> CSmartPtr<CXmlObjectBase> Object(const wchar_t* name)
{
  // The temporary returned by CreateInstance lives until the end of this expression, so the object
  // stays alive while the base-class pointer takes its own hold on it.
  return CSmartPtr<CXmlObjectBase>(C::CreateInstance(name).get());
}

template <class Col> CSmartPtr<CXmlCollectionBase> Collection(const wchar_t* name, const wchar_t* ns, long minOccurs,
                                                              long maxOccurs)
{
  // Maker inherits the constructors of Col and calls them from its own static member, the usual
  // way to reach constructors that are not public. The object created is thus of a type derived
  // from Col, local to this function.
  struct Maker : Col {
    static Col* Make(const wchar_t* n, const wchar_t* s, long lo, long hi) { return new Maker(n, s, lo, hi); }
    using Col::Col;
  };
  // A null namespace becomes an empty string here, so the constructor does not receive null for
  // it.
  return CSmartPtr<CXmlCollectionBase>(Maker::Make(name, ns ? ns : L"", minOccurs, maxOccurs));
}

} // namespace

// The id picks the class and the name is handed to the new object; the two need not match, just as
// a ClassLogTime object can be named Start or End. An id without a case throws, so the caller gets
// an exception and not a null pointer.
CSmartPtr<CXmlObjectBase> CClassFactory::CreateClass(Lorvik_Classes id, const wchar_t* name)
{
  switch (id) {
  case ClassNone:
    throw CLtException(L"Invalid Class (NONE)");
  case ClassChatAttachment:
    return Object<CChatAttachment>(name);
  case ClassChatClient:
    return Object<CChatClient>(name);
  case ClassChatEntry:
    return Object<CChatEntry>(name);
  case ClassChatLog:
    return Object<CChatLog>(name);
  case ClassChatProject:
    return Object<CChatProject>(name);
  case ClassChatSession:
    return Object<CChatSession>(name);
  case ClassChatSessionStats:
    return Object<CChatSessionStats>(name);
  case ClassConnectionStateChange:
    return Object<CConnectionStateChange>(name);
  case ClassCrashReport:
    return Object<CCrashReport>(name);
  case ClassLogTime:
    return Object<CLogTime>(name);
  case ClassSchemaVersion:
    return Object<CSchemaVersion>(name);
  case ClassSessionError:
    return Object<CSessionError>(name);
  case ClassVeskConnection:
    return Object<CVeskConnection>(name);
  case ClassVeskConnectionState:
    return Object<CVeskConnectionState>(name);
  case ClassVeskSession:
    return Object<CVeskSession>(name);
  case ClassVPNConnection:
    return Object<CVPNConnection>(name);
  case ClassVPNConnectionState:
    return Object<CVPNConnectionState>(name);
  case ClassVPNSession:
    return Object<CVPNSession>(name);
  default:
    throw CLtException(L"Unknown Class id");
  }
}

// Accepts only the collection ids. An element id such as ClassChatEntry falls through to the
// default and throws, although CreateClass knows it.
CSmartPtr<CXmlCollectionBase> CClassFactory::CreateClassCollection(Lorvik_Classes id, const wchar_t* name,
                                                                   const wchar_t* ns, long minOccurs, long maxOccurs)
{
  switch (id) {
  case ClassNone:
    throw CLtException(L"Invalid Class (NONE)");
  case ClassChatClientCol:
    return Collection<CChatClientCol>(name, ns, minOccurs, maxOccurs);
  case ClassChatEntryCol:
    return Collection<CChatEntryCol>(name, ns, minOccurs, maxOccurs);
  case ClassChatProjectCol:
    return Collection<CChatProjectCol>(name, ns, minOccurs, maxOccurs);
  case ClassChatSessionCol:
    return Collection<CChatSessionCol>(name, ns, minOccurs, maxOccurs);
  case ClassCrashReportCol:
    return Collection<CCrashReportCol>(name, ns, minOccurs, maxOccurs);
  case ClassSessionErrorCol:
    return Collection<CSessionErrorCol>(name, ns, minOccurs, maxOccurs);
  case ClassVeskConnectionStateCol:
    return Collection<CVeskConnectionStateCol>(name, ns, minOccurs, maxOccurs);
  case ClassVPNConnectionStateCol:
    return Collection<CVPNConnectionStateCol>(name, ns, minOccurs, maxOccurs);
  default:
    throw CLtException(L"Unknown Collection Class id");
  }
}

// Every path throws, as there is no enum collection to build; ClassNone only gets a different
// message.
CSmartPtr<CXmlCollectionBase> CClassFactory::CreateEnumCollection(Lorvik_Classes id, const wchar_t*, const wchar_t*,
                                                                  long, long)
{
  if (id == ClassNone)
    throw CLtException(L"Invalid Class (NONE)");
  throw CLtException(L"Unknown Collection Class id");
}

CSmartPtr<CXmlObjectBase> CClassFactory::FromXmlElement(const CXmlElement& element,
                                                        const CXmlSerializationContext& context)
{
  std::wstring name, ns;
  // A type name given on the element wins over its tag. An element Start with the type LogTime is
  // looked up as LogTime; without the type it would be looked up as Start, which is not in kTypes,
  // and the load would fail.
  name = element.GetTypeName(&ns);
  if (name.empty()) {
    name = element.GetLocalName();
    ns = element.GetNamespaceURI();
  }
  if (name.empty())
    throw CLtInvalidStateException(L"The element to load has no name");
  CSmartPtr<CXmlObjectBase> object;
  // Only names without a namespace are looked up. A name in any namespace leaves object null and
  // ends in the exception below, even if its local part is in the table.
  if (ns.empty())
    for (const TypeEntry& type : kTypes)
      if (name == type.name) {
        // The object is created under the name from the table, not under the element's tag.
        object = CreateClass(type.id, type.name);
        break;
      }
  // The message shows the element's own name and namespace, even when it was the type name that
  // found no match.
  if (!object)
    throw CLtException(xmlbind::FormatString(
        L"Failed load the element %s:%s. No appropriate class exists to load the data into. Ensure that the XML "
        L"document complies with the schema.",
        element.GetLocalName().c_str(), element.GetNamespaceURI().c_str()));
  // Creation gives only default values; this call fills them in. If it throws, the smart pointer
  // releases the half-loaded object.
  object->FromXmlElement(element, context);
  return object;
}

CSmartPtr<CXmlObjectBase> CClassFactory::FromXmlElement(const CXmlElement& element)
{
  // The overloads without a context all use the one default context, which the static object at
  // the end of the file sets up.
  return FromXmlElement(element, CXmlSerializationContext::GetDefaultContext());
}

CSmartPtr<CXmlObjectBase> CClassFactory::FromXmlFile(const wchar_t* path, const CXmlSerializationContext& context)
{
  xmlbind::CXmlDocument document;
  document.Load(path);
  return FromXmlElement(document.GetDocumentElement(), context);
}

CSmartPtr<CXmlObjectBase> CClassFactory::FromXmlFile(const wchar_t* path)
{
  return FromXmlFile(path, CXmlSerializationContext::GetDefaultContext());
}

CSmartPtr<CXmlObjectBase> CClassFactory::FromXml(const wchar_t* text, const CXmlSerializationContext& context)
{
  xmlbind::CXmlDocument document;
  document.LoadXml(text);
  return FromXmlElement(document.GetDocumentElement(), context);
}

CSmartPtr<CXmlObjectBase> CClassFactory::FromXml(const wchar_t* text)
{
  return FromXml(text, CXmlSerializationContext::GetDefaultContext());
}

// The length travels with the bytes, so no terminator is needed, unlike with the wide text taken
// by FromXml.
CSmartPtr<CXmlObjectBase> CClassFactory::FromXmlStream(std::string_view bytes, const CXmlSerializationContext& context)
{
  xmlbind::CXmlDocument document;
  document.LoadXmlStream(bytes);
  return FromXmlElement(document.GetDocumentElement(), context);
}

CSmartPtr<CXmlObjectBase> CClassFactory::FromXmlStream(std::string_view bytes)
{
  return FromXmlStream(bytes, CXmlSerializationContext::GetDefaultContext());
}

// Chooses the concrete class where an element may hold any kind of state change. The tag is not
// consulted: no type name gives the base class, and "VPNConnectionState" gives
// CVPNConnectionState. An unknown type or one with a namespace gives null instead of the exception
// FromXmlElement throws, so the caller must test for it. The object is not loaded from the element
// here.
CSmartPtr<CXmlObjectBase> CClassFactory::IConnectionStateChangeCreateObject(const CXmlElement& element)
{
  std::wstring ns;
  const std::wstring type = element.GetTypeName(&ns);
  if (type.empty())
    return Object<CConnectionStateChange>(L"ConnectionStateChange");
  if (!ns.empty())
    return nullptr;
  if (type == L"ConnectionStateChange")
    return Object<CConnectionStateChange>(L"ConnectionStateChange");
  if (type == L"VeskConnectionState")
    return Object<CVeskConnectionState>(L"VeskConnectionState");
  if (type == L"VPNConnectionState")
    return Object<CVPNConnectionState>(L"VPNConnectionState");
  return nullptr;
}

// Has one call for each class CreateClass can build; a class left out here would keep its metadata
// when the library is unloaded.
void CClassFactory::CleanMetaData()
{
  CChatAttachment::CleanMetaData();
  CChatClient::CleanMetaData();
  CChatEntry::CleanMetaData();
  CChatLog::CleanMetaData();
  CChatProject::CleanMetaData();
  CChatSession::CleanMetaData();
  CChatSessionStats::CleanMetaData();
  CConnectionStateChange::CleanMetaData();
  CCrashReport::CleanMetaData();
  CLogTime::CleanMetaData();
  CSchemaVersion::CleanMetaData();
  CSessionError::CleanMetaData();
  CVeskConnection::CleanMetaData();
  CVeskConnectionState::CleanMetaData();
  CVeskSession::CleanMetaData();
  CVPNConnection::CleanMetaData();
  CVPNConnectionState::CleanMetaData();
  CVPNSession::CleanMetaData();
}

namespace {

// Loading the library binds the prefix "xs" to the schema instance namespace on the default
// context; unloading it releases the classes' metadata.
struct Library {
  // Runs during static initialisation. The order between source files is not fixed by the
  // language, so static initialisers elsewhere cannot count on the "xs" alias being present yet.
  Library()
  {
    CXmlSerializationContext& context = CXmlSerializationContext::GetDefaultContext();
    context.SetSchemaType(0);
    context.GetNamespaceAliases().Add(L"xs", xmlbind::kSchemaInstanceNamespace);
  }
  ~Library() { CClassFactory::CleanMetaData(); }
} library;

} // namespace

} // namespace Lorvik
