/*
 * Checks the MSXML2 SAX reader by the events it delivers for strings and files. Recorder turns
 * callbacks into lines of text in order of arrival, so a whole parse can be compared with a list,
 * and it can serve as content handler and error handler at once. Handlers are set before a parse
 * and have to outlive it. The raw_ methods return the HRESULT, while parse and parseURL throw
 * _com_error on failure, so tests of a particular failure code mostly use the raw form.
 */
#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace xmltest;

namespace {

// The reader passes text as pointer and length, so the length decides where the string ends, not a
// terminator.
std::wstring Str(const wchar_t* s, int n)
{
  return std::wstring(s, static_cast<std::size_t>(n));
}

// Records every event as one line; not reference counted (owned by the test), as the system's
// own handlers are.
class Recorder : public MSXML2::ISAXContentHandler, public MSXML2::ISAXErrorHandler {
public:
  std::vector<std::wstring> events;
  // Set by raw_putDocumentLocator and used unchecked in raw_startElement, so the reader has to
  // supply it before the first element.
  MSXML2::ISAXLocator* locator = nullptr;
  // Local name of the element at which raw_startElement reports failure.
  std::wstring failOn;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The constant count means that releasing never deletes the object; its lifetime is that of the
  // test's variable.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT raw_putDocumentLocator(MSXML2::ISAXLocator* l) override
  {
    locator = l;
    return S_OK;
  }
  HRESULT raw_startDocument() override { return Add(L"startDocument"); }
  HRESULT raw_endDocument() override { return Add(L"endDocument"); }
  HRESULT raw_startPrefixMapping(const wchar_t* p, int pn, const wchar_t* u, int un) override
  {
    return Add(L"prefix " + Str(p, pn) + L"=" + Str(u, un));
  }
  HRESULT raw_endPrefixMapping(const wchar_t* p, int pn) override { return Add(L"endPrefix " + Str(p, pn)); }
  HRESULT raw_startElement(const wchar_t* uri, int un, const wchar_t* local, int ln, const wchar_t* qname,
                           int qn, MSXML2::ISAXAttributes* attributes) override
  {
    // Builds "start {uri}local qname", then name=value for each attribute, then the line, as in
    // "start {}P P a=x @1".
    std::wstring e = L"start {" + Str(uri, un) + L"}" + Str(local, ln) + L" " + Str(qname, qn);
    for (int i = 0; i < attributes->getLength(); ++i) {
      const wchar_t *name, *value;
      int nameLength, valueLength;
      attributes->getLocalName(i, &name, &nameLength);
      attributes->getValue(i, &value, &valueLength);
      e += L" " + Str(name, nameLength) + L"=" + Str(value, valueLength);
    }
    e += L" @" + std::to_wstring(locator->getLineNumber());
    // Tested before recording, so the element that stops the parse leaves no event.
    if (Str(local, ln) == failOn)
      return E_FAIL;
    return Add(e);
  }
  HRESULT raw_endElement(const wchar_t*, int, const wchar_t* local, int ln, const wchar_t*, int) override
  {
    return Add(L"end " + Str(local, ln));
  }
  HRESULT raw_characters(const wchar_t* chars, int n) override
  {
    // Joins consecutive pieces, so the recorded events do not depend on where the reader splits
    // the text.
    if (!events.empty() && events.back().rfind(L"text ", 0) == 0)
      events.back() += Str(chars, n); // text may arrive in pieces
    else
      Add(L"text " + Str(chars, n));
    return S_OK;
  }
  HRESULT raw_ignorableWhitespace(const wchar_t*, int) override { return S_OK; }
  HRESULT raw_processingInstruction(const wchar_t* t, int tn, const wchar_t* d, int dn) override
  {
    return Add(L"pi " + Str(t, tn) + L" " + Str(d, dn));
  }
  HRESULT raw_skippedEntity(const wchar_t* name, int n) override { return Add(L"skipped " + Str(name, n)); }

  HRESULT raw_error(MSXML2::ISAXLocator* l, const wchar_t*, HRESULT) override
  {
    // Takes the line from the locator passed in, so it also works if no content handler was set.
    return Add(L"error @" + std::to_wstring(l->getLineNumber()));
  }
  HRESULT raw_fatalError(MSXML2::ISAXLocator* l, const wchar_t*, HRESULT) override
  {
    return Add(L"fatal @" + std::to_wstring(l->getLineNumber()));
  }
  HRESULT raw_ignorableWarning(MSXML2::ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }

private:
  // Returning S_OK lets a callback record its event and tell the reader to go on in one
  // expression.
  HRESULT Add(const std::wstring& e)
  {
    events.push_back(e);
    return S_OK;
  }
};

// A document whose one reference, written between `before` and `after`, would expand to 4 GB.
std::string EntityBomb(const std::string& before, const std::string& after)
{
  // The innermost entity has 40 characters and each of the eight levels repeats the one below ten
  // times: 40 times 10 to the 8th is 4,000,000,000 characters, from declarations of less than a
  // kilobyte.
  std::string bomb = "<!DOCTYPE b [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  std::string prev = "a";
  for (int i = 1; i <= 8; ++i) {
    std::string name = "e" + std::to_string(i);
    bomb += "<!ENTITY " + name + " \"";
    for (int k = 0; k < 10; ++k)
      bomb += "&" + prev + ";";
    bomb += "\">";
    prev = name;
  }
  return bomb + "]>" + before + "&" + prev + ";" + after;
}

MSXML2::ISAXXMLReaderPtr NewReader()
{
  MSXML2::ISAXXMLReaderPtr reader;
  // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(reader.CreateInstance(__uuidof(MSXML2::SAXXMLReader)), S_OK);
  return reader;
}

} // namespace

TEST(SaxReader, DeliversTheEventSequenceOfAFile)
{
  TempDir dir;
  dir.Write("land.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
                        "<Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\"/></Units>\n"
                        "<?app data?>\n"
                        "<PntList3D>1.5 2 &amp; 3</PntList3D>\n"
                        "</LandXML>\n");
  MSXML2::ISAXXMLReaderPtr reader = NewReader();
  Recorder recorder;
  reader->putContentHandler(&recorder);
  ASSERT_EQ(reader->parseURL(dir.Wide("land.xml").c_str()), S_OK);
  const std::wstring ns = L"http://www.landxml.org/schema/LandXML-1.2";
  std::vector<std::wstring> expected = {
      L"startDocument",
      L"prefix =" + ns,
      L"start {" + ns + L"}LandXML LandXML version=1.2 @2",
      L"text \n",
      L"start {" + ns + L"}Units Units @3",
      L"start {" + ns + L"}Metric Metric linearUnit=meter areaUnit=squareMeter @3",
      L"end Metric",
      L"end Units",
      L"text \n",
      L"pi app data",
      L"text \n",
      L"start {" + ns + L"}PntList3D PntList3D @5",
      L"text 1.5 2 & 3",
      L"end PntList3D",
      L"text \n",
      L"end LandXML",
      L"endPrefix ",
      L"endDocument",
  };
  EXPECT_EQ(recorder.events, expected);
}

TEST(SaxReader, AttributesAreFoundByName)
{
  struct Attrs : Recorder {
    std::wstring found;
    HRESULT raw_startElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*, int,
                             MSXML2::ISAXAttributes* a) override
    {
      const wchar_t* v;
      int n;
      // 8 is the length of "staStart"; names go in with their length just as they come out.
      if (SUCCEEDED(a->raw_getValueFromQName(L"staStart", 8, &v, &n)))
        found += Str(v, n);
      // Attributes are numbered from 0 in document order, so name gives 0, and the result reads
      // "0.0|0".
      found += L"|" + std::to_wstring(a->getIndexFromQName(L"name", 4));
      EXPECT_THROW(a->getIndexFromQName(L"absent", 6), _com_error);
      return S_OK;
    }
  } attrs;
  MSXML2::ISAXXMLReaderPtr reader = NewReader();
  reader->putContentHandler(&attrs);
  ASSERT_EQ(reader->parse(L"<Alignment name=\"A &lt;1&gt;\" staStart=\"0.0\"/>"), S_OK);
  EXPECT_EQ(attrs.found, L"0.0|0");
}

TEST(SaxReader, MalformedDocumentReportsTheErrorLineAndFails)
{
  MSXML2::ISAXXMLReaderPtr reader = NewReader();
  Recorder recorder;
  reader->putContentHandler(&recorder);
  reader->putErrorHandler(&recorder);
  try {
    // The wrong end tag stands on the third line, which is the line the fatal error has to report.
    reader->parse(L"<A>\n<B>\n</C>\n</A>");
    FAIL() << "no error";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), MSXML2::XML_E_PARSEERROR);
  }
  ASSERT_FALSE(recorder.events.empty());
  // The fatal error is the last event, so no endDocument follows it.
  EXPECT_EQ(recorder.events.back(), L"fatal @3");
}

TEST(SaxReader, HandlerFailureStopsTheParseWithItsResult)
{
  MSXML2::ISAXXMLReaderPtr reader = NewReader();
  Recorder recorder;
  recorder.failOn = L"qu";
  reader->putContentHandler(&recorder);
  // The raw form shows that the handler's own code comes back unchanged, not replaced by a parse
  // error.
  EXPECT_EQ(reader->raw_parse(_variant_t(L"<r><a/><qu/><b/></r>")), E_FAIL);
  // The element qu is not recorded, and neither b nor the end of r is delivered after it.
  EXPECT_EQ(recorder.events.back(), L"end a");
}

TEST(SaxReader, EntityBombAndExternalEntitiesAreRefused)
{
  TempDir dir;
  dir.Write("secret.txt", "TOP-SECRET-CONTENT");
  std::string external =
      "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file://" + (dir / "secret.txt").string() + "\">]><r>&ext;</r>";
  MSXML2::ISAXXMLReaderPtr reader = NewReader();
  Recorder recorder;
  reader->putContentHandler(&recorder);
  reader->putErrorHandler(&recorder);
  // The result is ignored on purpose: the parse may fail or skip the entity, as long as the file's
  // text is in no event.
  reader->raw_parse(_variant_t(external.c_str()));
  for (const std::wstring& e : recorder.events)
    EXPECT_EQ(e.find(L"TOP-SECRET"), std::wstring::npos) << std::string(e.begin(), e.end());

  const std::string bomb = EntityBomb("<b>", "</b>");
  // A fresh recorder keeps the events of the first parse out of the size measured below.
  Recorder bombed;
  reader->putContentHandler(&bombed);
  reader->putErrorHandler(&bombed);
  // Failure codes are negative HRESULTs, and any of them will do here.
  EXPECT_LT(reader->raw_parse(_variant_t(bomb.c_str())), 0);
  std::size_t delivered = 0;
  for (const std::wstring& e : bombed.events)
    delivered += e.size();
  // The limit is 8 times 1,048,576, or 8,388,608 characters over all events.
  EXPECT_LT(delivered, std::size_t{8} << 20); // far below the 4 GB the bomb would expand to
}

TEST(SaxReader, InternalEntitiesInAttributeValuesAreExpanded)
{
  MSXML2::ISAXXMLReaderPtr reader = NewReader();
  Recorder recorder;
  reader->putContentHandler(&recorder);
  // The value of b needs two steps, in and then co. In c, the ampersand made from &amp; starts no
  // new reference, so &co; stays as text, and &#38;#38; likewise becomes &#38; and goes no
  // further.
  ASSERT_EQ(reader->parse(L"<!DOCTYPE r [<!ENTITY co \"Halvex &amp; Co\"><!ENTITY in \"&co; Ltd\">]>"
                          L"<r a=\"by &co;.\" b=\"&in;\" c=\"&amp;co; &#38;#38;\"/>"),
            S_OK);
  ASSERT_GE(recorder.events.size(), 2u);
  // Index 1, because startDocument comes first.
  EXPECT_EQ(recorder.events[1], L"start {}r r a=by Halvex & Co. b=Halvex & Co Ltd c=&co; &#38; @1");

  // The expansion budget holds for attribute values as well.
  const std::string bomb = EntityBomb("<b v=\"", "\"/>");
  Recorder bombed;
  reader->putContentHandler(&bombed);
  EXPECT_LT(reader->raw_parse(_variant_t(bomb.c_str())), 0);
  // An expanded attribute value would arrive within a single event, so the limit of 2,097,152
  // characters applies to each one.
  for (const std::wstring& e : bombed.events)
    EXPECT_LT(e.size(), std::size_t{2} << 20);
}

TEST(SaxReader, ReadsUtf16FilesAndRefusesNetworkUrls)
{
  TempDir dir;
  // Both settings of the flag passed to Utf16 have to give the same events.
  for (bool little : {true, false}) {
    dir.Write("u16.xml",
              Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><P a=\"x\">12 34</P>", little, true));
    MSXML2::ISAXXMLReaderPtr reader = NewReader();
    Recorder recorder;
    reader->putContentHandler(&recorder);
    ASSERT_EQ(reader->parseURL(dir.Wide("u16.xml").c_str()), S_OK);
    std::vector<std::wstring> expected = {L"startDocument", L"start {}P P a=x @1", L"text 12 34", L"end P",
                                          L"endDocument"};
    EXPECT_EQ(recorder.events, expected);
  }
  MSXML2::ISAXXMLReaderPtr reader = NewReader();
  // A network address is refused with a specific code, whereas a missing local file only has to
  // fail.
  EXPECT_EQ(reader->raw_parseURL(L"http://example.invalid/land.xml"), E_ACCESSDENIED);
  EXPECT_LT(reader->raw_parseURL(dir.Wide("missing.xml").c_str()), 0);
}

TEST(SaxReader, LargeFilesStreamWithTheSameEventsLinesAndErrors)
{
  // About 0.8 MB: many chunks of the file reader, with text and a name across chunk boundaries.
  std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Surface name=\"Stra\xc3\x9f" "e\">\r\n";
  for (int i = 0; i < 20000; ++i)
    doc += "<P id=\"" + std::to_string(i) + "\">1000.125 2000.25 " + std::to_string(i) + ".5</P>\r\n";
  std::string good = doc + "<Last/>\r\n</Surface>\r\n";
  TempDir dir;
  dir.Write("big.xml", good);
  MSXML2::ISAXXMLReaderPtr reader = NewReader();
  Recorder fromFile, fromText;
  reader->putContentHandler(&fromFile);
  ASSERT_EQ(reader->parseURL(dir.Wide("big.xml").c_str()), S_OK);
  reader->putContentHandler(&fromText);
  // Each byte is widened to one character, so the two-byte letter in the Surface name differs from
  // the file's. That event is therefore checked for the file alone, and the comparison below
  // starts at index 2.
  ASSERT_EQ(reader->parse(_variant_t(std::wstring(good.begin(), good.end()).c_str())), S_OK);
  ASSERT_EQ(fromFile.events.size(), fromText.events.size());
  EXPECT_EQ(fromFile.events[1], L"start {}Surface Surface name=Stra\u00dfe @2");
  // Counting back from the end: endDocument, end Surface, a line break, end Last, and then the
  // start of Last as the fifth.
  EXPECT_EQ(fromFile.events[fromFile.events.size() - 5], L"start {}Last Last @20003");
  for (std::size_t i = 2; i < fromFile.events.size(); ++i)
    ASSERT_EQ(fromFile.events[i], fromText.events[i]) << i;

  dir.Write("bad.xml", doc + "<P></Q>\r\n</Surface>\r\n");
  Recorder broken;
  reader->putContentHandler(&broken);
  reader->putErrorHandler(&broken);
  EXPECT_EQ(reader->raw_parseURL(dir.Wide("bad.xml").c_str()), MSXML2::XML_E_PARSEERROR);
  EXPECT_EQ(broken.events.back(), L"fatal @20003");
}
