/*
 * Exercises the MSXML2 document interface by building, saving, loading and querying XML. Most
 * tests go round a full loop: they build a document, save it in a temporary directory, load it
 * into a second document and compare what comes back, so that a writer and a reader have to agree.
 * The rest feed in text or raw bytes directly to pin down whitespace, encodings and parse errors.
 * BuildMachineFile supplies the common starting document, and each test works on its own documents
 * and directory, so nothing carries over from one to the next.
 */
#include "XmlTestSupport.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

using namespace xmltest;

namespace {

// The machine-file shape: a declaration, a root, nested records with text values.
MSXML2::IXMLDOMDocumentPtr BuildMachineFile()
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  // The single quotes and stray spaces given here do not survive: the declaration is written out
  // in a normal form with double quotes.
  doc->appendChild(doc->createProcessingInstruction(L"xml", L" version='1.0' encoding='UTF-8' "));
  MSXML2::IXMLDOMElementPtr root = doc->createElement(L"HalvexMachinery");
  doc->appendChild(root);
  MSXML2::IXMLDOMElementPtr machine = doc->createElement(L"Machine");
  // The name carries '<', '>', '&' and a double quote, so every test that reads it back also
  // checks attribute escaping.
  machine->setAttribute(L"name", L"Dozer <1> & \"A\"");
  root->appendChild(machine);
  for (const wchar_t* value : {L"12.345000", L"NULL", L"yes"}) {
    MSXML2::IXMLDOMElementPtr e = doc->createElement(L"Value");
    e->appendChild(doc->createTextNode(value));
    machine->appendChild(e);
  }
  MSXML2::IXMLDOMElementPtr empty = doc->createElement(L"Empty");
  // An element without children is written as <Empty/>, and its text reads back as an empty
  // string.
  machine->appendChild(empty);
  return doc;
}

} // namespace

TEST(DomDocument, BuiltDocumentSavesReloadsAndQueriesTheSame)
{
  TempDir dir;
  MSXML2::IXMLDOMDocumentPtr doc = BuildMachineFile();
  ASSERT_EQ(doc->save(dir.Wide("m.xml").c_str()), S_OK);
  std::string bytes = dir.Read("m.xml");
  // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
  // test. The saved file names its encoding, unlike the string that Getxml returns.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<HalvexMachinery>", 0), 0u) << bytes;

  MSXML2::IXMLDOMDocumentPtr back = NewDocument(L"Msxml2.DOMDocument.6.0");
  ASSERT_EQ(back->load(dir.Wide("m.xml").c_str()), VARIANT_TRUE);
  EXPECT_EQ(W(back->Getxml()), W(doc->Getxml()));

  MSXML2::IXMLDOMNodeListPtr values = back->selectNodes(L"/HalvexMachinery/Machine/Value");
  ASSERT_EQ(values->Getlength(), 3);
  EXPECT_EQ(W(values->Getitem(0)->Gettext()), L"12.345000");
  EXPECT_EQ(W(values->Getitem(2)->Gettext()), L"yes");
  // XPath counts positions from 1 and Getitem from 0, so Value[2] is the record between the two
  // read above, item 1, which holds "NULL".
  MSXML2::IXMLDOMNodePtr texts = back->selectSingleNode(L"//Value[2]/text()");
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->GetnodeType(), MSXML2::NODE_TEXT);
  EXPECT_EQ(W(texts->GetnodeValue()), L"NULL");
  MSXML2::IXMLDOMElementPtr machine = back->selectSingleNode(L"//Machine");
  EXPECT_EQ(W(machine->getAttribute(L"name")), L"Dozer <1> & \"A\"");
  // A query without a match gives a null pointer, whereas an element that exists but is empty
  // gives a node with empty text.
  EXPECT_FALSE(back->selectSingleNode(L"//Missing"));
  EXPECT_EQ(W(back->selectSingleNode(L"//Empty")->Gettext()), L"");
}

TEST(DomDocument, XmlTextEscapesAndUsesTheDeclarationWithoutEncoding)
{
  MSXML2::IXMLDOMDocumentPtr doc = BuildMachineFile();
  // Inside an attribute '<', '&' and the double quote are escaped but '>' stays as it is; in
  // element text, checked at the end of this test, '>' is escaped as well.
  EXPECT_EQ(W(doc->Getxml()),
            L"<?xml version=\"1.0\"?>\r\n<HalvexMachinery><Machine name=\"Dozer &lt;1> &amp; &quot;A&quot;\">"
            L"<Value>12.345000</Value><Value>NULL</Value><Value>yes</Value><Empty/></Machine></"
            L"HalvexMachinery>\r\n");
  MSXML2::IXMLDOMDocumentPtr site = NewDocument();
  site->appendChild(
      site->createProcessingInstruction(L"xml", L" version='1.0' encoding='UTF-8'  standalone='no' "));
  site->appendChild(site->createElement(L"HalvexSiteParameters"));
  // Only the encoding is left out of the declaration; standalone is kept.
  EXPECT_EQ(W(site->Getxml()), L"<?xml version=\"1.0\" standalone=\"no\"?>\r\n<HalvexSiteParameters/>\r\n");
  MSXML2::IXMLDOMElementPtr e = site->createElement(L"T");
  e->Puttext(L"a < b & c > d");
  EXPECT_EQ(W(e->Getxml()), L"<T>a &lt; b &amp; c &gt; d</T>");
}

TEST(DomDocument, LoadDropsWhitespaceOnlyTextUnlessPreserved)
{
  const wchar_t* text = L"<?xml version=\"1.0\"?>\r\n<R>\r\n    <A>  </A>\r\n    <B> x </B>\r\n</R>\r\n";
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(text), VARIANT_TRUE);
  MSXML2::IXMLDOMElementPtr root = doc->GetdocumentElement();
  // Without preservation just A and B remain under the root, because the line breaks and indents
  // around them are dropped.
  EXPECT_EQ(root->GetchildNodes()->Getlength(), 2);
  EXPECT_FALSE(doc->selectSingleNode(L"/R/A")->hasChildNodes());
  // Text with anything besides whitespace in it is kept whole, including the spaces at its ends.
  EXPECT_EQ(W(doc->selectSingleNode(L"/R/B")->Gettext()), L" x ");
  // The declaration is the first child of the document, as a processing instruction.
  MSXML2::IXMLDOMNodePtr first = doc->GetfirstChild();
  EXPECT_EQ(first->GetnodeType(), MSXML2::NODE_PROCESSING_INSTRUCTION);
  EXPECT_EQ(W(first->GetnodeName()), L"xml");

  MSXML2::IXMLDOMDocumentPtr kept = NewDocument();
  // This has to come before the load, because whitespace is dropped while the text is parsed.
  kept->PutpreserveWhiteSpace(VARIANT_TRUE);
  ASSERT_EQ(kept->loadXML(text), VARIANT_TRUE);
  // The same input now gives five children: whitespace, A, whitespace, B, whitespace.
  EXPECT_EQ(kept->GetdocumentElement()->GetchildNodes()->Getlength(), 5);
}

TEST(DomDocument, LoadsUtf8AndUtf16FilesWithAndWithoutByteOrderMark)
{
  TempDir dir;
  // The UTF-16 text is plain ASCII, while the UTF-8 one holds U+00E9 as the bytes C3 A9, which
  // would read back as two characters each if the file were taken for a single-byte encoding.
  const std::string body = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><R a=\"1\"><T>ok</T></R>";
  const std::string body8 =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R a=\"1\"><T>\xC3\xA9t\xC3\xA9</T></R>";
  struct Case {
    const char* name;
    std::string bytes;
    const wchar_t* text;
  };
  // The first flag of Utf16 chooses little endian and the second adds the byte order mark. Files
  // without a mark have to be recognised from their first bytes, and one with neither mark nor
  // declaration is read as UTF-8.
  const Case cases[] = {
      {"utf8.xml", body8, L"\u00E9t\u00E9"},
      {"utf8bom.xml", "\xEF\xBB\xBF" + body8, L"\u00E9t\u00E9"},
      {"utf8nodecl.xml", "<R a=\"1\"><T>\xC3\xA9t\xC3\xA9</T></R>", L"\u00E9t\u00E9"},
      {"utf16le.xml", Utf16(body, true, true), L"ok"},
      {"utf16be.xml", Utf16(body, false, true), L"ok"},
      {"utf16le-nobom.xml", Utf16(body, true, false), L"ok"},
      {"utf16be-nobom.xml", Utf16(body, false, false), L"ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.bytes);
    MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
    ASSERT_EQ(doc->load(dir.Wide(c.name).c_str()), VARIANT_TRUE) << W(doc->GetparseError()->Getreason());
    EXPECT_EQ(W(doc->selectSingleNode(L"/R/T")->Gettext()), c.text);
  }
}

TEST(DomDocument, SaveWritesTheEncodingTheDeclarationNames)
{
  TempDir dir;
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><R>\u00E9</R>"), VARIANT_TRUE);
  ASSERT_EQ(doc->save(dir.Wide("u16.xml").c_str()), S_OK);
  std::string bytes = dir.Read("u16.xml");
  ASSERT_GE(bytes.size(), 4u);
  // The mark FF FE is followed by '<' as a little endian unit, 3C 00. The length is passed
  // explicitly because the literal contains a zero byte, where a plain C string would end.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE<\0", 4));
  MSXML2::IXMLDOMDocumentPtr back = NewDocument();
  ASSERT_EQ(back->load(dir.Wide("u16.xml").c_str()), VARIANT_TRUE);
  EXPECT_EQ(W(back->GetdocumentElement()->Gettext()), L"\u00E9");

  MSXML2::IXMLDOMDocumentPtr plain = NewDocument();
  ASSERT_EQ(plain->loadXML(L"<R>\u00E9</R>"), VARIANT_TRUE);
  ASSERT_EQ(plain->save(dir.Wide("plain.xml").c_str()), S_OK);
  // Without a declaration the file is written as UTF-8, with no byte order mark and no declaration
  // added, and ends in a line break.
  EXPECT_EQ(dir.Read("plain.xml"), "<R>\xC3\xA9</R>\r\n");
}

// A machine file whose name, value or note holds a character that XML cannot carry (a control
// character pasted with a name, U+FFFE) still loads after a save: that character reads back as
// U+FFFD and everything around it as it was.
TEST(DomDocument, ACharacterXmlCannotCarryIsSavedAsAReplacementSoTheFileLoadsAgain)
{
  struct Case {
    const char* where;
    const wchar_t* text;
  };
  // The space after each escape matters: a hex escape takes in every hex digit that follows, so
  // without it the 7 would become part of the character's number.
  const Case cases[] = {
      {"text", L"Dozer\x01 7"},
      {"attribute", L"Dozer\x0B 7"},
      {"cdata", L"Dozer\x1B 7"},
      {"comment", L"Dozer\xFFFE 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TempDir dir;
    MSXML2::IXMLDOMDocumentPtr doc = BuildMachineFile();
    MSXML2::IXMLDOMElementPtr machine = doc->selectSingleNode(L"//Machine");
    MSXML2::IXMLDOMElementPtr note = doc->createElement(L"Note");
    machine->appendChild(note);
    // Held as a std::string so that the comparisons below look at the characters and not at the
    // pointers.
    const std::string where = c.where;
    if (where == "text")
      note->Puttext(c.text);
    else if (where == "attribute")
      note->setAttribute(L"by", c.text);
    else if (where == "cdata")
      note->appendChild(doc->createCDATASection(c.text));
    else
      note->appendChild(doc->createComment(c.text));
    ASSERT_EQ(doc->save(dir.Wide("m.xml").c_str()), S_OK);

    MSXML2::IXMLDOMDocumentPtr back = NewDocument();
    ASSERT_EQ(back->load(dir.Wide("m.xml").c_str()), VARIANT_TRUE) << W(back->GetparseError()->Getreason());
    MSXML2::IXMLDOMElementPtr read = back->selectSingleNode(L"//Machine/Note");
    ASSERT_TRUE(read);
    // Each kind of content is read where it lives. The comment needs its own node's value, because
    // an element's text leaves comments out.
    const std::wstring value = where == "attribute" ? W(read->getAttribute(L"by"))
                               : where == "comment" ? W(read->GetfirstChild()->GetnodeValue())
                                                    : W(read->Gettext());
    EXPECT_EQ(value, L"Dozer\xFFFD 7");
    MSXML2::IXMLDOMElementPtr readMachine = back->selectSingleNode(L"//Machine");
    EXPECT_EQ(W(readMachine->getAttribute(L"name")), L"Dozer <1> & \"A\"");
  }
}

// The end marker of a CDATA section inside its text does not end the section early when saved:
// the file loads, with the element's text as it was.
TEST(DomDocument, ACDataSectionHoldingItsEndMarkerSavesAFileThatLoadsTheSameText)
{
  // The marker stands in the middle, makes up the whole text, and comes twice with a further "]]"
  // at the end, which runs straight into the section's own closing marker.
  for (const wchar_t* text : {L"a ]]> b", L"]]>", L"x]]>]]]>y]]"}) {
    SCOPED_TRACE(testing::Message() << std::string(text, text + std::wcslen(text)));
    TempDir dir;
    MSXML2::IXMLDOMDocumentPtr doc = BuildMachineFile();
    MSXML2::IXMLDOMElementPtr note = doc->createElement(L"Note");
    doc->selectSingleNode(L"//Machine")->appendChild(note);
    note->appendChild(doc->createCDATASection(text));
    ASSERT_EQ(doc->save(dir.Wide("m.xml").c_str()), S_OK);

    MSXML2::IXMLDOMDocumentPtr back = NewDocument();
    ASSERT_EQ(back->load(dir.Wide("m.xml").c_str()), VARIANT_TRUE) << W(back->GetparseError()->Getreason());
    // The text of the element joins all its content, so the comparison holds however many sections
    // the saved file uses to carry it.
    EXPECT_EQ(W(back->selectSingleNode(L"//Machine/Note")->Gettext()), text);
    // The records beside the note are still there, so the section neither ended early nor
    // swallowed its neighbours.
    EXPECT_EQ(back->selectNodes(L"//Machine/Value")->Getlength(), 3);
  }
}

// A comment may not hold "--" nor end in "-": such a text, given when the comment is made or set
// later, is saved with a space after each hyphen that another follows and after a last one, so
// the file loads again and the rest of the document with it.
TEST(DomDocument, ACommentHoldingDoubleHyphensSavesAFileThatLoadsAgain)
{
  struct Case {
    const wchar_t* text;
    bool setLater;
    const wchar_t* readBack;
  };
  // In "---" the first two hyphens are each followed by another and the third is last, so all
  // three get a space: "- - - ". Single hyphens inside the text are left alone.
  const Case cases[] = {
      {L"a--b", false, L"a- -b"},    {L"ends-", false, L"ends- "},
      {L"---", false, L"- - - "},    {L"-", true, L"- "},
      {L"x -- y", true, L"x - - y"}, {L"-lead - single", false, L"-lead - single"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
    TempDir dir;
    MSXML2::IXMLDOMDocumentPtr doc = BuildMachineFile();
    MSXML2::IXMLDOMElementPtr machine = doc->selectSingleNode(L"//Machine");
    // With setLater the comment starts empty and gets its text through Putdata, so both ways of
    // giving the text are covered.
    MSXML2::IXMLDOMCommentPtr comment = doc->createComment(c.setLater ? L"" : c.text);
    if (c.setLater)
      comment->Putdata(c.text);
    // The comment goes ahead of the three Value records, so one that ended in the wrong place
    // would spoil what follows it. The reference node is passed as a raw interface pointer, which
    // converts to the variant that insertBefore takes.
    machine->insertBefore(comment, machine->GetfirstChild().GetInterfacePtr());
    ASSERT_EQ(doc->save(dir.Wide("m.xml").c_str()), S_OK);

    MSXML2::IXMLDOMDocumentPtr back = NewDocument();
    ASSERT_EQ(back->load(dir.Wide("m.xml").c_str()), VARIANT_TRUE) << W(back->GetparseError()->Getreason());
    MSXML2::IXMLDOMNodePtr read = back->selectSingleNode(L"//Machine/comment()");
    ASSERT_TRUE(read);
    EXPECT_EQ(W(read->GetnodeValue()), c.readBack);
    EXPECT_EQ(back->selectNodes(L"//Machine/Value")->Getlength(), 3);
    // The text the document itself holds is left as it was given.
    EXPECT_EQ(W(comment->Getdata()), c.text);
  }
}

// The data of a processing instruction may not hold "?>", which would end it early: such data,
// given when the instruction is made or set later, is saved with a space between the '?' and
// the '>', so the file loads again and the rest of the document with it.
TEST(DomDocument, AProcessingInstructionHoldingItsEndMarkerSavesAFileThatLoadsAgain)
{
  struct Case {
    const wchar_t* data;
    bool setLater;
    const wchar_t* readBack;
  };
  const Case cases[] = {
      {L"a?>b", false, L"a? >b"},
      {L"?>", false, L"? >"},
      {L"x ?> y ?>", true, L"x ? > y ? >"},
      {L"?\?>>", true, L"?? >>"},
      {L"ends? > ok", false, L"ends? > ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.data, c.data + std::wcslen(c.data)));
    TempDir dir;
    MSXML2::IXMLDOMDocumentPtr doc = BuildMachineFile();
    MSXML2::IXMLDOMElementPtr machine = doc->selectSingleNode(L"//Machine");
    MSXML2::IXMLDOMProcessingInstructionPtr pi =
        doc->createProcessingInstruction(L"halvex-note", c.setLater ? L"" : c.data);
    if (c.setLater)
      pi->Putdata(c.data);
    machine->insertBefore(pi, machine->GetfirstChild().GetInterfacePtr());
    ASSERT_EQ(doc->save(dir.Wide("m.xml").c_str()), S_OK);

    MSXML2::IXMLDOMDocumentPtr back = NewDocument();
    ASSERT_EQ(back->load(dir.Wide("m.xml").c_str()), VARIANT_TRUE) << W(back->GetparseError()->Getreason());
    // The search is below Machine, so it finds the note and not the XML declaration, which is a
    // processing instruction of the document itself.
    MSXML2::IXMLDOMNodePtr read = back->selectSingleNode(L"//Machine/processing-instruction()");
    ASSERT_TRUE(read);
    EXPECT_EQ(W(read->GetnodeName()), L"halvex-note");
    EXPECT_EQ(W(read->GetnodeValue()), c.readBack);
    EXPECT_EQ(back->selectNodes(L"//Machine/Value")->Getlength(), 3);
    // The data the document itself holds is left as it was given.
    EXPECT_EQ(W(pi->Getdata()), c.data);
  }
}

TEST(DomDocument, MalformedXmlGivesAParseErrorWithItsLine)
{
  struct Case {
    const wchar_t* xml;
    LONG line;
  };
  const Case cases[] = {
      {L"<R>\n<A>\n</B>\n</R>", 3}, {L"<R>\n\n\n<A x='1' x='2'/></R>", 4}, {L"<R><A></A>", 1}, {L"", 1},
      {L"<R>&undefined;</R>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line);
    MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
    // Malformed text is reported by the return value, with the details in the parse error object;
    // no exception is expected.
    EXPECT_EQ(doc->loadXML(c.xml), VARIANT_FALSE);
    MSXML2::IXMLDOMParseErrorPtr error = doc->GetparseError();
    EXPECT_NE(error->GeterrorCode(), 0);
    EXPECT_EQ(error->Getline(), c.line);
    EXPECT_NE(W(error->Getreason()), L"");
    // A failed load leaves no partial tree behind.
    EXPECT_FALSE(doc->GetdocumentElement());
  }
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<R>\n  <A>\n  </B>\n</R>"), VARIANT_FALSE);
  // The quoted source is the whole offending line with its indent but without its line break.
  EXPECT_EQ(W(doc->GetparseError()->GetsrcText()), L"  </B>");
  ASSERT_EQ(doc->loadXML(L"<R/>"), VARIANT_TRUE);
  // The same document is used again on purpose: a load that succeeds clears the error of the one
  // before.
  EXPECT_EQ(doc->GetparseError()->GeterrorCode(), 0);
}

TEST(DomDocument, ParseErrorOfAUtf16FileQuotesTheLineAsText)
{
  // The line in error holds a surrogate pair, which the quoted source line keeps as one character.
  auto units = [](const std::u16string& text, bool little) {
    // The byte order mark comes first, then each unit as two bytes in the chosen order: '<' is 3C
    // 00 in little endian and 00 3C in big endian.
    std::string out = little ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
    for (char16_t u : text) {
      out.push_back(static_cast<char>(little ? u & 0xFF : u >> 8));
      out.push_back(static_cast<char>(little ? u >> 8 : u & 0xFF));
    }
    return out;
  };
  // A stray surrogate is quoted as U+FFFD and the character after it is kept.
  struct Case {
    std::u16string body;
    const wchar_t* line;
  };
  const Case cases[] = {
      {u"<R>\n<A>\xD83D\xDE00</B>\n</R>", L"<A>\U0001F600</B>"},
      {u"<R>\n<A>\xD83Dx</B>\n</R>", L"<A>\uFFFDx</B>"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (bool little : {true, false}) {
      SCOPED_TRACE(testing::Message() << (little ? "little endian " : "big endian ") << W(c.line));
      dir.Write("bad.xml", units(c.body, little));
      MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
      ASSERT_EQ(doc->load(dir.Wide("bad.xml").c_str()), VARIANT_FALSE);
      EXPECT_EQ(doc->GetparseError()->Getline(), 2);
      EXPECT_EQ(W(doc->GetparseError()->GetsrcText()), c.line);
    }
  }
}

TEST(DomDocument, MissingFileFailsToLoadWithoutThrowing)
{
  TempDir dir;
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  EXPECT_EQ(doc->load(dir.Wide("absent.xml").c_str()), VARIANT_FALSE);
  EXPECT_NE(doc->GetparseError()->GeterrorCode(), 0);
  // A web address fails in the same quiet way as an absent file. The .invalid domain is reserved
  // and never resolves.
  EXPECT_EQ(doc->load(L"http://example.invalid/x.xml"), VARIANT_FALSE);
}

TEST(DomDocument, XmlSpacePreserveKeepsWhitespaceText)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  // The attribute works on A alone: its two spaces stay, while the same two in B are dropped under
  // the default setting.
  ASSERT_EQ(doc->loadXML(L"<R><A xml:space='preserve'>  </A><B>  </B></R>"), VARIANT_TRUE);
  EXPECT_EQ(W(doc->selectSingleNode(L"/R/A")->Gettext()), L"  ");
  EXPECT_FALSE(doc->selectSingleNode(L"/R/B")->hasChildNodes());
}

// A save cut short (here, by a limit on file sizes that stops the write after 4 KiB) leaves the
// file as the last save made it, and no partial temporary beside it.
TEST(DomDocument, ASaveCutShortLeavesTheEarlierFileWhole)
{
  TempDir dir;
  MSXML2::IXMLDOMDocumentPtr doc = BuildMachineFile();
  ASSERT_EQ(doc->save(dir.Wide("m.xml").c_str()), S_OK);
  // These bytes are the reference for the end of the test; the document in memory goes on to
  // change, but the file must not.
  const std::string earlier = dir.Read("m.xml");
  MSXML2::IXMLDOMElementPtr root = doc->selectSingleNode(L"/HalvexMachinery");
  // Each <Sensor/> takes 9 bytes, so a thousand of them add about 9000, well past the 4096 allowed
  // below.
  for (int i = 0; i < 1000; ++i)
    root->appendChild(doc->createElement(L"Sensor"));
  // Starting from S_OK means that a save which does not throw fails the check on the error code.
  HRESULT failure = S_OK;
  {
    // The inner block keeps the limit's lifetime to the save, so it is gone before the checks run.
    testsupport::FileSizeLimit limit(4096);
    try {
      doc->save(dir.Wide("m.xml").c_str());
    } catch (const _com_error& e) {
      // A failed save arrives as a _com_error, and its code is kept so that it can be checked
      // outside the block.
      failure = e.Error();
    }
  }
  EXPECT_EQ(failure, STG_E_WRITEFAULT);
  EXPECT_EQ(dir.Read("m.xml"), earlier);
  // The single entry is m.xml itself; a leftover temporary would make it two.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir / ""), std::filesystem::directory_iterator()), 1);
}
