/*
 * Checks cross sections, the sets that collect them and survey cross sections. A cross section
 * refers to road templates it does not own and keeps one level per vertical alignment, while a set
 * owns its sections and can note the names of the templates they use. Ownership is followed by
 * counting destructor calls, and the templates are held by the test so that they outlive the
 * sections pointing at them.
 */
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IERoadTemplates.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

// The caller keeps the returned owner alive for as long as a section holds the raw pointer taken
// from it.
std::unique_ptr<CIERoadTemplate> Named(const wchar_t* name)
{
  auto t = std::make_unique<CIERoadTemplate>();
  t->SetName(Text(name));
  return t;
}

int g_destroyed = 0;
// Sets delete their sections through the base class, so the count also depends on the base
// destructor being virtual. Tests set g_destroyed to 0 before they use it.
struct CountedCrossSection : CIECrossSection {
  explicit CountedCrossSection(const CIERoadTemplate* t) : CIECrossSection(t) {}
  ~CountedCrossSection() override { ++g_destroyed; }
};

} // namespace

TEST(IECrossSection, NewCrossSectionAndLevels)
{
  auto t = Named(L"T");
  CIECrossSection section(t.get());
  EXPECT_EQ(section.GetNumberOfRoadTemplates(), 1);
  EXPECT_EQ(section.GetRoadTemplateAt(0), t.get());
  EXPECT_EQ(section.GetSta(), 0.0);
  EXPECT_TRUE(section.GetTurn());
  CIEVerticalAlignment v, w;
  EXPECT_EQ(section.GetLevelAtCL(&v), 0.0);
  EXPECT_EQ(section.GetLevelAtCL(nullptr), 0.0);
  // Levels are kept by the alignment's address: a second value for v replaces the first, w has its
  // own, and an alignment without a level reads 0.0.
  section.SetLevelAtCL(12.5, &v);
  section.SetLevelAtCL(13.0, &v);
  section.SetLevelAtCL(-2.0, &w);
  EXPECT_EQ(section.GetLevelAtCL(&v), 13.0);
  EXPECT_EQ(section.GetLevelAtCL(&w), -2.0);

  // The constructor stores even a null template, so the list has one entry and searches by name
  // must step over it.
  CIECrossSection empty(nullptr);
  EXPECT_EQ(empty.GetNumberOfRoadTemplates(), 1);
  EXPECT_EQ(empty.GetRoadTemplateAt(0), nullptr);
  EXPECT_EQ(empty.FindRoadTemplate(Text(L"T")), nullptr);
  EXPECT_FALSE(empty.RemoveRoadTemplate(Text(L"T")));
}

TEST(IECrossSection, TemplateListFindAndRemove)
{
  auto a = Named(L"A");
  auto b = Named(L"B");
  CIECrossSection section(a.get());
  // Unlike the constructor, AddRoadTemplate drops a null, which leaves the entries A, B, A. The
  // same template may be listed twice.
  section.AddRoadTemplate(nullptr);
  section.AddRoadTemplate(b.get());
  section.AddRoadTemplate(a.get());
  EXPECT_EQ(section.GetNumberOfRoadTemplates(), 3);
  EXPECT_EQ(section.GetRoadTemplateAt(3), nullptr);
  EXPECT_EQ(section.FindRoadTemplate(Text(L"B")), b.get());
  EXPECT_EQ(section.FindRoadTemplate(Text(L"b")), nullptr);
  // Only the first of two entries of one name goes; the template itself lives on.
  EXPECT_TRUE(section.RemoveRoadTemplate(Text(L"A")));
  EXPECT_EQ(section.GetNumberOfRoadTemplates(), 2);
  EXPECT_EQ(section.GetRoadTemplateAt(0), b.get());
  EXPECT_EQ(section.GetRoadTemplateAt(1), a.get());
  EXPECT_EQ(a->GetName(), L"A");
  EXPECT_FALSE(section.RemoveRoadTemplate(Text(L"C")));
}

TEST(IECrossSection, CopyDataTakesEverythingButNullTemplates)
{
  auto a = Named(L"A");
  auto b = Named(L"B");
  auto c = Named(L"C");
  CIEVerticalAlignment v, w;
  CIECrossSection source(a.get());
  source.AddRoadTemplate(b.get());
  source.SetSta(120.0);
  source.SetTurn(false);
  source.SetLevelAtCL(7.5, &v);
  CIECrossSection target(c.get());
  // The target starts with a template and a level of its own, so leftovers from before the copy
  // would show.
  target.SetLevelAtCL(1.0, &w);
  target.CopyData(&source);
  EXPECT_EQ(target.GetSta(), 120.0);
  EXPECT_FALSE(target.GetTurn());
  EXPECT_EQ(target.GetLevelAtCL(&v), 7.5);
  EXPECT_EQ(target.GetLevelAtCL(&w), 0.0); // the earlier levels are emptied
  ASSERT_EQ(target.GetNumberOfRoadTemplates(), 2);
  EXPECT_EQ(target.GetRoadTemplateAt(0), a.get());
  EXPECT_EQ(target.GetRoadTemplateAt(1), b.get());

  // A null entry (only the constructor makes one) is left out.
  CIECrossSection nulls(nullptr);
  nulls.AddRoadTemplate(a.get());
  nulls.AddRoadTemplate(b.get());
  nulls.SetSta(5.0);
  CIECrossSection copy(c.get());
  copy.CopyData(&nulls);
  ASSERT_EQ(copy.GetNumberOfRoadTemplates(), 2);
  EXPECT_EQ(copy.GetRoadTemplateAt(0), a.get());
  EXPECT_EQ(copy.GetRoadTemplateAt(1), b.get());

  // The second side of a two-sided template.
  CIECrossSection right(nullptr);
  right.CopyData(&source);
  right.SetTurn(true);
  EXPECT_TRUE(right.GetTurn());
  EXPECT_FALSE(source.GetTurn());

  copy.CopyData(nullptr);
  // Copying a section onto itself must not empty its lists first, or the two templates would be
  // lost.
  copy.CopyData(&copy);
  EXPECT_EQ(copy.GetNumberOfRoadTemplates(), 2);
  EXPECT_EQ(copy.GetSta(), 5.0);
}

TEST(IECrossSectionSet, OwnsItsSectionsAndNotesTemplateNames)
{
  auto l1 = Named(L"L1");
  auto l1Again = Named(L"L1");
  auto r1 = Named(L"R1");
  g_destroyed = 0;
  {
    CIECrossSectionSet set(true);
    EXPECT_EQ(set.GetType(), IIEAlignmentPart::PART_CROSS_SECTIONS);
    EXPECT_TRUE(set.IsTemplateMapUsed());
    EXPECT_FALSE(set.AddCrossSection(nullptr));
    EXPECT_EQ(set.GetNumberOfCrossSections(), 0);
    EXPECT_TRUE(set.AddCrossSection(new CountedCrossSection(l1.get())));
    EXPECT_TRUE(set.AddCrossSection(new CountedCrossSection(l1Again.get())));
    auto* mixed = new CountedCrossSection(nullptr);
    // R1 goes in before the section is handed to the set, and its name is noted although a null
    // entry comes first.
    mixed->AddRoadTemplate(r1.get());
    EXPECT_TRUE(set.AddCrossSection(mixed));
    EXPECT_EQ(set.GetNumberOfCrossSections(), 3);
    EXPECT_EQ(set.GetCrossSectionAt(2), mixed);
    EXPECT_EQ(std::as_const(set).GetCrossSectionAt(3), nullptr);
    EXPECT_TRUE(set.IsTemplateUsed(Text(L"L1")));
    EXPECT_TRUE(set.IsTemplateUsed(Text(L"R1")));
    EXPECT_FALSE(set.IsTemplateUsed(Text(L"l1")));
    EXPECT_FALSE(set.IsTemplateUsed(Text(L"")));
  }
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_EQ(l1->GetName(), L"L1"); // templates stay the dictionary's

  CIECrossSectionSet withoutMap(false);
  withoutMap.AddCrossSection(new CIECrossSection(l1.get()));
  // Without the map IsTemplateUsed answers false even for a template in use, so its answer means
  // something only when IsTemplateMapUsed is true.
  EXPECT_FALSE(withoutMap.IsTemplateMapUsed());
  EXPECT_FALSE(withoutMap.IsTemplateUsed(Text(L"L1")));
}

TEST(IECrossSectionSet, DictionaryOwnsASetAsAPart)
{
  auto t = Named(L"T");
  g_destroyed = 0;
  {
    CIEAlignmentPartsDictionary dictionary;
    auto* set = new CIECrossSectionSet(false);
    set->SetName(Text(L"Road"));
    set->AddCrossSection(new CountedCrossSection(t.get()));
    // Ownership is nested: the dictionary destroys the set, which destroys its section, so leaving
    // the block must count exactly one destruction.
    dictionary.AddAlignmentPart(set);
    EXPECT_EQ(dictionary.GetNumberOfElements(IIEAlignmentPart::PART_CROSS_SECTIONS), 1);
    EXPECT_EQ(dictionary.FindAlignmentPart(IIEAlignmentPart::PART_CROSS_SECTIONS, Text(L"Road")), set);
  }
  EXPECT_EQ(g_destroyed, 1);
}

TEST(IESurveyXSection, ValuesAndCode)
{
  CIECodeDescription code(Text(L"XS"));
  CIESurveyXSection section;
  for (int i = 0; i < 3; ++i)
    section.SetData(static_cast<CIESurveyXSection::ESXSDataType>(i), i + 0.5);
  // The valid types are 0 to 2, holding 0.5, 1.5 and 2.5 here. A write to type 3 is ignored and a
  // read gives 0.0.
  section.SetData(static_cast<CIESurveyXSection::ESXSDataType>(3), 9.0);
  EXPECT_EQ(section.GetData(static_cast<CIESurveyXSection::ESXSDataType>(3)), 0.0);
  EXPECT_EQ(section.GetData(CIESurveyXSection::SXS_VALUE_2), 2.5);
  EXPECT_EQ(section.GetCodeDescription(), nullptr);
  section.SetCodeDescription(&code);
  // The copy points at the same code description, which neither section owns: it lives on the
  // stack and has to outlive both.
  CIESurveyXSection copy(section);
  EXPECT_EQ(copy.GetCodeDescription(), &code);
  EXPECT_EQ(copy.GetData(CIESurveyXSection::SXS_VALUE_0), 0.5);
}
