// The code library importer is made by no import type, so the tests construct it themselves (its
// source is compiled into the test program as well). The libraries are written as the field
// software writes them: a declaration, CR LF, tab indents, empty elements with their attributes.
#include "ravenda/Importers/XMLCodeLibraryImporter.h"
#include "orbisk/ieObjects/IECodes.h"
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDrawProperties.h"
#include "orbisk/ieObjects/IELayer.h"
#include "testsupport/FuzzSeeds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace codelib_test {

// One import from bytes to result: the constructor writes a temp file and imports it at once, the
// accessors look at what arrived in data, and the destructor removes the file. The pointers that
// Dictionary() and Code() give are borrowed from data, so a test must not use them after the run
// goes out of scope.
struct LibraryRun {
  std::filesystem::path file;
  CIEData data{TIESettings()};
  // Overwritten by Import() in the constructor, so a test reads the importer's own answer here and
  // never this starting value.
  EIEResult result = IER_NO_DATA;

  explicit LibraryRun(const std::string& bytes)
  {
    // Shared by all runs of the process and atomic, so two runs never draw the same number.
    // Together with the process id it also keeps test programs running side by side apart: the
    // third run of process 4711 writes ravenda_codes_4711_2.xml.
    static std::atomic<int> counter{0};
    file = std::filesystem::temp_directory_path() /
           ("ravenda_codes_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".xml");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the importer opens the file. Binary mode keeps CR LF and the other bytes exactly as the test
    // wrote them.
    std::ofstream(file, std::ios::binary) << bytes;
    testsupport::LeaveFuzzSeed("ravenda-codelibrary", file.filename().string(), bytes);
    CXMLCodeLibraryImporter importer(&data, CString(file.wstring().c_str()));
    result = importer.Import();
  }
  ~LibraryRun()
  {
    // With an error code, remove does not throw from the destructor, and a file that is already
    // gone does no harm. The missing file case below relies on that, as it deletes the file
    // itself.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  // Looking must not create a dictionary, or the tests that expect none after a failed import
  // would find an empty one. The result can therefore be null.
  const CIEDataDictionary* Dictionary() { return data.GetIEDataDictionaryWithoutCreation(); }
  const CIECodeDescription* Code(const wchar_t* name)
  {
    // Null also stands for a run without any dictionary, so tests assert the pointer before they
    // use it.
    const CIEDataDictionary* d = Dictionary();
    return d ? d->FindCodeDiscription(name) : nullptr;
  }
  // Dereferenced without a check, also after an import that failed: the draw dictionary has to
  // exist whatever the result was, even when it holds no layer.
  const CIEDrawDictionary& Layers() { return *data.GetIEDrawDictionary(); }
};

// An array, not a std::string: joining it to a literal needs the std::string(...) around it that
// its users write.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// The end tag is fixed, so a root passed in must still open a CodeDictionary element. The
// parameter is there to leave out the version; a test that wants another root element joins its
// own text. The body brings its own tabs and line ends.
std::string CodeDictionary(const std::string& body, const char* root = "<CodeDictionary version=\"1.2\">")
{
  return std::string(kDeclaration) + root + "\r\n" + body + "</CodeDictionary>\r\n";
}

// Two layers with opposite switches, so a value read into the wrong layer shows up. Trees wraps
// its DrawParams in a Params of type Point, Kerbs has it directly under the layer. Tests that use
// this text count on exactly two layers.
const std::string kLayers =
    "\t<Layers>\r\n"
    "\t\t<Layer name=\"Trees\" active=\"1\" plot=\"0\" notes=\"vegetation\">\r\n"
    "\t\t\t<Params type=\"Point\">\r\n"
    "\t\t\t\t<DrawParams colorRValue=\"0\" colorGValue=\"128\" colorBValue=\"0\" markStyle=\"3\"/>\r\n"
    "\t\t\t</Params>\r\n"
    "\t\t</Layer>\r\n"
    "\t\t<Layer name=\"Kerbs\" active=\"0\" plot=\"1\">\r\n"
    "\t\t\t<DrawParams dashStyle=\"2\" width=\"3\"/>\r\n"
    "\t\t</Layer>\r\n"
    "\t</Layers>\r\n";

// Refers to its layer by name, so it links to the Trees of kLayers when both are in the body. The
// blue of 300 is out of byte range on purpose, and the three attributes cover a list, a number
// with limits and a text with a length.
const std::string kTreeCode =
    "\t<Code name=\"TREE\" descName=\"Tree\" codeType=\"point\" layer=\"Trees\">\r\n"
    "\t\t<Params type=\"Point\">\r\n"
    "\t\t\t<DrawParams colorRValue=\"10\" colorGValue=\"20\" colorBValue=\"300\"/>\r\n"
    "\t\t</Params>\r\n"
    "\t\t<Attributes>\r\n"
    "\t\t\t<Attribute name=\"SPECIES\" type=\"List\" importance=\"1\">\r\n"
    "\t\t\t\t<Value>oak</Value>\r\n"
    "\t\t\t\t<Value>birch</Value>\r\n"
    "\t\t\t</Attribute>\r\n"
    "\t\t\t<Attribute name=\"HEIGHT\" type=\"Float\" importance=\"2\" minValue=\"0\" maxValue=\"40\" "
    "defaultValue=\"5\"/>\r\n"
    "\t\t\t<Attribute name=\"NOTE\" type=\"String\" maxLength=\"20\"/>\r\n"
    "\t\t</Attributes>\r\n"
    "\t</Code>\r\n";

} // namespace codelib_test

using namespace codelib_test;

TEST(CodeLibraryImporter, CodeDictionaryGivesLayersCodesDrawParametersAndAttributes)
{
  // Pavement is not among the layers of kLayers, and two codes name it, which tests both the
  // adding and the sharing. The type "road" is one the importer does not know.
  LibraryRun run(CodeDictionary(kLayers + kTreeCode +
                                "\t<Code name=\"EDGE\" codeType=\"line\" layer=\"Pavement\"/>\r\n"
                                "\t<Code name=\"KERB\" codeType=\"road\" layer=\"Pavement\"/>\r\n"));
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_NE(run.Dictionary(), nullptr);
  EXPECT_EQ(run.Dictionary()->GetSize(), 3);

  // Layers: their switches, notes and draw parameters (a DrawParams without Params is a line's).
  const CIELayer* trees = run.Layers().FindLayer(L"Trees");
  // ASSERT rather than EXPECT wherever a pointer is used next: it leaves the test here instead of
  // going on to a null dereference.
  ASSERT_NE(trees, nullptr);
  EXPECT_TRUE(trees->IsActive());
  EXPECT_FALSE(trees->IsPlot());
  EXPECT_EQ(trees->GetNotes(), CString(L"vegetation"));
  // The cast gives null both when the layer has no point properties and when they are of another
  // class, so the one assertion below covers both.
  const auto* treeMark =
      dynamic_cast<const CIEDrawPointProperties*>(trees->GetDrawProperties(IIEDrawProperties::DRAW_POINT));
  ASSERT_NE(treeMark, nullptr);
  DWORD colour = 0;
  ASSERT_TRUE(treeMark->GetColor(colour));
  // Green takes the second byte: 128 << 8 is 0x008000. Red and blue are zero here, so their order
  // is left to the TREE code's colour further down.
  EXPECT_EQ(colour, 0x008000u);
  CIEDrawPointProperties::EMarkStyleType mark{};
  ASSERT_TRUE(treeMark->GetMarkStyle(mark));
  EXPECT_EQ(static_cast<int>(mark), 3);
  const CIELayer* kerbs = run.Layers().FindLayer(L"Kerbs");
  ASSERT_NE(kerbs, nullptr);
  EXPECT_FALSE(kerbs->IsActive());
  const auto* kerbLine =
      dynamic_cast<const CIEDrawLineProperties*>(kerbs->GetDrawProperties(IIEDrawProperties::DRAW_LINE));
  ASSERT_NE(kerbLine, nullptr);
  int width = 0;
  ASSERT_TRUE(kerbLine->GetWidth(width));
  EXPECT_EQ(width, 3);
  // A colour that is not given must stay distinguishable from black, whose value is 0; the
  // getter's return value carries that difference.
  EXPECT_FALSE(kerbLine->GetColor(colour)) << "no colour was given";

  // The code: names, type, layer, its own colour (each component cut to a byte), attributes.
  const CIECodeDescription* tree = run.Code(L"TREE");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetDescCodeName(), CString(L"Tree"));
  EXPECT_EQ(tree->GetCodeType(), CIECodeDescription::CODE_POINT);
  // Compares addresses: the code must point at the layer object of the draw dictionary, not at a
  // second layer of the same name.
  EXPECT_EQ(tree->GetLayer(), trees);
  const IIEDrawProperties* treeColour = tree->GetDrawProperties(IIEDrawProperties::DRAW_POINT);
  ASSERT_NE(treeColour, nullptr);
  ASSERT_TRUE(treeColour->GetColor(colour));
  // Red is the lowest byte and blue the third. 300 & 0xFF is 44, so the value is 10 + (20 << 8) +
  // (44 << 16), or 0x2C140A. Limiting blue to 255 instead of cutting it would fail here.
  EXPECT_EQ(colour, 10u | 20u << 8 | (300u & 0xFF) << 16);
  ASSERT_EQ(tree->GetSize(), 3);
  // Attributes keep the order of the file, so index 0 is SPECIES, 1 is HEIGHT and 2 is NOTE.
  const CIEAttrDescription* species = tree->GetAttrDescriptionAt(0);
  EXPECT_EQ(species->GetType(), CIEAttrDescription::ATTR_LIST);
  EXPECT_FALSE(species->GetFlag()) << "importance 1 clears the flag";
  ASSERT_EQ(species->GetListValues().GetSize(), 2);
  EXPECT_EQ(species->GetListValues()[0], CString(L"oak"));
  EXPECT_EQ(species->GetListValues()[1], CString(L"birch"));
  const CIEAttrDescription* height = tree->GetAttrDescriptionAt(1);
  EXPECT_EQ(height->GetType(), CIEAttrDescription::ATTR_FLOAT);
  EXPECT_TRUE(height->GetFlag());
  // The limits are kept as the text of the file and compared as text, so a "0" rewritten as "0.0"
  // would fail.
  EXPECT_EQ(height->GetText(CIEAttrDescription::TEXT_MINIMUM), CString(L"0"));
  EXPECT_EQ(height->GetText(CIEAttrDescription::TEXT_MAXIMUM), CString(L"40"));
  EXPECT_EQ(height->GetText(CIEAttrDescription::TEXT_DEFAULT), CString(L"5"));
  const CIEAttrDescription* note = tree->GetAttrDescriptionAt(2);
  EXPECT_EQ(note->GetType(), CIEAttrDescription::ATTR_STRING);
  EXPECT_EQ(note->GetStoredMaxLength(), 20);

  // A layer the draw dictionary lacks is added once, for the first code that names it.
  const CIECodeDescription* edge = run.Code(L"EDGE");
  const CIECodeDescription* kerb = run.Code(L"KERB");
  ASSERT_NE(edge, nullptr);
  ASSERT_NE(kerb, nullptr);
  EXPECT_EQ(edge->GetCodeType(), CIECodeDescription::CODE_LINE);
  // An unknown type does not reject the code or the library: KERB is kept without a stated type
  // and still gets its layer.
  EXPECT_EQ(kerb->GetCodeType(), CIECodeDescription::CODE_NOT_STATED);
  ASSERT_NE(edge->GetLayer(), nullptr);
  EXPECT_EQ(edge->GetLayer(), kerb->GetLayer());
  // Trees and Kerbs from the file, plus one Pavement for both codes; a layer added per code would
  // make four.
  EXPECT_EQ(run.Layers().GetNumberOfLayers(), 3);
}

// The same library from writers that lay it out differently: each layer and code keeps its name,
// switches and notes whether attributes follow the name after a tab, stand on lines of their
// own, or come after a note whose text reads like an attribute.
TEST(CodeLibraryImporter, LibrariesOfOtherLayoutsGiveTheSameLayersAndCodes)
{
  // The layer text is an opening tag, which the loop below closes, while the code text closes
  // itself. The note "see name=Oaks" is a decoy: in the last case it stands before the real name,
  // so a reader that takes the first "name=" in the tag would call the layer Oaks.
  const struct {
    const char* what;
    std::string layer;
    std::string code;
  } cases[] = {
      {"tabs between attributes",
       "<Layer\tname=\"Trees\"\tactive=\"1\"\tplot=\"0\"\tnotes=\"see name=Oaks\">",
       "<Code\tname=\"TREE\"\tdescName=\"Tree\"\tcodeType=\"point\"\tlayer=\"Trees\"/>"},
      {"attributes on lines of their own",
       "<Layer\r\n\t\t\tname=\"Trees\"\r\n\t\t\tactive=\"1\"\r\n\t\t\tplot=\"0\"\r\n\t\t\tnotes=\"see "
       "name=Oaks\">",
       "<Code\r\n\t\tname=\"TREE\"\r\n\t\tdescName=\"Tree\"\r\n\t\tcodeType=\"point\"\r\n\t\tlayer=\"Trees\"/"
       ">"},
      {"a note before the name", "<Layer notes=\"see name=Oaks\" plot=\"0\" active=\"1\" name=\"Trees\">",
       "<Code descName=\"Tree, see name=OAK\" codeType=\"point\" layer=\"Trees\" name=\"TREE\"/>"},
  };
  // In a lambda a failed ASSERT leaves just the lambda, so the remaining layouts are still tried.
  // For that it must return void.
  const auto check = [](LibraryRun& run) {
    ASSERT_EQ(run.result, IER_OK);
    ASSERT_EQ(run.Layers().GetNumberOfLayers(), 1);
    const CIELayer* trees = run.Layers().FindLayer(L"Trees");
    ASSERT_NE(trees, nullptr);
    EXPECT_TRUE(trees->IsActive());
    EXPECT_FALSE(trees->IsPlot());
    // The whole note has to survive, including the part that looks like an attribute.
    EXPECT_EQ(trees->GetNotes(), CString(L"see name=Oaks"));
    ASSERT_EQ(run.Dictionary()->GetSize(), 1);
    const CIECodeDescription* tree = run.Code(L"TREE");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetCodeType(), CIECodeDescription::CODE_POINT);
    EXPECT_EQ(tree->GetLayer(), trees);
  };
  for (const auto& c : cases) {
    // Names the layout in any failure reported until the end of this loop pass, including those
    // from inside check.
    SCOPED_TRACE(c.what);
    LibraryRun run(CodeDictionary("\t<Layers>\r\n\t\t" + c.layer + "\r\n\t\t</Layer>\r\n\t</Layers>\r\n\t" +
                                  c.code + "\r\n"));
    check(run);
  }
}

// A tag begun on the line of a complete tag before it and finished on the lines after it is read
// as one tag: no layer or code written that way is lost.
TEST(CodeLibraryImporter, ATagBegunAfterAnotherOnItsLineIsReadWhole)
{
  // The split falls in a different place in each body: after the opening of the list, after a
  // closed layer, and after the end of the list, where the tag that follows is a code.
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"the first layer on the line of its list",
       "\t<Layers><Layer\r\n\t\tname=\"Trees\" active=\"1\" plot=\"0\" "
       "notes=\"vegetation\">\r\n\t\t</Layer>\r\n"
       "\t\t<Layer name=\"Kerbs\" active=\"0\" plot=\"1\">\r\n\t\t</Layer>\r\n\t</Layers>\r\n"
       "\t<Code name=\"TREE\" descName=\"Tree\" codeType=\"point\" layer=\"Trees\"/>\r\n"},
      {"a layer on the line of the one before it, over three lines",
       "\t<Layers>\r\n\t\t<Layer name=\"Trees\" active=\"1\" plot=\"0\" "
       "notes=\"vegetation\">\r\n\t\t</Layer><Layer\r\n"
       "\t\tname=\"Kerbs\"\r\n\t\tactive=\"0\" plot=\"1\">\r\n\t\t</Layer>\r\n\t</Layers>\r\n"
       "\t<Code name=\"TREE\" descName=\"Tree\" codeType=\"point\" layer=\"Trees\"/>\r\n"},
      {"a code on the line that ends the layers",
       "\t<Layers>\r\n\t\t<Layer name=\"Trees\" active=\"1\" plot=\"0\" "
       "notes=\"vegetation\">\r\n\t\t</Layer>\r\n"
       "\t\t<Layer name=\"Kerbs\" active=\"0\" plot=\"1\">\r\n\t\t</Layer>\r\n\t</Layers><Code\r\n"
       "\t\tname=\"TREE\" descName=\"Tree\" codeType=\"point\" layer=\"Trees\"/>\r\n"},
  };
  const auto check = [](LibraryRun& run) {
    ASSERT_EQ(run.result, IER_OK);
    // The count alone proves little: if Trees were lost, the code TREE that names it would have it
    // added again and the count would still be 2. The switch and notes checked below are what such
    // a replacement would lack.
    EXPECT_EQ(run.Layers().GetNumberOfLayers(), 2);
    const CIELayer* trees = run.Layers().FindLayer(L"Trees");
    const CIELayer* kerbs = run.Layers().FindLayer(L"Kerbs");
    ASSERT_NE(trees, nullptr);
    EXPECT_FALSE(trees->IsPlot());
    EXPECT_EQ(trees->GetNotes(), CString(L"vegetation"));
    ASSERT_NE(kerbs, nullptr);
    EXPECT_FALSE(kerbs->IsActive());
    EXPECT_TRUE(kerbs->IsPlot());
    ASSERT_NE(run.Dictionary(), nullptr);
    EXPECT_EQ(run.Dictionary()->GetSize(), 1);
    const CIECodeDescription* tree = run.Code(L"TREE");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetCodeType(), CIECodeDescription::CODE_POINT);
    EXPECT_EQ(tree->GetLayer(), trees);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LibraryRun run(CodeDictionary(c.body));
    check(run);
  }
}

// What makes a library unreadable, or readable but empty.
TEST(CodeLibraryImporter, LibrariesWithoutVersionCodesOrValidNames)
{
  // The expected layer counts show the order of work: layers are read into the draw dictionary
  // before the codes and stay there when a code is then refused. A library with layers but no code
  // is well formed, so it gets IER_NO_OBJECTS instead of a format error. One bad code or attribute
  // name refuses the whole library in this form.
  struct Case {
    const char* what;
    std::string bytes;
    EIEResult result;
    int layers; // left in the draw dictionary
  } cases[] = {
      {"no version", CodeDictionary(kTreeCode, "<CodeDictionary>"), IER_INCORRECT_FORMAT, 0},
      {"no root", std::string(kDeclaration) + "<Codes>\r\n" + kTreeCode + "</Codes>\r\n",
       IER_INCORRECT_FORMAT, 0},
      {"not XML", "TREE,point\r\nEDGE,line\r\n", IER_INCORRECT_FORMAT, 0},
      {"layers but no code", CodeDictionary(kLayers), IER_NO_OBJECTS, 2},
      {"a code name with a comma", CodeDictionary(kLayers + "\t<Code name=\"A,B\" codeType=\"point\"/>\r\n"),
       IER_INCORRECT_FORMAT, 2},
      {"an attribute name with a brace",
       CodeDictionary("\t<Code name=\"PIPE\">\r\n\t\t<Attributes>\r\n\t\t\t<Attribute name=\"D{m}\" "
                      "type=\"Float\"/>\r\n\t\t</Attributes>\r\n\t</Code>\r\n"),
       IER_INCORRECT_FORMAT, 0},
      {"a code name of 51 characters", CodeDictionary("\t<Code name=\"" + std::string(51, 'C') + "\"/>\r\n"),
       IER_INCORRECT_FORMAT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LibraryRun run(c.bytes);
    EXPECT_EQ(run.result, c.result);
    // The dictionary is attached on success alone, so none of these cases may leave even a partly
    // filled one behind.
    EXPECT_EQ(run.Dictionary(), nullptr) << "a dictionary was attached";
    EXPECT_EQ(run.Layers().GetNumberOfLayers(), c.layers);
  }
  // Used for its unique path. Its own import, of an empty file, runs in the constructor and is not
  // checked; the file is then deleted and a second importer, with data of its own, is pointed at
  // the path.
  LibraryRun missing("");
  std::filesystem::remove(missing.file);
  CIEData data{TIESettings()};
  EXPECT_EQ(CXMLCodeLibraryImporter(&data, CString(missing.file.wstring().c_str())).Import(),
            IER_INCORRECT_FORMAT);
}

// The data dictionary form: each ATTRIBUTE written as a code description text and read from it.
TEST(CodeLibraryImporter, DataDictionaryCodesAreReadThroughTheirDescriptionText)
{
  // The spaces around T must be trimmed for the lookup below to succeed. ValueList has its values
  // nested inside the TYPE element, and the last ATTRIBUTE has a comma in its name, which in this
  // form costs that one code and not the import.
  const std::string file = std::string(kDeclaration) +
                           "<DATADICTIONARY>\r\n"
                           "  <ATTRIBUTE>\r\n"
                           "    <ATTNAME> T </ATTNAME>\r\n"
                           "    <ATTTYPE>Point</ATTTYPE>\r\n"
                           "    <FIELD><NAME>H</NAME><TYPE>Real</TYPE></FIELD>\r\n"
                           "  </ATTRIBUTE>\r\n"
                           "  <ATTRIBUTE>\r\n"
                           "    <ATTNAME>FENCE</ATTNAME>\r\n"
                           "    <ATTTYPE>Line</ATTTYPE>\r\n"
                           "    <FIELD><NAME>KIND</NAME><TYPE>ValueList<VALUE>wood</VALUE><VALUE>wire</VALUE>"
                           "</TYPE></FIELD>\r\n"
                           "    <FIELD><NAME>POSTS</NAME><TYPE>Integer</TYPE></FIELD>\r\n"
                           "  </ATTRIBUTE>\r\n"
                           "  <ATTRIBUTE>\r\n"
                           "    <ATTNAME>BAD,NAME</ATTNAME>\r\n"
                           "    <FIELD><NAME>X</NAME><TYPE>Real</TYPE></FIELD>\r\n"
                           "  </ATTRIBUTE>\r\n"
                           "</DATADICTIONARY>\r\n";
  LibraryRun run(file);
  ASSERT_EQ(run.result, IER_OK);
  ASSERT_NE(run.Dictionary(), nullptr);
  EXPECT_EQ(run.Dictionary()->GetSize(), 2) << "the code with a comma in its name is dropped alone";

  const CIECodeDescription* t = run.Code(L"T");
  ASSERT_NE(t, nullptr);
  // The ATTTYPE shows up as draw properties of that kind, present even though the file gives no
  // colour or style.
  EXPECT_NE(t->GetDrawProperties(IIEDrawProperties::DRAW_POINT), nullptr);
  ASSERT_EQ(t->GetSize(), 1);
  EXPECT_EQ(t->GetAttrDescriptionAt(0)->GetName(), CString(L"H"));
  // "Real" in this form becomes the same type as "Float" in the other one.
  EXPECT_EQ(t->GetAttrDescriptionAt(0)->GetType(), CIEAttrDescription::ATTR_FLOAT);

  const CIECodeDescription* fence = run.Code(L"FENCE");
  ASSERT_NE(fence, nullptr);
  EXPECT_NE(fence->GetDrawProperties(IIEDrawProperties::DRAW_LINE), nullptr);
  ASSERT_EQ(fence->GetSize(), 2);
  const CIEAttrDescription* kind = fence->GetAttrDescriptionAt(0);
  EXPECT_EQ(kind->GetName(), CString(L"KIND"));
  EXPECT_EQ(kind->GetType(), CIEAttrDescription::ATTR_LIST);
  ASSERT_EQ(kind->GetListValues().GetSize(), 2);
  EXPECT_EQ(kind->GetListValues()[0], CString(L"wood"));
  EXPECT_EQ(kind->GetListValues()[1], CString(L"wire"));
  EXPECT_EQ(fence->GetAttrDescriptionAt(1)->GetType(), CIEAttrDescription::ATTR_INTEGER);
}

// The code description text by itself: the draw part's items and the attribute list.
TEST(CodeLibraryImporter, CodeDescriptionTexts)
{
  // A text is a name, then optionally a draw part in angle brackets and an attribute list in
  // parentheses. The attribute count is compared when a code is expected; in the refused cases its
  // 0 is not looked at.
  struct Case {
    const wchar_t* text;
    bool code;
    int attributes;
  } cases[] = {
      {L"T<Point>(H(Float))", true, 1}, {L"TREE", true, 0},
      {L"T<Point>()", true, 0},         {L"L<Line?255*0*0?2?4>(A(String), B(List(x,y)))", true, 2},
      {L"T(H(Float), X", false, 0},     // the last item does not close: the whole code goes
      {L"T(H(Float), X)", false, 0},    // X has no type: its parenthesis closes the list
      {L"<Point>(H(Float))", false, 0}, // no name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.text).GetString());
    // The parser hands over a new object that the caller must delete, hence the unique_ptr; null
    // means the text was refused.
    std::unique_ptr<CIECodeDescription> code(CXMLCodeLibraryImporter::ParseCodeDescription(c.text));
    // Stands in the test body itself, so a mismatch ends the whole test, including the cases after
    // it and the draw part checks below.
    ASSERT_EQ(code != nullptr, c.code);
    if (code) {
      EXPECT_EQ(code->GetSize(), c.attributes);
    }
  }
  // Draw items are separated by |, their fields by ?, and colour components by *. The line item
  // reads as colour 255*0*0, dash style 2, width 4. The area item has a colour one component
  // short, and Ring is no known kind; neither may cost the code its other parts.
  std::unique_ptr<CIECodeDescription> line(
      CXMLCodeLibraryImporter::ParseCodeDescription(L"L<Line?255*0*0?2?4|Area?1*2?1|Ring?1*1*1>(A(String))"));
  ASSERT_NE(line, nullptr);
  const auto* drawn =
      dynamic_cast<const CIEDrawLineProperties*>(line->GetDrawProperties(IIEDrawProperties::DRAW_LINE));
  ASSERT_NE(drawn, nullptr);
  DWORD colour = 0;
  ASSERT_TRUE(drawn->GetColor(colour));
  // Red is the lowest byte, so 255*0*0 gives 0x0000FF and not 0xFF0000.
  EXPECT_EQ(colour, 0x0000FFu);
  int width = 0;
  ASSERT_TRUE(drawn->GetWidth(width));
  EXPECT_EQ(width, 4);
  CIEDrawLineProperties::EDashStyleType dash{};
  ASSERT_TRUE(drawn->GetDashStyle(dash));
  EXPECT_EQ(static_cast<int>(dash), 2);
  const auto* area =
      dynamic_cast<const CIEDrawAreaProperties*>(line->GetDrawProperties(IIEDrawProperties::DRAW_AREA));
  ASSERT_NE(area, nullptr);
  // The field after the faulty colour is still read: the 1 in "Area?1*2?1" sets the flag.
  EXPECT_TRUE(area->IsFlooded());
  EXPECT_FALSE(area->GetColor(colour)) << "a colour of two parts is no colour";
  // Finding the attribute shows that reading went on past the unknown Ring item to the list behind
  // the draw part.
  const CIEAttrDescription* list = line->GetAttrDescriptionAt(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetType(), CIEAttrDescription::ATTR_STRING);
}
