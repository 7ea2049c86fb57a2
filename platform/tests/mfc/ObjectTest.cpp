/*
 * Checks the class records that the DYNAMIC, DYNCREATE and SERIAL macros give three small shape
 * classes, and the messages of exceptions thrown as pointers. Two sibling shapes share one base,
 * so a class that has a feature can be set against one that lacks it. The lookups by name rely on
 * the IMPLEMENT lines, not on a call made in the tests.
 */
#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class CShapeBase : public CObject {
  DECLARE_DYNAMIC(CShapeBase)
};
IMPLEMENT_DYNAMIC(CShapeBase, CObject)

class CCircleShape : public CShapeBase {
  DECLARE_DYNCREATE(CCircleShape)
public:
  int m_radius = 7;
};
IMPLEMENT_DYNCREATE(CCircleShape, CShapeBase)

class CSquareShape : public CShapeBase {
  DECLARE_SERIAL(CSquareShape)
};
IMPLEMENT_SERIAL(CSquareShape, CShapeBase, 3)

TEST(CRuntimeClass, KindOfFollowsTheBaseChain)
{
  CCircleShape circle;
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CCircleShape)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CShapeBase)));
  EXPECT_TRUE(circle.IsKindOf(RUNTIME_CLASS(CObject)));
  // The walk goes upwards only, from circle to CShapeBase to CObject, so it never meets a sibling.
  EXPECT_FALSE(circle.IsKindOf(RUNTIME_CLASS(CSquareShape)));
  EXPECT_STREQ(circle.GetRuntimeClass()->m_lpszClassName, "CCircleShape");
  EXPECT_FALSE(circle.IsSerializable());
  CSquareShape square;
  EXPECT_TRUE(square.IsSerializable());
  EXPECT_EQ(RUNTIME_CLASS(CSquareShape)->m_wSchema, 3u);
}

TEST(CRuntimeClass, CreatesRegisteredClassesByName)
{
  // The caller owns the created object; the unique_ptr deletes it through its CObject base.
  std::unique_ptr<CObject> made(CRuntimeClass::CreateObject(L"CCircleShape"));
  ASSERT_TRUE(made);
  auto* circle = dynamic_cast<CCircleShape*>(made.get());
  ASSERT_NE(circle, nullptr);
  // The 7 comes from the member's initializer, which shows that the constructor ran.
  EXPECT_EQ(circle->m_radius, 7);

  EXPECT_EQ(CRuntimeClass::FromName("CSquareShape"), RUNTIME_CLASS(CSquareShape));
  EXPECT_EQ(CRuntimeClass::FromName("CNoSuchShape"), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("ccircleshape"), nullptr) << "names are case-sensitive";
  // Classes without a creator refuse.
  EXPECT_EQ(RUNTIME_CLASS(CShapeBase)->CreateObject(), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject("CShapeBase"), nullptr);
}

TEST(CRuntimeClass, FrameworkClassesAreRegistered)
{
  EXPECT_EQ(CRuntimeClass::FromName("CWnd"), RUNTIME_CLASS(CWnd));
  std::unique_ptr<CObject> wnd(RUNTIME_CLASS(CWnd)->CreateObject());
  EXPECT_TRUE(wnd && wnd->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
  EXPECT_TRUE(RUNTIME_CLASS(CDialog)->IsDerivedFrom(RUNTIME_CLASS(CWnd)));
  EXPECT_TRUE(RUNTIME_CLASS(CWinApp)->IsDerivedFrom(RUNTIME_CLASS(CWinThread)));
}

TEST(AfxExceptions, ThrownAsPointersWithMessages)
{
  const struct {
    void (*thrower)();
    const wchar_t* message;
  } cases[] = {
      {[] { AfxThrowNotSupportedException(); }, L"An unsupported operation was attempted."},
      {[] { AfxThrowMemoryException(); }, L"Out of memory."},
      {[] { AfxThrowInvalidArgException(); }, L"Encountered an improper argument."},
      {[] { AfxThrowResourceException(); }, L"A required resource was unavailable."},
  };
  for (const auto& c : cases) {
    try {
      c.thrower();
      // Reached only when the thrower returns; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "nothing thrown";
    } catch (CException* e) {
      EXPECT_EQ(AfxExceptionMessage(e), CString(c.message));
      // The handler owns the caught pointer and releases it after its last use.
      e->Delete();
    }
  }
  try {
    AfxThrowUserException();
  } catch (CUserException* e) {
    // This exception yields no message of its own, so the fallback text comes back.
    EXPECT_EQ(AfxExceptionMessage(e, L"none"), CString(L"none"));
    e->Delete();
  }
}

} // namespace
