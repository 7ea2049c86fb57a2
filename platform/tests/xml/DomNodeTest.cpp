/*
 * Exercises a DOM implementation through the MSXML2 smart pointer wrappers: node lifetime, tree
 * edits, attributes, node lists, XPath selection and namespaces. A test typically loads a literal
 * into a document of its own, edits or queries the tree, and compares the serialized XML or text
 * with a fixed string. Where names have to survive saving, the tree is written to a TempDir and
 * loaded into a second document. Failures show up in three ways: a refused wrapper call throws
 * _com_error, load and loadXML return a false VARIANT_BOOL, and a lookup without a hit yields an
 * empty pointer.
 */
#include "XmlTestSupport.h"

#include "platform/base/String.h"

#include <gtest/gtest.h>

using namespace xmltest;

TEST(DomNode, DetachedNodeOutlivesItsDocument)
{
  // Declared outside the inner block so that they are the only references the test still holds
  // when that block ends.
  MSXML2::IXMLDOMNodePtr kept;
  MSXML2::IXMLDOMNodePtr orphan;
  {
    MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
    ASSERT_EQ(doc->loadXML(L"<R><A><B>deep</B></A><C/></R>"), VARIANT_TRUE);
    MSXML2::IXMLDOMNodePtr a = doc->selectSingleNode(L"/R/A");
    kept = doc->selectSingleNode(L"/R/C");
    // removeChild hands back the detached node, here A with B still below it.
    orphan = doc->GetdocumentElement()->removeChild(a);
    orphan = orphan->GetfirstChild(); // only the inner node of the removed subtree is held now
  }
  // The document object is gone; the nodes and their trees are still usable.
  EXPECT_EQ(W(orphan->Gettext()), L"deep");
  // No pointer of the test refers to A any more, so reaching it from B shows that a held inner
  // node keeps its ancestors in the removed subtree alive.
  EXPECT_EQ(W(orphan->GetparentNode()->GetnodeName()), L"A");
  EXPECT_EQ(W(kept->GetparentNode()->GetnodeName()), L"R");
  // A node can give back its document after the test has released its own pointer; the tree then
  // shows the removal made earlier, with C as the only child left.
  MSXML2::IXMLDOMDocumentPtr owner = kept->GetownerDocument();
  ASSERT_TRUE(owner);
  EXPECT_EQ(W(owner->GetdocumentElement()->Getxml()), L"<R><C/></R>");
}

TEST(DomNode, RemovedAndReplacedNodesCanBeReinserted)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<R><A/><B/><C/></R>"), VARIANT_TRUE);
  MSXML2::IXMLDOMElementPtr root = doc->GetdocumentElement();
  // The removed node is returned, detached but intact, and goes back into the tree below.
  MSXML2::IXMLDOMNodePtr b = root->removeChild(doc->selectSingleNode(L"/R/B"));
  EXPECT_FALSE(b->GetparentNode());
  MSXML2::IXMLDOMNodePtr a = doc->selectSingleNode(L"/R/A");
  // The new node comes first and the one to be replaced second. The tree is then R with B and C,
  // so putting the old A before C gives B, A, C.
  MSXML2::IXMLDOMNodePtr oldA = root->replaceChild(b, a);
  EXPECT_TRUE(oldA == a);
  root->insertBefore(oldA, doc->selectSingleNode(L"/R/C"));
  EXPECT_EQ(W(root->Getxml()), L"<R><B/><A/><C/></R>");
  // Appending a node that is already in the tree moves it; a missing or null reference appends.
  root->appendChild(b);
  EXPECT_EQ(W(root->Getxml()), L"<R><A/><C/><B/></R>");
  // The order here is A, C, B. Moving A to the end gives C, B, A, and moving C to the end with an
  // empty variant gives B, A, C.
  root->insertBefore(a, vtMissing);
  root->insertBefore(doc->selectSingleNode(L"/R/C"), _variant_t());
  EXPECT_EQ(W(root->Getxml()), L"<R><B/><A/><C/></R>");
  // The same node always yields the same object.
  EXPECT_EQ(root->GetfirstChild().GetInterfacePtr(), b.GetInterfacePtr());
}

// Each refused edit throws from the wrapper, and the last check needs all of them to leave the
// tree as it was loaded.
TEST(DomNode, HierarchyViolationsFailWithComError)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<R><A/></R>"), VARIANT_TRUE);
  MSXML2::IXMLDOMElementPtr root = doc->GetdocumentElement();
  MSXML2::IXMLDOMNodePtr a = root->GetfirstChild();
  EXPECT_THROW(a->appendChild(root), _com_error);                            // ancestor into descendant
  EXPECT_THROW(doc->appendChild(doc->createElement(L"Second")), _com_error); // second root
  // Text may stand inside an element but not directly under the document.
  EXPECT_THROW(doc->appendChild(doc->createTextNode(L"x")), _com_error);
  // The element exists, but its parent is not root, so there is nothing to remove.
  EXPECT_THROW(root->removeChild(doc->createElement(L"NotAChild")), _com_error);
  // A space cannot be part of an XML name, so creation itself fails, before any insertion.
  EXPECT_THROW(doc->createElement(L"bad name"), _com_error);
  // The predicate is never closed; a malformed expression is an error, unlike a valid one that
  // finds nothing.
  EXPECT_THROW(doc->selectNodes(L"//*["), _com_error);
  EXPECT_EQ(W(root->Getxml()), L"<R><A/></R>");
}

TEST(DomNode, PutTextReplacesChildrenWithOneTextNode)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<R><A>one<B>two</B>three</A></R>"), VARIANT_TRUE);
  MSXML2::IXMLDOMNodePtr a = doc->selectSingleNode(L"/R/A");
  // The text of an element joins the text of all its descendants in document order, so B
  // contributes its "two" in the middle.
  EXPECT_EQ(W(a->Gettext()), L"onetwothree");
  // B has to be fetched before Puttext, which takes it out of the tree.
  MSXML2::IXMLDOMNodePtr b = doc->selectSingleNode(L"/R/A/B");
  // The argument is plain text, not markup: it becomes a single text node in place of the three
  // children, and the special characters are escaped only when the node is serialized.
  a->Puttext(L"new & <value>");
  EXPECT_EQ(a->GetchildNodes()->Getlength(), 1);
  EXPECT_EQ(a->GetfirstChild()->GetnodeType(), MSXML2::NODE_TEXT);
  EXPECT_EQ(W(a->Getxml()), L"<A>new &amp; &lt;value&gt;</A>");
  EXPECT_EQ(W(b->Getxml()), L"<B>two</B>"); // the removed child stays usable
  // Changing the value of the text node itself must show in the text of its parent, without a new
  // node.
  MSXML2::IXMLDOMNodePtr text = a->GetfirstChild();
  text->PutnodeValue(L"changed");
  EXPECT_EQ(W(a->Gettext()), L"changed");
}

TEST(DomNode, AttributesCanBeSetReadAndRemoved)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<R a='1' b='2'/>"), VARIANT_TRUE);
  MSXML2::IXMLDOMElementPtr r = doc->GetdocumentElement();
  // Reading an absent attribute is no error; it gives a null variant, which differs from an empty
  // string.
  EXPECT_EQ(r->getAttribute(L"missing").vt, VT_NULL);
  // The number is converted to text, and since the attribute exists its value is replaced without
  // a second entry.
  r->setAttribute(L"a", 5);
  // XML parsers turn a literal line break in an attribute value into a space, so the value
  // survives the reload at the end only if the serializer writes the break as a character
  // reference.
  r->setAttribute(L"c", L"x\ny");
  // This map is live: it is fetched once, counts a, b and c as 3, and reports 2 after b is
  // removed.
  MSXML2::IXMLDOMNamedNodeMapPtr attrs = r->Getattributes();
  ASSERT_EQ(attrs->Getlength(), 3);
  // Overwriting a keeps its place at the front.
  EXPECT_EQ(W(attrs->Getitem(0)->GetnodeName()), L"a");
  EXPECT_EQ(W(attrs->getNamedItem(L"a")->Gettext()), L"5");
  // Held before the removal, since the name no longer finds it afterwards.
  MSXML2::IXMLDOMAttributePtr b = r->getAttributeNode(L"b");
  r->removeAttribute(L"b");
  EXPECT_EQ(attrs->Getlength(), 2);
  EXPECT_EQ(W(b->Getvalue()), L"2"); // a removed attribute stays readable
  // A created attribute belongs to no element until setAttributeNode attaches it, and its value
  // may be set before that.
  MSXML2::IXMLDOMAttributePtr d = doc->createAttribute(L"d");
  d->Putvalue(L"4");
  r->setAttributeNode(d);
  // Loading the serialized element again shows that both new attributes survive a round trip.
  MSXML2::IXMLDOMDocumentPtr back = NewDocument();
  ASSERT_EQ(back->loadXML(r->Getxml()), VARIANT_TRUE);
  EXPECT_EQ(W(back->GetdocumentElement()->getAttribute(L"c")), L"x\ny");
  EXPECT_EQ(W(back->GetdocumentElement()->getAttribute(L"d")), L"4");
}

TEST(DomNode, NodeListsAndElementsByTagName)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<R><S n='1'/><X><S n='2'/></X><S n='3'/></R>"), VARIANT_TRUE);
  // The search covers all depths in document order, so the nested S with n='2' comes between its
  // two outer namesakes.
  MSXML2::IXMLDOMNodeListPtr all = doc->getElementsByTagName(L"S");
  ASSERT_EQ(all->Getlength(), 3);
  std::wstring order;
  // nextNode advances a position kept in the list and returns an empty pointer after the last
  // item, which ends the loop.
  while (MSXML2::IXMLDOMElementPtr s = all->nextNode())
    order += W(s->getAttribute(L"n"));
  EXPECT_EQ(order, L"123");
  // The loop has used up the list, so without reset the next call would return an empty pointer
  // again.
  all->reset();
  EXPECT_TRUE(all->nextNode());
  // Valid indexes are 0 to 2; one past the end gives an empty pointer instead of an exception.
  EXPECT_FALSE(all->Getitem(3));
  MSXML2::IXMLDOMNodeListPtr children = doc->GetdocumentElement()->GetchildNodes();
  EXPECT_EQ(children->Getlength(), 3);
  doc->GetdocumentElement()->appendChild(doc->createElement(L"T"));
  EXPECT_EQ(children->Getlength(), 4); // child lists are live
  // A relative path looks only at children of the context node: n='1' and n='3' match, while the S
  // inside X does not.
  MSXML2::IXMLDOMNodeListPtr direct = doc->GetdocumentElement()->selectNodes(L"S");
  EXPECT_EQ(direct->Getlength(), 2);
  // Index 1 is the second match, n='3'. Attribute values are written in double quotes, whichever
  // kind the source used.
  EXPECT_EQ(W(doc->GetdocumentElement()->selectNodes(L"S")->Getitem(1)->Getxml()), L"<S n=\"3\"/>");
}

TEST(DomNode, SelectionNamespacesMapPrefixesForXPath)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument(L"Msxml2.DOMDocument.6.0");
  ASSERT_EQ(doc->loadXML(L"<LandXML xmlns='http://www.landxml.org/schema/LandXML-1.2'><Units/></LandXML>"),
            VARIANT_TRUE);
  // An unprefixed name in XPath means a name in no namespace, so the elements under the default
  // namespace are not found.
  EXPECT_FALSE(doc->selectSingleNode(L"/LandXML/Units"));
  doc->setProperty(L"SelectionLanguage", L"XPath");
  // The prefix lx exists only for queries and appears nowhere in the document; the match goes by
  // URI.
  doc->setProperty(L"SelectionNamespaces", L"xmlns:lx='http://www.landxml.org/schema/LandXML-1.2'");
  MSXML2::IXMLDOMNodePtr units = doc->selectSingleNode(L"/lx:LandXML/lx:Units");
  ASSERT_TRUE(units);
  EXPECT_EQ(W(units->GetbaseName()), L"Units");
  EXPECT_EQ(W(units->GetnamespaceURI()), L"http://www.landxml.org/schema/LandXML-1.2");
  // The lx mapping leaves the output unchanged. Serializing a document ends with a line break,
  // whereas serializing an element adds none.
  EXPECT_EQ(W(doc->Getxml()),
            L"<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\"><Units/></LandXML>\r\n");
}

TEST(DomNode, CloneAndImportMakeIndependentCopies)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<R><A k='v'><B/></A></R>"), VARIANT_TRUE);
  MSXML2::IXMLDOMNodePtr a = doc->selectSingleNode(L"/R/A");
  MSXML2::IXMLDOMNodePtr deep = a->cloneNode(VARIANT_TRUE);
  // A shallow clone leaves out the children but keeps the attributes.
  MSXML2::IXMLDOMNodePtr shallow = a->cloneNode(VARIANT_FALSE);
  EXPECT_EQ(W(deep->Getxml()), L"<A k=\"v\"><B/></A>");
  EXPECT_EQ(W(shallow->Getxml()), L"<A k=\"v\"/>");
  // A clone starts without a parent, even though its source sits in a tree.
  EXPECT_FALSE(deep->GetparentNode());
  MSXML2::IXMLDOMDocumentPtr other = NewDocument();
  // importNode copies, so the original stays under R; the copy becomes the root of the other
  // document, which was empty.
  other->appendChild(other->importNode(a, VARIANT_TRUE));
  EXPECT_EQ(W(other->GetdocumentElement()->Getxml()), L"<A k=\"v\"><B/></A>");
  // A node of another document moves into this one when inserted.
  doc->GetdocumentElement()->appendChild(other->GetdocumentElement());
  // The first A is the original and the second is the imported copy that has just moved here.
  EXPECT_EQ(W(doc->GetdocumentElement()->Getxml()), L"<R><A k=\"v\"><B/></A><A k=\"v\"><B/></A></R>");
  // The insertion was a move, so the other document is left without a root.
  EXPECT_FALSE(other->GetdocumentElement());
}

// How a test takes the element <p:x> out of the element that declares its namespaces.
enum class Move { ToAnotherDocument, WithinItsDocument, RemovedThenToAnotherDocument, ThroughAFragment };

// An element that leaves the element declaring the namespaces of its names (its own, its
// attributes', its children's) takes the declarations along: moved to another document, to
// another place in its own, removed, or passed through a fragment, it keeps its names, and the
// document it lands in saves a file that loads with them, also once the source is gone.
TEST(DomNode, AnElementMovedAwayFromItsNamespaceDeclarationsKeepsItsNamespaces)
{
  const struct {
    const char* how;
    Move move;
  } cases[] = {
      {"to another document", Move::ToAnotherDocument},
      {"within its document", Move::WithinItsDocument},
      {"removed, then to another document", Move::RemovedThenToAnotherDocument},
      {"through a fragment", Move::ThroughAFragment},
  };
  // Each case starts from fresh documents and its own directory, so no declaration or file carries
  // over from the case before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    MSXML2::IXMLDOMDocumentPtr source = NewDocument();
    // A declares both namespaces and p:x declares none: its own name and p:k need p, and its child
    // y needs the default namespace. The prefix xml is predefined and needs no declaration.
    ASSERT_EQ(source->loadXML(L"<R><A xmlns='urn:d' xmlns:p='urn:p'><p:x p:k='1' xml:lang='en'><y/></p:x>"
                              L"</A><B/></R>"),
              VARIANT_TRUE);
    // Selected by position because unprefixed names would not match here: the first element under
    // R is A, and the first element under that is p:x.
    MSXML2::IXMLDOMNodePtr x = source->selectSingleNode(L"/R/*[1]/*[1]");
    ASSERT_TRUE(x);
    MSXML2::IXMLDOMDocumentPtr target = NewDocument();
    ASSERT_EQ(target->loadXML(L"<S/>"), VARIANT_TRUE);
    switch (c.move) {
    case Move::ToAnotherDocument:
      target->GetdocumentElement()->appendChild(x);
      break;
    case Move::WithinItsDocument: {
      source->selectSingleNode(L"/R/B")->appendChild(x);
      // The element that declared the namespaces goes, and is freed.
      source->GetdocumentElement()->removeChild(source->GetdocumentElement()->GetfirstChild());
      // Source and target become one document, so the shared checks below save the tree that x was
      // moved within.
      target = source;
      break;
    }
    case Move::RemovedThenToAnotherDocument:
      x->GetparentNode()->removeChild(x);
      // Even before it reaches a new place, the removed element carries both declarations itself,
      // and xml:lang gets none.
      EXPECT_EQ(W(x->Getxml()),
                L"<p:x xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:k=\"1\" xml:lang=\"en\"><y/></p:x>");
      target->GetdocumentElement()->appendChild(x);
      break;
    case Move::ThroughAFragment: {
      // Inserting a fragment inserts its children instead of the fragment, so x passes through two
      // moves and ends up directly under S.
      MSXML2::IXMLDOMDocumentFragmentPtr fragment = target->createDocumentFragment();
      fragment->appendChild(x);
      target->GetdocumentElement()->appendChild(fragment);
      break;
    }
    }
    // Drops the source, so that whatever is read from here on cannot depend on a pointer to it. In
    // the case within one document the two are equal, and the document still has to be saved.
    if (target != source)
      source = nullptr;
    ASSERT_EQ(target->save(dir.Wide("moved.xml").c_str()), S_OK);
    MSXML2::IXMLDOMDocumentPtr back = NewDocument();
    // The content of the saved file is added to the message if it fails to load.
    ASSERT_EQ(back->load(dir.Wide("moved.xml").c_str()), VARIANT_TRUE) << dir.Read("moved.xml");
    // local-name ignores the namespace, so the element is found even when its namespace is lost,
    // and the checks below then report which part went wrong.
    MSXML2::IXMLDOMElementPtr read = back->selectSingleNode(L"//*[local-name()='x']");
    ASSERT_TRUE(read);
    EXPECT_EQ(W(read->GetnamespaceURI()), L"urn:p");
    // Looked up by its full name, so the prefix has to survive as well as the URI.
    EXPECT_EQ(W(read->getAttributeNode(L"p:k")->GetnamespaceURI()), L"urn:p");
    EXPECT_EQ(W(read->getAttribute(L"xml:lang")), L"en");
    // The child y never had a prefix; it depends on the default namespace having moved with its
    // parent.
    EXPECT_EQ(W(read->GetfirstChild()->GetnamespaceURI()), L"urn:d");
    // The moved node itself reads the same names.
    EXPECT_EQ(W(x->GetnamespaceURI()), L"urn:p");
    EXPECT_EQ(W(MSXML2::IXMLDOMElementPtr(x)->getAttribute(L"xml:lang")), L"en");
  }
}

// How a test takes the attribute p:k away from its element.
enum class AttributeCopy { Cloned, Imported, Removed };

// A prefixed attribute that leaves its element (cloned, imported into another document, or
// removed) keeps its name and namespace, also once the element that declared the namespace is
// gone; set on an element of another document, it is saved with the declaration it needs.
TEST(DomNode, AnAttributeAwayFromItsElementKeepsItsPrefixAndNamespace)
{
  // Each row pairs a way of taking the attribute with the label that SCOPED_TRACE prints when a
  // check fails.
  const struct {
    const char* how;
    AttributeCopy copy;
  } cases[] = {{"cloned", AttributeCopy::Cloned},
               {"imported", AttributeCopy::Imported},
               {"removed", AttributeCopy::Removed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TempDir dir;
    MSXML2::IXMLDOMDocumentPtr source = NewDocument();
    ASSERT_EQ(source->loadXML(L"<R xmlns:p='urn:p'><x p:k='1'/></R>"), VARIANT_TRUE);
    MSXML2::IXMLDOMDocumentPtr target = NewDocument();
    ASSERT_EQ(target->loadXML(L"<S/>"), VARIANT_TRUE);
    // Declared outside the inner block, which releases x and k at its end; the attribute is then
    // the only node the test still holds.
    MSXML2::IXMLDOMAttributePtr attribute;
    {
      MSXML2::IXMLDOMElementPtr x = source->selectSingleNode(L"/R/x");
      MSXML2::IXMLDOMAttributePtr k = x->getAttributeNode(L"p:k");
      ASSERT_TRUE(k);
      // Cloning and importing make a copy, the import one for the target document, while removal
      // hands over the original attribute.
      if (c.copy == AttributeCopy::Cloned)
        attribute = k->cloneNode(VARIANT_TRUE);
      else if (c.copy == AttributeCopy::Imported)
        attribute = target->importNode(k, VARIANT_TRUE);
      else
        attribute = x->removeAttributeNode(k);
    }
    // The element that declared the namespace goes, and is freed.
    source->removeChild(source->GetdocumentElement());
    source = nullptr;
    ASSERT_TRUE(attribute);
    EXPECT_EQ(W(attribute->Getname()), L"p:k");
    EXPECT_EQ(W(attribute->GetnamespaceURI()), L"urn:p");

    // S declares no prefix p, so the declaration in the serialized element below has to come from
    // setting the attribute.
    MSXML2::IXMLDOMElementPtr(target->GetdocumentElement())->setAttributeNode(attribute);
    EXPECT_EQ(W(target->GetdocumentElement()->Getxml()), L"<S xmlns:p=\"urn:p\" p:k=\"1\"/>");
    ASSERT_EQ(target->save(dir.Wide("set.xml").c_str()), S_OK);
    MSXML2::IXMLDOMDocumentPtr back = NewDocument();
    ASSERT_EQ(back->load(dir.Wide("set.xml").c_str()), VARIANT_TRUE) << dir.Read("set.xml");
    MSXML2::IXMLDOMAttributePtr read =
        MSXML2::IXMLDOMElementPtr(back->GetdocumentElement())->getAttributeNode(L"p:k");
    ASSERT_TRUE(read);
    EXPECT_EQ(W(read->GetnamespaceURI()), L"urn:p");
    EXPECT_EQ(W(read->Gettext()), L"1");
  }
}

TEST(DomNode, DocumentObjectsAreCreatedByEveryNameTheCodeUses)
{
  for (const wchar_t* progId :
       {L"Msxml2.DOMDocument", L"MSXML2.DOMDocument.3.0", L"Msxml2.DOMDocument.6.0"}) {
    // The message needs a narrow string; copying character by character is enough because the
    // names are plain ASCII.
    EXPECT_TRUE(NewDocument(progId)) << std::string(progId, progId + std::wcslen(progId));
  }
  CLSID clsid;
  // Resolving the name and creating by class identifier are separate routes, so the name is
  // checked against the constant here and creation by identifier is tried next.
  ASSERT_EQ(CLSIDFromProgID(L"MSXML2.DOMDocument", &clsid), S_OK);
  EXPECT_EQ(clsid, MSXML2::CLSID_DOMDocument);
  MSXML2::IXMLDOMDocument2Ptr doc;
  ASSERT_EQ(doc.CreateInstance(__uuidof(MSXML2::DOMDocument60)), S_OK);
  // Assigning to a pointer of another interface type queries for that interface, so this shows
  // that a document can also be used as a node.
  MSXML2::IXMLDOMNodePtr asNode = doc;
  EXPECT_TRUE(asNode);
  EXPECT_EQ(asNode->GetnodeType(), MSXML2::NODE_DOCUMENT);
}

TEST(DomNode, NodesOfAReplacedTreeStayValidAfterReload)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<Old><Keep>1</Keep></Old>"), VARIANT_TRUE);
  MSXML2::IXMLDOMNodePtr keep = doc->selectSingleNode(L"//Keep");
  // Keep is the first child of its own parent, so this detaches the very node that keep points to,
  // and removed refers to it too.
  MSXML2::IXMLDOMNodePtr removed =
      doc->GetdocumentElement()->removeChild(keep->GetparentNode()->GetfirstChild());
  // A load replaces the whole tree, while nodes held from before keep their content.
  ASSERT_EQ(doc->loadXML(L"<New/>"), VARIANT_TRUE);
  EXPECT_EQ(W(keep->Gettext()), L"1");
  EXPECT_EQ(W(doc->GetdocumentElement()->GetnodeName()), L"New");
  // The old tree's nodes can be moved into the new document.
  doc->GetdocumentElement()->appendChild(keep);
  EXPECT_EQ(W(doc->Getxml()), L"<New><Keep>1</Keep></New>\r\n");
  // A failed load leaves the document empty instead of restoring the previous tree. Keep was part
  // of that tree by now and still serializes.
  EXPECT_FALSE(doc->loadXML(L"<broken>"));
  EXPECT_FALSE(doc->GetdocumentElement());
  EXPECT_EQ(W(keep->Getxml()), L"<Keep>1</Keep>");
}

TEST(DomNode, OwnerDocumentIsTheSameObjectAndNullCompares)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<R><A/></R>"), VARIANT_TRUE);
  MSXML2::IXMLDOMNodePtr a = doc->selectSingleNode(L"/R/A");
  // Compares objects, not content: the owner must be the document the test already holds.
  EXPECT_TRUE(a->GetownerDocument() == doc);
  // A document has no owner, and the empty pointer it returns compares equal to NULL.
  EXPECT_TRUE(doc->GetownerDocument() == NULL);
  MSXML2::IXMLDOMNodePtr none = a->GetfirstChild();
  EXPECT_TRUE(none == NULL);
  // Using an empty pointer raises the same exception type as a failed call, so one handler covers
  // both.
  EXPECT_THROW(none->GetnodeName(), _com_error);
}

TEST(DomNode, FrameworkStringsPassWhereTheWrappersTakeText)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  // CString values go in as names, attribute values, text, paths and whole documents, and the
  // serialized result comes back as one.
  CString name(L"Sensor"), value(L"Body Left");
  MSXML2::IXMLDOMElementPtr e = doc->createElement(name);
  e->setAttribute(CString(L"mount"), value);
  e->Puttext(value);
  // createElement only makes the node; appending it to the empty document makes it the root.
  doc->appendChild(e);
  CString xml = doc->Getxml();
  EXPECT_EQ(xml, CString(L"<Sensor mount=\"Body Left\">Body Left</Sensor>\r\n"));
  EXPECT_TRUE(doc->selectSingleNode(CString(L"/Sensor")));
  // The string ends with a line break, which XML allows after the root element, so it loads again
  // unchanged.
  EXPECT_EQ(doc->loadXML(xml), VARIANT_TRUE);
}

TEST(DomNode, TypeNamesNameNodesAndCreateThem)
{
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  // The three children have three different types, in the order that the loop below expects them.
  ASSERT_EQ(doc->loadXML(L"<R a='1'>t<!--c--><?p x?></R>"), VARIANT_TRUE);
  MSXML2::IXMLDOMNodePtr root = doc->GetdocumentElement();
  EXPECT_EQ(W(doc->GetnodeTypeString()), L"document");
  EXPECT_EQ(W(root->GetnodeTypeString()), L"element");
  EXPECT_EQ(W(root->Getattributes()->getNamedItem(L"a")->GetnodeTypeString()), L"attribute");
  MSXML2::IXMLDOMNodePtr child = root->GetfirstChild();
  for (const wchar_t* expected : {L"text", L"comment", L"processinginstruction"}) {
    // Stops the test if there are too few children, before the empty pointer would be used.
    ASSERT_TRUE(child);
    EXPECT_EQ(W(child->GetnodeTypeString()), expected);
    child = child->GetnextSibling();
  }
  // createNode takes the same names, case-blind; names of types it cannot make are refused.
  EXPECT_EQ(doc->createNode(L"Element", L"E", L"")->GetnodeType(), MSXML2::NODE_ELEMENT);
  // Comments and fragments have no name of their own, so the name argument is left empty.
  EXPECT_EQ(doc->createNode(L"COMMENT", L"", L"")->GetnodeType(), MSXML2::NODE_COMMENT);
  EXPECT_EQ(doc->createNode(L"documentfragment", L"", L"")->GetnodeType(), MSXML2::NODE_DOCUMENT_FRAGMENT);
  // A notation is a real node type that createNode does not make, and the next name is no type at
  // all; both are refused alike.
  EXPECT_THROW(doc->createNode(L"notation", L"N", L""), _com_error);
  EXPECT_THROW(doc->createNode(L"nothing", L"N", L""), _com_error);
}

// An element made by createNode with a namespace is in it, under the prefix of its name or as
// the default namespace, and so is an attribute with a prefixed name; both are saved with their
// declarations, so the file loads with the same names. An empty namespace adds no declaration.
TEST(DomNode, CreateNodeWithANamespacePutsTheElementOrAttributeInIt)
{
  TempDir dir;
  MSXML2::IXMLDOMDocumentPtr doc = NewDocument();
  MSXML2::IXMLDOMNodePtr root = doc->createNode(MSXML2::NODE_ELEMENT, L"Plan", L"urn:plan");
  doc->appendChild(root);
  MSXML2::IXMLDOMNodePtr point = doc->createNode(MSXML2::NODE_ELEMENT, L"g:Point", L"urn:geo");
  root->appendChild(point);
  MSXML2::IXMLDOMAttributePtr height = doc->createNode(MSXML2::NODE_ATTRIBUTE, L"h:z", L"urn:height");
  // The text of an attribute is its value, so this sets what is later saved as h:z.
  height->Puttext(L"12.5");
  MSXML2::IXMLDOMElementPtr(point)->setAttributeNode(height);
  root->appendChild(doc->createNode(MSXML2::NODE_ELEMENT, L"Note", L""));
  // An unprefixed name reports an empty prefix, and the base name is the part after the colon, so
  // g:Point splits into g and Point.
  const struct {
    MSXML2::IXMLDOMNodePtr node;
    const wchar_t* uri;
    const wchar_t* prefix;
    const wchar_t* baseName;
  } expected[] = {{root, L"urn:plan", L"", L"Plan"},
                  {point, L"urn:geo", L"g", L"Point"},
                  {height, L"urn:height", L"h", L"z"}};
  for (const auto& e : expected) {
    EXPECT_EQ(W(e.node->GetnamespaceURI()), e.uri);
    EXPECT_EQ(W(e.node->Getprefix()), e.prefix);
    EXPECT_EQ(W(e.node->GetbaseName()), e.baseName);
  }
  EXPECT_EQ(W(point->GetnodeName()), L"g:Point");
  // Point carries two declarations, g for its own name and h for its attribute, because no element
  // above it declares either.
  EXPECT_EQ(W(doc->Getxml()), L"<Plan xmlns=\"urn:plan\"><g:Point xmlns:g=\"urn:geo\" xmlns:h=\"urn:height\" "
                              L"h:z=\"12.5\"/><Note/></Plan>\r\n");

  ASSERT_EQ(doc->save(dir.Wide("plan.xml").c_str()), S_OK);
  MSXML2::IXMLDOMDocumentPtr back = NewDocument();
  ASSERT_EQ(back->load(dir.Wide("plan.xml").c_str()), VARIANT_TRUE) << dir.Read("plan.xml");
  back->setProperty(L"SelectionLanguage", L"XPath");
  // The query uses geo where the file has g; only the URIs have to agree.
  back->setProperty(L"SelectionNamespaces", L"xmlns:p='urn:plan' xmlns:geo='urn:geo'");
  EXPECT_TRUE(back->selectSingleNode(L"/p:Plan/geo:Point"));
  // The list is given in full again with up added. The attribute step needs a prefix, since a
  // default namespace never applies to attributes.
  back->setProperty(L"SelectionNamespaces", L"xmlns:p='urn:plan' xmlns:geo='urn:geo' xmlns:up='urn:height'");
  MSXML2::IXMLDOMNodePtr z = back->selectSingleNode(L"/p:Plan/geo:Point/@up:z");
  ASSERT_TRUE(z);
  EXPECT_EQ(W(z->Gettext()), L"12.5");
}
