/*
 * Checks the alignment elements for their starting values, their treatment of types outside an
 * enumeration, their copying, and who destroys what. The value tests write through the setters and
 * read back through the getters, using distinct numbers so that a mixed-up slot shows. The
 * ownership tests link counted elements, whose destructors raise one shared counter, so the
 * counter is reset before each count begins. The last test gets an intersection point from a
 * loaded library and deletes it on this side.
 */
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/tests/CountedElements.h"

#include "platform/brastel/Brastel.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

TEST(IEAlignmentObjects, NewElementsHoldTheirInitialValues)
{
  CIESpiral spiral;
  EXPECT_EQ(spiral.GetType(), IE_ALIGN_SPIRAL);
  EXPECT_EQ(spiral.GetData(CIESpiral::SPIRAL_CONSTANT), std::numeric_limits<double>::max());
  EXPECT_EQ(spiral.GetData(CIESpiral::SPIRAL_CONSTANT), 1.7976931348623157e308);
  // SPIRAL_CONSTANT is type 7, the one value that does not start at 0, so the loop stops at 6.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(spiral.GetData(static_cast<CIESpiral::ESpiralDataType>(i)), 0.0) << i;
  EXPECT_EQ(spiral.GetSpiralType(), CIESpiral::SPIRAL_CLOTHOID);
  EXPECT_EQ(spiral.GetSpiralTypeAsString(), L"clothoid");
  EXPECT_FALSE(spiral.IsAzToPrevEl());

  CIECurve curve;
  EXPECT_EQ(curve.GetType(), IE_ALIGN_CURVE);
  EXPECT_EQ(curve.GetCurveType(), CIECurve::CURVE_BY_ARC);
  EXPECT_FALSE(curve.IsAzToPrevEl());

  CIELine2D line;
  EXPECT_EQ(line.GetType(), IE_ALIGN_LINE);
  EXPECT_FALSE(line.GetStartPosition().IsDefined());

  CIEIntersectionPoint ip(true);
  EXPECT_EQ(ip.GetType(), IE_ALIGN_INTERSECTION_POINT);
  EXPECT_TRUE(ip.IsSimplePoint());
  EXPECT_FALSE(CIEIntersectionPoint(false).IsSimplePoint());
  EXPECT_EQ(ip.GetSegment(), nullptr);
  EXPECT_EQ(ip.GetCurve(), nullptr);

  CIEVerticalElement ve(CIEVerticalElement::VE_CURVED_ELEMENT);
  EXPECT_EQ(ve.GetElementType(), CIEVerticalElement::VE_CURVED_ELEMENT);
  CIELongSection ls(CIELongSection::LS_OTHER);
  EXPECT_EQ(ls.GetLSType(), CIELongSection::LS_OTHER);
  EXPECT_EQ(ls.GetParabola(), nullptr);
}

TEST(IEAlignmentObjects, SpiralTypeNames)
{
  // A kind without a name of its own reads as "clothoid", yet the number is kept as given: 42 is
  // named "clothoid" and still comes back as 42, and so does -1.
  const struct {
    int type;
    const wchar_t* name;
  } cases[] = {{0, L"biquadratic"}, {1, L"bloss"},       {2, L"clothoid"},       {3, L"cosine"},
               {4, L"cubic"},       {5, L"sinusoid"},    {6, L"revBiquadratic"}, {7, L"revBloss"},
               {8, L"revCosine"},   {9, L"revSinusoid"}, {10, L"clothoid"},      {42, L"clothoid"},
               {-1, L"clothoid"}};
  CIESpiral spiral;
  for (const auto& c : cases) {
    spiral.SetSpiralType(static_cast<CIESpiral::ESpiralType>(c.type));
    EXPECT_EQ(spiral.GetSpiralTypeAsString(), c.name) << c.type;
    EXPECT_EQ(static_cast<int>(spiral.GetSpiralType()), c.type);
  }
}

// Every element stores each value of its enumeration apart from the others and ignores a type
// just past (or before) the enumeration: the write changes nothing and the read gives 0.
template <class Element, class E> void ExpectValuesKeptAndBounded(Element& element, int count)
{
  // For a count of 4 the slots hold 10, 11, 12 and 13, then 99 is written to types 4 and -1. Had
  // either write been clamped to the nearest slot, 13 or 10 would now read 99. The count passed in
  // must therefore match the enumeration exactly.
  for (int i = 0; i < count; ++i)
    element.SetData(static_cast<E>(i), 10.0 + i);
  element.SetData(static_cast<E>(count), 99.0);
  element.SetData(static_cast<E>(-1), 99.0);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(element.GetData(static_cast<E>(i)), 10.0 + i) << i;
  EXPECT_EQ(element.GetData(static_cast<E>(count)), 0.0);
  EXPECT_EQ(element.GetData(static_cast<E>(-1)), 0.0);
}

TEST(IEAlignmentObjects, ValuesOutsideTheEnumerationAreIgnored)
{
  CIELine2D line;
  ExpectValuesKeptAndBounded<CIELine2D, CIELine2D::ELineDataType>(line, 4);
  CIECurve curve;
  ExpectValuesKeptAndBounded<CIECurve, CIECurve::ECurveDataType>(curve, 7);
  CIESpiral spiral;
  // The count of 8 takes in SPIRAL_CONSTANT, whose large starting value is overwritten like the
  // others, here with 17.
  ExpectValuesKeptAndBounded<CIESpiral, CIESpiral::ESpiralDataType>(spiral, 8);
  CIEIntersectionPoint ip(false);
  ExpectValuesKeptAndBounded<CIEIntersectionPoint, CIEIntersectionPoint::EIPDataType>(ip, 3);
  CIEVerticalElement ve(CIEVerticalElement::VE_GRADE_POINT);
  ExpectValuesKeptAndBounded<CIEVerticalElement, CIEVerticalElement::EVEDataType>(ve, 12);
  CIELongSection ls(CIELongSection::LS_PARABOLIC);
  ExpectValuesKeptAndBounded<CIELongSection, CIELongSection::ELSDataType>(ls, 5);
}

TEST(IEAlignmentObjects, PositionsOutsideTheEnumerationGiveTheStartPoint)
{
  CIECurve curve;
  curve.SetPosition(CIECurve::CURVE_START_POINT, 1.0, 2.0);
  curve.SetPosition(CIECurve::CURVE_CENTER, CIEPosition2D(3.0, 4.0));
  curve.SetPosition(CIECurve::CURVE_END_POINT, 5.0, 6.0);
  curve.SetPosition(CIECurve::CURVE_PI, 7.0, 8.0);
  // The write to position 4 must be dropped while a read of it falls back to the start point: x is
  // still 1, not 99. Data values differ here, since an unknown type reads as 0 there.
  curve.SetPosition(static_cast<CIECurve::ECurvePositionType>(4), 99.0, 99.0);
  EXPECT_EQ(curve.GetPosition(static_cast<CIECurve::ECurvePositionType>(4)).x, 1.0);
  EXPECT_EQ(curve.GetPosition(static_cast<CIECurve::ECurvePositionType>(-1)).y, 2.0);
  EXPECT_EQ(curve.GetPosition(CIECurve::CURVE_PI).x, 7.0);
  EXPECT_EQ(curve.GetPosition(CIECurve::CURVE_CENTER).y, 4.0);

  // Values are stored exactly, not to the 1/40 that 2D positions compare at.
  CIELine2D line;
  line.SetPosition(CIELine2D::LINE_ELEVATIONS, 101.2345678, -3.0000001);
  EXPECT_EQ(line.GetPosition(CIELine2D::LINE_ELEVATIONS).x, 101.2345678);
  EXPECT_EQ(line.GetPosition(CIELine2D::LINE_ELEVATIONS).y, -3.0000001);
  line.SetPosition(CIELine2D::LINE_START_POINT, 10.0, 20.0);
  // Through the interface the start position is the one stored as LINE_START_POINT, not the
  // elevations pair set before it.
  const IIEAlignmentObjInterface& seen = line;
  EXPECT_EQ(seen.GetStartPosition().x, 10.0);

  CIEIntersectionPoint ip(false);
  ip.SetPosition(5.0, 6.0);
  EXPECT_EQ(static_cast<const IIEAlignmentObjInterface&>(ip).GetStartPosition().y, 6.0);
}

TEST(IEAlignmentObjects, AzimuthToPreviousElementStaysSet)
{
  CIELine2D line;
  CIECurve curve;
  CIESpiral spiral;
  line.SetAzToPrevEl();
  curve.SetAzToPrevEl();
  spiral.SetAzToPrevEl();
  // The second call on the same line shows that the setter does not toggle the flag.
  line.SetAzToPrevEl();
  EXPECT_TRUE(line.IsAzToPrevEl());
  EXPECT_TRUE(curve.IsAzToPrevEl());
  EXPECT_TRUE(spiral.IsAzToPrevEl());
  // Copies carry every member, the flag and the kind included.
  CIESpiral copy(spiral);
  EXPECT_TRUE(copy.IsAzToPrevEl());
  // The source changes after the first copy was made, so the assignment has to replace values the
  // copy already holds.
  spiral.SetSpiralType(CIESpiral::SPIRAL_CUBIC);
  spiral.SetData(CIESpiral::SPIRAL_LENGTH, 40.0);
  copy = spiral;
  EXPECT_EQ(copy.GetSpiralType(), CIESpiral::SPIRAL_CUBIC);
  EXPECT_EQ(copy.GetData(CIESpiral::SPIRAL_LENGTH), 40.0);
}

TEST(IEAlignmentObjects, IntersectionPointDestroysExactlyItsLinkedElements)
{
  counted::Reset();
  {
    // Held by the interface type, so the links are destroyed only if deletion reaches the derived
    // destructor. Two of the four links stay null and add nothing to the count.
    std::unique_ptr<IIEAlignmentObjInterface> ip(new CIEIntersectionPoint(false));
    auto* point = static_cast<CIEIntersectionPoint*>(ip.get());
    point->SetCurve(new counted::Curve);
    point->SetSecondSpiral(new counted::Spiral);
    EXPECT_EQ(point->GetSegment(), nullptr);
    EXPECT_EQ(point->GetFirstSpiral(), nullptr);
  }
  EXPECT_EQ(counted::Destroyed(), 2);

  // A replaced link goes back to the caller and is not destroyed by the point.
  counted::Reset();
  auto* first = new counted::Line;
  {
    CIEIntersectionPoint point(false);
    point.SetSegment(first);
    // This displaces `first`, which from here on belongs to the test. The point's end destroys the
    // second line and the spiral, giving 2, and deleting `first` by hand makes 3.
    point.SetSegment(new counted::Line);
    point.SetFirstSpiral(new counted::Spiral);
    EXPECT_EQ(counted::Destroyed(), 0);
  }
  EXPECT_EQ(counted::Destroyed(), 2);
  delete first;
  EXPECT_EQ(counted::Destroyed(), 3);
}

TEST(IEAlignmentObjects, LongSectionDoesNotOwnItsParabola)
{
  auto* parabola = new CIEVerticalElement(CIEVerticalElement::VE_PARABOLIC_CURVE);
  {
    auto* ls = new CIELongSection(CIELongSection::LS_PARABOLIC);
    ls->SetParabola(parabola);
    // The copy shares the pointer. If it or the original destroyed the parabola, the write after
    // the block would touch freed memory and the final delete would be a second one.
    CIELongSection copy(*ls);
    EXPECT_EQ(copy.GetParabola(), parabola);
    delete ls;
  }
  parabola->SetData(CIEVerticalElement::VE_LENGTH, 120.0);
  EXPECT_EQ(parabola->GetData(CIEVerticalElement::VE_LENGTH), 120.0);
  delete parabola;
}

TEST(IEAlignmentObjects, ElementsMadeInAPluginAreDestroyedHere)
{
  HMODULE module = nullptr;
  FARPROC make = nullptr;
  ASSERT_TRUE(qelv_load::LoadAndResolve(ORBISK_TEST_PLUGIN, "MakeIntersectionPoint", &module, &make));
  // FARPROC carries no signature, so this cast must agree with the exported function: no
  // arguments, an interface pointer returned.
  IIEAlignmentObjInterface* made =
      reinterpret_cast<IIEAlignmentObjInterface* (*)()>(reinterpret_cast<void (*)()>(make))();
  // Stops the test on a wrong kind, because the static_cast that follows does no check at run
  // time.
  ASSERT_EQ(made->GetType(), IE_ALIGN_INTERSECTION_POINT);
  auto* point = static_cast<CIEIntersectionPoint*>(made);
  ASSERT_NE(point->GetCurve(), nullptr);
  EXPECT_EQ(point->GetCurve()->GetData(CIECurve::CURVE_RADIUS), -250.0);
  EXPECT_EQ(point->GetStartPosition().x, 1000.0);
  delete made; // the point and its three elements, into the library's heap
  // Comes after the delete, since the destructor code the object needs may lie in the module.
  qelv_load::Release(&module);
}
