/*
 * Turns the update conditions into machine-file texts and back, and keeps the list of named
 * configurations with its selection. Each enumeration has one text table that serves all three of
 * its conversions, generated by a macro over shared templates. The list members go through one
 * name lookup and differ in what they do on a miss: throw, try a second name, or do nothing. The
 * selection is held as a name, not a pointer, so it is looked up anew at each use.
 */
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"

#include "platform/base/CodePage.h"

#include <stdexcept>
#include <string>

namespace {

// In these tables the position of a text is its enumeration value, so entries must stay in
// enumerator order: "higher" at position 2 is ElevationHigher.
const wchar_t* const kElevationTexts[] = {L"always", L"lower", L"higher"};
const wchar_t* const kDirectionTexts[] = {L"always", L"forward", L"reverse"};
const wchar_t* const kValveControlTexts[] = {L"always", L"manual", L"automatic"};
const wchar_t* const kPositionQualityTexts[] = {L"fixed", L"always"};
const wchar_t* const kDesignProximityTexts[] = {L"always", L"in_boundary", L"in_vertical"};

// N is deduced from the table, so the accepted range follows the table's length: 2 is valid for
// elevation (three texts) but throws for position quality (two).
template <std::size_t N> CString ToText(int value, const wchar_t* const (&texts)[N], const char* enumeration)
{
  if (value < 0 || value >= static_cast<int>(N))
    throw std::runtime_error(std::string("Invalid ") + enumeration + " - out of range");
  return texts[value];
}

template <std::size_t N>
int FromText(const CString& text, const wchar_t* const (&texts)[N], const char* enumeration)
{
  for (std::size_t i = 0; i < N; ++i)
    if (text == texts[i])
      return static_cast<int>(i);
  throw std::runtime_error(std::string("Invalid ") + enumeration + " - string not recognised");
}

template <std::size_t N> CString AllTexts(const wchar_t* const (&texts)[N])
{
  CString joined;
  for (std::size_t i = 0; i < N; ++i) {
    if (i)
      joined += L"|";
    joined += texts[i];
  }
  return joined;
}

[[noreturn]] void Fail(const std::string& text)
{
  throw std::runtime_error(text);
}

std::string Narrow(const CString& text)
{
  return platform::ToUtf8(text);
}

} // namespace

// The enumeration's name is pasted into the three member names and also becomes the text in the
// exceptions, so renaming an enumeration changes its messages.
#define ABP_CONVERSIONS(Enum, texts)                                                                         \
  CString AsBuiltUpdateParameters::Enum##_ToString(Enum value)                                               \
  {                                                                                                          \
    return ToText(value, texts, #Enum);                                                                      \
  }                                                                                                          \
  AsBuiltUpdateParameters::Enum AsBuiltUpdateParameters::Enum##_FromString(const CString& text)              \
  {                                                                                                          \
    return static_cast<Enum>(FromText(text, texts, #Enum));                                                  \
  }                                                                                                          \
  CString AsBuiltUpdateParameters::Enum##_AllTexts()                                                         \
  {                                                                                                          \
    return AllTexts(texts);                                                                                  \
  }

ABP_CONVERSIONS(ElevationPredicate, kElevationTexts)
ABP_CONVERSIONS(DirectionPredicate, kDirectionTexts)
ABP_CONVERSIONS(ValveControlPredicate, kValveControlTexts)
ABP_CONVERSIONS(PositionQualityPredicate, kPositionQualityTexts)
ABP_CONVERSIONS(DesignProximityPredicate, kDesignProximityTexts)
#undef ABP_CONVERSIONS

const AsBuiltUpdateParameters::Configuration* AsBuiltUpdateParameters::Find(const CString& name) const
{
  // The result points into the vector, so adding or removing configurations can invalidate it and
  // the references the getters return.
  for (const auto& configuration : m_configurations)
    if (configuration.name == name)
      return &configuration;
  return nullptr;
}

const AsBuiltUpdateParameters::Configuration&
AsBuiltUpdateParameters::GetConfiguration(const CString& name) const
{
  if (const Configuration* found = Find(name))
    return *found;
  // Fail is [[noreturn]], which is why this path needs no return value.
  Fail("Configuration not found: " + Narrow(name));
}

const AsBuiltUpdateParameters::Configuration&
AsBuiltUpdateParameters::TryGetConfiguration(const CString& name, const CString& fallback) const
{
  if (const Configuration* found = Find(name))
    return *found;
  if (const Configuration* found = Find(fallback))
    return *found;
  Fail("Configuration not found: " + Narrow(name) + " or fallback: " + Narrow(fallback));
}

CString AsBuiltUpdateParameters::SelectConfiguration(const CString& name)
{
  if (Find(name)) {
    m_selectedConfigurationName = name;
    return name;
  }
  // Assigned before the lookup, so the earlier selection is gone even when the call ends in the
  // exception.
  m_selectedConfigurationName = L"default";
  if (Find(m_selectedConfigurationName))
    return m_selectedConfigurationName;
  Fail("Select failed - configuration not found: " + Narrow(name) + " or default");
}

const AsBuiltUpdateParameters::Configuration& AsBuiltUpdateParameters::GetSelectedConfiguration() const
{
  if (const Configuration* found = Find(m_selectedConfigurationName))
    return *found;
  // Reached when the list is empty or the selected configuration was removed, since removal does
  // not touch the selected name.
  Fail("Selected configuration not found: " + Narrow(m_selectedConfigurationName));
}

void AsBuiltUpdateParameters::AddConfiguration(const Configuration& configuration)
{
  if (Find(configuration.name))
    Fail("Duplicate configuration: " + Narrow(configuration.name));
  m_configurations.push_back(configuration);
}

void AsBuiltUpdateParameters::RemoveConfiguration(const CString& name)
{
  for (auto it = m_configurations.begin(); it != m_configurations.end(); ++it)
    if (it->name == name) {
      m_configurations.erase(it);
      // Erasing invalidates the iterator, so the loop must end here; one match is enough because
      // names are unique.
      return;
    }
}
