/*
 * Feeds documents with entities, DTDs and sheer bulk to the XML document class and checks what is
 * expanded, what is refused and what stays out of the result. Tests take a fresh synchronous
 * document from NewDocument, so the result of a load and its parse error can be read as soon as
 * the call returns. Successful loads are judged by the text, attributes or child count of the
 * root, refused ones by the parse error.
 */
#include "XmlTestSupport.h"

#include <gtest/gtest.h>

using namespace xmltest;

namespace {

// Each level refers ten times to the one before: lol2 holds 10 copies of lol, lol3 100, and lol9
// 10^8, which is 300 million characters from a source of about a kilobyte.
const char* const kBillionLaughs =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE lolz [\n"
    " <!ENTITY lol \"lol\">\n"
    " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
    " <!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n"
    " <!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">\n"
    " <!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">\n"
    " <!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">\n"
    " <!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">\n"
    " <!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">\n"
    " <!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">\n"
    "]>\n"
    "<lolz>&lol9;</lolz>\n";

} // namespace

TEST(XmlSecurity, EntityExpansionBombIsRefusedAsAParseError)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  EXPECT_EQ(doc->loadXML(kBillionLaughs), VARIANT_FALSE);
  EXPECT_NE(doc->GetparseError()->GeterrorCode(), 0);
  // A refused load must leave no partial tree, so the root pointer is null.
  EXPECT_FALSE(doc->GetdocumentElement());
}

TEST(XmlSecurity, LargeDocumentsWithoutEntitiesAreNotCountedAgainstTheExpansionBudget)
{
  std::wstring xml = L"<log>";
  // Each pass adds 62 characters, about 2.48 million in total, so a limit on plain size rather
  // than on expansion would fail here.
  for (int k = 0; k < 40000; ++k)
    xml += L"<m a='attribute text'>a message of some length in the log</m>\n";
  xml += L"</log>";
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(xml.c_str()), VARIANT_TRUE) << W(doc->GetparseError()->Getreason());
  // The line break after each m element makes no node of its own; if it did, the count would be
  // 80000.
  EXPECT_EQ(doc->GetdocumentElement()->GetchildNodes()->Getlength(), 40000);
}

TEST(XmlSecurity, SmallInternalEntitiesAreExpanded)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  // The &amp; inside the entity's value stays a reference until &co; is expanded, and only then
  // becomes a plain ampersand, in content and attribute alike.
  ASSERT_EQ(doc->loadXML(L"<!DOCTYPE r [<!ENTITY co \"Halvex &amp; Co\">]><r a='&co;'>by &co;.</r>"),
            VARIANT_TRUE)
      << W(doc->GetparseError()->Getreason());
  MSXML2::IXMLDOMElementPtr r = doc->GetdocumentElement();
  EXPECT_EQ(W(r->Gettext()), L"by Halvex & Co.");
  // The expansion joins the text around it in a single node instead of splitting it into three.
  EXPECT_EQ(r->GetchildNodes()->Getlength(), 1);
  EXPECT_EQ(W(r->getAttribute(L"a")), L"Halvex & Co");
}

TEST(XmlSecurity, EntitiesNestedInEntitiesAreExpandedWhereTheyStand)
{
  // An entity whose text refers to another that holds markup or a reference of its own.
  struct Case {
    const wchar_t* xml;
    const wchar_t* text;      // of the root element
    const wchar_t* attribute; // its attribute "v", null for none
  };
  // In the last case b gives 1 and 2 inside its own markup, then the second use of a gives another
  // 1, hence 121. The attribute case uses an entity without markup, because XML forbids a < that
  // reaches an attribute value through an entity.
  const Case cases[] = {
      {L"<!DOCTYPE r [<!ENTITY a \"<b>x</b>\"><!ENTITY c \"&a;y\">]><r>&c;</r>", L"xy", nullptr},
      {L"<!DOCTYPE r [<!ENTITY a \"p&amp;q\"><!ENTITY c \"&a;!\">]><r>&c;</r>", L"p&q!", nullptr},
      {L"<!DOCTYPE r [<!ENTITY a \"p&amp;q\"><!ENTITY c \"&a;!\">]><r v=\"&c;\"/>", L"", L"p&q!"},
      {L"<!DOCTYPE r [<!ENTITY a \"<i>1</i>\"><!ENTITY b \"<b>&a;2</b>\"><!ENTITY c \"&b;&a;\">]><r>&c;</r>",
       L"121", nullptr},
  };
  for (const Case& c : cases) {
    MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
    ASSERT_EQ(doc->loadXML(c.xml), VARIANT_TRUE) << W(c.xml) << ": " << W(doc->GetparseError()->Getreason());
    MSXML2::IXMLDOMElementPtr r = doc->GetdocumentElement();
    EXPECT_EQ(W(r->Gettext()), c.text) << W(c.xml);
    if (c.attribute) {
      EXPECT_EQ(W(r->getAttribute(L"v")), c.attribute) << W(c.xml);
    }
  }
}

TEST(XmlSecurity, ExternalEntityFileIsNeverRead)
{
  TempDir dir;
  dir.Write("secret.txt", "TOP-SECRET-CONTENT");
  std::string uri = "file://" + (dir / "secret.txt").string();
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY ext SYSTEM \"" + uri + "\">]>\n<r>&ext;</r>";
  dir.Write("doc.xml", xml);
  for (bool fromFile : {true, false}) {
    MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
    // Externals are switched on explicitly, so the check does not depend on that setting being
    // off.
    doc->PutresolveExternals(VARIANT_TRUE);
    VARIANT_BOOL ok = fromFile ? doc->load(dir.Wide("doc.xml").c_str()) : doc->loadXML(xml.c_str());
    // The load may succeed or fail; the file's content must appear neither in the serialized
    // document nor in the source text the error quotes.
    std::wstring everything = ok ? W(doc->Getxml()) : W(doc->GetparseError()->GetsrcText());
    EXPECT_EQ(everything.find(L"TOP-SECRET"), std::wstring::npos);
  }
}

TEST(XmlSecurity, ExternalDtdIsNotLoaded)
{
  TempDir dir;
  dir.Write("evil.dtd", "<!ENTITY leak \"LEAKED-FROM-DTD\">");
  std::string xml = "<!DOCTYPE r SYSTEM \"" + (dir / "evil.dtd").string() + "\"><r>&leak;</r>";
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  VARIANT_BOOL ok = doc->loadXML(xml.c_str());
  // A refused load also passes; only an accepted document is searched for the DTD's entity text.
  if (ok) {
    EXPECT_EQ(W(doc->Getxml()).find(L"LEAKED"), std::wstring::npos);
  }
}

TEST(XmlSecurity, DocumentClassOfVersion6RefusesADtdUnlessAllowed)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument(L"Msxml2.DOMDocument.6.0");
  EXPECT_EQ(doc->loadXML(L"<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r>&e;</r>"), VARIANT_FALSE);
  EXPECT_EQ(doc->GetparseError()->Getline(), 1);
  // The property is changed on the same document that just failed, which must stay usable for the
  // second load.
  doc->setProperty(L"ProhibitDTD", false);
  EXPECT_EQ(doc->loadXML(L"<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r>&e;</r>"), VARIANT_TRUE);
  EXPECT_EQ(W(doc->GetdocumentElement()->Gettext()), L"x");
}
