/*
 * Names the drawing kinds and dash styles, makes empty property objects from a kind name, and
 * looks after the objects owned by a CIEDrawPropertiesSet. Both directions of the kind name use
 * one table, so a text from GetObjTypeAsString gives the same kind in CreateFromString. The set
 * changes its slots through IEReplaceDrawProperties.
 */
#include "orbisk/ieObjects/IEDrawProperties.h"

namespace {
using Text = qelv_text::CQelvStringT<wchar_t>;
// Indexed by EIEDrawType, so the order must follow the enum.
const wchar_t* const kKindNames[IIEDrawProperties::kDrawTypes] = {L"Point", L"Line", L"Area"};

bool IsDrawType(IIEDrawProperties::EIEDrawType type)
{
  return type >= 0 && type < IIEDrawProperties::kDrawTypes;
}
} // namespace

Text CIEDrawPointProperties::GetObjTypeAsString() const
{
  return Text(kKindNames[DRAW_POINT]);
}
Text CIEDrawLineProperties::GetObjTypeAsString() const
{
  return Text(kKindNames[DRAW_LINE]);
}
Text CIEDrawAreaProperties::GetObjTypeAsString() const
{
  return Text(kKindNames[DRAW_AREA]);
}

Text CIEDrawLineProperties::GetDashStyleTypeAsString() const
{
  static const wchar_t* const kNames[5] = {L"Continuous", L"DASHED", L"DOTTED", L"DASHDOTTED",
                                           L"DASHDOTDOTTED"};
  const int style = m_dashStyle.set ? m_dashStyle.value : DASH_CONTINUOUS;
  return Text(style >= 0 && style < 5 ? kNames[style] : kNames[DASH_CONTINUOUS]);
}

void CIEDrawLineProperties::SetWidth(int width)
{
  // Widths out of range are not moved to the nearer limit: 0 gives 1, and so does 250.
  m_width.Set(width >= 1 && width <= 100 ? width : 1);
}

CIEDrawPropertiesSet::~CIEDrawPropertiesSet()
{
  for (IIEDrawProperties* properties : m_properties)
    delete properties;
}

bool CIEDrawPropertiesSet::Set(IIEDrawProperties::EIEDrawType type, IIEDrawProperties* properties)
{
  if (!IsDrawType(type))
    return false;
  // The destructor deletes slot by slot, so one object must not be put in two slots.
  IEReplaceDrawProperties(m_properties[type], properties);
  return true;
}

const IIEDrawProperties* CIEDrawPropertiesSet::Get(IIEDrawProperties::EIEDrawType type) const
{
  return IsDrawType(type) ? m_properties[type] : nullptr;
}

bool CIEDrawPropertiesSet::IsAnyDefined() const
{
  // An object in a slot is enough, even one with no attribute set; its own IsDefined is not asked.
  for (const IIEDrawProperties* properties : m_properties)
    if (properties)
      return true;
  return false;
}

IIEDrawProperties* CIEDrawPropertiesSet::CreateFromString(const Text& kind)
{
  if (kind == kKindNames[IIEDrawProperties::DRAW_POINT])
    return new CIEDrawPointProperties;
  if (kind == kKindNames[IIEDrawProperties::DRAW_LINE])
    return new CIEDrawLineProperties;
  if (kind == kKindNames[IIEDrawProperties::DRAW_AREA])
    return new CIEDrawAreaProperties;
  return nullptr;
}

void IEReplaceDrawProperties(IIEDrawProperties*& held, IIEDrawProperties* properties)
{
  if (held != properties)
    delete held;
  held = properties;
}
