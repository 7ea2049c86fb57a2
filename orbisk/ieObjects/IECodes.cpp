/*
 * Defines what feature codes consist of, holds the codes of one object, and finds them by name or
 * joins them into one text. A code value stores its attribute values by position, so a look-up by
 * attribute name first gets an index from the shared description and then reads the value there.
 * Lists own their code values and descriptions own their attribute descriptions, but a value only
 * borrows its description, which must stay alive while the value is used. Positions out of range
 * and unknown names give null, -1 or an empty text.
 */
#include "orbisk/ieObjects/IECodes.h"

#include "orbisk/ieObjects/IESettings.h"

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {

// What each attribute type fixes: its text, the size of a value, the maximum length and the
// maximum fraction length. The last row stands for any value outside the five types.
struct TAttrTypeInfo {
  const wchar_t* name;
  int size;
  int maxLength;
  int maxFracLength;
};
// The type itself is the index, so the rows follow the numbers of EAttributeType. A new type needs
// its row before the last one, and the bounds of 5 in the code below raised with it.
const TAttrTypeInfo kAttrTypes[6] = {
    {L"String", -1, 255, 0}, {L"Integer", 4, 10, 0},    {L"Float", 8, 18, 18},
    {L"List", -1, 255, 0},   {L"Date-Time", -1, 19, 0}, {L"NotSupported", -1, 255, 0},
};

const TAttrTypeInfo& AttrTypeInfo(CIEAttrDescription::EAttributeType type)
{
  // The enum can hold any integer, so both ends are tested: 2 picks the Float row, while -1 and 9
  // pick row 5.
  return kAttrTypes[type >= 0 && type < 5 ? type : 5];
}

} // namespace

// ---- CIEAttrDescription ----

CIEAttrDescription::CIEAttrDescription()
{
  resetAll();
}

CIEAttrDescription::CIEAttrDescription(const Text& name) : m_sName(name)
{
  resetAll();
}

void CIEAttrDescription::SetType(EAttributeType type)
{
  m_eType = type;
  // Overwrites the stored maximum length, so one given through SetMaxLength has to be set after
  // the type.
  Update();
}

void CIEAttrDescription::SetTypeFromString(const Text& type)
{
  // Stays in force when no name matches. The loop ends before the sixth row, so the text
  // NotSupported gives a string type too.
  EAttributeType found = ATTR_STRING;
  for (int t = 0; t < 5; ++t)
    if (type == kAttrTypes[t].name)
      found = static_cast<EAttributeType>(t);
  SetType(found);
}

Text CIEAttrDescription::GetTypeAsString() const
{
  return Text(AttrTypeInfo(m_eType).name);
}

int CIEAttrDescription::GetAttrSize() const
{
  return AttrTypeInfo(m_eType).size;
}

int CIEAttrDescription::GetMaxLength() const
{
  return AttrTypeInfo(m_eType).maxLength;
}

int CIEAttrDescription::GetMaxFracLength() const
{
  return AttrTypeInfo(m_eType).maxFracLength;
}

void CIEAttrDescription::Update()
{
  m_nMaxLength = GetMaxLength();
  m_nMaxFracLength = GetMaxFracLength();
}

void CIEAttrDescription::resetAll()
{
  Update();
  m_bFlag = true;
  for (Text& text : m_sTexts)
    text.Empty();
}

// ---- CIECodeDescription ----

CIECodeDescription::CIECodeDescription(const Text& name) : m_sName(name) {}

CIECodeDescription::~CIECodeDescription()
{
  for (CIEAttrDescription* description : m_AttrDescriptions)
    delete description;
}

void CIECodeDescription::SetDrawProperties(IIEDrawProperties::EIEDrawType type, IIEDrawProperties* properties)
{
  m_DrawProperties.Set(type, properties);
}

const IIEDrawProperties* CIECodeDescription::GetDrawProperties(IIEDrawProperties::EIEDrawType type) const
{
  return m_DrawProperties.Get(type);
}

bool CIECodeDescription::IsDrawPropertiesWasDefined() const
{
  return m_DrawProperties.IsAnyDefined();
}

IIEDrawProperties* CIECodeDescription::CreateDrawPropertiesFromString(const Text& kind)
{
  return CIEDrawPropertiesSet::CreateFromString(kind);
}

void CIECodeDescription::AddAttrDescription(CIEAttrDescription* description)
{
  // A null is dropped without taking up a position, so no entry of the array is null and the name
  // search can read each one unchecked.
  if (description)
    m_AttrDescriptions.Add(description);
}

CIEAttrDescription* CIECodeDescription::GetAttrDescriptionAt(int index)
{
  return index >= 0 && index < GetSize() ? m_AttrDescriptions[index] : nullptr;
}

const CIEAttrDescription* CIECodeDescription::GetAttrDescriptionAt(int index) const
{
  return const_cast<CIECodeDescription*>(this)->GetAttrDescriptionAt(index);
}

CIEAttrDescription* CIECodeDescription::FindAttrDescription(const Text& name)
{
  return GetAttrDescriptionAt(FindAttrDescriptionIndex(name));
}

const CIEAttrDescription* CIECodeDescription::FindAttrDescription(const Text& name) const
{
  return GetAttrDescriptionAt(FindAttrDescriptionIndex(name));
}

int CIECodeDescription::FindAttrDescriptionIndex(const Text& name) const
{
  for (int i = 0; i < GetSize(); ++i)
    if (m_AttrDescriptions[i]->GetName() == name)
      return i;
  return -1;
}

// ---- CIECodeValues ----

namespace {
Text TextAt(const qelv_templ::CQelvArray<Text>& texts, int index)
{
  return index >= 0 && index < texts.GetSize() ? texts[index] : Text();
}

bool IsControlCode(CIECodeValues::ECodeControlCode which)
{
  return which == 0 || which == 1;
}
} // namespace

CIECodeValues::CIECodeValues(CIECodeDescription* description) : m_pDescription(description) {}

CIECodeValues& CIECodeValues::operator=(const CIECodeValues& other)
{
  if (this == &other)
    return *this;
  // Taken over first because its size sets how many values are copied. With 3 attributes and 2
  // values in the source, the third value becomes empty; with 5 values, the last two are left out.
  // Without a description no value is copied.
  m_pDescription = other.m_pDescription;
  m_AttrValues.RemoveAll();
  const int attributes = m_pDescription ? m_pDescription->GetSize() : 0;
  for (int i = 0; i < attributes; ++i)
    m_AttrValues.Add(other.GetAttrAt(i));
  m_CodeStrings = other.m_CodeStrings;
  m_sControlCodes[0] = other.m_sControlCodes[0];
  m_sControlCodes[1] = other.m_sControlCodes[1];
  return *this;
}

Text CIECodeValues::GetAttrAt(int index) const
{
  return TextAt(m_AttrValues, index);
}

Text CIECodeValues::GetAttrByName(const Text& name) const
{
  const int index = m_pDescription ? m_pDescription->FindAttrDescriptionIndex(name) : -1;
  return index < 0 ? Text() : GetAttrAt(index);
}

Text CIECodeValues::GetCodeStringAt(int index) const
{
  return TextAt(m_CodeStrings, index);
}

void CIECodeValues::SetControlCode(ECodeControlCode which, const Text& code)
{
  if (IsControlCode(which))
    m_sControlCodes[which] = code;
}

const Text& CIECodeValues::GetControlCode(ECodeControlCode which) const
{
  // The result is a reference, so an unknown selector needs an empty text that outlives the call.
  static const Text kNone;
  return IsControlCode(which) ? m_sControlCodes[which] : kNone;
}

bool CIECodeValues::DoesCodeHasControlCode(const Text& code) const
{
  return m_sControlCodes[0] == code || m_sControlCodes[1] == code;
}

// ---- CIECodesDataInterface ----

namespace {
// A code can be created without a description; it then has no name and matches nothing, not even
// an empty text.
bool HasName(const CIECodeValues* code, const Text& name)
{
  return code && code->GetDescription() && code->GetDescription()->GetName() == name;
}
} // namespace

CIECodesDataInterface::~CIECodesDataInterface()
{
  RemoveAllCodes();
}

void CIECodesDataInterface::AddCode(CIECodeValues* code)
{
  if (code)
    m_Codes.Add(code);
}

CIECodeValues* CIECodesDataInterface::GetCode(int index)
{
  return index >= 0 && index < GetNumberOfCodes() ? m_Codes[index] : nullptr;
}

const CIECodeValues* CIECodesDataInterface::GetCode(int index) const
{
  return const_cast<CIECodesDataInterface*>(this)->GetCode(index);
}

int CIECodesDataInterface::GetCodePos(const Text& name) const
{
  for (int i = 0; i < GetNumberOfCodes(); ++i)
    if (HasName(m_Codes[i], name))
      return i;
  return -1;
}

// Tests the joined names of each code before its plain name, and an earlier code wins. If code A
// with string 12 stands in front of a code named A12, a search for A12 gives the first with code
// strings and the second without.
CIECodeValues* CIECodesDataInterface::FindCode(const Text& name, bool withCodeStrings) const
{
  for (CIECodeValues* code : m_Codes) {
    if (!code || !code->GetDescription())
      continue;
    const Text& codeName = code->GetDescription()->GetName();
    if (withCodeStrings)
      for (int s = 0; s < code->GetNumberOfTheCodeStrings(); ++s)
        if (name == codeName + code->GetCodeStringAt(s))
          return code;
    if (name == codeName)
      return code;
  }
  return nullptr;
}

Text CIECodesDataInterface::GetCodeAttrValue(const Text& codeName, const Text& attrName) const
{
  const CIECodeValues* code = FindCode(codeName, false);
  return code ? code->GetAttrByName(attrName) : Text();
}

bool CIECodesDataInterface::RemoveCode(const Text& name)
{
  const int index = GetCodePos(name);
  if (index < 0)
    return false;
  // Deleted while the array still holds the pointer; closing the slot then moves the later codes
  // down one position.
  delete m_Codes[index];
  m_Codes.RemoveAt(index);
  return true;
}

void CIECodesDataInterface::RemoveAllCodes()
{
  for (CIECodeValues* code : m_Codes)
    delete code;
  m_Codes.RemoveAll();
}

void CIECodesDataInterface::copyCodesData(CIECodesDataInterface* target) const
{
  if (!target)
    return;
  // Counted first: copying into itself appends behind the codes it copies.
  const int count = GetNumberOfCodes();
  for (int i = 0; i < count; ++i) {
    // Fetched by index in each round, because adding to the same object may move the array's
    // storage. It cannot be null, as AddCode refuses nulls.
    const CIECodeValues* source = m_Codes[i];
    auto* copy = new CIECodeValues(source->GetDescription());
    *copy = *source;
    target->AddCode(copy);
  }
}

// Runs through the style's fields once per code, so their order is the layout of each code, and a
// field with no case adds nothing. With the fields CODE and CODE_SEPARATOR, a separator of + and
// the codes TREE and ROAD, the first round adds TREE+ and the second ROAD.
Text CIECodesDataInterface::GetCodesAsCodeStyle(const TIECodeStyle* style, const Text& note) const
{
  Text result;
  if (!style)
    return result;
  const Text* separators = style->m_Separators;
  const int n = GetNumberOfCodes();
  for (int i = 0; i < n; ++i) {
    const CIECodeValues* code = m_Codes[i];
    const bool last = i == n - 1;
    for (IEAsciiFields::EType field : style->m_Fields) {
      switch (field) {
      case IEAsciiFields::CODE:
        if (const CIECodeDescription* description = code->GetDescription())
          result += description->GetName();
        break;
      case IEAsciiFields::CODE_SEPARATOR:
        if (n > 1 && !last)
          result += separators[TIECodeStyle::CODE_SEPARATOR];
        break;
      case IEAsciiFields::CONTROL_CODE:
        result += code->GetControlCode(CIECodeValues::CONTROL_CODE_1);
        // Both control codes come from this one field: B and E with a full stop as separator give
        // B.E, and an empty second code leaves just B.
        if (!code->GetControlCode(CIECodeValues::CONTROL_CODE_2).IsEmpty())
          result += separators[TIECodeStyle::CONTROL_CODE_SEPARATOR] +
                    code->GetControlCode(CIECodeValues::CONTROL_CODE_2);
        break;
      case IEAsciiFields::CONTROL_CODE_SEPARATOR:
        if (!code->GetControlCode(CIECodeValues::CONTROL_CODE_1).IsEmpty())
          result += separators[TIECodeStyle::CONTROL_CODE_SEPARATOR];
        break;
      case IEAsciiFields::CODE_STRING:
        result += code->GetCodeStringAt(0);
        break;
      case IEAsciiFields::STRING_SEPARATOR:
        if (code->GetNumberOfTheCodeStrings() > 0)
          result += separators[TIECodeStyle::STRING_SEPARATOR];
        break;
      case IEAsciiFields::NOTE:
        // The note belongs to the whole list, so it is added in the last code's round only.
        if (last)
          result += note;
        break;
      case IEAsciiFields::NOTE_SEPARATOR:
        if (last && !note.IsEmpty())
          result += separators[TIECodeStyle::NOTE_SEPARATOR];
        break;
      default:
        break;
      }
    }
  }
  return result;
}
