/*
 * Checks what drawable objects inherit from their common base, how object lists refer to objects,
 * and how header data tracks borders and derives sizes from them. A minimal subclass exercises the
 * base: clone() makes a fresh object and passes it down a chain of copyCommonData calls, after
 * which codes and draw properties are separate copies while layer and code description are shared.
 * The header tests feed positions to UpdateBorders and then ask for the automatic sizes. That
 * order matters, because before the first position the dash and symbol outputs are left as they
 * were.
 */
#include "orbisk/ieObjects/IEObject.h"
#include "orbisk/ieObjects/HeaderInfo.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IELayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

// The smallest object a format could add: one position and its own draw properties.
class CTestObject : public CIEObject {
public:
  IE_DECLARE_ALLOCATION
  ~CTestObject() override { delete m_pDraw; }
  CIEObject* clone() const override
  {
    auto* copy = new CTestObject;
    copyCommonData(copy);
    return copy;
  }
  void ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz) override
  {
    m_position.ShiftValues(origin, sx, sy, sz, 0.0);
  }
  EGroupType GetGroupType() const override { return GROUP_LINEWORK; }
  const IIEDrawProperties* GetDrawProperties() const override { return m_pDraw; }
  void SetDrawProperties(IIEDrawProperties* properties) override
  {
    IEReplaceDrawProperties(m_pDraw, properties);
  }
  EIEObjectsType GetType() const override { return IE_POLYLINE; }
  void SetName(const Text& name) override { m_name = name; }
  const Text& GetName() const override { return m_name; }

  CIEPosition3D m_position;

protected:
  void copyCommonData(CIEObject* target) const override
  {
    // clone() relies on this chain: the base copies its share first, then the position is added.
    // The draw pointer is private and not handled here, so the base can reach it on the target
    // only through SetDrawProperties.
    CIEObject::copyCommonData(target);
    // An unchecked cast: the target has to be a CTestObject, which clone() ensures.
    static_cast<CTestObject*>(target)->m_position = m_position;
  }

private:
  // Owned, and deleted by the destructor. It starts as null, so an object without draw properties
  // has nothing to free.
  IIEDrawProperties* m_pDraw = nullptr;
  Text m_name;
};

} // namespace

TEST(IEObject, NewObjectsHaveStateOneAndNothingAttached)
{
  CTestObject object;
  EXPECT_EQ(object.GetStateType(), IIEStateInterface::STATE_1);
  EXPECT_EQ(object.GetLayer(), nullptr);
  EXPECT_EQ(object.GetIEObjectListName(), nullptr);
  EXPECT_EQ(object.GetDrawProperties(), nullptr);
  EXPECT_EQ(object.GetNumberOfCodes(), 0);
}

TEST(IEObject, ClonesCarryCodesLayerListDrawingAndState)
{
  // These three are declared before the objects that point to them, so they are destroyed later;
  // the clone's code still names a description held by the dictionary.
  CIEDataDictionary dictionary;
  CIELayer layer;
  CIEObjectList list;
  list.SetName(Text(L"kerbs"));
  auto* description = new CIECodeDescription(Text(L"KERB"));
  dictionary.AddCodeDescription(description);

  auto source = std::make_unique<CTestObject>();
  source->m_position = CIEPosition3D(1, 2, 3);
  source->SetLayer(&layer);
  source->SetIEObjectListName(&list);
  source->SetStateType(IIEStateInterface::STATE_0);
  auto* code = new CIECodeValues(description);
  code->AddCodeString(Text(L"4"));
  source->AddCode(code);
  auto* line = new CIEDrawLineProperties;
  line->SetWidth(3);
  source->SetDrawProperties(line);

  std::unique_ptr<CIEObject> clone(source->clone());
  auto* copy = static_cast<CTestObject*>(clone.get());
  EXPECT_EQ(copy->m_position, CIEPosition3D(1, 2, 3));
  EXPECT_EQ(copy->GetLayer(), &layer);
  EXPECT_EQ(copy->GetIEObjectListName()->GetName(), L"kerbs");
  EXPECT_EQ(copy->GetStateType(), IIEStateInterface::STATE_0);
  ASSERT_NE(copy->GetDrawProperties(), nullptr);
  EXPECT_NE(copy->GetDrawProperties(), line);
  int width = 0;
  EXPECT_TRUE(static_cast<const CIEDrawLineProperties*>(copy->GetDrawProperties())->GetWidth(width));
  EXPECT_EQ(width, 3);
  // KERB4 joins the description's name, KERB, and the code string, 4.
  ASSERT_EQ(copy->FindCode(Text(L"KERB4"), true), copy->GetCode(0));
  EXPECT_NE(copy->GetCode(0), code);
  EXPECT_EQ(copy->GetCode(0)->GetDescription(), description);

  // A second draw properties object replaces the first, which is destroyed.
  source->SetDrawProperties(new CIEDrawLineProperties);
  source.reset();
  EXPECT_EQ(copy->GetCode(0)->GetCodeStringAt(0), L"4") << "the clone's codes are its own";

  // An object without draw properties clones to one without.
  CTestObject bare;
  std::unique_ptr<CIEObject> bareClone(bare.clone());
  EXPECT_EQ(bareClone->GetDrawProperties(), nullptr);
  EXPECT_EQ(bareClone->GetStateType(), IIEStateInterface::STATE_1);

  // release() ends the smart pointer's ownership; without it the object would be deleted twice.
  CIEObject* asBase = clone.release();
  delete asBase; // through the base's virtual destructor
}

TEST(IEObjectList, RefersToObjectsWithoutOwningThem)
{
  CTestObject a, b;
  auto list = std::make_unique<CIEObjectList>();
  list->SetName(Text(L"group"));
  list->AddObject(&a);
  // A null is stored and counted, so a null from GetObject can mean an empty entry, as at index 1,
  // or an index out of range, as at 3 and -1.
  list->AddObject(nullptr);
  list->AddObject(&b);
  EXPECT_EQ(list->GetNumberOfObjects(), 3);
  EXPECT_EQ(list->GetObject(1), nullptr);
  EXPECT_EQ(list->GetObject(2), &b);
  EXPECT_EQ(list->GetObject(3), nullptr);
  EXPECT_EQ(list->GetObject(-1), nullptr);
  const CIEObjectList copy(*list);
  list.reset();
  EXPECT_EQ(copy.GetName(), L"group");
  EXPECT_EQ(copy.GetObject(0), &a);
  a.SetName(Text(L"still alive"));
}

TEST(IEHeaderInfo, ASinglePointGivesZeroSizesAndNegativeZeroDot)
{
  CHeaderInfo header;
  header.UpdateBorders(CIEPosition3D(10, 20, 5));
  EXPECT_TRUE(header.IsMinMaxDefined());
  EXPECT_EQ(header.GetBorder(CHeaderInfo::BORDER_MIN), CIEPosition3D(10, 20, 5));
  EXPECT_EQ(header.GetBorder(CHeaderInfo::BORDER_MAX), CIEPosition3D(10, 20, 5));
  EXPECT_EQ(header.CalcAutoTextSize(), 0.0);
  double dash = 9, gap = 9, dot = 9, size = 9;
  header.CalcAutoDashSize(dash, gap, dot);
  header.CalcAutoSymbolSize(size);
  EXPECT_EQ(dash, 0.0);
  EXPECT_EQ(gap, 0.0);
  EXPECT_EQ(dot, 0.0);
  // Negative zero compares equal to 0.0, so the check above cannot tell the two apart; signbit
  // can.
  EXPECT_TRUE(std::signbit(dot)) << "the dot is minus a third of the dash";
  EXPECT_FALSE(std::signbit(dash));
  EXPECT_EQ(size, 0.0);
}

TEST(IEHeaderInfo, SizesFollowTheLargerHorizontalExtent)
{
  // The text size is 1% of the sum of the x and y extents: (1000 + 50) / 100 = 10.5. The other
  // sizes use the larger of the two: the dash is 0.05 times it but at most 1, the gap two thirds
  // of the dash, the dot minus one third of the dash, and the symbol 0.015 times the extent.
  // Extents of 4 and 1 give text 0.05, dash 0.2 and symbol 0.06.
  const struct {
    CIEPosition3D a, b;
    double text, dash, gap, dot, symbol;
  } cases[] = {
      // x 0..1000, y 0..50: the dash is capped at 1.
      {{0, 0, 0}, {1000, 50, 7}, 10.5, 1.0, 2.0 / 3.0, -1.0 / 3.0, 15.0},
      // y is the larger extent; heights take no part.
      {{5, -10, -500}, {7, 10, 900}, 0.22, 1.0, 2.0 / 3.0, -1.0 / 3.0, 0.3},
      // Small: 4 × 0.05 = 0.2.
      {{1, 1, 0}, {5, 2, 0}, 0.05, 0.2, 0.4 / 3.0, -0.2 / 3.0, 0.06},
      // A border at 1e10 takes the x extent out of the largest difference (not of the text size).
      {{0, 0, 0}, {1e10, 3, 0}, 1e8 + 0.03, 0.15, 0.1, -0.05, 0.045},
  };
  for (const auto& c : cases) {
    // Borders widen from call to call, so each case needs a fresh header.
    CHeaderInfo header;
    header.UpdateBorders(c.a);
    header.UpdateBorders(c.b);
    double dash = 0, gap = 0, dot = 0, symbol = 0;
    header.CalcAutoDashSize(dash, gap, dot);
    header.CalcAutoSymbolSize(symbol);
    EXPECT_DOUBLE_EQ(header.CalcAutoTextSize(), c.text) << c.b.x;
    EXPECT_DOUBLE_EQ(dash, c.dash) << c.b.x;
    EXPECT_DOUBLE_EQ(gap, c.gap) << c.b.x;
    EXPECT_DOUBLE_EQ(dot, c.dot) << c.b.x;
    EXPECT_DOUBLE_EQ(symbol, c.symbol) << c.b.x;
  }
}

TEST(IEHeaderInfo, WidensPerAxisAndLeavesOutputsWhileUndefined)
{
  CHeaderInfo header;
  EXPECT_FALSE(header.IsMinMaxDefined());
  EXPECT_EQ(header.CalcAutoTextSize(), 0.2);
  double dash = 7, gap = 8, dot = 9, size = 10;
  header.CalcAutoDashSize(dash, gap, dot);
  header.CalcAutoSymbolSize(size);
  EXPECT_EQ(dash, 7);
  EXPECT_EQ(gap, 8);
  EXPECT_EQ(dot, 9);
  EXPECT_EQ(size, 10);

  // No single point is the lower corner: the minimum takes x from the second point, y from the
  // first and z from the third.
  header.UpdateBorders(CIEPosition3D(5, -1, 2));
  header.UpdateBorders(CIEPosition3D(-3, 4, 9));
  header.UpdateBorders(CIEPosition3D(0, 0, -6));
  EXPECT_EQ(header.GetBorder(CHeaderInfo::BORDER_MIN), CIEPosition3D(-3, -1, -6));
  EXPECT_EQ(header.GetBorder(CHeaderInfo::BORDER_MAX), CIEPosition3D(5, 4, 9));
}

TEST(IEHeaderInfo, CopiesCarryBordersFlagIntegerAndFirstReal)
{
  CHeaderInfo source;
  source.UpdateBorders(CIEPosition3D(1, 2, 3));
  source.m_nValue = 4;
  source.m_dValues[0] = 5.5;
  source.m_dValues[1] = 6.5;
  source.m_dValues[2] = 7.5;
  const CHeaderInfo copy(source);
  EXPECT_TRUE(copy.IsMinMaxDefined());
  EXPECT_EQ(copy.GetBorder(CHeaderInfo::BORDER_MAX), CIEPosition3D(1, 2, 3));
  EXPECT_EQ(copy.m_nValue, 4);
  EXPECT_EQ(copy.m_dValues[0], 5.5);
  // The copy does not take over the second and third reals; they read 0.0 and 1.0 instead of 6.5
  // and 7.5.
  EXPECT_EQ(copy.m_dValues[1], 0.0);
  EXPECT_EQ(copy.m_dValues[2], 1.0);
  CHeaderInfo assigned;
  // Set beforehand to show that assignment leaves this value alone, neither taking 6.5 from the
  // source nor going back to 0.0.
  assigned.m_dValues[1] = 2.5;
  assigned = source;
  assigned = assigned;
  EXPECT_EQ(assigned.m_dValues[1], 2.5);
  EXPECT_EQ(assigned.m_dValues[0], 5.5);

  source.reset();
  EXPECT_FALSE(source.IsMinMaxDefined());
  EXPECT_EQ(source.GetBorder(CHeaderInfo::BORDER_MIN), CIEPosition3D(1, 2, 3)) << "reset keeps the borders";
  EXPECT_EQ(source.m_dValues[2], 1.0);
  EXPECT_EQ(source.m_nValue, 0);
}
