/*
 * Checks the conversion of field kinds to and from comma-separated names or numbers, the kinds
 * each owner offers, and the editing of a narrow string class. Names are read against an owner,
 * since one name can mean a different kind for another owner. Reading a text replaces the target
 * list, while asking for an owner's kinds appends to it, so a reused list has to be emptied before
 * the latter.
 */
#include "orbisk/ieObjects/IEAsciiFields.h"
#include "orbisk/ieObjects/TStringA.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace IEAsciiFields;

namespace {

// Takes plain numbers so that a test can also put in a value such as 99, which has no kind.
TypeList Kinds(std::initializer_list<int> kinds)
{
  TypeList list;
  for (int k : kinds)
    list.Add(static_cast<EType>(k));
  return list;
}

// Plain integers let GoogleTest compare whole lists and print them on failure.
std::vector<int> Ints(const TypeList& list)
{
  std::vector<int> out;
  for (EType t : list)
    out.push_back(t);
  return out;
}

} // namespace

TEST(IEAsciiFields, NamesAreFoundForTheOwnerThatOffersThem)
{
  struct Case {
    const wchar_t* text;
    EOwner owner;
    std::vector<int> kinds;
  };
  // A name the owner does not offer is skipped without a placeholder: three names give two kinds
  // for the template and one for the stakeout.
  const Case cases[] = {
      {L"Name,Cut,Code", OWNER_TEMPLATE, {50, 49}},
      {L"Name,Cut,Code", OWNER_STAKEOUT, {22}},
      {L"Name,Cut,Code", OWNER_POINTS, {0}},
      {L"Code,Code Separator,Note", OWNER_CODE_LIST, {52, 53, 58}},
      {L"Chainage", OWNER_STAKEOUT, {38}},
      {L"Chainage", OWNER_TEMPLATE, {43}},
      {L"name, Ht", OWNER_POINTS, {3}}, // names compare exactly; values are trimmed
      {L"", OWNER_POINTS, {}},
  };
  for (const Case& c : cases) {
    // Starts with leftovers, which must be gone afterwards even when the text is empty.
    TypeList list = Kinds({7, 7});
    StringToFields(Text(c.text), list, c.owner);
    EXPECT_EQ(Ints(list), c.kinds) << Text(c.text).GetString() << " owner " << c.owner;
  }
}

TEST(IEAsciiFields, KindsWriteAsNamesOrNumbers)
{
  EXPECT_EQ(FieldsToString(Kinds({14, 15})), L"PDOP,HDOP");
  EXPECT_EQ(FieldsToString(Kinds({52, 53, 59})), L"Code,Code Separator,Note Separator");
  // An unknown kind disappears together with its comma, unless it stands first: then the following
  // kind still writes its own.
  EXPECT_EQ(TypesToString(Kinds({0, 99, 1})), L"0,1");
  EXPECT_EQ(TypesToString(Kinds({99, 1})), L",1") << "only the list's first element goes without a comma";
  EXPECT_EQ(TypesToString(Kinds({})), L"");
  TypeList read;
  StringToTypes(Text(L"0,99,1,x,59"), read);
  EXPECT_EQ(Ints(read), (std::vector<int>{0, 1, 0, 59})) << "a non-number reads as kind 0";
  // Every kind of every owner survives a round trip by name.
  for (int owner = 0; owner <= 5; ++owner) {
    TypeList all;
    GetSupportedFieldsByOwner(all, static_cast<EOwner>(owner));
    TypeList back;
    StringToFields(FieldsToString(all), back, static_cast<EOwner>(owner));
    EXPECT_TRUE(IsArraysEqual(all, back)) << owner;
    StringToTypes(TypesToString(all), back);
    EXPECT_TRUE(IsArraysEqual(all, back)) << owner;
  }
}

TEST(IEAsciiFields, OwnersListTheirKindsInTableOrder)
{
  TypeList list = Kinds({42});
  GetSupportedFieldsByOwner(list, OWNER_POINTS);
  EXPECT_EQ(Ints(list), (std::vector<int>{42, 0, 1, 2, 3, 4, 6})) << "appends without emptying";
  TypeList gnss;
  GetSupportedFieldsByOwner(gnss, OWNER_GNSS_POINTS);
  EXPECT_EQ(gnss.GetSize(), 20);
  // Position is not kind number: HDOP comes before PDOP here, although kinds 14 and 15 write as
  // PDOP and HDOP.
  EXPECT_EQ(gnss[14], HDOP);
  EXPECT_EQ(gnss[15], PDOP);
  TypeList none;
  GetSupportedFieldsByOwner(none, static_cast<EOwner>(40));
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(FindTypeInArray(HDOP, gnss), 14);
  EXPECT_EQ(FindTypeInArray(CODE, gnss), -1);
  EXPECT_FALSE(IsArraysEqual(Kinds({1, 2}), Kinds({2, 1})));
  EXPECT_FALSE(IsArraysEqual(Kinds({1}), Kinds({1, 1})));
}

TEST(TStringA, KeepsOneTerminatorThroughEveryEdit)
{
  IEUtils::TStringA s;
  EXPECT_EQ(s.length(), 0);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.data()[0], '\0');
  s.Add("cd");
  s.AddLeft("ab");
  EXPECT_EQ(std::string(s.data()), "abcd");
  EXPECT_EQ(s.data()[4], '\0');
  s.AddLeft('>');
  s.Add(Text(L"ef"));
  EXPECT_EQ(std::string(s.data()), ">abcdef");
  // The number is the length to reach, not the count to add: 7 characters become 10 with three
  // dots. A target below the current length changes nothing.
  s.FillWith(10, '.');
  EXPECT_EQ(std::string(s.data()), ">abcdef...");
  s.FillWith(3, '!');
  EXPECT_EQ(s.length(), 10);

  IEUtils::TStringA head;
  head.Add("old");
  // Moves characters from the front and returns how many: 3 of 10 leave 7, so asking for 100
  // yields 7, and a negative count yields 0.
  EXPECT_EQ(s.Extract(head, 3), 3);
  EXPECT_EQ(std::string(head.data()), ">ab");
  EXPECT_EQ(std::string(s.data()), "cdef...");
  EXPECT_EQ(s.Extract(head, 100), 7);
  EXPECT_EQ(std::string(head.data()), "cdef...");
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.Extract(head, -2), 0);
  EXPECT_EQ(std::string(head.data()), "") << "the target is replaced even by nothing";

  // The copy has its own text, so head stays empty until the assignment.
  IEUtils::TStringA copy(head);
  copy.Add("x");
  head = copy;
  EXPECT_EQ(std::string(head.data()), "x");
  auto* made = new IEUtils::TStringA(copy);
  EXPECT_EQ(made->length(), 1);
  delete made;
}
