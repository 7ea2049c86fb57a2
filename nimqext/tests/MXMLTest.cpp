// The host's XML classes: building, saving and loading documents, the refusals that keep a saved
// document well-formed, and the bounds on what Load accepts.
#include "nimqext/MXML.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using nimq_ext::MXMLDocument;
using nimq_ext::MXMLElement;

// A stream over a string, for exact comparisons of what a save writes.
class StringStream : public nimq_ext::MXMLStream {
public:
  explicit StringStream(std::string bytes = {}) : data(std::move(bytes)) {}
  bool Write(const void* bytes, std::size_t size) override
  {
    // Writes go to the end and leave the read position alone, so one stream can be filled and then
    // read from its start.
    data.append(static_cast<const char*>(bytes), size);
    return true;
  }
  std::size_t Read(void* bytes, std::size_t size) override
  {
    // The position stops at the end of the data, so the subtraction cannot wrap; a read at the end
    // returns 0.
    const std::size_t n = std::min(size, data.size() - at);
    std::memcpy(bytes, data.data() + at, n);
    at += n;
    return n;
  }
  std::string data;
  std::size_t at = 0;
};

// Save is checked with EXPECT because ASSERT cannot be used in a function that returns a value;
// after a failed save the caller still gets the bytes written so far.
std::string Saved(MXMLDocument& doc, bool standalone = false)
{
  StringStream out;
  EXPECT_TRUE(doc.Save(out, standalone));
  return out.data;
}

TEST(MXMLDocument, SavesTheTreeWithDeclarationIndentAndEscapes)
{
  MXMLDocument doc;
  ASSERT_TRUE(doc.AppendDeclaration("1.0", "UTF-8"));
  MXMLElement* root = doc.AppendElement("Report");
  ASSERT_NE(root, nullptr);
  // The line feed must come out as &#10;, since an XML parser turns a raw one in an attribute
  // value into a space.
  ASSERT_TRUE(root->GetAttributes().SetNamedItem("title", "a \"b\" & <c>\n"));
  MXMLElement* row = root->AppendElement("Row");
  // The carriage return is saved as &#13; because parsers read a raw CR LF as a single LF; the
  // line feed itself may stay raw in text.
  ASSERT_TRUE(row->AppendText("x < y & z > w\r\n"));
  // Joins the text already in Row, so the element ends in "42-" and the two UTF-8 bytes of one
  // letter.
  ASSERT_TRUE(row->AppendTextFormatted("%d-%s", 42, "\xC3\xA9"));
  root->AppendElement("Empty");
  // Indent and line ends apply only between elements: Row holds text and stays unbroken, and the
  // LF inside it does not become CR LF.
  doc.SetFormatting(2, nimq_ext::kMXMLLineEndCrLf);
  EXPECT_EQ(Saved(doc, true), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                              "<Report title=\"a &quot;b&quot; &amp; &lt;c&gt;&#10;\">\r\n"
                              "  <Row>x &lt; y &amp; z &gt; w&#13;\n42-\xC3\xA9</Row>\r\n"
                              "  <Empty/>\r\n"
                              "</Report>\r\n");
  // Without an indent the elements run together, yet a plain LF still follows the declaration and
  // the root.
  doc.SetFormatting(0, 0);
  EXPECT_EQ(
      Saved(doc),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Report title=\"a &quot;b&quot; &amp; &lt;c&gt;&#10;\">"
      "<Row>x &lt; y &amp; z &gt; w&#13;\n42-\xC3\xA9</Row><Empty/></Report>\n");
}

TEST(MXMLDocument, RoundTripKeepsNamesTextsAndAttributes)
{
  MXMLDocument doc;
  MXMLElement* root = doc.AppendElement("Params");
  MXMLElement* a = root->AppendElement("Item");
  a->AppendText("first \xE2\x82\xAC\r\n\tline");
  a->GetAttributes().SetNamedItem("id", "7");
  root->AppendElement("Item")->AppendText("second");
  root->AppendElement("Other");
  // The indent puts white space between the elements, which gives the null text checks at the end
  // something to catch.
  doc.SetFormatting(4, 0);
  StringStream bytes(Saved(doc));

  MXMLDocument back;
  ASSERT_TRUE(back.Load(bytes));
  MXMLElement* params = back.GetRootElement();
  ASSERT_NE(params, nullptr);
  EXPECT_STREQ(params->GetName(), "Params");
  MXMLElement* first = params->FindChild("Item");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetText(), "first \xE2\x82\xAC\r\n\tline");
  EXPECT_STREQ(first->GetAttributes().GetNamedItem("id"), "7");
  EXPECT_EQ(first->GetAttributes().GetNamedItem("missing"), nullptr);
  MXMLElement* second = first->FindNextSibling("Item");
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->GetText(), "second");
  // The search passes over Other, which does follow, because its name differs.
  EXPECT_EQ(second->FindNextSibling("Item"), nullptr);
  // Indentation between elements is not read back as text.
  EXPECT_EQ(params->FindChild("Other")->GetText(), nullptr);
  EXPECT_EQ(params->GetText(), nullptr);
}

TEST(MXMLDocument, ElementsAreOwnedAndStableWithinTheDocument)
{
  MXMLDocument doc;
  EXPECT_EQ(doc.GetRootElement(), nullptr);
  EXPECT_EQ(doc.GetParent(), nullptr);
  MXMLElement* root = doc.AppendElement("Root");
  MXMLElement* child = root->AppendElement("Child");
  EXPECT_EQ(doc.GetRootElement(), root);
  EXPECT_EQ(root->FindChild("Child"), child);
  // A null name matches whatever child comes first.
  EXPECT_EQ(root->FindChild(nullptr), child);
  EXPECT_EQ(child->GetParent(), root);
  // The document itself is the root's parent, though GetRootElement and GetParent on an empty
  // document are both null.
  EXPECT_EQ(root->GetParent(), &doc);
  EXPECT_EQ(doc.FindChild("Root"), root);
  EXPECT_EQ(root->FindChild("None"), nullptr);
  // An attribute read twice hands out text that stays put while unchanged.
  child->GetAttributes().SetNamedItem("k", "v");
  const char* value = child->GetAttributes().GetNamedItem("k");
  // Compares the pointers, not the characters. Once the attribute is set again, the old pointer is
  // not used any more.
  EXPECT_EQ(child->GetAttributes().GetNamedItem("k"), value);
  child->GetAttributes().SetNamedItem("k", "w");
  EXPECT_STREQ(child->GetAttributes().GetNamedItem("k"), "w");
}

TEST(MXMLDocument, RefusesWhatWouldNotBeWellFormed)
{
  MXMLDocument doc;
  EXPECT_FALSE(doc.AppendText("text outside any element"));
  EXPECT_FALSE(doc.AppendDeclaration("1.1", "UTF-8"));
  EXPECT_FALSE(doc.AppendDeclaration("1.0", "ISO-8859-1"));
  for (const char* bad : {"", "1abc", "a b", "a<b", "-x"})
    EXPECT_EQ(doc.AppendElement(bad), nullptr) << bad;
  EXPECT_EQ(doc.AppendElement(nullptr), nullptr);
  MXMLElement* root = doc.AppendElement("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(doc.AppendElement("Second"), nullptr) << "a document has one root";
  EXPECT_FALSE(doc.AppendDeclaration("1.0", "UTF-8")) << "the declaration comes before the root";
  // The first two hold control characters that XML 1.0 forbids even as references; in the third a
  // lead byte lacks its continuation byte, and 0xFF occurs nowhere in UTF-8.
  for (const char* bad : {"bell \x07", "nul-free but \x1b escape", "\xC3(", "\xFF\xFE"}) {
    EXPECT_FALSE(root->AppendText(bad)) << bad;
    EXPECT_FALSE(root->GetAttributes().SetNamedItem("a", bad)) << bad;
  }
  EXPECT_FALSE(root->AppendText(nullptr));
  EXPECT_FALSE(root->GetAttributes().SetNamedItem("bad name", "v"));
  EXPECT_FALSE(doc.GetAttributes().SetNamedItem("a", "v"));
  // The refused calls left no trace: no declaration, text, attribute or second root.
  EXPECT_EQ(Saved(doc), "<Root/>\n");
}

TEST(MXMLDocument, LoadRefusesMalformedAndOversizedInputAndEmptiesTheDocument)
{
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The last case is well-formed and 7 bytes over the limit, the length of its two tags, so only
  // its size can get it refused.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"unclosed", "<a><b></a>"},
      {"two roots", "<a/><b/>"},
      {"text only", "just text"},
      {"bad UTF-8", "<a>\xC3(</a>"},
      {"over the size limit", "<a>" + std::string(MXMLDocument::kMaxLoadBytes, 'x') + "</a>"},
  };
  for (const Case& c : cases) {
    MXMLDocument doc;
    // Gives the document a root that the failed Load has to remove; as a document takes one root,
    // appending After works only if Before is gone.
    doc.AppendElement("Before");
    StringStream in(c.bytes);
    EXPECT_FALSE(doc.Load(in)) << c.what;
    EXPECT_EQ(doc.GetRootElement(), nullptr) << c.what;
    EXPECT_NE(doc.AppendElement("After"), nullptr) << c.what << ": the emptied document takes a new root";
  }
  MXMLDocument doc;
  const std::string tooLarge(MXMLDocument::kMaxLoadBytes + 1, ' ');
  EXPECT_FALSE(doc.LoadFromMemory(tooLarge.data(), tooLarge.size()));
}

TEST(MXMLDocument, LoadReadsByteOrderMarkAndFetchesNoExternalEntity)
{
  MXMLDocument doc;
  const std::string bom = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>";
  ASSERT_TRUE(doc.LoadFromMemory(bom.data(), bom.size()));
  EXPECT_STREQ(doc.GetRootElement()->GetText(), "\xC3\xA9");

  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
      "<a>&e;</a>";
  ASSERT_TRUE(doc.LoadFromMemory(external.data(), external.size()));
  const char* text = doc.GetRootElement()->GetText();
  // The reference may leave no text or an empty one, but not the file's contents. The message is
  // evaluated only on failure, when the pointer is not null.
  EXPECT_TRUE(text == nullptr || *text == '\0') << text;
}

TEST(MXMLStreamFile, WritesReadsAndReportsAFailedWrite)
{
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    nimq_ext::MXMLStreamFile stream(file);
    MXMLDocument doc;
    doc.AppendElement("R")->AppendText("v");
    EXPECT_TRUE(stream.WriteUtf8Bom());
    EXPECT_TRUE(doc.Save(stream, false));
    EXPECT_TRUE(stream.Good());
    // C requires a reposition between writing and reading the same FILE; this one also takes Load
    // back to the byte order mark.
    std::rewind(file);
    MXMLDocument back;
    EXPECT_TRUE(back.Load(stream));
    EXPECT_STREQ(back.GetRootElement()->GetText(), "v");
  } // the stream closes the file

  // Opened for reading only, so the write fails and Good turns false.
  std::FILE* readOnly = std::fopen("/proc/self/cmdline", "r");
  ASSERT_NE(readOnly, nullptr);
  nimq_ext::MXMLStreamFile stream(readOnly);
  EXPECT_FALSE(stream.Write("abc", 3));
  EXPECT_FALSE(stream.Good());

  // A stream without a file refuses writes and reads 0 bytes.
  nimq_ext::MXMLStreamFile none(nullptr);
  EXPECT_FALSE(none.Write("a", 1));
  EXPECT_EQ(none.Read(nullptr, 0), 0u);
}

} // namespace
