// Field-list record steps of the machine file, for the sources of records whose children are one
// plain value each. A record kind lists its children once, in element order, as a visitor:
//
//   constexpr auto kSteeringButtonFields = [](auto& r, auto&& f) {
//     f(L"SetPointOffset", r.SetPointOffset, Read::Required);
//     ...
//   };
//
// and CXMLMachineFile's AppendFields, ExtractFields and ModifyFields write, read and rewrite the
// children from it, each child with the typed operation of its member's type. BYTE and WORD
// members are written as int and read through an int cut to their width.
#pragma once

#include "pemrin/XMLMachineFile.h"

#include <type_traits>

namespace machinefile_fields {
// Whether a missing child makes the record's read fail.
enum class Read { Required, Optional };

template <class T> constexpr bool kNarrow = std::is_same_v<T, BYTE> || std::is_same_v<T, WORD>;
} // namespace machinefile_fields

template <class T> bool CXMLMachineFile::AppendField(const IXMLDOMNodePtr& n, const CString& name, const T& v)
{
  if constexpr (machinefile_fields::kNarrow<T>)
    return AppendXMLIntElement(n, name, static_cast<int>(v));
  else
    return AppendXMLValue(n, name, v);
}

template <class T> bool CXMLMachineFile::ExtractField(const IXMLDOMNodePtr& n, const CString& name, T& v)
{
  if constexpr (machinefile_fields::kNarrow<T>)
    return ExtractNarrow(n, name, v);
  else
    return ExtractXMLValue(n, name, v);
}

template <class T> bool CXMLMachineFile::ModifyField(const IXMLDOMNodePtr& n, const CString& name, const T& v)
{
  if constexpr (machinefile_fields::kNarrow<T>)
    return ModifyXMLIntElement(n, name, static_cast<int>(v));
  else
    return ModifyXMLValue(n, name, v);
}

template <class T> bool CXMLMachineFile::ReplaceField(const IXMLDOMNodePtr& n, const CString& name, const T& v)
{
  if (ModifyField(n, name, v))
    return true;
  RemoveAllChildren(n, name);
  return AppendField(n, name, v);
}

template <class R, class V> bool CXMLMachineFile::AppendFields(const IXMLDOMNodePtr& n, const R& r, V fields)
{
  bool ok = true;
  fields(r, [&](const wchar_t* name, const auto& value, machinefile_fields::Read) {
    ok = ok && AppendField(n, name, value);
  });
  return ok;
}

template <class R, class V> bool CXMLMachineFile::ExtractFields(const IXMLDOMNodePtr& n, R& r, V fields)
{
  bool result = true;
  fields(r, [&](const wchar_t* name, auto& value, machinefile_fields::Read read) {
    if (!ExtractField(n, name, value) && read == machinefile_fields::Read::Required)
      result = false;
  });
  return result;
}

template <class R, class V> bool CXMLMachineFile::ModifyFields(const IXMLDOMNodePtr& n, const R& r, V fields)
{
  bool ok = true;
  fields(r, [&](const wchar_t* name, const auto& value, machinefile_fields::Read) {
    ok = ModifyField(n, name, value) && ok;
  });
  return ok;
}

// The kind's element name is the removal rule's; the extract and modify label is the element
// name.
template <class R, class V>
bool CXMLMachineFile::CreateListed(const machinefile_removal::Rule& kind, const wchar_t* createLabel,
                                   const R& r, V fields, const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr n;
  return BeginCreate(parent, kind.element, createLabel, n) && AppendFields(n, r, fields);
}

template <class R, class V>
bool CXMLMachineFile::ExtractListed(const machinefile_removal::Rule& kind, R& r, V fields, int index,
                                    const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr n;
  return FindRecord(parent, kind.element, kind.element, L"Extract Record", index, n) &&
         ExtractFields(n, r, fields);
}

template <class R, class V>
bool CXMLMachineFile::ModifyListed(const machinefile_removal::Rule& kind, const R& r, V fields, bool create,
                                   int index, const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, kind.element, kind.element, L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  return RebuildIfNeeded(ModifyFields(n, r, fields), create, index, r, parent);
}
