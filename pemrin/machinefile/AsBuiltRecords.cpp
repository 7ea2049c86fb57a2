// The machine file's record of the as-built update parameters: one "AsBuiltUpdateParameters"
// element below the current machine element, with comments that explain it to a reader of the
// file, an example configuration listing every value, and the live configurations, each writing
// only the conditions that differ from their defaults.
//
// Unlike the other records these members work through exceptions inside: the predicate
// conversions, the set's list members and the steps below throw, and each member turns what it
// catches into its last-error text.
#include "pemrin/XMLMachineFile.h"

#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "platform/base/CodePage.h"

#include <charconv>
#include <stdexcept>
#include <vector>

using Params = AsBuiltUpdateParameters;

namespace {

const wchar_t* const kElement = L"AsBuiltUpdateParameters";

const wchar_t* const kExplanation[] = {L"These parameters define a set of one or more configurations that",
                                       L"determine when machines positions will contribute towards AsBuilt",
                                       L"surface data.  There must be at least one configuration named",
                                       L"default.  All attributes of a configuration are optional.  Where",
                                       L"an attribute is omitted from a configuration, when == always,",
                                       L"unless otherwise explicitly stated.",
                                       L"The selected configuration is the configuration that will be used",
                                       L"when multiple configurations are available.  Note that this",
                                       L"attribute will be overridden by the task definition when orvan is",
                                       L"connected to Tarvello3D.  If the selected configuration doesn't",
                                       L"exist, the 'default' configuration will be used instead.  This",
                                       L"attribute is optional and the 'default' configuration will be",
                                       L"selected if it is ommitted.",
                                       L"",
                                       L"Configuration schema"};

const wchar_t* const kPositionQualityNote[] = {L"Default: when == fixed.",
                                               L"Warning: when != fixed may result in extremely poor quality",
                                               L"         asbuilt surface information!"};

// The limit as "%0.4lf" writes it in the "C" numeric locale, whatever the process locale.
CString LimitText(double limit)
{
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, limit, std::chars_format::fixed, 4);
  return CString(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

[[noreturn]] void Fail(const char* text)
{
  throw std::runtime_error(text);
}

// Builds the element's nodes through the document.
class Builder {
public:
  explicit Builder(const IXMLDOMDocumentPtr& document) : m_document(document) {}

  IXMLDOMElementPtr Element(const IXMLDOMNodePtr& parent, const wchar_t* name)
  {
    IXMLDOMElementPtr element = m_document->createElement(name);
    if (!element)
      Fail("Could not create element");
    if (parent)
      parent->appendChild(element);
    return element;
  }

  void Comment(const IXMLDOMNodePtr& parent, const wchar_t* text)
  {
    IXMLDOMCommentPtr comment = m_document->createComment(text);
    if (!comment)
      Fail("Could not create comment");
    parent->appendChild(comment);
  }

  // A child `name` of `parent` with the attribute "when".
  IXMLDOMElementPtr Condition(const IXMLDOMNodePtr& parent, const wchar_t* name, const CString& when)
  {
    IXMLDOMElementPtr element = Element(parent, name);
    element->setAttribute(L"when", _variant_t(when.GetString()));
    return element;
  }

private:
  IXMLDOMDocumentPtr m_document;
};

void BuildExample(Builder& build, const IXMLDOMNodePtr& parent)
{
  IXMLDOMElementPtr example = build.Element(parent, L"Configuration");
  example->setAttribute(L"name", _variant_t(L"default|some_other_identifier"));
  build.Condition(example, L"Elevation", Params::ElevationPredicate_AllTexts());
  build.Condition(example, L"Direction", Params::DirectionPredicate_AllTexts());
  build.Condition(example, L"ValveControl", Params::ValveControlPredicate_AllTexts());
  for (const wchar_t* line : kPositionQualityNote)
    build.Comment(example, line);
  build.Condition(example, L"PositionQuality", Params::PositionQualityPredicate_AllTexts());
  build.Condition(example, L"DesignProximity", Params::DesignProximityPredicate_AllTexts())
      ->setAttribute(L"limit", _variant_t(L"0.0"));
}

void BuildConfiguration(Builder& build, const IXMLDOMNodePtr& parent, const Params::Configuration& c)
{
  IXMLDOMElementPtr element = build.Element(parent, L"Configuration");
  element->setAttribute(L"name", _variant_t(c.name.GetString()));
  if (c.elevation != Params::ElevationAlways)
    build.Condition(element, L"Elevation", Params::ElevationPredicate_ToString(c.elevation));
  if (c.direction != Params::DirectionAlways)
    build.Condition(element, L"Direction", Params::DirectionPredicate_ToString(c.direction));
  if (c.valveControl != Params::ValveControlAlways)
    build.Condition(element, L"ValveControl", Params::ValveControlPredicate_ToString(c.valveControl));
  if (c.positionQuality != Params::PositionQualityFixed)
    build.Condition(element, L"PositionQuality",
                    Params::PositionQualityPredicate_ToString(c.positionQuality));
  if (c.designProximity != Params::DesignProximityAlways)
    build
        .Condition(element, L"DesignProximity", Params::DesignProximityPredicate_ToString(c.designProximity))
        ->setAttribute(L"limit", _variant_t(LimitText(c.limit).GetString()));
}

// The attribute's text; `found` tells whether the element has it.
CString Attribute(const IXMLDOMNodePtr& node, const wchar_t* name, bool& found)
{
  IXMLDOMElementPtr element = node;
  found = false;
  if (!element)
    return CString();
  _variant_t value = element->getAttribute(name);
  if (value.vt == VT_NULL || value.vt == VT_EMPTY)
    return CString();
  found = true;
  _bstr_t text = static_cast<_bstr_t>(value);
  const wchar_t* chars = text;
  return chars ? CString(chars) : CString();
}

CString RequiredAttribute(const IXMLDOMNodePtr& node, const wchar_t* name)
{
  bool found = false;
  CString text = Attribute(node, name, found);
  if (!found)
    Fail("Attribute not found");
  return text;
}

bool IsElementNamed(const IXMLDOMNodePtr& node, const wchar_t* name)
{
  if (node->GetnodeType() != NODE_ELEMENT)
    return false;
  _bstr_t nodeName = node->GetnodeName();
  const wchar_t* text = nodeName;
  return text && CString(text) == name;
}

// Every child element of `parent` named `name`, in document order.
std::vector<IXMLDOMNodePtr> ChildrenNamed(const IXMLDOMNodePtr& parent, const wchar_t* name)
{
  std::vector<IXMLDOMNodePtr> children;
  for (IXMLDOMNodePtr child = parent->GetfirstChild(); child; child = child->GetnextSibling())
    if (IsElementNamed(child, name))
      children.push_back(child);
  return children;
}

IXMLDOMNodePtr FirstChildNamed(const IXMLDOMNodePtr& parent, const wchar_t* name)
{
  for (IXMLDOMNodePtr child = parent->GetfirstChild(); child; child = child->GetnextSibling())
    if (IsElementNamed(child, name))
      return child;
  return nullptr;
}

Params::Configuration ReadConfiguration(const IXMLDOMNodePtr& element, const CString& name)
{
  Params::Configuration c(name);
  if (IXMLDOMNodePtr child = FirstChildNamed(element, L"Elevation"))
    c.elevation = Params::ElevationPredicate_FromString(RequiredAttribute(child, L"when"));
  if (IXMLDOMNodePtr child = FirstChildNamed(element, L"Direction"))
    c.direction = Params::DirectionPredicate_FromString(RequiredAttribute(child, L"when"));
  if (IXMLDOMNodePtr child = FirstChildNamed(element, L"ValveControl"))
    c.valveControl = Params::ValveControlPredicate_FromString(RequiredAttribute(child, L"when"));
  if (IXMLDOMNodePtr child = FirstChildNamed(element, L"PositionQuality"))
    c.positionQuality = Params::PositionQualityPredicate_FromString(RequiredAttribute(child, L"when"));
  if (IXMLDOMNodePtr child = FirstChildNamed(element, L"DesignProximity")) {
    c.designProximity = Params::DesignProximityPredicate_FromString(RequiredAttribute(child, L"when"));
    c.limit = CXMLBaseFile::TextToDouble(RequiredAttribute(child, L"limit"));
  }
  return c;
}

} // namespace

// Runs `body`; what it throws becomes the last error after `prefix`, and false.
template <class F> bool CXMLMachineFile::AsBuiltMember(const wchar_t* prefix, F&& body)
{
  try {
    if (!m_bOpen)
      Fail("No DOM Document open");
    if (!m_pMachineElement)
      Fail("No Machine Element");
    body();
    return true;
  } catch (const _com_error& e) {
    const wchar_t* message = e.ErrorMessage();
    return SetError(CString(prefix) + (message ? message : L""));
  } catch (const std::exception& e) {
    return SetError(CString(prefix) + platform::FromUtf8(e.what()));
  }
}

namespace {

// The whole element of a set, built apart so that a failure leaves no half-written element behind.
IXMLDOMElementPtr BuildAsBuiltElement(const IXMLDOMDocumentPtr& document, const AsBuiltUpdateParameters& r)
{
  Builder build(document);
  IXMLDOMElementPtr element = build.Element(nullptr, kElement);
  element->setAttribute(L"selectedConfigurationName", _variant_t(r.GetSelectedConfigurationName().GetString()));
  for (const wchar_t* line : kExplanation)
    build.Comment(element, line);
  BuildExample(build, element);
  build.Comment(element, L"Live configurations");
  for (const auto& configuration : r.GetConfigurations())
    BuildConfiguration(build, element, configuration);
  return element;
}

} // namespace

bool CXMLMachineFile::CreateRecord(const AsBuiltUpdateParameters& r)
{
  return AsBuiltMember(L"CreateRecord(AsBuiltUpdateParameters): ", [&] {
    IXMLDOMElementPtr element = BuildAsBuiltElement(m_pXMLDoc, r);
    m_pMachineElement->appendChild(element);
    m_bChanged = true;
  });
}

bool CXMLMachineFile::ExtractRecord(AsBuiltUpdateParameters& r)
{
  return AsBuiltMember(L"ExtractRecord(AsBuiltUpdateParameters): ", [&] {
    IXMLDOMNodePtr element = FirstChildNamed(m_pMachineElement, kElement);
    if (!element)
      Fail("Element not found: AsBuiltUpdateParameters");
    AsBuiltUpdateParameters fresh;
    for (const IXMLDOMNodePtr& child : ChildrenNamed(element, L"Configuration")) {
      CString name = RequiredAttribute(child, L"name");
      if (name.Find(L"default|") >= 0)
        continue; // the example configuration
      fresh.AddConfiguration(ReadConfiguration(child, name));
    }
    fresh.GetConfiguration(L"default");
    bool found = false;
    CString selected = Attribute(element, L"selectedConfigurationName", found);
    if (found && !selected.IsEmpty())
      fresh.SelectConfiguration(selected);
    r = fresh;
  });
}

bool CXMLMachineFile::ModifyRecord(const AsBuiltUpdateParameters& r)
{
  // The new set takes the place of the first stored one, so that a file written again keeps its
  // order; any further stored sets go. Without one it is appended. Its failures read as a
  // creation's, as they did when a modify was a removal and a creation.
  return AsBuiltMember(L"CreateRecord(AsBuiltUpdateParameters): ", [&] {
    IXMLDOMElementPtr element = BuildAsBuiltElement(m_pXMLDoc, r);
    const std::vector<IXMLDOMNodePtr> stored = ChildrenNamed(m_pMachineElement, kElement);
    if (stored.empty()) {
      m_pMachineElement->appendChild(element);
    } else {
      m_pMachineElement->replaceChild(element, stored.front());
      for (std::size_t i = 1; i < stored.size(); ++i)
        m_pMachineElement->removeChild(stored[i]);
    }
    m_bChanged = true;
  });
}

bool CXMLMachineFile::RemoveRecord(const AsBuiltUpdateParameters&)
{
  return AsBuiltMember(L"RemoveRecord(AsBuiltUpdateParameters): ", [&] {
    // Collected first, so that removing never disturbs the walk over the children.
    for (const IXMLDOMNodePtr& element : ChildrenNamed(m_pMachineElement, kElement)) {
      m_pMachineElement->removeChild(element);
      m_bChanged = true;
    }
  });
}
