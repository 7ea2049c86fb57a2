/*
 * Checks how survey codes are described, attached to an object, copied, searched and written out
 * as text. A dictionary owns the code descriptions, each description owns its attribute
 * descriptions, and code values merely point to a description while holding their own attribute
 * values by position. Values therefore have to be destroyed before the dictionary whose
 * descriptions they use. The dictionary keeps replaced descriptions alive for the same reason, and
 * its enumeration runs on a cursor stored in the dictionary itself.
 */
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IESettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

// A dictionary with its descriptions and an object's codes on them, as a parser fills them.
class IECodesOnAnObject : public ::testing::Test {
protected:
  // Declared before the codes on purpose: members are destroyed in reverse order, so the code
  // values go while their descriptions still exist.
  CIEDataDictionary dictionary;
  CIECodesDataInterface codes;

  // The dictionary takes over the new description; the returned pointer is borrowed. A second call
  // with the same name puts a new description in the place of the first.
  CIECodeDescription* Describe(const wchar_t* name, std::initializer_list<const wchar_t*> attributes = {})
  {
    auto* description = new CIECodeDescription(Text(name));
    for (const wchar_t* attribute : attributes)
      description->AddAttrDescription(new CIEAttrDescription(Text(attribute)));
    dictionary.AddCodeDescription(description);
    return description;
  }
  // Uses the description already filed under the name, or adds one without attributes. A test that
  // needs attributes must therefore call Describe first. The code list owns the returned value.
  CIECodeValues* Code(const wchar_t* name, std::initializer_list<const wchar_t*> strings = {},
                      const wchar_t* control1 = L"", const wchar_t* control2 = L"")
  {
    CIECodeDescription* description = dictionary.FindCodeDiscription(Text(name));
    if (!description)
      description = Describe(name);
    auto* code = new CIECodeValues(description);
    for (const wchar_t* s : strings)
      code->AddCodeString(Text(s));
    code->SetControlCode(CIECodeValues::CONTROL_CODE_1, Text(control1));
    code->SetControlCode(CIECodeValues::CONTROL_CODE_2, Text(control2));
    codes.AddCode(code);
    return code;
  }
  // By default a space separates codes and a slash precedes control codes, while the string and
  // note separators are empty. A separator takes effect only where the field list names it.
  static TIECodeStyle Style(std::initializer_list<IEAsciiFields::EType> fields, const wchar_t* code = L" ",
                            const wchar_t* string = L"", const wchar_t* control = L"/",
                            const wchar_t* note = L"")
  {
    TIECodeStyle style;
    for (IEAsciiFields::EType field : fields)
      style.m_Fields.Add(field);
    style.m_Separators[TIECodeStyle::CODE_SEPARATOR] = code;
    style.m_Separators[TIECodeStyle::STRING_SEPARATOR] = string;
    style.m_Separators[TIECodeStyle::CONTROL_CODE_SEPARATOR] = control;
    style.m_Separators[TIECodeStyle::NOTE_SEPARATOR] = note;
    return style;
  }
};

} // namespace

TEST(IEAttrDescription, TheTypeFixesSizesAndLengths)
{
  // Only Integer and Float have a fixed size; the rest report -1. Types outside 0 to 4 get the
  // limits of a string but their own type name.
  const struct {
    int type;
    const wchar_t* name;
    int size, maxLength, maxFrac;
  } cases[] = {{0, L"String", -1, 255, 0},       {1, L"Integer", 4, 10, 0},
               {2, L"Float", 8, 18, 18},         {3, L"List", -1, 255, 0},
               {4, L"Date-Time", -1, 19, 0},     {7, L"NotSupported", -1, 255, 0},
               {-2, L"NotSupported", -1, 255, 0}};
  for (const auto& c : cases) {
    CIEAttrDescription attr(Text(L"height"));
    attr.SetType(static_cast<CIEAttrDescription::EAttributeType>(c.type));
    EXPECT_EQ(attr.GetTypeAsString(), c.name) << c.type;
    EXPECT_EQ(attr.GetAttrSize(), c.size) << c.type;
    EXPECT_EQ(attr.GetMaxLength(), c.maxLength) << c.type;
    EXPECT_EQ(attr.GetMaxFracLength(), c.maxFrac) << c.type;
    // Only the five real types can be read back from their names. Starting from the list type
    // makes a call without effect visible for the other four.
    if (c.type >= 0 && c.type < 5) {
      CIEAttrDescription named;
      named.SetType(CIEAttrDescription::ATTR_LIST);
      named.SetTypeFromString(Text(c.name));
      EXPECT_EQ(named.GetType(), c.type) << c.name;
    }
  }
}

TEST(IEAttrDescription, UnknownTypeTextsAreStringsAndCopiesKeepTheList)
{
  for (const wchar_t* text : {L"float", L"", L"Date Time"}) {
    CIEAttrDescription attr;
    // Starts as a float so that falling back to string is a visible change. The texts fail on
    // case, on being empty and on a missing hyphen.
    attr.SetType(CIEAttrDescription::ATTR_FLOAT);
    attr.SetTypeFromString(Text(text));
    EXPECT_EQ(attr.GetType(), CIEAttrDescription::ATTR_STRING) << text;
  }
  CIEAttrDescription list(Text(L"kind"));
  list.SetTypeFromString(Text(L"List"));
  list.AddListValue(Text(L"oak"));
  list.AddListValue(Text(L"pine"));
  // Copied between the second and third value, so 2 against 3 values proves that the copy has a
  // list of its own.
  CIEAttrDescription copy(list);
  list.AddListValue(Text(L"ash"));
  list.resetAll();
  EXPECT_EQ(list.GetListValues().GetSize(), 3) << "resetAll keeps the list";
  EXPECT_EQ(list.GetType(), CIEAttrDescription::ATTR_LIST);
  ASSERT_EQ(copy.GetListValues().GetSize(), 2);
  EXPECT_EQ(copy.GetListValues()[1], L"pine");
  EXPECT_EQ(copy.GetName(), L"kind");
}

TEST(IECodeDescription, AttributesAreFoundByTheirFirstName)
{
  CIECodeDescription description(Text(L"TREE"));
  EXPECT_EQ(description.GetCodeType(), CIECodeDescription::CODE_NOT_STATED);
  EXPECT_EQ(description.GetLayer(), nullptr);
  description.AddAttrDescription(new CIEAttrDescription(Text(L"height")));
  description.AddAttrDescription(new CIEAttrDescription(Text(L"kind")));
  // A repeated name is accepted and counted. Searches stop at the first one, so this description
  // can be reached by its index 2 but not by name.
  auto* second = new CIEAttrDescription(Text(L"height"));
  description.AddAttrDescription(second);
  EXPECT_EQ(description.GetSize(), 3);
  EXPECT_EQ(description.FindAttrDescriptionIndex(Text(L"kind")), 1);
  EXPECT_EQ(description.FindAttrDescriptionIndex(Text(L"height")), 0);
  EXPECT_EQ(description.FindAttrDescriptionIndex(Text(L"Height")), -1);
  EXPECT_EQ(description.FindAttrDescription(Text(L"none")), nullptr);
  EXPECT_EQ(description.GetAttrDescriptionAt(2), second);
  EXPECT_EQ(description.GetAttrDescriptionAt(3), nullptr);
  const CIECodeDescription& read = description;
  EXPECT_EQ(read.FindAttrDescription(Text(L"height")), read.GetAttrDescriptionAt(0));
}

TEST(IECodeDescription, DrawPropertiesPerKindLayerNotOwned)
{
  // Lives outside the description's scope. If the description destroyed its layer, the last line
  // would use a dead object and the pointer here would delete it a second time.
  auto layer = std::make_unique<CIELayer>();
  {
    CIECodeDescription description(Text(L"FENCE"));
    description.SetLayer(layer.get());
    EXPECT_FALSE(description.IsDrawPropertiesWasDefined());
    description.SetDrawProperties(IIEDrawProperties::DRAW_LINE, new CIEDrawLineProperties);
    auto* second = CIECodeDescription::CreateDrawPropertiesFromString(Text(L"Line"));
    description.SetDrawProperties(IIEDrawProperties::DRAW_LINE, second); // the first is destroyed
    EXPECT_EQ(description.GetDrawProperties(IIEDrawProperties::DRAW_LINE), second);
    EXPECT_TRUE(description.IsDrawPropertiesWasDefined());
    // A stack object with an unknown kind: the description must neither store nor delete it, as
    // deleting it would be undefined behaviour.
    CIEDrawAreaProperties callers;
    description.SetDrawProperties(static_cast<IIEDrawProperties::EIEDrawType>(3), &callers);
    EXPECT_EQ(description.GetDrawProperties(static_cast<IIEDrawProperties::EIEDrawType>(3)), nullptr);
    // The kind's name is matched with case, and an unknown one gives null and no default object.
    EXPECT_EQ(CIECodeDescription::CreateDrawPropertiesFromString(Text(L"area")), nullptr);
    EXPECT_EQ(description.GetLayer(), layer.get());
  }
  layer->SetName(Text(L"still alive"));
}

TEST_F(IECodesOnAnObject, FindCodeWithCodeStringsFindsTree12)
{
  // The order matters: with code strings joined, both codes read as TREE12, and the first in the
  // list wins. Without joining, only the second one matches.
  Code(L"TREE", {L"12"});
  Code(L"TREE12");
  CIECodeValues* tree = codes.FindCode(Text(L"TREE"), false);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(codes.FindCode(Text(L"TREE12"), true), tree) << "the code string joins the name";
  EXPECT_EQ(codes.FindCode(Text(L"TREE12"), false), codes.GetCode(1)) << "only the plain name";
  // Joining adds a way to match and does not remove the plain name, so TREE still finds the code
  // that carries the string 12. Part of a joined name, as in TREE1, is no match.
  EXPECT_EQ(codes.FindCode(Text(L"TREE"), true), tree);
  EXPECT_EQ(codes.FindCode(Text(L"Tree"), true), nullptr);
  EXPECT_EQ(codes.FindCode(Text(L"TREE1"), true), nullptr);
  EXPECT_EQ(dictionary.FindCodeDiscription(Text(L"Tree")), nullptr);
  EXPECT_EQ(codes.GetCodePos(Text(L"TREE12")), 1);
  EXPECT_EQ(codes.GetCodePos(Text(L"OAK")), -1);
}

TEST_F(IECodesOnAnObject, AttributeValuesArePositional)
{
  // Has to come before Code, which would otherwise create a TREE without attributes.
  Describe(L"TREE", {L"height", L"kind", L"age"});
  CIECodeValues* tree = Code(L"TREE");
  // Values carry no names; the first belongs to height and the second to kind. The third
  // attribute, age, has no value and reads as empty text, just like an unknown attribute or an
  // index past the end.
  tree->AddAttr(Text(L"12.5"));
  tree->AddAttr(Text(L"oak"));
  EXPECT_EQ(tree->GetAttrByName(Text(L"kind")), L"oak");
  EXPECT_EQ(tree->GetAttrByName(Text(L"age")), L"") << "defined but not held";
  EXPECT_EQ(tree->GetAttrByName(Text(L"girth")), L"");
  EXPECT_EQ(tree->GetAttrAt(5), L"");
  EXPECT_EQ(codes.GetCodeAttrValue(Text(L"TREE"), Text(L"height")), L"12.5");
  EXPECT_EQ(codes.GetCodeAttrValue(Text(L"BUSH"), Text(L"height")), L"");
  EXPECT_EQ(tree->GetCodeStringAt(0), L"");
  EXPECT_EQ(tree->GetNumberOfTheCodeStrings(), 0);
}

TEST_F(IECodesOnAnObject, ControlCodes)
{
  // The second control code stays empty, and an empty slot matches an empty search text until it
  // is filled further down.
  CIECodeValues* code = Code(L"EDGE", {}, L"ST");
  EXPECT_TRUE(code->DoesCodeHasControlCode(Text(L"ST")));
  EXPECT_TRUE(code->DoesCodeHasControlCode(Text(L""))) << "the second is empty";
  EXPECT_FALSE(code->DoesCodeHasControlCode(Text(L"st")));
  code->SetControlCode(CIECodeValues::CONTROL_CODE_2, Text(L"END"));
  EXPECT_EQ(code->GetControlCode(CIECodeValues::CONTROL_CODE_2), L"END");
  EXPECT_FALSE(code->DoesCodeHasControlCode(Text(L"")));
}

TEST_F(IECodesOnAnObject, CopiesHoldOneValuePerAttributeAndShareTheDescription)
{
  CIECodeDescription* tree = Describe(L"TREE", {L"height", L"kind", L"age"});
  CIECodeValues* source = Code(L"TREE", {L"7", L"8"}, L"A", L"B");
  source->AddAttr(Text(L"12.5"));
  // Adding another code while source is still being filled shows that its pointer stays valid as
  // the list grows.
  Code(L"FENCE");
  source->AddAttr(Text(L"oak"));
  source->AddAttr(Text(L"40"));
  // A fourth value for three attributes, held by the source but left behind when it is copied.
  source->AddAttr(Text(L"beyond the attributes"));

  CIECodeValues copy(tree);
  // Assignment must replace this value, not append to it.
  copy.AddAttr(Text(L"held before"));
  copy = *source;
  EXPECT_EQ(copy.GetDescription(), tree);
  EXPECT_EQ(copy.GetAttrAt(2), L"40");
  EXPECT_EQ(copy.GetAttrAt(3), L"") << "values beyond the attribute descriptions are not copied";
  EXPECT_EQ(copy.GetCodeStringAt(1), L"8");
  EXPECT_EQ(copy.GetControlCode(CIECodeValues::CONTROL_CODE_2), L"B");

  // One value for three attributes. The copy reads the missing ones as empty, also after the
  // shared description has gained a fourth attribute.
  CIECodeValues shortSource(tree);
  shortSource.AddAttr(Text(L"3"));
  CIECodeValues shortCopy(tree);
  shortCopy = shortSource;
  EXPECT_EQ(shortCopy.GetAttrAt(0), L"3");
  tree->AddAttrDescription(new CIEAttrDescription(Text(L"girth")));
  EXPECT_EQ(shortCopy.GetAttrByName(Text(L"age")), L"");

  auto target = std::make_unique<CIECodesDataInterface>();
  auto* own = new CIECodeValues(tree);
  target->AddCode(own);
  // Appends copies: one code of its own plus two from the source make three. A null target is
  // ignored.
  codes.copyCodesData(target.get());
  codes.copyCodesData(nullptr);
  ASSERT_EQ(target->GetNumberOfCodes(), 3);
  EXPECT_EQ(target->GetCode(0), own) << "the target's codes stay in front";
  EXPECT_EQ(target->GetCode(1)->GetDescription(), tree);
  // The code value is a new object, while the description behind it is the same one.
  EXPECT_NE(target->GetCode(1), source);
  EXPECT_EQ(target->GetCode(1)->GetAttrAt(1), L"oak");
  EXPECT_EQ(target->GetCode(2)->GetDescription()->GetName(), L"FENCE");

  // A list copied into itself doubles once.
  codes.copyCodesData(&codes);
  // Two codes become four. A loop that read the growing count on each pass would not come to an
  // end.
  EXPECT_EQ(codes.GetNumberOfCodes(), 4);
  // Destroys the sources before the copy is read, so a copy that shared their values would fail
  // here.
  codes.RemoveAllCodes();
  EXPECT_EQ(target->GetCode(1)->GetAttrAt(0), L"12.5") << "copies outlive their sources";
}

TEST_F(IECodesOnAnObject, RemoveCodeDestroysTheFirstOfTheName)
{
  // Removing A leaves B and the second A, which moves from index 2 to index 1 and is recognised by
  // its string.
  Code(L"A");
  Code(L"B");
  Code(L"A", {L"2"});
  EXPECT_TRUE(codes.RemoveCode(Text(L"A")));
  ASSERT_EQ(codes.GetNumberOfCodes(), 2);
  EXPECT_EQ(codes.GetCode(1)->GetCodeStringAt(0), L"2");
  EXPECT_FALSE(codes.RemoveCode(Text(L"C")));
  EXPECT_EQ(codes.GetCode(2), nullptr);
  EXPECT_EQ(codes.GetCode(-1), nullptr);
  codes.AddCode(nullptr);
  EXPECT_EQ(codes.GetNumberOfCodes(), 2) << "a null code is not stored";
}

TEST_F(IECodesOnAnObject, CodeStyles)
{
  const Text none;
  EXPECT_EQ(codes.GetCodesAsCodeStyle(nullptr, none), L"");
  const TIECodeStyle controls = Style({IEAsciiFields::CODE, IEAsciiFields::CONTROL_CODE_SEPARATOR,
                                       IEAsciiFields::CONTROL_CODE, IEAsciiFields::CODE_SEPARATOR});
  EXPECT_EQ(codes.GetCodesAsCodeStyle(&controls, none), L"") << "no codes";

  Code(L"A", {}, L"X", L"Y");
  Code(L"B");
  // A writes a slash before each of its two control codes. B has none, so its slash is dropped
  // too. The code separator stands between codes and not after the last.
  EXPECT_EQ(codes.GetCodesAsCodeStyle(&controls, none), L"A/X/Y B");
  EXPECT_EQ(codes.GetCodesAsCodeStyle(nullptr, Text(L"note")), L"");

  const TIECodeStyle noted =
      Style({IEAsciiFields::CODE, IEAsciiFields::NOTE_SEPARATOR, IEAsciiFields::NOTE}, L" ", L"", L"/", L"#");
  // The style names no code separator, so A and B run together. The note is written once after all
  // codes, and an empty note takes its separator with it.
  EXPECT_EQ(codes.GetCodesAsCodeStyle(&noted, Text(L"by the gate")), L"AB#by the gate");
  EXPECT_EQ(codes.GetCodesAsCodeStyle(&noted, none), L"AB");

  Code(L"C", {L"12", L"13"});
  const TIECodeStyle listed = Style({IEAsciiFields::CODE, IEAsciiFields::CODE_SEPARATOR}, L";");
  // Control codes and code strings stay out because this style does not list their fields.
  EXPECT_EQ(codes.GetCodesAsCodeStyle(&listed, none), L"A;B;C");
  const TIECodeStyle strings =
      Style({IEAsciiFields::CODE, IEAsciiFields::STRING_SEPARATOR, IEAsciiFields::CODE_STRING,
             IEAsciiFields::CODE_SEPARATOR, IEAsciiFields::NAME},
            L",", L"-");
  // A and B have no code strings and so write no hyphen either; C writes its first string, 12, and
  // leaves out 13.
  EXPECT_EQ(codes.GetCodesAsCodeStyle(&strings, none), L"A,B,C-12") << "only the first code string; other "
                                                                       "fields write nothing";
}

TEST(IEDataDictionary, DisplacedDescriptionsStayOwnedAndValid)
{
  // Outlives the dictionary, so its values must be removed by hand before the inner scope ends.
  auto codes = std::make_unique<CIECodesDataInterface>();
  {
    CIEDataDictionary dictionary;
    auto* first = new CIECodeDescription(Text(L"TREE"));
    first->AddAttrDescription(new CIEAttrDescription(Text(L"height")));
    dictionary.AddCodeDescription(first);
    dictionary.AddCodeDescription(first); // again under its own name: nothing displaced
    auto* value = new CIECodeValues(first);
    value->AddAttr(Text(L"4"));
    codes->AddCode(value);

    // Takes over the name TREE while a code value still points to the first description, so the
    // dictionary may drop the first from its lookup but must not destroy it yet.
    auto* second = new CIECodeDescription(Text(L"TREE"));
    dictionary.AddCodeDescription(second);
    dictionary.AddCodeDescription(nullptr);
    EXPECT_EQ(dictionary.FindCodeDiscription(Text(L"TREE")), second);
    EXPECT_EQ(dictionary.GetSize(), 1);
    EXPECT_EQ(codes->GetCodeAttrValue(Text(L"TREE"), Text(L"height")), L"4")
        << "the displaced one still lives";

    // Renamed and added again, one description stands under two names; it dies once.
    second->SetName(Text(L"BUSH"));
    EXPECT_EQ(dictionary.FindCodeDiscription(Text(L"BUSH")), nullptr) << "renaming keeps the key";
    dictionary.AddCodeDescription(second);
    // The size counts names, not descriptions: TREE and BUSH both lead to the second one here.
    EXPECT_EQ(dictionary.GetSize(), 2);
    dictionary.AddCodeDescription(first); // the displaced one back under its name
    // The first is back in use and the second remains under BUSH. Both have changed places by now
    // and still have to be destroyed exactly once at the end of the scope.
    EXPECT_EQ(dictionary.FindCodeDiscription(Text(L"TREE")), first);
    codes->RemoveAllCodes(); // the values go before the dictionary's descriptions
  }
}

TEST(IEDataDictionary, EnumerationFollowsTheMapAndGuardsItsIndexes)
{
  CIEDataDictionary dictionary;
  // Asking for the next entry before a Reset must give null and not read an unset cursor.
  EXPECT_EQ(dictionary.GetNextCodeDescription(), nullptr) << "no Reset yet";
  dictionary.Reset();
  EXPECT_EQ(dictionary.GetNextCodeDescription(), nullptr) << "empty";
  std::set<Text> added;
  for (const wchar_t* name :
       {L"TREE", L"FENCE", L"EDGE", L"CL", L"MH", L"LP", L"WALL", L"KERB", L"A", L"B",
        L"C",    L"D",     L"E",    L"F",  L"G",  L"H",  L"I",    L"J",    L"K", L"L"}) {
    dictionary.AddCodeDescription(new CIECodeDescription(Text(name)));
    added.insert(Text(name));
  }
  ASSERT_EQ(dictionary.GetSize(), 20);

  std::vector<const CIECodeDescription*> order;
  dictionary.Reset();
  while (const CIECodeDescription* d = dictionary.GetNextCodeDescription())
    order.push_back(d);
  ASSERT_EQ(order.size(), 20u);
  // Compared as sets because the map's order need not be the order of adding.
  std::set<Text> seen;
  for (const CIECodeDescription* d : order)
    seen.insert(d->GetName());
  EXPECT_EQ(seen, added);
  EXPECT_EQ(dictionary.GetNextCodeDescription(), nullptr) << "the cursor stays at the end";

  // Index access has to follow the same order as the enumeration; the read-only checks below rely
  // on it.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(dictionary.GetCodeDescriptionAt(i), order[i]) << i;
  EXPECT_EQ(dictionary.GetCodeDescriptionAt(-1), nullptr);
  EXPECT_EQ(dictionary.GetCodeDescriptionAt(20), nullptr);

  // The read-only form leaves the shared cursor behind the entry it returned.
  const CIEDataDictionary& read = dictionary;
  // Constness picks the overload. The read-only one moves the cursor past entry 5, so the next
  // entry is 6; the other leaves the cursor alone, so after reading entry 1 the walk goes on with
  // 7. Changing the constness of a caller can thus disturb a running enumeration.
  EXPECT_EQ(read.GetCodeDescriptionAt(5), order[5]);
  EXPECT_EQ(read.GetNextCodeDescription(), order[6]);
  // The other walks on its own.
  EXPECT_EQ(dictionary.GetCodeDescriptionAt(1), order[1]);
  EXPECT_EQ(read.GetNextCodeDescription(), order[7]);
}
