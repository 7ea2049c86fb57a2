/*
 * Maps objects to XML and back, driven by the attribute and element tables that each generated
 * class supplies. Writing goes from Serialize through ToXml_Int into a stream writer; reading goes
 * from a loaded document through FromXmlElement to ReadElement, which checks the input against the
 * same tables. AccessProperty moves values between the object and a reused LtVariant, where the
 * flag true fetches a property and false stores it. Collections stand between an object and its
 * repeated children without an element of their own. Violations are reported as exceptions.
 */
#include "platform/xmlbind/Binding.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Utf8.h"

namespace xmlbind {
namespace {

std::string Utf8(const std::wstring& s)
{
  return platform::ToUtf8(s.data(), s.size());
}

// "xsi" and "type" give "xsi:type"; an empty prefix gives the bare name.
std::wstring QualifiedName(const std::wstring& prefix, const wchar_t* name)
{
  return prefix.empty() ? std::wstring(name) : prefix + L":" + name;
}

// Covers just these four names. Another attribute in the same namespace goes through the normal
// table check.
bool IsSchemaInstanceAttribute(const CXmlAttribute& a)
{
  return a.InNamespace(kSchemaInstanceNamespace) &&
         (a.NameIs(L"type", kSchemaInstanceNamespace) || a.NameIs(L"schemaLocation", kSchemaInstanceNamespace) ||
          a.NameIs(L"noNamespaceSchemaLocation", kSchemaInstanceNamespace) ||
          a.NameIs(L"nil", kSchemaInstanceNamespace));
}

// The first mandatory attribute of the table that the element does not give; null when it gives
// them all.
const CAttributeInfo* MissingAttribute(const CAttributeInfo* attributes, const CXmlElement& element)
{
  // The tables end with an entry whose name is null, and a null table counts as empty.
  for (const CAttributeInfo* a = attributes; a && a->name; ++a) {
    if (a->optional)
      continue;
    CXmlAttribute given = element.GetFirstAttribute();
    while (!given.IsNull() && (IsSchemaInstanceAttribute(given) || !given.NameIs(a->name, a->namespaceUri)))
      given = given.GetNext();
    if (given.IsNull())
      return a;
  }
  return nullptr;
}

} // namespace

// ---- context ----

void CXmlSerializationContext::NamespaceAliases::Add(const std::wstring& prefix, const std::wstring& namespaceUri)
{
  // A prefix is bound once: adding it again replaces its URI in place and keeps its position.
  for (auto& item : m_items)
    if (item.first == prefix) {
      item.second = namespaceUri;
      return;
    }
  m_items.emplace_back(prefix, namespaceUri);
}

std::wstring CXmlSerializationContext::NamespaceAliases::PrefixOf(std::wstring_view namespaceUri) const
{
  // With several prefixes for one URI, the one added first wins. An empty result means either that
  // there is no binding or that the URI is the default namespace.
  for (const auto& item : m_items)
    if (item.second == namespaceUri)
      return item.first;
  return {};
}

CXmlSerializationContext& CXmlSerializationContext::GetDefaultContext()
{
  // One instance shared by the whole process and handed out as a mutable reference, so an alias
  // added to it affects the later users of the default context.
  static CXmlSerializationContext context;
  return context;
}

// ---- LtVariant ----

void LtVariant::SetInvalid()
{
  *this = LtVariant();
}

// The setters change the type and their own field and leave the others as they were. The type
// check in the getters keeps such leftovers out of reach when a variant is reused.
void LtVariant::SetString(std::wstring value)
{
  m_type = Type::String;
  m_string = std::move(value);
}

void LtVariant::SetI4(int value)
{
  m_type = Type::I4;
  m_i4 = value;
}

void LtVariant::SetInteger(const CBigInteger& value)
{
  m_type = Type::Integer;
  m_integer = value;
}

void LtVariant::SetDateTime(const CDateTime& value)
{
  m_type = Type::DateTime;
  m_dateTime = value;
}

void LtVariant::SetXmlObject(CXmlObjectBase* value)
{
  m_type = Type::XmlObject;
  m_object = value;
}

void LtVariant::SetXmlCollection(CXmlCollectionBase* value)
{
  m_type = Type::XmlCollection;
  m_collection = value;
}

// There is no conversion between types: GetI4 after SetString throws, even if the string holds
// digits.
void LtVariant::Expect(Type type) const
{
  if (m_type != type)
    throw CLtInvalidStateException(L"The value does not hold the type asked for");
}

// The reference points into the variant and shows the new text after the next SetString.
const std::wstring& LtVariant::GetString() const
{
  Expect(Type::String);
  return m_string;
}

int LtVariant::GetI4() const
{
  Expect(Type::I4);
  return m_i4;
}

const CBigInteger& LtVariant::GetInteger() const
{
  Expect(Type::Integer);
  return m_integer;
}

const CDateTime& LtVariant::GetDateTime() const
{
  Expect(Type::DateTime);
  return m_dateTime;
}

CXmlObjectBase* LtVariant::GetXmlObject() const
{
  Expect(Type::XmlObject);
  return m_object;
}

CXmlCollectionBase* LtVariant::GetXmlCollection() const
{
  Expect(Type::XmlCollection);
  return m_collection;
}

// ---- object base ----

void CXmlObjectBase::Throw_IfPropertyIsNull(const void* value, const wchar_t* property)
{
  if (!value)
    throw CLtInvalidValueException(FormatString(L"The property %s is mandatory and cannot be null", property));
}

// Common path of the file, string and stream output. A missing mandatory property or a bad item
// count throws out of ToXml_Int, and the half-written text is lost with the local writer.
std::string CXmlObjectBase::Serialize(bool declaration, bool indent, ELineEnding eol,
                                      const CXmlSerializationContext& context)
{
  platform::xml::XmlStreamWriter::Format format;
  format.declaration = declaration;
  format.indent = indent;
  format.newline = eol == ELineEnding::CRLF ? "\r\n" : "\n";
  platform::xml::XmlStreamWriter writer(format);
  // The flag marks the outermost object, the one that declares the context's namespace aliases;
  // nested objects get false.
  ToXml_Int(writer, true, context);
  return writer.Take();
}

void CXmlObjectBase::ToXmlFile(const wchar_t* path, bool declaration, bool indent, EEncoding, ELineEnding eol,
                               const CXmlSerializationContext& context, bool compress)
{
  if (compress)
    throw CLtException(L"Compressed documents are not written by this runtime");
  // The whole document is built before the file is touched, so an object that fails its checks
  // leaves an existing file as it was.
  const std::string bytes = Serialize(declaration, indent, eol, context);
  if (!platform::WriteFileAtomically(path ? path : L"", bytes))
    throw CLtException(FormatString(L"The file %s could not be written", path ? path : L""));
}

std::wstring CXmlObjectBase::ToXml(bool declaration, bool indent, ELineEnding eol, const CXmlSerializationContext& context)
{
  return std::wstring(platform::FromUtf8(Serialize(declaration, indent, eol, context)).GetString());
}

std::string CXmlObjectBase::ToXmlStream(bool declaration, bool indent, ELineEnding eol,
                                        const CXmlSerializationContext& context)
{
  return Serialize(declaration, indent, eol, context);
}

void CXmlObjectBase::FromXmlFile(const wchar_t* path, const CXmlSerializationContext& context)
{
  CXmlDocument document;
  document.Load(path);
  FromXmlElement(document.GetDocumentElement(), context);
}

void CXmlObjectBase::FromXml(const wchar_t* text, const CXmlSerializationContext& context)
{
  CXmlDocument document;
  document.LoadXml(text);
  FromXmlElement(document.GetDocumentElement(), context);
}

void CXmlObjectBase::FromXmlStream(std::string_view bytes, const CXmlSerializationContext& context)
{
  CXmlDocument document;
  document.LoadXmlStream(bytes);
  FromXmlElement(document.GetDocumentElement(), context);
}

void CXmlObjectBase::FromXmlElement(const CXmlElement& element, const CXmlSerializationContext& context)
{
  if (element.IsNull())
    throw CLtInvalidStateException(L"There is no element to read");
  // A different element name is adopted, not refused. ToXml_Int later compares it with the type's
  // name to decide whether to write a type attribute.
  if (!element.LocalNameIs(GetElementName()))
    SetElementName(element.GetLocalName());
  // For generated classes this replaces the object's state; for a collection it throws.
  ReadElement(element, context);
}

// ---- generated classes ----

void CXmlGeneratedClass::AttributesToXml_Int(platform::xml::XmlStreamWriter& writer, const CXmlSerializationContext&)
{
  // Must run while the start tag is still open, before children or text are written.
  LtVariant value;
  for (const CAttributeInfo* a = GetClassAttributeInfo(); a && a->name; ++a) {
    AccessProperty(a->index, true, value);
    if (!value.IsValid())
      continue; // an optional attribute that is not set
    std::wstring text;
    // An entry with a converter carries its value as an I4, whatever its type column says.
    // ReadElement tests the entries in the same order, so both directions agree on the variant's
    // type.
    if (a->toString)
      text = a->toString(value.GetI4());
    else if (a->type == PrimitiveType::Integer)
      text = value.GetInteger().ToString();
    else if (a->type == PrimitiveType::DateTime)
      text = value.GetDateTime().ToString();
    else
      text = value.GetString();
    writer.Attribute(Utf8(a->name), Utf8(text));
  }
}

void CXmlGeneratedClass::ToXml_Int(platform::xml::XmlStreamWriter& writer, bool root, const CXmlSerializationContext& context)
{
  const CParentElementInfo* info = GetClassInfoW();
  writer.StartElement(Utf8(GetElementName()));
  // An alias with an empty prefix becomes a plain "xmlns", the default namespace; the alias "p"
  // becomes "xmlns:p".
  if (root)
    for (const auto& [prefix, uri] : context.GetNamespaceAliases().Items())
      writer.Attribute(Utf8(prefix.empty() ? std::wstring(L"xmlns") : L"xmlns:" + prefix), Utf8(uri));
  // When the element name is not the type's own name, the reader could not tell the type from it,
  // so it is stated. A type named "Circle" written as element "Shape" gets xsi:type="Circle".
  if (info->hasBaseClasses && GetElementName() != info->name) {
    // Empty also when the instance namespace is bound as the default one. A default namespace does
    // not apply to attributes, so a real prefix is needed in that case too.
    std::wstring prefix = context.GetNamespaceAliases().PrefixOf(kSchemaInstanceNamespace);
    if (prefix.empty()) {
      // No binding for the instance namespace: declare one on this element.
      prefix = L"xsi";
      writer.Attribute("xmlns:xsi", Utf8(kSchemaInstanceNamespace));
    }
    writer.Attribute(Utf8(QualifiedName(prefix, L"type")), Utf8(info->name));
  }
  // Namespace declarations, the type attribute and these attributes all come before the loop
  // below, because the first child or text closes the start tag.
  AttributesToXml_Int(writer, context);
  LtVariant value;
  for (const CElementInfo* e = GetClassElementInfo(); e && e->name; ++e) {
    // Fetches the property into the shared variant; each case below may ask only for the type that
    // belongs to its kind.
    AccessProperty(e->index, true, value);
    switch (e->kind) {
    case ElementInfoKind::SeqClsMnd:
      Throw_IfPropertyIsNull(value.GetXmlObject(), e->name);
      value.GetXmlObject()->ToXml_Int(writer, false, context);
      break;
    case ElementInfoKind::SeqClsOpt:
      if (value.GetXmlObject())
        value.GetXmlObject()->ToXml_Int(writer, false, context);
      break;
    case ElementInfoKind::SeqClsCol:
      Throw_IfPropertyIsNull(value.GetXmlCollection(), e->name);
      // Writes the items side by side at this place, with no element around them.
      value.GetXmlCollection()->ToXml_Int(writer, false, context);
      break;
    case ElementInfoKind::SeqPrimMnd:
      writer.StartElement(Utf8(e->name));
      // The writer ignores an empty string, so the element then comes out as "<name/>": present,
      // as a mandatory one has to be.
      writer.Text(Utf8(value.GetString()));
      writer.EndElement();
      break;
    }
  }
  // A negative index means that the type has no text of its own. Text follows the child elements.
  if (info->textIndex >= 0) {
    AccessProperty(info->textIndex, true, value);
    writer.Text(Utf8(value.GetString()));
  }
  writer.EndElement();
}

// Reads in one pass: attributes, then children in table order, then text. Properties are stored as
// they are read, so an exception on the way leaves the object partly filled.
void CXmlGeneratedClass::ReadElement(const CXmlElement& element, const CXmlSerializationContext& context)
{
  // Copied before Init and set again after it, so a name that FromXmlElement has just adopted
  // survives the reset.
  const std::wstring elementName = GetElementName();
  Init();
  SetElementName(elementName);
  const CParentElementInfo* info = GetClassInfoW();
  LtVariant value;

  // Attributes: each must be declared, each required one present. An element gives an
  // attribute once, so the mandatory ones are all there when as many were matched.
  const CAttributeInfo* attributes = GetClassAttributeInfo();
  std::size_t mandatory = 0;
  for (const CAttributeInfo* a = attributes; a && a->name; ++a)
    mandatory += a->optional ? 0 : 1;
  std::size_t mandatoryGiven = 0;
  for (CXmlAttribute attribute = element.GetFirstAttribute(); !attribute.IsNull(); attribute = attribute.GetNext()) {
    if (IsSchemaInstanceAttribute(attribute))
      continue;
    // Stops at the matching entry or at the one with the null name that ends the table; a null
    // name therefore means an undeclared attribute.
    const CAttributeInfo* match = attributes;
    while (match && match->name && !attribute.NameIs(match->name, match->namespaceUri))
      ++match;
    if (!match || !match->name) {
      // The type decides whether an undeclared attribute is an error or is skipped.
      if (info->failOnUnknownAttribute)
        throw CLtValidationException(FormatString(L"The attribute %s is not declared for the element %s",
                                                  attribute.GetLocalName().c_str(), elementName.c_str()));
      continue;
    }
    const std::wstring text = attribute.GetValue();
    if (match->fromString)
      value.SetI4(match->fromString(text.c_str()));
    else if (match->type == PrimitiveType::Integer)
      value.SetInteger(CBigInteger::Parse(CWhitespaceUtils::Collapse(text)));
    else if (match->type == PrimitiveType::DateTime)
      value.SetDateTime(CDateTime::Parse(CWhitespaceUtils::Collapse(text)));
    else
      value.SetString(CWhitespaceUtils::Apply(match->rule, text));
    AccessProperty(match->index, false, value);
    mandatoryGiven += match->optional ? 0 : 1;
  }
  // The search for the missing name runs only when the counts differ: with three mandatory entries
  // and two matched, it finds the third for the message.
  if (mandatoryGiven != mandatory)
    if (const CAttributeInfo* missing = MissingAttribute(attributes, element))
      throw CLtValidationException(FormatString(L"The mandatory attribute %s of the element %s is missing",
                                                missing->name, elementName.c_str()));

  // Content: the children in the type's order, then nothing else.
  if (info->textIndex < 0 && element.HasNonBlankText())
    throw CLtValidationException(FormatString(L"The element %s cannot hold text", elementName.c_str()));
  // A cursor that moves forward only. For a table of a, optional b, and c, with the children a and
  // c, entry b does not match and leaves the cursor on c, which the next entry then takes.
  CXmlElement child = element.GetFirstElement();
  for (const CElementInfo* e = GetClassElementInfo(); e && e->name; ++e) {
    const bool matches = child.NameIs(e->name, e->namespaceUri);
    switch (e->kind) {
    case ElementInfoKind::SeqClsMnd:
    case ElementInfoKind::SeqClsOpt: {
      if (!matches) {
        if (e->kind == ElementInfoKind::SeqClsMnd)
          throw CLtValidationException(FormatString(L"The mandatory element %s of the element %s is missing", e->name,
                                                    elementName.c_str()));
        break;
      }
      // The child is read completely before it is stored, so one that fails its checks is not
      // attached to this object.
      CSmartPtr<CXmlObjectBase> object = e->creator(e->classId, e->name);
      object->FromXmlElement(child, context);
      value.SetXmlObject(object.get());
      AccessProperty(e->index, false, value);
      child = child.GetNextSiblingElement();
      break;
    }
    case ElementInfoKind::SeqClsCol: {
      // The collection is fetched, not created: the object has to hold one already, and null is
      // refused.
      AccessProperty(e->index, true, value);
      CXmlCollectionBase* collection = value.GetXmlCollection();
      Throw_IfPropertyIsNull(collection, e->name);
      // The collection takes its items from the cursor on and returns the child at which the next
      // table entry goes on.
      child = collection->FromXml_Int(element, child, context);
      // The count can be judged only now that the collection has taken its items.
      collection->ValidateCount();
      break;
    }
    case ElementInfoKind::SeqPrimMnd:
      if (!matches)
        throw CLtValidationException(FormatString(L"The mandatory element %s of the element %s is missing", e->name,
                                                  elementName.c_str()));
      // Checked first, because an element with children is refused outright and not reduced to its
      // text.
      if (!child.GetFirstElement().IsNull())
        throw CLtValidationException(FormatString(L"The element %s can hold text only", e->name));
      value.SetString(CWhitespaceUtils::Apply(e->rule, child.GetText()));
      AccessProperty(e->index, false, value);
      child = child.GetNextSiblingElement();
      break;
    }
  }
  // A child left under the cursor matched no entry at its place: it is unknown, out of order or
  // one too many.
  if (!child.IsNull())
    throw CLtValidationException(FormatString(L"The element %s is not expected in the element %s",
                                              child.GetLocalName().c_str(), elementName.c_str()));
  if (info->textIndex >= 0) {
    value.SetString(element.GetText());
    AccessProperty(info->textIndex, false, value);
  }
}

// ---- collections ----

void CXmlCollectionBase::Remove(int index)
{
  // Called for its range check alone, which throws before the erase could go past the end.
  GetNodeAtIndex(index);
  m_items.erase(m_items.begin() + index);
}

void CXmlCollectionBase::ValidateCount() const
{
  const long count = GetCount();
  // A negative maximum means no upper limit. With a minimum of 1 and a maximum of -1, an empty
  // collection is refused and 500 items pass.
  if (count < m_min || (m_max >= 0 && count > m_max))
    throw CLtValidationException(FormatString(L"The collection %s holds %d items; it must hold %d to %d",
                                              GetElementName().c_str(), static_cast<int>(count),
                                              static_cast<int>(m_min), static_cast<int>(m_max)));
}

void CXmlCollectionBase::ToXml_Int(platform::xml::XmlStreamWriter& writer, bool, const CXmlSerializationContext& context)
{
  // AppendItem, AddItemAt and Remove do not look at the limits, so a collection may break them
  // while it is being built; here they have to hold.
  ValidateCount();
  for (const auto& item : m_items)
    item->ToXml_Int(writer, false, context);
}

void CXmlCollectionBase::ReadElement(const CXmlElement&, const CXmlSerializationContext&)
{
  // A collection has no element of its own to start from. Its items are read through FromXml_Int
  // by the object that holds it.
  throw CLtException(L"A collection cannot be read as a document");
}

void CXmlCollectionBase::AppendItem(CXmlObjectBase* item)
{
  Throw_IfPropertyIsNull(item, GetElementName().c_str());
  m_items.emplace_back(item);
}

void CXmlCollectionBase::AddItemAt(int index, CXmlObjectBase* item)
{
  Throw_IfPropertyIsNull(item, GetElementName().c_str());
  // An index equal to the count is allowed and appends, unlike in GetNodeAtIndex, where it is out
  // of range. With three items, 3 is valid here.
  if (index < 0 || index > GetCount())
    throw CLtInvalidValueException(FormatString(L"The position %d is out of range", index));
  m_items.insert(m_items.begin() + index, CSmartPtr<CXmlObjectBase>(item));
}

CXmlObjectBase* CXmlCollectionBase::GetNodeAtIndex(int index) const
{
  if (index < 0 || index >= GetCount())
    throw CLtInvalidValueException(FormatString(L"The index %d is out of range", index));
  return m_items[static_cast<std::size_t>(index)].get();
}

// Compares addresses, not contents, so an equal copy is not found. The result is the first
// position, or -1.
int CXmlCollectionBase::GetNodeForItem(const CXmlObjectBase* item) const
{
  for (std::size_t k = 0; k < m_items.size(); ++k)
    if (m_items[k].get() == item)
      return static_cast<int>(k);
  return -1;
}

void CXmlCollectionBase::RemoveNode(const CXmlObjectBase* item)
{
  const int at = GetNodeForItem(item);
  // A missing item throws here, where GetNodeForItem reports it as -1. Of an item held twice, the
  // first entry goes.
  if (at < 0)
    throw CLtInvalidValueException(L"The item is not in the collection");
  m_items.erase(m_items.begin() + at);
}

// ---- class factory base ----

std::wstring CClassfactoryBase::GetElementType(const CXmlElement& element)
{
  return element.GetTypeName(nullptr);
}

std::wstring CClassfactoryBase::GetElementTypeNamespaceUri(const CXmlElement& element)
{
  std::wstring uri;
  // Called for the namespace it puts into `uri`; the returned type name is dropped.
  element.GetTypeName(&uri);
  return uri;
}

} // namespace xmlbind
