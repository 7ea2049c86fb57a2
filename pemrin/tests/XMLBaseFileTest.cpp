/*
 * Exercises CXMLBaseFile through a subclass that makes its protected element operations callable,
 * and compares output and error messages as exact text. A file needs a document, from NewDocument
 * or a successful read, before elements can be added, found or written. Values are held as text
 * and converted on each typed read or write, so conversions are checked in both directions.
 * Failure is a false result, usually with a message in LastError, which a later failure
 * overwrites. Tests that write to disk do so in a TempUserFolder of their own.
 */
#include "pemrin/XMLBaseFile.h"

#include "TempUserFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using pemrin_test::ReadBytes;
using pemrin_test::TempUserFolder;
using pemrin_test::WriteBytes;

namespace {

// Opens the protected element operations to the tests.
class TestFile : public CXMLBaseFile {
public:
  using CXMLBaseFile::AppendXMLboolElement;
  using CXMLBaseFile::AppendXMLDoubleElement;
  using CXMLBaseFile::AppendXMLDWORDElement;
  using CXMLBaseFile::AppendXMLElement;
  using CXMLBaseFile::AppendXMLIntElement;
  using CXMLBaseFile::AppendXMLStringElement;
  using CXMLBaseFile::DocNotOpenError;
  using CXMLBaseFile::ExtractXMLboolElement;
  using CXMLBaseFile::ExtractXMLDoubleElement;
  using CXMLBaseFile::ExtractXMLDWORDElement;
  using CXMLBaseFile::ExtractXMLElement;
  using CXMLBaseFile::ExtractXMLIntElement;
  using CXMLBaseFile::ExtractXMLStringElement;
  using CXMLBaseFile::ModifyXMLboolElement;
  using CXMLBaseFile::ModifyXMLDoubleElement;
  using CXMLBaseFile::ModifyXMLDWORDElement;
  using CXMLBaseFile::ModifyXMLIntElement;
  using CXMLBaseFile::ModifyXMLStringElement;
  using CXMLBaseFile::RemoveXMLElement;
  // Returns a reference to the member, not a copy of the pointer, so a root kept by a test follows
  // whatever the member later points to.
  const IXMLDOMNodePtr& Root() const { return m_pRoot; }
};

// Takes the length from the string object instead of searching for a terminator, so the result
// compares byte for byte with what ReadBytes returns.
std::string Utf8(const CStringA& text)
{
  return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// A document whose root holds one element per given (name, text) pair.
TestFile FileWith(const std::wstring& body)
{
  TestFile file;
  // The body goes in unescaped and must be well-formed XML. EXPECT is used because the ASSERT
  // macros need a function that returns void. A file obtained this way starts with its changed
  // flag down.
  EXPECT_TRUE(file.ReadFromString((L"<HalvexXML>" + body + L"</HalvexXML>").c_str()));
  return file;
}

} // namespace

TEST(XMLBaseFile, NewObjectReportsNoneAndNoDocument)
{
  TestFile file;
  EXPECT_EQ(file.LastError(), L"None");
  EXPECT_FALSE(file.Changed());
  // The two string writers have no separate failure result: the message comes back in place of the
  // document. WriteToFile returns false and leaves its message in LastError.
  EXPECT_EQ(file.WriteToStringW(true), L"WriteToString: No DOM Document open");
  EXPECT_EQ(Utf8(file.WriteToStringUtf8(true)), "WriteToStringUtf8: No DOM Document open");
  EXPECT_FALSE(file.WriteToFile(L"/tmp/never-written.xml", true));
  EXPECT_EQ(file.LastError(), L"WritetoFile: No DOM Document open");
}

TEST(XMLBaseFile, TypedValuesAreWrittenInTheirFixedTextForms)
{
  TestFile file;
  ASSERT_TRUE(file.NewDocument());
  EXPECT_FALSE(file.Changed());
  const IXMLDOMNodePtr& root = file.Root();
  // The largest int, the largest DWORD and the double 2.0e-308 are markers for no value and are
  // written as NULL. One step below the marker, as with 4294967294, the number is written
  // normally.
  ASSERT_TRUE(file.AppendXMLIntElement(root, L"I1", 2147483647));
  ASSERT_TRUE(file.AppendXMLIntElement(root, L"I2", -17));
  ASSERT_TRUE(file.AppendXMLDWORDElement(root, L"D1", 4294967295u));
  ASSERT_TRUE(file.AppendXMLDWORDElement(root, L"D2", 4294967294u));
  ASSERT_TRUE(file.AppendXMLDoubleElement(root, L"F1", 2.0e-308));
  // Doubles are written with six decimals, so 12.345 becomes 12.345000 and anything finer is lost
  // in the text. The marker 2.0e-308 would come out as zero if it were not written as NULL.
  ASSERT_TRUE(file.AppendXMLDoubleElement(root, L"F2", 12.345));
  ASSERT_TRUE(file.AppendXMLDoubleElement(root, L"F3", -0.125));
  ASSERT_TRUE(file.AppendXMLboolElement(root, L"B1", true));
  ASSERT_TRUE(file.AppendXMLboolElement(root, L"B2", false));
  ASSERT_TRUE(file.AppendXMLStringElement(root, L"S", L"a<b & \"c\""));
  EXPECT_TRUE(file.Changed());
  EXPECT_EQ(Utf8(file.WriteToStringUtf8(true)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
            "<HalvexXML>\r\n"
            "    <I1>NULL</I1>\r\n"
            "    <I2>-17</I2>\r\n"
            "    <D1>NULL</D1>\r\n"
            "    <D2>4294967294</D2>\r\n"
            "    <F1>NULL</F1>\r\n"
            "    <F2>12.345000</F2>\r\n"
            "    <F3>-0.125000</F3>\r\n"
            "    <B1>yes</B1>\r\n"
            "    <B2>no</B2>\r\n"
            "    <S>a&lt;b &amp; \"c\"</S>\r\n"
            "</HalvexXML>\r\n");
  int i = 0;
  DWORD d = 0;
  double f = 0;
  // NULL reads back as the marker of the type asked for, so a missing value survives the round
  // trip through text.
  EXPECT_TRUE(file.ExtractXMLIntElement(root, L"I1", i));
  EXPECT_EQ(i, 2147483647);
  EXPECT_TRUE(file.ExtractXMLDWORDElement(root, L"D1", d));
  EXPECT_EQ(d, 4294967295u);
  EXPECT_TRUE(file.ExtractXMLDoubleElement(root, L"F1", f));
  EXPECT_EQ(f, 2.0e-308);
}

TEST(XMLBaseFile, NewDocumentIsWrittenExactlyWithDeclarationAndEmptyRoot)
{
  TempUserFolder folder;
  TestFile file;
  ASSERT_TRUE(file.NewDocument());
  IXMLDOMNodePtr outer, inner;
  ASSERT_TRUE(file.AppendXMLElement(file.Root(), L"Outer", outer, L"Test"));
  ASSERT_TRUE(file.AppendXMLElement(outer, L"Inner", inner, L"Test"));
  ASSERT_TRUE(file.AppendXMLIntElement(inner, L"Value", 7));
  // The second append overwrites inner with the new Empty node. That is harmless only because
  // Value has already been added to the first one. Each level indents by four spaces, so Value,
  // three levels deep, gets twelve.
  ASSERT_TRUE(file.AppendXMLElement(outer, L"Empty", inner, L"Test"));
  std::string path = folder.Path() + "/doc.xml";
  ASSERT_TRUE(file.WriteToFile(platform::FromUtf8(path), true));
  EXPECT_EQ(ReadBytes(path), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
                             "<HalvexXML>\r\n"
                             "    <Outer>\r\n"
                             "        <Inner>\r\n"
                             "            <Value>7</Value>\r\n"
                             "        </Inner>\r\n"
                             "        <Empty/>\r\n"
                             "    </Outer>\r\n"
                             "</HalvexXML>\r\n");
  // A successful write stores its path as the file's own.
  EXPECT_EQ(file.FilePath(), platform::FromUtf8(path));
  EXPECT_TRUE(file.Changed()) << "writing does not clear the changed flag";

  TestFile empty;
  ASSERT_TRUE(empty.NewDocument());
  EXPECT_EQ(Utf8(empty.WriteToStringUtf8(true)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n<HalvexXML/>\r\n");
  // The wide form leaves out the encoding, since its text is not in UTF-8; the rest matches the
  // UTF-8 form.
  EXPECT_EQ(empty.WriteToStringW(true), L"<?xml version=\"1.0\" standalone=\"no\"?>\r\n<HalvexXML/>\r\n");
}

TEST(XMLBaseFile, CompactOutputIsTheDocumentsOwnSerialisation)
{
  TestFile file = FileWith(L"<A>1</A>");
  // NewDocument discards the content just read, so element A must not appear in the output.
  ASSERT_TRUE(file.NewDocument());
  // The compact form adds no indentation, and its declaration carries neither encoding nor
  // standalone.
  EXPECT_EQ(Utf8(file.WriteToStringUtf8(false)), "<?xml version=\"1.0\"?>\r\n<HalvexXML/>\r\n");
}

TEST(XMLBaseFile, AttributesAreWrittenEscapedInTheIndentedForm)
{
  TestFile file;
  ASSERT_TRUE(file.ReadFromString(L"<R a=\"x&quot;y\" b=\"&amp;&lt;\"><C>1</C><!--note--></R>"));
  // Inside an attribute a double quote must be escaped, because it would end the value. In element
  // text it is left as it is.
  EXPECT_EQ(file.WriteToStringW(true), L"<?xml version=\"1.0\" standalone=\"no\"?>\r\n"
                                       L"<R a=\"x&quot;y\" b=\"&amp;&lt;\">\r\n"
                                       L"    <C>1</C>\r\n"
                                       L"    <!--note-->\r\n"
                                       L"</R>\r\n");
}

TEST(XMLBaseFile, AttributeBlanksAndGreaterThanAreWrittenAsReferences)
{
  TestFile file;
  // An XML parser turns a literal tab or line break in an attribute into a space, so these must be
  // written as references to survive. The decimal &#9; of the input comes back in hexadecimal as
  // &#x9;.
  ASSERT_TRUE(file.ReadFromString(L"<R a=\"1&#9;2&#13;3&#10;4&gt;5\"><C>1</C></R>"));
  EXPECT_EQ(file.WriteToStringW(true), L"<?xml version=\"1.0\" standalone=\"no\"?>\r\n"
                                       L"<R a=\"1&#x9;2&#xD;3&#xA;4&gt;5\">\r\n"
                                       L"    <C>1</C>\r\n"
                                       L"</R>\r\n");
}

// One stored text and what each typed read makes of it. Double and bool have no success flag,
// because those reads succeed for every text in the table.
struct ExtractCase {
  const wchar_t* text;
  bool intOk;
  // The lowest int is spelled -2147483647 - 1 in the table, because 2147483648 does not fit an int
  // before the minus is applied.
  int intValue;
  bool dwordOk;
  DWORD dwordValue;
  double doubleValue;
  bool boolValue;
};

TEST(XMLBaseFile, ExtractionConvertsStoredTexts)
{
  // Int and DWORD reads accept surrounding blanks but need the whole text to be a number in range:
  // 12abc fails, while the double read takes its leading 12. A minus fails for DWORD, and
  // 2147483648 is one too large for an int but fits a DWORD. NULL counts only in capitals. Yes
  // matches in either case but not with a trailing blank, and any other text is false.
  const ExtractCase cases[] = {
      {L"42", true, 42, true, 42u, 42.0, false},
      {L" -42 ", true, -42, false, 0u, -42.0, false},
      {L"NULL", true, 2147483647, true, 4294967295u, 2.0e-308, false},
      {L"null", false, 0, false, 0u, 0.0, false},
      {L"12abc", false, 0, false, 0u, 12.0, false},
      {L"2147483648", false, 0, true, 2147483648u, 2147483648.0, false},
      {L"-2147483648", true, -2147483647 - 1, false, 0u, -2147483648.0, false},
      {L"4294967296", false, 0, false, 0u, 4294967296.0, false},
      {L"3.75", false, 0, false, 0u, 3.75, false},
      {L"YES", false, 0, false, 0u, 0.0, true},
      {L"yes", false, 0, false, 0u, 0.0, true},
      {L"yes ", false, 0, false, 0u, 0.0, false},
      {L"true", false, 0, false, 0u, 0.0, false},
      {L"1", true, 1, true, 1u, 1.0, false},
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text \"" << CStringA(c.text).GetString() << "\"");
    TestFile file = FileWith(std::wstring(L"<V>") + c.text + L"</V>");
    // The starting values differ from every expected result, so an output that was not written, or
    // was written despite a failure, shows up.
    int i = -5;
    DWORD d = 5;
    double f = -1;
    bool b = !c.boolValue;
    CString s;
    EXPECT_EQ(file.ExtractXMLIntElement(file.Root(), L"V", i), c.intOk);
    EXPECT_EQ(i, c.intOk ? c.intValue : -5);
    // The message is checked at once, before the DWORD read can replace it with its own.
    if (!c.intOk) {
      EXPECT_EQ(file.LastError(), L"Extract Int Element (V): value out of range");
    }
    EXPECT_EQ(file.ExtractXMLDWORDElement(file.Root(), L"V", d), c.dwordOk);
    EXPECT_EQ(d, c.dwordOk ? c.dwordValue : 5u);
    if (!c.dwordOk) {
      EXPECT_EQ(file.LastError(), L"Extract DWORD Element (V): value out of range");
    }
    EXPECT_TRUE(file.ExtractXMLDoubleElement(file.Root(), L"V", f));
    EXPECT_EQ(f, c.doubleValue);
    EXPECT_TRUE(file.ExtractXMLboolElement(file.Root(), L"V", b));
    EXPECT_EQ(b, c.boolValue);
    // The string read returns the text unconverted, with its blanks: " -42 " keeps both.
    EXPECT_TRUE(file.ExtractXMLStringElement(file.Root(), L"V", s));
    EXPECT_EQ(s, c.text);
  }
}

TEST(XMLBaseFile, EmptyElementReadsByType)
{
  TestFile file = FileWith(L"<Count/><Nested><X>1</X></Nested>");
  ASSERT_TRUE(file.ReadFromString(L"<HalvexXML><Count/><Nested><X>1</X></Nested></HalvexXML>"));
  int i = 9;
  DWORD d = 9;
  bool b = true;
  double f = 5.0;
  CString s = L"old";
  // An empty element fails for int, DWORD and bool and leaves the variable alone, but reads as 0.0
  // for a double and as an empty string. A caller with a default value keeps it only for the first
  // three types.
  EXPECT_FALSE(file.ExtractXMLIntElement(file.Root(), L"Count", i));
  EXPECT_EQ(i, 9);
  EXPECT_EQ(file.LastError(), L"None") << "no message for an element without text";
  EXPECT_FALSE(file.ExtractXMLDWORDElement(file.Root(), L"Count", d));
  EXPECT_FALSE(file.ExtractXMLboolElement(file.Root(), L"Count", b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(file.ExtractXMLDoubleElement(file.Root(), L"Count", f));
  EXPECT_EQ(f, 0.0);
  EXPECT_TRUE(file.ExtractXMLStringElement(file.Root(), L"Count", s));
  EXPECT_EQ(s, L"");
  s = L"old";
  // The text of a child does not count as the parent's own, so the 1 inside X is not returned for
  // Nested.
  EXPECT_FALSE(file.ExtractXMLStringElement(file.Root(), L"Nested", s)) << "children but no text";
  EXPECT_EQ(s, L"old");
}

TEST(XMLBaseFile, ChildrenAreFoundByNameAndOccurrence)
{
  TestFile file = FileWith(L"<Sensor>a</Sensor><Other>x</Other><Sensor>b</Sensor>");
  CString s;
  // The occurrence counts from zero among children of the same name only, so 1 finds b although it
  // is the third child.
  EXPECT_TRUE(file.ExtractXMLStringElement(file.Root(), L"Sensor", s, 1));
  EXPECT_EQ(s, L"b");
  EXPECT_FALSE(file.ExtractXMLStringElement(file.Root(), L"Sensor", s, 2));
  EXPECT_EQ(file.LastError(), L"Extract Record: Could not find DOM Node <Sensor> offset 2");
  EXPECT_FALSE(file.ExtractXMLStringElement(file.Root(), L"Missing", s));
  // The offset appears in the message only when it is not zero.
  EXPECT_EQ(file.LastError(), L"Extract Record: Could not find DOM Node <Missing>");
  IXMLDOMNodePtr node;
  EXPECT_FALSE(file.ExtractXMLElement(file.Root(), L"sensor", node, L"Find Things", 0))
      << "names are case-sensitive";
  EXPECT_EQ(file.LastError(), L"Find Things: Could not find DOM Node <sensor>");
  EXPECT_FALSE(file.ExtractXMLElement(nullptr, L"Sensor", node, L"Find Things", 0));
  EXPECT_EQ(file.LastError(), L"Find Things: No elements in list");
}

TEST(XMLBaseFile, FailureTextsOfElementOperations)
{
  TestFile file = FileWith(L"<A>1</A>");
  IXMLDOMNodePtr node;
  // The lambdas hold file and node by reference, so each call acts on the same objects and its
  // message can be read from file afterwards.
  struct Case {
    std::function<bool()> call;
    const wchar_t* text;
  };
  // The general append puts the caller's context before the message, while the typed appends put
  // the element name there. DocNotOpenError records its message and returns false even though this
  // file has a document. The empty file name fails because a file read from a string has no stored
  // path to fall back on.
  const Case cases[] = {
      {[&] { return file.AppendXMLElement(nullptr, L"E", node, L"CreateRecord (Test)"); },
       L"CreateRecord (Test): Could not find parent node for create"},
      {[&] { return file.AppendXMLIntElement(nullptr, L"E", 1); },
       L"E: Could not find parent node for create"},
      {[&] { return file.AppendXMLStringElement(nullptr, L"S", L"x"); },
       L"S: Could not find parent node for create"},
      {[&] { return file.RemoveXMLElement(nullptr, L"A"); }, L"Parent not found"},
      {[&] { return file.RemoveXMLElement(file.Root(), L""); }, L"Element name empty"},
      {[&] { return file.RemoveXMLElement(file.Root(), L"B"); },
       L"Remove Element: Could not find DOM Node <B>"},
      {[&] { return file.RemoveXMLElement(file.Root(), L"A", 1); },
       L"Remove Element: Could not find DOM Node <A> offset 1"},
      {[&] { return file.DocNotOpenError(L"Context"); }, L"Context: No DOM Document open"},
      {[&] { return file.WriteToFile(L"", true); }, L"WriteToFile: No filename given"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call());
    EXPECT_EQ(file.LastError(), c.text);
  }
}

TEST(XMLBaseFile, ModifyRaisesChangedOnlyForRealChanges)
{
  TestFile file = FileWith(L"<I>5</I><N>NULL</N><D>7</D><F>1.500000</F><B>yes</B><S>abc</S><E/><P>x</P>");
  const IXMLDOMNodePtr& root = file.Root();
  // Old and new are compared as values, not as text: 1.5 equals the stored 1.500000, and the
  // largest int equals NULL.
  EXPECT_TRUE(file.ModifyXMLIntElement(root, L"I", 5));
  EXPECT_TRUE(file.ModifyXMLIntElement(root, L"N", 2147483647));
  EXPECT_TRUE(file.ModifyXMLDWORDElement(root, L"D", 7));
  EXPECT_TRUE(file.ModifyXMLDoubleElement(root, L"F", 1.5));
  EXPECT_TRUE(file.ModifyXMLboolElement(root, L"B", true));
  EXPECT_TRUE(file.ModifyXMLStringElement(root, L"S", L"abc"));
  // Removing an element succeeds without raising the changed flag, as the next check shows.
  EXPECT_TRUE(file.RemoveXMLElement(root, L"P"));
  EXPECT_FALSE(file.Changed());

  // Strings are compared with regard to case, so abc to ABC is a change.
  EXPECT_TRUE(file.ModifyXMLStringElement(root, L"S", L"ABC"));
  EXPECT_TRUE(file.Changed());
  CString s;
  EXPECT_TRUE(file.ExtractXMLStringElement(root, L"S", s));
  EXPECT_EQ(s, L"ABC");

  // A second file is needed because the flag of the first is already up and would hide the result.
  TestFile other = FileWith(L"<E/>");
  EXPECT_TRUE(other.ModifyXMLIntElement(other.Root(), L"E", 3)) << "an empty element gets a text";
  EXPECT_TRUE(other.Changed());
  int i = 0;
  EXPECT_TRUE(other.ExtractXMLIntElement(other.Root(), L"E", i));
  EXPECT_EQ(i, 3);
}

TEST(XMLBaseFile, ModifyOfMissingOccurrenceAppendsAtTheEnd)
{
  TestFile file = FileWith(L"<V>1</V><W>2</W>");
  // With a single V present, asking for occurrence 3 adds just one element, after W at the end of
  // the parent. It becomes occurrence 1, and the gap is not filled.
  EXPECT_TRUE(file.ModifyXMLIntElement(file.Root(), L"V", 9, 3));
  EXPECT_EQ(file.WriteToStringW(true), L"<?xml version=\"1.0\" standalone=\"no\"?>\r\n"
                                       L"<HalvexXML>\r\n    <V>1</V>\r\n    <W>2</W>\r\n    <V>9</V>\r\n"
                                       L"</HalvexXML>\r\n");
  EXPECT_TRUE(file.Changed());
}

TEST(XMLBaseFile, ModifyOfNonNumberKeepsTextAndReports)
{
  TestFile file = FileWith(L"<I>abc</I><D>-1</D>");
  // The old text must be readable as the type being written, otherwise the modification is
  // refused: abc is no int and -1 is no DWORD. An empty element, by contrast, accepts a value.
  EXPECT_FALSE(file.ModifyXMLIntElement(file.Root(), L"I", 4));
  EXPECT_EQ(file.LastError(), L"Modify Int Element (I): value out of range");
  EXPECT_FALSE(file.ModifyXMLDWORDElement(file.Root(), L"D", 4));
  EXPECT_EQ(file.LastError(), L"Modify DWORD Element (D): value out of range");
  CString s;
  EXPECT_TRUE(file.ExtractXMLStringElement(file.Root(), L"I", s));
  EXPECT_EQ(s, L"abc");
  EXPECT_FALSE(file.Changed());
}

TEST(XMLBaseFile, IndentedFileReadsBackWithTheSameValues)
{
  TempUserFolder folder;
  TestFile file;
  ASSERT_TRUE(file.NewDocument());
  IXMLDOMNodePtr group;
  ASSERT_TRUE(file.AppendXMLElement(file.Root(), L"Group", group, L"Test"));
  ASSERT_TRUE(file.AppendXMLStringElement(group, L"Blanks", L"   "));
  // Blanks at the edges and doubled blanks survive because the text also holds other characters.
  ASSERT_TRUE(file.AppendXMLStringElement(group, L"Text", L" padded  text "));
  ASSERT_TRUE(file.AppendXMLStringElement(group, L"Unicode", L"Gr\u00fc\u00dfe \u6e2c\u91cf"));
  CString path = folder.File("values.xml");
  ASSERT_TRUE(file.WriteToFile(path, true));

  TestFile back;
  ASSERT_TRUE(back.ReadFromFile(path));
  EXPECT_FALSE(back.Changed());
  IXMLDOMNodePtr readGroup;
  ASSERT_TRUE(back.ExtractXMLElement(back.Root(), L"Group", readGroup, L"Test", 0));
  CString s = L"x";
  EXPECT_TRUE(back.ExtractXMLStringElement(readGroup, L"Blanks", s));
  EXPECT_EQ(s, L"") << "a text of blanks only is dropped on load";
  EXPECT_TRUE(back.ExtractXMLStringElement(readGroup, L"Text", s));
  EXPECT_EQ(s, L" padded  text ");
  EXPECT_TRUE(back.ExtractXMLStringElement(readGroup, L"Unicode", s));
  EXPECT_EQ(s, L"Gr\u00fc\u00dfe \u6e2c\u91cf");
  std::string bytes = ReadBytes(folder.Path() + "/values.xml");
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
}

TEST(XMLBaseFile, ReadsEveryUnicodeEncoding)
{
  TempUserFolder folder;
  const std::wstring text =
      L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><HalvexXML><N>Gr\u00fc\u00dfe</N></HalvexXML>";
  const std::wstring text8 = L"<?xml version=\"1.0\"?><HalvexXML><N>Gr\u00fc\u00dfe</N></HalvexXML>";
  // Takes the low 16 bits of each wchar_t as one unit, so where wchar_t is wider the text must
  // stay below U+10000. For U+00FC the bytes are FC 00 in little-endian order and 00 FC in
  // big-endian.
  auto utf16 = [](const std::wstring& w, bool bigEndian) {
    std::string out;
    for (wchar_t ch : w) {
      char lo = static_cast<char>(ch & 0xFF), hi = static_cast<char>((ch >> 8) & 0xFF);
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  // Without a mark the encoding has to be told from the first bytes: the opening < is 3C 00 in
  // little-endian UTF-16, 00 3C in big-endian, and a single 3C in UTF-8.
  const std::pair<const char*, std::string> cases[] = {
      {"UTF-8", platform::ToUtf8(CString(text8.c_str()))},
      {"UTF-8 with mark", "\xEF\xBB\xBF" + platform::ToUtf8(CString(text8.c_str()))},
      {"UTF-16LE with mark", "\xFF\xFE" + utf16(text, false)},
      {"UTF-16LE without mark", utf16(text, false)},
      {"UTF-16BE with mark", "\xFE\xFF" + utf16(text, true)},
      {"UTF-16BE without mark", utf16(text, true)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string path = folder.Path() + "/enc.xml";
    WriteBytes(path, bytes);
    TestFile file;
    ASSERT_TRUE(file.ReadFromFile(platform::FromUtf8(path))) << CStringA(file.LastError()).GetString();
    CString s;
    EXPECT_TRUE(file.ExtractXMLStringElement(file.Root(), L"N", s));
    EXPECT_EQ(s, L"Gr\u00fc\u00dfe");
  }
}

TEST(XMLBaseFile, FailedReadsKeepTheOpenDocument)
{
  TempUserFolder folder;
  TestFile file = FileWith(L"<A>1</A>");
  // Gives the open document a value and a raised flag that differ from a fresh load, so the checks
  // after each failed read can tell that both were kept.
  ASSERT_TRUE(file.ModifyXMLIntElement(file.Root(), L"A", 2));
  // The last two texts are well-formed, but they declare entities in a DOCTYPE and are refused
  // just like the damaged ones.
  const std::pair<const char*, std::string> cases[] = {
      {"truncated", "<?xml version=\"1.0\"?>\r\n<HalvexXML>\r\n    <A>1</A"},
      {"not XML", "just some text"},
      {"empty", ""},
      {"external entity",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"},
      {"entity expansion",
       "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]>"
       "<r>&b;</r>"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string path = folder.Path() + "/bad.xml";
    WriteBytes(path, bytes);
    EXPECT_FALSE(file.ReadFromFile(platform::FromUtf8(path)));
    EXPECT_EQ(file.LastError(), L"ReadFromFile: Could not read DOM document");
    EXPECT_FALSE(file.ReadFromString(platform::FromUtf8(bytes)));
    EXPECT_EQ(file.LastError(), L"ReadFromString: Could not read DOM document");
    EXPECT_TRUE(file.Changed());
    int value = 0;
    EXPECT_TRUE(file.ExtractXMLIntElement(file.Root(), L"A", value));
    EXPECT_EQ(value, 2);
  }
}

TEST(XMLBaseFile, MissingFileRecordsItsPathForTheNextWrite)
{
  TempUserFolder folder;
  TestFile file;
  CString path = folder.File("later.xml");
  // The path is stored although the read fails. NewDocument leaves it in place, so the write with
  // an empty name goes there.
  EXPECT_FALSE(file.ReadFromFile(path));
  EXPECT_EQ(file.LastError(), L"ReadFromFile: File doesn't exist!");
  EXPECT_EQ(file.FilePath(), path);
  ASSERT_TRUE(file.NewDocument());
  ASSERT_TRUE(file.WriteToFile(L"", true));
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/later.xml"));
}

TEST(XMLBaseFile, WritingReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
  TempUserFolder folder;
  std::string path = folder.Path() + "/out.xml";
  // The old content is much longer than the new document, so any tail left from overwriting in
  // place would make the comparison fail.
  WriteBytes(path, std::string(5000, 'x'));
  TestFile file = FileWith(L"<A>1</A>");
  ASSERT_TRUE(file.WriteToFile(platform::FromUtf8(path), true));
  EXPECT_EQ(ReadBytes(path), Utf8(file.WriteToStringUtf8(true)));
  int entries = 0;
  // The iterator skips the dot entries, so a count of one means that only out.xml is in the
  // folder.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    ++entries;
  EXPECT_EQ(entries, 1);

  EXPECT_FALSE(file.WriteToFile(platform::FromUtf8(folder.Path() + "/no/such/folder/out.xml"), true));
  // Only the fixed beginning of the message is compared, its first 48 characters, because the
  // error code that follows depends on the system.
  EXPECT_EQ(file.LastError().Left(48), L"WriteToFile returned INVALID_HANDLE_VALUE, GetLa");
  EXPECT_EQ(file.FilePath(), platform::FromUtf8(path)) << "a failed write keeps the stored path";
}

TEST(XMLBaseFile, CopiesShareOneDocument)
{
  TestFile file = FileWith(L"<A>1</A>");
  TestFile copy(file);
  ASSERT_TRUE(copy.ModifyXMLIntElement(copy.Root(), L"A", 5));
  int value = 0;
  EXPECT_TRUE(file.ExtractXMLIntElement(file.Root(), L"A", value));
  EXPECT_EQ(value, 5);

  CXMLBaseFile view(&file);
  // A file made from a pointer to another starts with an empty message, not the None of a new
  // object.
  EXPECT_EQ(view.LastError(), L"");
  EXPECT_EQ(view.WriteToStringW(true), file.WriteToStringW(true));
  // A later read into the original shows through its copies.
  ASSERT_TRUE(file.ReadFromString(L"<HalvexXML><B>2</B></HalvexXML>"));
  // The copy follows only if the read changes the document both share, not just the original's
  // pointer to it.
  EXPECT_EQ(copy.WriteToStringW(false), file.WriteToStringW(false));
}

TEST(XMLBaseFile, TextsWithCharactersXmlCannotHoldStayReadable)
{
  TempUserFolder folder;
  TestFile file;
  ASSERT_TRUE(file.NewDocument());
  // XML 1.0 allows none of 0x01, 0x1B and 0xFFFE, not even as references. Each is replaced by one
  // U+FFFD, so the text keeps its nine characters.
  CString odd = L"Dev";
  odd += wchar_t(0x01);
  odd += wchar_t(0x1B);
  odd += L"ice";
  odd += wchar_t(0xFFFE);
  ASSERT_TRUE(file.AppendXMLStringElement(file.Root(), L"Name", odd));
  // Tab, carriage return and line feed are allowed in XML, but a parser reads a literal CR LF as
  // LF alone. The carriage return therefore has to be written in a form that survives loading.
  ASSERT_TRUE(file.AppendXMLStringElement(file.Root(), L"Tab", L"a\tb\r\nc"));
  CString path = folder.File("odd.xml");
  ASSERT_TRUE(file.WriteToFile(path, true));
  TestFile back;
  ASSERT_TRUE(back.ReadFromFile(path)) << "a stored text never makes the whole file unreadable";
  CString s;
  EXPECT_TRUE(back.ExtractXMLStringElement(back.Root(), L"Name", s));
  EXPECT_EQ(s, L"Dev\uFFFD\uFFFDice\uFFFD");
  EXPECT_TRUE(back.ExtractXMLStringElement(back.Root(), L"Tab", s));
  EXPECT_EQ(s, L"a\tb\r\nc");
}

// An attribute (a machine's name) is held as a text is: the indented form writes each character
// XML cannot hold as U+FFFD, as the compact form does, instead of leaving a file no parser loads.
TEST(XMLBaseFile, AttributesWithCharactersXmlCannotHoldStayReadable)
{
  TempUserFolder folder;
  CString odd = L"Dev";
  odd += wchar_t(0x01);
  odd += wchar_t(0x1B);
  odd += L"ice";
  odd += wchar_t(0xFFFE);
  // Adds characters that need escaping, so replacement and escaping are checked together in one
  // value.
  odd += L" & \"7\"";
  for (const bool pretty : {true, false}) {
    TestFile file;
    ASSERT_TRUE(file.ReadFromString(L"<R><C>1</C></R>"));
    // Attributes are set through the element interface. The conversion gives null for a node that
    // is not an element, hence the check before use.
    IXMLDOMElementPtr root = file.Root();
    ASSERT_TRUE(root);
    // The value is set directly on the DOM node, so CXMLBaseFile does not see it before
    // WriteToFile.
    root->setAttribute(L"name", _variant_t(odd.GetString()));
    CString path = folder.File("attribute.xml");
    ASSERT_TRUE(file.WriteToFile(path, pretty));
    TestFile back;
    ASSERT_TRUE(back.ReadFromFile(path)) << (pretty ? "indented" : "compact");
    IXMLDOMElementPtr readRoot = back.Root();
    ASSERT_TRUE(readRoot);
    // The temporary _bstr_t owns the characters only until the end of the full expression, so they
    // are copied into a std::wstring for the comparison.
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(_bstr_t(readRoot->getAttribute(L"name")))),
              L"Dev\uFFFD\uFFFDice\uFFFD & \"7\"")
        << (pretty ? "indented" : "compact");
  }
}
