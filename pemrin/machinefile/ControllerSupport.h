// Steps of the controller records stored as "ControlInterface" elements, for their sources.
#pragma once

#include "pemrin/machinefile/RecordFields.h"

template <class R, class V> bool CXMLMachineFile::ModifyCounted(const IXMLDOMNodePtr& n, const R& r, V fields)
{
  bool result = true;
  fields(r, [&](const wchar_t* name, const auto& value, machinefile_fields::Read read) {
    if (!ModifyField(n, name, value) && read == machinefile_fields::Read::Required)
      result = false;
  });
  return result;
}

template <class T>
bool CXMLMachineFile::ModifyOrReplaceField(const IXMLDOMNodePtr& n, const CString& name, const T& v)
{
  if (ModifyField(n, name, v))
    return true;
  RemoveAllChildren(n, name);
  return AppendField(n, name, v);
}

template <class R, class V>
bool CXMLMachineFile::ModifyOrReplaceFields(const IXMLDOMNodePtr& n, const R& r, V fields)
{
  bool result = true;
  fields(r, [&](const wchar_t* name, const auto& value, machinefile_fields::Read) {
    result = ModifyOrReplaceField(n, name, value) && result;
  });
  return result;
}

template <class R>
bool CXMLMachineFile::EndControllerModify(const machinefile_controller::End& end, bool found, bool written,
                                          bool create, int index, const R& record,
                                          const IXMLDOMNodePtr& parent)
{
  if (found && written)
    return true;
  if (!m_bOpen)
    return false;
  const IXMLDOMNodePtr scope = end.belowMachine ? IXMLDOMNodePtr() : ResolveParent(parent);
  if (found)
    return create && (end.rebuildAtAnyIndex || index == 0) && RebuildIfNeeded(false, true, 0, record, scope);
  switch (end.missing) {
  case machinefile_controller::Missing::CreateAlways:
    return CreateRecord(record, scope);
  case machinefile_controller::Missing::CreateWithFlag:
    return create && CreateRecord(record, scope);
  case machinefile_controller::Missing::RebuildWithFlag:
    return create && RebuildIfNeeded(false, true, 0, record, scope);
  }
  return false;
}

template <class R, class V>
bool CXMLMachineFile::CreateTypedListed(const wchar_t* createLabel, const machinefile_removal::TypeRule& rule,
                                        const R& r, V fields, const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr n;
  return BeginController(parent, createLabel, createLabel, rule.types[0], n) && AppendFields(n, r, fields);
}

template <class R, class V>
bool CXMLMachineFile::ExtractTypedListed(const wchar_t* label, const machinefile_removal::TypeRule& rule,
                                         R& r, V fields, int index, const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr n;
  return FindControllerRecord(parent, label, rule, L"Extract Record", index, n) &&
         ExtractFields(n, r, fields);
}

template <class R, class V>
bool CXMLMachineFile::ModifyTypedListed(const wchar_t* label, const machinefile_removal::TypeRule& rule,
                                        const R& r, V fields, const machinefile_controller::End& end,
                                        bool create, int index, const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr n;
  const bool found = FindControllerRecord(parent, label, rule, L"Modify Record", index, n);
  const bool written = found && ModifyFields(n, r, fields);
  return EndControllerModify(end, found, written, create, index, r, parent);
}

template <class R, class V>
bool CXMLMachineFile::CreateWithMultipliers(const wchar_t* createLabel, const wchar_t* appendContext,
                                            const machinefile_removal::TypeRule& rule, const R& r, V fields,
                                            const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr n;
  return BeginController(parent, createLabel, appendContext, rule.types[0], n) &&
         AppendFields(n, r, fields) && CreateRecord(r.Multipliers, n);
}

template <class R, class V>
bool CXMLMachineFile::ExtractWithMultipliers(const wchar_t* label, const machinefile_removal::TypeRule& rule,
                                             R& r, V fields, int index, const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr n;
  if (!FindControllerRecord(parent, label, rule, L"Extract Record", index, n))
    return false;
  const bool result = ExtractFields(n, r, fields);
  return ExtractRecord(r.Multipliers, 0, n) && result;
}

template <class R, class V, class W>
bool CXMLMachineFile::ModifyWithMultipliers(const wchar_t* label, const machinefile_removal::TypeRule& rule,
                                            const R& r, V before, W after,
                                            const machinefile_controller::End& end, bool create, int index,
                                            const IXMLDOMNodePtr& parent)
{
  IXMLDOMNodePtr n;
  const bool found = FindControllerRecord(parent, label, rule, L"Modify Record", index, n);
  bool written = false;
  if (found) {
    written = ModifyFields(n, r, before);
    written = ModifyRecord(r.Multipliers, true, 0, n) && written;
    written = ModifyFields(n, r, after) && written;
  }
  return EndControllerModify(end, found, written, create, index, r, parent);
}
