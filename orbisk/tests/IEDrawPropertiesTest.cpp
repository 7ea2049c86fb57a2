/*
 * Checks the drawing attributes of points, lines and areas, then the layers that hold them and the
 * dictionary that lists the layers. Each attribute is either absent or set, and its getter reports
 * which through its return value, handing the value back through a reference. A layer keeps one
 * attribute object per kind, indexed by the kind's number, and takes over the pointer it is given.
 * The dictionary finds layers by name or by position and remembers one of them as the default.
 */
#include "orbisk/ieObjects/IELayer.h"

#include <gtest/gtest.h>

#include <memory>

using Text = qelv_text::CQelvStringT<wchar_t>;

TEST(IEDrawProperties, EveryAttributeStartsAbsent)
{
  const CIEDrawPointProperties point;
  const CIEDrawLineProperties line;
  const CIEDrawAreaProperties area;
  const IIEDrawProperties* all[] = {&point, &line, &area};
  const wchar_t* names[] = {L"Point", L"Line", L"Area"};
  for (int i = 0; i < 3; ++i) {
    // A recognisable start value shows that a getter returning false leaves its argument
    // untouched; the mark and width checks below work the same way.
    DWORD colour = 77;
    EXPECT_EQ(all[i]->GetType(), i);
    EXPECT_EQ(all[i]->GetObjTypeAsString(), names[i]);
    EXPECT_FALSE(all[i]->GetColor(colour));
    EXPECT_EQ(colour, 77u);
    EXPECT_FALSE(all[i]->IsDefined());
  }
  CIEDrawPointProperties::EMarkStyleType mark = CIEDrawPointProperties::MARK_7;
  EXPECT_FALSE(point.GetMarkStyle(mark));
  EXPECT_EQ(mark, CIEDrawPointProperties::MARK_7);
  int width = 9;
  EXPECT_FALSE(line.GetWidth(width));
  EXPECT_EQ(width, 9);
  EXPECT_FALSE(area.IsFlooded());
}

TEST(IEDrawProperties, EachSetAttributeDefinesTheProperties)
{
  CIEDrawPointProperties point;
  point.SetMarkStyle(CIEDrawPointProperties::MARK_5);
  EXPECT_TRUE(point.IsDefined());
  CIEDrawLineProperties line;
  line.SetWidth(5);
  DWORD colour;
  EXPECT_TRUE(line.IsDefined());
  // One attribute is enough to make the object defined: the width is set here while the colour
  // stays absent.
  EXPECT_FALSE(line.GetColor(colour));
  CIEDrawLineProperties dashed;
  dashed.SetDashStyle(CIEDrawLineProperties::DASH_DOTTED);
  EXPECT_TRUE(dashed.IsDefined());
  CIEDrawAreaProperties area;
  area.SetColor(0x0000FF);
  EXPECT_TRUE(area.IsDefined());
  ASSERT_TRUE(area.GetColor(colour));
  EXPECT_EQ(colour, 0x0000FFu);
  CIEDrawAreaProperties flooded;
  flooded.SetFloodStatus(true);
  EXPECT_TRUE(flooded.IsDefined());
}

TEST(IEDrawProperties, WidthsOutsideOneToHundredStoreOne)
{
  // Pairs of width given and width stored. A width out of range is not clamped to the nearer
  // limit: 101 becomes 1, not 100.
  const int cases[][2] = {{0, 1}, {-3, 1}, {101, 1}, {100, 100}, {1, 1}, {37, 37}};
  for (const auto& c : cases) {
    CIEDrawLineProperties line;
    line.SetWidth(c[0]);
    int width = -1;
    ASSERT_TRUE(line.GetWidth(width)) << c[0];
    EXPECT_EQ(width, c[1]) << c[0];
  }
}

TEST(IEDrawProperties, DashStyleNames)
{
  const wchar_t* names[] = {L"Continuous",    L"DASHED",     L"DOTTED",    L"DASHDOTTED",
                            L"DASHDOTDOTTED", L"Continuous", L"Continuous"};
  // The last two numbers lie outside the five styles 0 to 4 and must fall back to the name of
  // style 0, hence the cast below.
  const int styles[] = {0, 1, 2, 3, 4, 7, -1};
  for (int i = 0; i < 7; ++i) {
    CIEDrawLineProperties line;
    line.SetDashStyle(static_cast<CIEDrawLineProperties::EDashStyleType>(styles[i]));
    EXPECT_EQ(line.GetDashStyleTypeAsString(), names[i]) << styles[i];
  }
}

TEST(IEDrawProperties, ClonesKeepSetAndUnsetAttributes)
{
  CIEDrawAreaProperties area;
  area.SetFloodStatus(true);
  // The caller owns the clone, so it goes straight into a smart pointer.
  std::unique_ptr<IIEDrawProperties> areaClone(area.clone());
  DWORD colour;
  EXPECT_FALSE(areaClone->GetColor(colour));
  // The type is asserted first because the static_cast on the next line does no check of its own.
  ASSERT_EQ(areaClone->GetType(), IIEDrawProperties::DRAW_AREA);
  EXPECT_TRUE(static_cast<CIEDrawAreaProperties*>(areaClone.get())->IsFlooded());

  CIEDrawLineProperties line;
  line.SetColor(0x123456);
  line.SetDashStyle(CIEDrawLineProperties::DASH_DASH_DOTTED);
  std::unique_ptr<IIEDrawProperties> lineClone(line.clone());
  ASSERT_EQ(lineClone->GetType(), IIEDrawProperties::DRAW_LINE);
  const auto* l = static_cast<const CIEDrawLineProperties*>(lineClone.get());
  CIEDrawLineProperties::EDashStyleType dash;
  int width;
  ASSERT_TRUE(l->GetColor(colour) && l->GetDashStyle(dash));
  EXPECT_EQ(colour, 0x123456u);
  EXPECT_EQ(dash, CIEDrawLineProperties::DASH_DASH_DOTTED);
  // The width was not set on the source, so the clone must report it absent rather than hold a
  // default.
  EXPECT_FALSE(l->GetWidth(width));

  CIEDrawPointProperties point;
  point.SetMarkStyle(CIEDrawPointProperties::MARK_8);
  std::unique_ptr<IIEDrawProperties> pointClone(point.clone());
  CIEDrawPointProperties::EMarkStyleType mark;
  ASSERT_TRUE(static_cast<const CIEDrawPointProperties*>(pointClone.get())->GetMarkStyle(mark));
  EXPECT_EQ(mark, CIEDrawPointProperties::MARK_8);
  EXPECT_FALSE(pointClone->GetColor(colour));
}

TEST(IELayer, MakesPropertiesFromExactKindNames)
{
  const struct {
    const wchar_t* kind;
    // Expected type number, or -1 where the name must give a null pointer. Case and trailing
    // blanks count, so "line" and "Area " both fail.
    int type;
  } cases[] = {{L"Point", 0}, {L"Line", 1}, {L"Area", 2}, {L"line", -1}, {L"", -1}, {L"Area ", -1}};
  for (const auto& c : cases) {
    std::unique_ptr<IIEDrawProperties> made(CIELayer::CreateDrawPropertiesFromString(Text(c.kind)));
    if (c.type < 0) {
      EXPECT_EQ(made, nullptr) << c.kind;
    } else {
      ASSERT_NE(made, nullptr) << c.kind;
      EXPECT_EQ(made->GetType(), c.type);
      EXPECT_FALSE(made->IsDefined());
    }
  }
}

TEST(IELayer, HoldsOnePropertiesObjectPerKind)
{
  CIELayer layer;
  EXPECT_TRUE(layer.IsActive());
  EXPECT_TRUE(layer.IsPlot());
  auto* first = new CIEDrawLineProperties;
  layer.SetDrawProperties(IIEDrawProperties::DRAW_LINE, first);
  // Replacing an object destroys the old one, so passing the held pointer again must be
  // recognised, or the layer would keep a dangling pointer.
  layer.SetDrawProperties(IIEDrawProperties::DRAW_LINE, first); // the same object: kept
  EXPECT_EQ(layer.GetDrawProperties(IIEDrawProperties::DRAW_LINE), first);
  auto* second = new CIEDrawLineProperties; // the first is destroyed (the sanitizer build checks)
  layer.SetDrawProperties(IIEDrawProperties::DRAW_LINE, second);
  EXPECT_EQ(layer.GetDrawProperties(IIEDrawProperties::DRAW_LINE), second);
  layer.SetDrawProperties(IIEDrawProperties::DRAW_POINT, new CIEDrawPointProperties);
  EXPECT_EQ(layer.GetDrawProperties(IIEDrawProperties::DRAW_AREA), nullptr);

  // This object lives on the stack. The layer must neither keep nor delete it when the kind is out
  // of range, here 3 and -1.
  CIEDrawAreaProperties callers;
  layer.SetDrawProperties(static_cast<IIEDrawProperties::EIEDrawType>(3), &callers);
  layer.SetDrawProperties(static_cast<IIEDrawProperties::EIEDrawType>(-1), &callers);
  EXPECT_EQ(layer.GetDrawProperties(static_cast<IIEDrawProperties::EIEDrawType>(3)), nullptr);
  EXPECT_EQ(layer.GetDrawProperties(IIEDrawProperties::DRAW_AREA), nullptr);
  // Passing null empties the slot for that kind.
  layer.SetDrawProperties(IIEDrawProperties::DRAW_POINT, nullptr);
  EXPECT_EQ(layer.GetDrawProperties(IIEDrawProperties::DRAW_POINT), nullptr);
}

TEST(IEDrawDictionary, FindsTheFirstOfANameAndGuardsItsIndexes)
{
  CIEDrawDictionary dictionary;
  // With no layers there is no default, and even index 0 is out of range.
  EXPECT_EQ(dictionary.GetDefaultLayer(), nullptr);
  EXPECT_FALSE(dictionary.SetDefaultLayer(0));
  auto* a1 = new CIELayer;
  a1->SetName(Text(L"A"));
  auto* a2 = new CIELayer;
  a2->SetName(Text(L"A"));
  auto* b = new CIELayer;
  b->SetName(Text(L"B"));
  b->SetDrawProperties(IIEDrawProperties::DRAW_AREA, new CIEDrawAreaProperties);
  dictionary.AddLayer(a1);
  // The null still takes a position: a1 is at 0, null at 1, a2 at 2 and b at 3, giving a count of
  // 4. Searching by name must step over it to reach b.
  dictionary.AddLayer(nullptr); // an empty entry, passed over
  dictionary.AddLayer(a2);
  dictionary.AddLayer(b);
  EXPECT_EQ(dictionary.GetNumberOfLayers(), 4);
  EXPECT_EQ(dictionary.FindLayer(Text(L"A")), a1);
  EXPECT_EQ(dictionary.FindLayer(Text(L"B")), b);
  EXPECT_EQ(dictionary.FindLayer(Text(L"b")), nullptr);
  // Lookups through a const reference must give the same results as those on the dictionary
  // itself.
  const CIEDrawDictionary& read = dictionary;
  EXPECT_EQ(read.FindLayer(Text(L"A")), a1);
  EXPECT_EQ(read.GetLayerAt(1), nullptr);
  EXPECT_EQ(read.GetLayerAt(2), a2);
  EXPECT_EQ(dictionary.GetLayerAt(4), nullptr);
  EXPECT_EQ(dictionary.GetLayerAt(-1), nullptr);
  EXPECT_TRUE(dictionary.SetDefaultLayer(3));
  EXPECT_EQ(dictionary.GetDefaultLayer(), b);
  // A refused index leaves the earlier default in place, so b is still returned after both
  // failures.
  EXPECT_FALSE(dictionary.SetDefaultLayer(4));
  EXPECT_FALSE(dictionary.SetDefaultLayer(-1));
  EXPECT_EQ(dictionary.GetDefaultLayer(), b);
}
