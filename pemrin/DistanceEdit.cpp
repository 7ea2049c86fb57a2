/*
 * Converts distances between the metres held in m_value and the text of an edit control. ReadBack
 * parses text into m_value, FormatDisplay writes the resting text to m_pText, and FormatForEdit
 * gives the plainer form for typing. The distance and length classes share Display and
 * UnitEditForm and supply their own formatter, converter and unit codes, while millimetres and
 * stations have edit forms of their own. GEO_UNSET stands for no value, and most conversions also
 * need m_pUnits.
 */
#include "pemrin/DistanceEdit.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"
#include "platform/mfc/DataExchange.h"

#include <cmath>

using quantity_text::CopyCount;

namespace {

// "%.4f" of a number, cut to the destination.
const wchar_t* FourDecimals(double v, wchar_t* dest, int size)
{
  CString s;
  s.Format(L"%.4f", v);
  return CopyCount(s, dest, size);
}

const wchar_t* Empty(wchar_t* dest, int size)
{
  return CopyCount(CString(), dest, size);
}

} // namespace

// ----- CDistanceEdit --------------------------------------------------------------------------

CDistanceEdit::CDistanceEdit() : m_value(GEO_UNSET) {}

CDistanceEdit::~CDistanceEdit() = default;

bool CDistanceEdit::ReadBack(const wchar_t* text)
{
  // Empty or null text clears the value. The result is true even when parsing gives GEO_UNSET, so
  // it does not tell whether the text was a number.
  m_value = text == nullptr || text[0] == L'\0' ? GEO_UNSET : ParseText(text);
  return true;
}

bool CDistanceEdit::TypingForm(CString& text)
{
  wchar_t form[kFormSize] = {};
  // The assignment copies the characters, so nothing points into the local buffer after the
  // return. KeypadText relies on the same copy when it builds its CString result.
  text = EditForm(form, kFormSize);
  return true;
}

CString CDistanceEdit::KeypadText()
{
  wchar_t form[kFormSize] = {};
  return EditForm(form, kFormSize);
}

// The caller picks the quantity by passing a pointer to a CQuantityUnits member function. Without
// units the text is emptied, so an old one does not stay visible.
bool CDistanceEdit::Display(Formatter format, int decimals)
{
  if (!m_pUnits)
    m_pText[0] = L'\0';
  else
    (m_pUnits->*format)(m_value, decimals, m_pText, -1);
  return true;
}

const wchar_t* CDistanceEdit::UnitEditForm(wchar_t* dest, int size, int unit, int lastDecimal, int feetInches,
                                           Converter toUnit)
{
  // Tested before converting, or the GEO_UNSET marker would be scaled and shown as a number.
  if (m_value == GEO_UNSET || !m_pUnits)
    return Empty(dest, size);
  // Relies on the order of the unit enums: codes 0 to lastDecimal are edited as plain decimals, so
  // 2.5 in the unit becomes 2.5000. Feet and inches have their own form, and other codes give an
  // empty text. A new decimal unit must lie within that range.
  if (unit >= 0 && unit <= lastDecimal)
    return FourDecimals((m_pUnits->*toUnit)(m_value), dest, size);
  if (unit == feetInches)
    return m_pUnits->FormatFeetAndInchesForEdit(m_value, dest, size);
  return Empty(dest, size);
}

// ----- Horizontal and vertical distances ------------------------------------------------------

CHorizontalDistanceEdit::CHorizontalDistanceEdit() = default;
CHorizontalDistanceEdit::~CHorizontalDistanceEdit() = default;

bool CHorizontalDistanceEdit::FormatDisplay()
{
  // The 0 is only a filler: without units Display empties the text and does not use the precision.
  // The other classes do the same.
  return Display(&CQuantityUnits::FormatHDistance, m_pUnits ? m_pUnits->HDistPrecision() : 0);
}

const wchar_t* CHorizontalDistanceEdit::FormatForEdit(wchar_t* dest, int size)
{
  // -1 matches no unit code, so missing units lead to an empty text.
  const int unit = m_pUnits ? m_pUnits->HorizontalDistance() : -1;
  return UnitEditForm(dest, size, unit, hdist_IntFeet, hdist_FeetInches, &CQuantityUnits::MetresToHDistance);
}

double CHorizontalDistanceEdit::ParseDistance(const wchar_t* text)
{
  return m_pUnits ? m_pUnits->ParseDistance(text) : GEO_UNSET;
}

CQuantityEdit::KeypadKeys CHorizontalDistanceEdit::Keys() const
{
  // The first flag is set for feet and inches alone; without units it is false.
  return KeypadKeys{m_pUnits && m_pUnits->HorizontalDistance() == hdist_FeetInches, m_negativesAllowed, true};
}

CVerticalDistanceEdit::CVerticalDistanceEdit() = default;
CVerticalDistanceEdit::~CVerticalDistanceEdit() = default;

bool CVerticalDistanceEdit::FormatDisplay()
{
  return Display(&CQuantityUnits::FormatVDistance, m_pUnits ? m_pUnits->VDistPrecision() : 0);
}

const wchar_t* CVerticalDistanceEdit::FormatForEdit(wchar_t* dest, int size)
{
  const int unit = m_pUnits ? m_pUnits->VerticalDistance() : -1;
  return UnitEditForm(dest, size, unit, vdist_IntFeet, vdist_FeetInches, &CQuantityUnits::MetresToVDistance);
}

double CVerticalDistanceEdit::ParseVDistance(const wchar_t* text)
{
  // Without units the text cannot be read as metres, so the result is no value.
  return m_pUnits ? m_pUnits->ParseVDistance(text) : GEO_UNSET;
}

CQuantityEdit::KeypadKeys CVerticalDistanceEdit::Keys() const
{
  return KeypadKeys{m_pUnits && m_pUnits->VerticalDistance() == vdist_FeetInches, m_negativesAllowed, true};
}

// ----- Lengths --------------------------------------------------------------------------------

CLengthEdit::CLengthEdit() = default;
CLengthEdit::~CLengthEdit() = default;

bool CLengthEdit::FormatDisplay()
{
  return Display(&CQuantityUnits::FormatLength, m_pUnits ? m_pUnits->LengthPrecision() : 0);
}

const wchar_t* CLengthEdit::FormatForEdit(wchar_t* dest, int size)
{
  const int unit = m_pUnits ? m_pUnits->Length() : -1;
  // For lengths the last decimal unit is length_Centimeters, not whole feet as with the two
  // distances.
  return UnitEditForm(dest, size, unit, length_Centimeters, length_FeetInches,
                      &CQuantityUnits::MetresToLength);
}

double CLengthEdit::ParseLength(const wchar_t* text)
{
  return m_pUnits ? m_pUnits->ParseLength(text) : GEO_UNSET;
}

CQuantityEdit::KeypadKeys CLengthEdit::Keys() const
{
  return KeypadKeys{m_pUnits && m_pUnits->Length() == length_FeetInches, m_negativesAllowed, true};
}

CLengthEditmm::CLengthEditmm() = default;
CLengthEditmm::~CLengthEditmm() = default;

bool CLengthEditmm::FormatDisplay()
{
  // One decimal whatever the unit settings. The display still needs m_pUnits, unlike the edit form
  // and the parsing of this class.
  return Display(&CQuantityUnits::FormatLengthmm, 1);
}

const wchar_t* CLengthEditmm::FormatForEdit(wchar_t* dest, int size)
{
  if (m_value == GEO_UNSET)
    return Empty(dest, size);
  // The value is held in metres: 0.0125 is edited as 12.5000, and ParseLength turns 12.5 back into
  // 0.0125.
  return FourDecimals(m_value * 1000, dest, size);
}

double CLengthEditmm::ParseLength(const wchar_t* text)
{
  if (text == nullptr || text[0] == L'\0')
    return GEO_UNSET;
  const double millimetres = quantity_text::LeadingNumber(text);
  // An infinite or NaN result is turned into no value instead of reaching m_value.
  return std::isfinite(millimetres) ? millimetres / 1000 : GEO_UNSET;
}

CQuantityEdit::KeypadKeys CLengthEditmm::Keys() const
{
  // Millimetres are always decimal, so the feet and inches flag stays false.
  return KeypadKeys{false, m_negativesAllowed, true};
}

// ----- Stations -------------------------------------------------------------------------------

CStationingEdit::CStationingEdit() = default;
CStationingEdit::~CStationingEdit() = default;

bool CStationingEdit::FormatDisplay()
{
  return Display(&CQuantityUnits::FormatStationing, m_pUnits ? m_pUnits->HDistPrecision() : 0);
}

const wchar_t* CStationingEdit::FormatForEdit(wchar_t* dest, int size)
{
  if (!m_pUnits)
    return Empty(dest, size);
  // m_value goes on as it is, GEO_UNSET included, so the treatment of an unset station is left to
  // the formatter.
  return m_pUnits->FormatHDistanceForEdit(m_value, 3, dest, size);
}

double CStationingEdit::ParseText(const wchar_t* text)
{
  // Stations are read with the horizontal distance parser, matching the horizontal precision and
  // unit used for their display and keypad.
  return m_pUnits ? m_pUnits->ParseDistance(text) : GEO_UNSET;
}

CQuantityEdit::KeypadKeys CStationingEdit::Keys() const
{
  // Negatives are permitted whatever m_negativesAllowed says, unlike in the other classes.
  return KeypadKeys{m_pUnits && m_pUnits->HorizontalDistance() == hdist_FeetInches, true, true};
}

// ----- Data exchange --------------------------------------------------------------------------

void DDX_HorizontalDistanceControl(CDataExchange* pDX, int nIDC, CHorizontalDistanceEdit& rControl)
{
  // The two distance controls pass WhileEditing, the lengths and stations WhileFocused; keep the
  // rule in mind when copying one of these functions for a new control.
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileEditing);
}

void DDX_VerticalDistanceControl(CDataExchange* pDX, int nIDC, CVerticalDistanceEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileEditing);
}

void DDX_LengthControl(CDataExchange* pDX, int nIDC, CLengthEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}

void DDX_LengthControlmm(CDataExchange* pDX, int nIDC, CLengthEditmm& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}

void DDX_StationingControl(CDataExchange* pDX, int nIDC, CStationingEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}
