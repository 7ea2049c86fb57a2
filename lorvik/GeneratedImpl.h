// Internal to the library's sources: the property-access and metadata helpers from which the
// generated classes' bodies are written.
#pragma once

#include "lorvik/Generated.h"

namespace Lorvik::detail {

using xmlbind::ElementInfoKind;
using xmlbind::PrimitiveType;
using xmlbind::WhitespaceRule;

[[noreturn]] void ThrowUnknownPropertyIndex();
[[noreturn]] void ThrowCollectionsCannotBeSet();

inline void PropString(bool read, LtVariant& v, std::wstring& member)
{
  if (read)
    v.SetString(member);
  else
    member = CWhitespaceUtils::Preserve(v.GetString());
}

// Text content: stored unchanged.
inline void PropText(bool read, LtVariant& v, std::wstring& member)
{
  if (read)
    v.SetString(member);
  else
    member = v.GetString();
}

inline void PropOptString(bool read, LtVariant& v, std::wstring& member, bool& valid)
{
  if (read) {
    if (valid)
      v.SetString(member);
    else
      v.SetInvalid();
  } else if (!v.IsValid()) {
    member.clear();
    valid = false;
  } else {
    member = CWhitespaceUtils::Preserve(v.GetString());
    valid = true;
  }
}

inline void PropInteger(bool read, LtVariant& v, CBigInteger& member)
{
  if (read)
    v.SetInteger(member);
  else
    member = v.GetInteger();
}

inline void PropOptDateTime(bool read, LtVariant& v, CDateTime& member, bool& valid)
{
  if (read) {
    if (valid)
      v.SetDateTime(member);
    else
      v.SetInvalid();
  } else if (!v.IsValid()) {
    member = CDateTime(CDateTime::Kind::DateTime);
    valid = false;
  } else {
    member.Assign(v.GetDateTime());
    valid = true;
  }
}

template <class E> void PropEnum(bool read, LtVariant& v, E& member)
{
  if (read)
    v.SetI4(static_cast<int>(member));
  else
    member = static_cast<E>(v.GetI4());
}

template <class E> void PropOptEnum(bool read, LtVariant& v, E& member, bool& valid)
{
  if (read) {
    if (valid)
      v.SetI4(static_cast<int>(member));
    else
      v.SetInvalid();
  } else if (!v.IsValid()) {
    member = E{};
    valid = false;
  } else {
    member = static_cast<E>(v.GetI4());
    valid = true;
  }
}

// A class child: read hands out the held object, write goes through the typed setter.
template <class C, class Owner> void PropChild(bool read, LtVariant& v, const CSmartPtr<C>& member, Owner* owner,
                                               void (Owner::*setter)(C*))
{
  if (read)
    v.SetXmlObject(member.get());
  else
    (owner->*setter)(dynamic_cast<C*>(v.GetXmlObject()));
}

template <class Col> void PropCollection(bool read, LtVariant& v, const CSmartPtr<Col>& member)
{
  if (!read)
    ThrowCollectionsCannotBeSet();
  v.SetXmlCollection(member.get());
}

template <class C> CSmartPtr<C> Make(Lorvik_Classes id, const wchar_t* elementName)
{
  return SmartCast<C>(CClassFactory::CreateClass(id, elementName).get());
}

template <class Col> CSmartPtr<Col> MakeCollection(Lorvik_Classes id, const wchar_t* elementName, long minOccurs = 0)
{
  return SmartCast<Col>(CClassFactory::CreateClassCollection(id, elementName, L"", minOccurs, -1).get());
}

// ---- metadata tables ----

constexpr CParentElementInfo Element(const wchar_t* typeName, int textIndex = -1, bool hasBaseClasses = false)
{
  return CParentElementInfo{typeName, L"", textIndex, true, hasBaseClasses};
}

constexpr CAttributeInfo StringAttribute(const wchar_t* name, int index, bool optional = false)
{
  return CAttributeInfo{name, L"", index, optional, PrimitiveType::String, WhitespaceRule::Preserve, nullptr, nullptr};
}

constexpr CAttributeInfo IntegerAttribute(const wchar_t* name, int index)
{
  return CAttributeInfo{name, L"", index, false, PrimitiveType::Integer, WhitespaceRule::Collapse, nullptr, nullptr};
}

constexpr CAttributeInfo DateTimeAttribute(const wchar_t* name, int index, bool optional)
{
  return CAttributeInfo{name, L"", index, optional, PrimitiveType::DateTime, WhitespaceRule::Collapse, nullptr, nullptr};
}

constexpr CAttributeInfo EnumAttribute(const wchar_t* name, int index, bool optional, int (*from)(const wchar_t*),
                                       const wchar_t* (*to)(int))
{
  return CAttributeInfo{name, L"", index, optional, PrimitiveType::String, WhitespaceRule::Collapse, from, to};
}

constexpr CAttributeInfo kEndOfAttributes{nullptr, nullptr, 0, false, PrimitiveType::String, WhitespaceRule::Preserve,
                                          nullptr, nullptr};

constexpr CElementInfo ClassChild(const wchar_t* name, int index, Lorvik_Classes id)
{
  return CElementInfo{ElementInfoKind::SeqClsMnd, name, L"", index, &CClassFactory::Create, id, WhitespaceRule::Preserve};
}

constexpr CElementInfo OptionalChild(const wchar_t* name, int index, Lorvik_Classes id)
{
  return CElementInfo{ElementInfoKind::SeqClsOpt, name, L"", index, &CClassFactory::Create, id, WhitespaceRule::Preserve};
}

constexpr CElementInfo CollectionChild(const wchar_t* name, int index)
{
  return CElementInfo{ElementInfoKind::SeqClsCol, name, L"", index, nullptr, ClassNone, WhitespaceRule::Preserve};
}

constexpr CElementInfo TextChild(const wchar_t* name, int index)
{
  return CElementInfo{ElementInfoKind::SeqPrimMnd, name, L"", index, nullptr, ClassNone, WhitespaceRule::Preserve};
}

constexpr CElementInfo kEndOfElements{ElementInfoKind::SeqClsMnd, nullptr, nullptr, 0, nullptr, ClassNone,
                                      WhitespaceRule::Preserve};

// The enumeration conversions as the metadata holds them.
#define LORVIK_ENUM_METADATA(Enum)                                                                 \
  +[](const wchar_t* text) { return static_cast<int>(CEnumerations::Enum##FromString(text)); },    \
      +[](int value) { return CEnumerations::Enum##ToString(static_cast<CEnumerations::Enum>(value)); }

} // namespace Lorvik::detail

// The bodies every element class shares, given its tables k<Type>Info, k<Type>Elements and
// k<Type>Attributes.
#define LORVIK_DEFINE_CLASS(Class, Type)                                                           \
  CSmartPtr<Class> Class::CreateInstance(const wchar_t* elementName)                               \
  {                                                                                                \
    return CSmartPtr<Class>(new Class(elementName));                                               \
  }                                                                                                \
  Class::Class(const wchar_t* elementName) : CXmlCommonBase(elementName), CInstanceMonitor(L"" #Class) \
  {                                                                                                \
    Init();                                                                                        \
  }                                                                                                \
  Class::~Class()                                                                                  \
  {                                                                                                \
    Cleanup();                                                                                     \
  }                                                                                                \
  const CParentElementInfo* Class::GetClassInfoW() const                                           \
  {                                                                                                \
    return &k##Type##Info;                                                                         \
  }                                                                                                \
  const CElementInfo* Class::GetClassElementInfo() const                                           \
  {                                                                                                \
    return k##Type##Elements;                                                                      \
  }                                                                                                \
  const CAttributeInfo* Class::GetClassAttributeInfo() const                                       \
  {                                                                                                \
    return k##Type##Attributes;                                                                    \
  }                                                                                                \
  void Class::CleanMetaData()                                                                      \
  {                                                                                                \
    const CParentElementInfo* info = nullptr;                                                      \
    const CElementInfo* elements = nullptr;                                                        \
    const CAttributeInfo* attributes = nullptr;                                                    \
    xmlbind::CXmlGeneratedClass::CleanMetaData(info, elements, attributes);                        \
  }
