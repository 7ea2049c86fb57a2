// The framework's root class with run-time class information and dynamic creation.
//
// Each class declared with DECLARE_DYNAMIC / DECLARE_DYNCREATE / DECLARE_SERIAL has one
// constant CRuntimeClass describing it (name, size, schema, creator, base class); the
// matching IMPLEMENT_ macro defines it and registers it so that a class can be found by
// name (CRuntimeClass::FromName) and created by name.
#pragma once

#include "platform/base/WinTypes.h"

#ifndef PASCAL
#define PASCAL
#endif
#ifndef AFXAPI
#define AFXAPI
#endif
#ifndef AFX_EXT_CLASS
#define AFX_EXT_CLASS
#endif
#ifndef AFX_CDECL
#define AFX_CDECL
#endif

class CObject;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema; // 0xFFFF for classes that are not serialisable
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class; null when the class cannot be created dynamically.
  CObject* CreateObject() const;
  // TRUE when this class is `base` or derives from it.
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;

  // A registered class by name (exact, case-sensitive); null when none.
  static CRuntimeClass* PASCAL FromName(LPCSTR className);
  static CRuntimeClass* PASCAL FromName(LPCWSTR className);
  static CObject* PASCAL CreateObject(LPCSTR className);
  static CObject* PASCAL CreateObject(LPCWSTR className);
};

// Registers a run-time class for look-up by name (made by IMPLEMENT_DYNAMIC and its kin).
struct AFX_CLASSINIT {
  explicit AFX_CLASSINIT(const CRuntimeClass* newClass);
};

// Diagnostic output of Dump; it writes nothing in this build.
class CDumpContext {
public:
  template <class T> CDumpContext& operator<<(const T&) { return *this; }
};

class CObject {
public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* cls) const;
  BOOL IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }
  virtual void AssertValid() const {}
  virtual void Dump(CDumpContext&) const {}

  static const CRuntimeClass classCObject;

protected:
  CObject() = default;
  CObject(const CObject&) = default;
  CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
  static const CRuntimeClass class##class_name;                                                              \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
  DECLARE_DYNAMIC(class_name)                                                                                \
  static CObject* PASCAL CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                                 \
  const CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)),    \
                                                       wSchema, pfnNew, RUNTIME_CLASS(base_class_name)};     \
  static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                                  \
  CRuntimeClass* class_name::GetRuntimeClass() const                                                         \
  {                                                                                                          \
    return RUNTIME_CLASS(class_name);                                                                        \
  }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
  CObject* PASCAL class_name::CreateObject()                                                                 \
  {                                                                                                          \
    return new class_name;                                                                                   \
  }                                                                                                          \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                               \
  CObject* PASCAL class_name::CreateObject()                                                                 \
  {                                                                                                          \
    return new class_name;                                                                                   \
  }                                                                                                          \
  IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)

// Diagnostics: checks compile away in this build (as in a release build of the framework);
// VERIFY still evaluates its expression.
#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#ifndef VERIFY
#define VERIFY(f) ((void)(f))
#endif
#ifndef ASSERT_VALID
#define ASSERT_VALID(p) ((void)0)
#endif
#ifndef ASSERT_KINDOF
#define ASSERT_KINDOF(class_name, object) ((void)0)
#endif
#ifndef TRACE
#define TRACE(...) ((void)0)
#endif
#ifndef TRACE0
#define TRACE0(s) ((void)0)
#define TRACE1(s, a) ((void)0)
#define TRACE2(s, a, b) ((void)0)
#define TRACE3(s, a, b, c) ((void)0)
#endif
#ifndef DEBUG_NEW
#define DEBUG_NEW new
#endif
#ifndef UNUSED_ALWAYS
#define UNUSED_ALWAYS(x) ((void)(x))
#define UNUSED(x) ((void)(x))
#endif
