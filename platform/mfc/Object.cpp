/*
 * Keeps a list of class descriptions and answers questions about them. Type tests walk the
 * base-class chain from an object's own description, while creation by name looks the description
 * up in the list and calls its creator. Static AFX_CLASSINIT objects fill the list during static
 * initialisation, so a look-up made from another static initialiser may not find a class yet.
 */
#include "platform/mfc/Object.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The classes registered by IMPLEMENT_ macros, in registration order.
class ClassRegistry {
public:
  static ClassRegistry& Instance()
  {
    // Built on first use, because registrations run from static initialisers of several source
    // files, whose relative order the language leaves open.
    static ClassRegistry registry;
    return registry;
  }
  void Add(const CRuntimeClass* cls)
  {
    std::lock_guard lock(m_mutex);
    m_classes.push_back(cls);
  }
  const CRuntimeClass* Find(const char* name)
  {
    std::lock_guard lock(m_mutex);
    // Searches in registration order, so of two classes with the same name the first registered is
    // found.
    for (const CRuntimeClass* cls : m_classes)
      if (std::strcmp(cls->m_lpszClassName, name) == 0)
        return cls;
    return nullptr;
  }

private:
  std::mutex m_mutex;
  std::vector<const CRuntimeClass*> m_classes;
};

// Units from 0x80 up become '?', so a wide name with such characters matches only a class name
// spelt with '?' there; null gives an empty string.
std::string Narrow(LPCWSTR text)
{
  std::string out;
  for (; text && *text; ++text)
    out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
  return out;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr,
                                             nullptr};
static const AFX_CLASSINIT _init_CObject(&CObject::classCObject);

CRuntimeClass* CObject::GetRuntimeClass() const
{
  return RUNTIME_CLASS(CObject);
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const
{
  return GetRuntimeClass()->IsDerivedFrom(cls);
}

AFX_CLASSINIT::AFX_CLASSINIT(const CRuntimeClass* newClass)
{
  ClassRegistry::Instance().Add(newClass);
}

CObject* CRuntimeClass::CreateObject() const
{
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
  // Compares addresses, not names: each class must have a single description. A null base gives
  // FALSE, as the loop stops before comparing it.
  for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass)
    if (cls == base)
      return TRUE;
  return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR className)
{
  return className ? const_cast<CRuntimeClass*>(ClassRegistry::Instance().Find(className)) : nullptr;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCWSTR className)
{
  return className ? FromName(Narrow(className).c_str()) : nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR className)
{
  CRuntimeClass* cls = FromName(className);
  return cls ? cls->CreateObject() : nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCWSTR className)
{
  CRuntimeClass* cls = FromName(className);
  return cls ? cls->CreateObject() : nullptr;
}
