/*
 * Drives the stream writer through nested StartElement, Attribute, Text and EndElement calls and
 * compares the exact bytes it produced. Attributes are written before any text or child of their
 * element, and each start is matched by an end. The last test also checks the character
 * replacement function by itself and then through the writer.
 */
#include "platform/xml/XmlStreamWriter.h"

#include <gtest/gtest.h>

using platform::xml::XmlStreamWriter;

TEST(XmlStreamWriter, IndentsNestedElementsWithTabsAndEndsLinesAsAsked)
{
  XmlStreamWriter w;
  w.StartElement("Log");
  w.Attribute("Status", "Open");
  w.StartElement("Version");
  w.Attribute("Id", "");
  w.EndElement();
  w.StartElement("Chat");
  w.StartElement("Message");
  // Text keeps its element on one line, and its own line feed stays as it is, although the writer
  // ends its lines with CR LF.
  w.Text("two\nlines & <more>");
  w.EndElement();
  w.StartElement("Empty");
  w.EndElement();
  w.EndElement();
  w.EndElement();
  EXPECT_EQ(w.Bytes(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<Log Status=\"Open\">\r\n"
                       "\t<Version Id=\"\"/>\r\n"
                       "\t<Chat>\r\n"
                       "\t\t<Message>two\nlines &amp; &lt;more&gt;</Message>\r\n"
                       "\t\t<Empty/>\r\n"
                       "\t</Chat>\r\n"
                       "</Log>\r\n");
  EXPECT_EQ(w.Depth(), 0u);
}

TEST(XmlStreamWriter, WithoutIndentOrDeclarationWritesOneLine)
{
  // With both flags off, the line end and indent strings given here leave no trace in the output.
  XmlStreamWriter w(XmlStreamWriter::Format{false, false, "\n", "\t"});
  w.StartElement("a");
  w.StartElement("b");
  // Tab and line feed become character references, since a parser would normalize them to spaces
  // in an attribute value.
  w.Attribute("v", "x\"y\tz\nw");
  w.EndElement();
  w.EndElement();
  EXPECT_EQ(w.Bytes(), "<a><b v=\"x&quot;y&#x9;z&#xA;w\"/></a>");
}

TEST(XmlStreamWriter, CharactersXmlCannotCarryBecomeReplacementCharacters)
{
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  // The string holding \x01 is joined to "b" separately because the escape would otherwise swallow
  // the b as a hex digit. The surrogate's three bytes give one replacement, while the overlong and
  // cut-short forms give one for each byte.
  const Case cases[] = {
      {"plain", "plain"},
      {std::string("a\x01") + "b", "a" + fffd + "b"},
      {std::string("nul\0x", 5), "nul" + fffd + "x"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {"\xED\xA0\x80", fffd},           // a lone high surrogate in UTF-8 form
      {"\xEF\xBF\xBE", fffd},           // U+FFFE
      {"\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80"},
      {"\xC0\xAF", fffd + fffd},        // overlong form
      {"\xFF", fffd},
      {"\xE2\x82", fffd + fffd},        // cut short
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::xml::ReplaceNonXmlCharacters(c.in), c.out) << c.in;

  XmlStreamWriter w(XmlStreamWriter::Format{false, false, "\n", "\t"});
  w.StartElement("m");
  w.Attribute("a", "\x02");
  w.Text("\x1F");
  w.EndElement();
  EXPECT_EQ(w.Bytes(), "<m a=\"" + fffd + "\">" + fffd + "</m>");
}
