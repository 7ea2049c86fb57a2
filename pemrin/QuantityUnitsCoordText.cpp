// Coordinate labels, ordinate texts and date texts of the unit system.
#include "pemrin/PemrinStrings.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"

using quantity_text::CopyOut;
using quantity_text::Format;
using quantity_text::kWorkArea;

namespace {

// The value and letter of the first (X) or second (Y) ordinate in a coordinate order.
struct Ordinate {
  double value;
  wchar_t letter;
};

bool OrdinateOf(units_Coords order, const geo_nee& p, bool first, Ordinate& out)
{
  switch (order) {
  case coords_NEE:
    out = first ? Ordinate{p.north, L'N'} : Ordinate{p.east, L'E'};
    return true;
  case coords_ENE:
    out = first ? Ordinate{p.east, L'E'} : Ordinate{p.north, L'N'};
    return true;
  case coords_XYZ:
    out = first ? Ordinate{p.east, L'X'} : Ordinate{p.north, L'Y'};
    return true;
  case coords_XYZSouthAzimuth:
    out = first ? Ordinate{p.north, L'X'} : Ordinate{p.east, L'Y'};
    return true;
  default:
    return false;
  }
}

const wchar_t* WithLetter(CString& out, const CString& text, wchar_t letter, int withLetter)
{
  out = withLetter != 0 ? Format(L"%c %s", letter, text.GetString()) : text;
  return out.GetString();
}

// Day-of-week names from Sunday, and long and short month names from January.
constexpr UINT kDayNames[] = {10137, 10082, 10143, 10146, 10140, 10056, 10128};
constexpr UINT kMonthNames[] = {10065, 10050, 10077, 10011, 10078, 10069,
                                10067, 10013, 10130, 10095, 10093, 10034};
constexpr UINT kShortMonthNames[] = {10064, 10049, 10076, 10010, 10078, 10068,
                                     10066, 10012, 10129, 10094, 10092, 10033};

CString DayName(WORD dayOfWeek)
{
  return dayOfWeek < 7 ? PemrinString(kDayNames[dayOfWeek]) : CString();
}

CString MonthName(WORD month, bool brief)
{
  if (month < 1 || month > 12)
    return CString();
  return PemrinString(brief ? kShortMonthNames[month - 1] : kMonthNames[month - 1]);
}

CString OrdinalSuffix(WORD day)
{
  switch (day) {
  case 1:
  case 21:
  case 31:
    return PemrinString(10134);
  case 2:
  case 22:
    return PemrinString(10083);
  case 3:
  case 23:
    return PemrinString(10123);
  default:
    return PemrinString(10139);
  }
}

CString DateText(const SYSTEMTIME& t)
{
  return Format(L"%s, %s %i%s, %i", DayName(t.wDayOfWeek).GetString(), MonthName(t.wMonth, false).GetString(),
                static_cast<int>(t.wDay), OrdinalSuffix(t.wDay).GetString(), static_cast<int>(t.wYear));
}

} // namespace

// --- Labels ---

const wchar_t* CQuantityUnits::SetLabel(const CString& text)
{
  m_label = text;
  return m_label.GetString();
}

namespace {

// The label ids of one operation: orders 0 and 1 long and brief, orders 2 and 3 long; and the
// letter of the formatted brief label of orders 2 and 3 (0: the brief id of the plain letter).
struct LabelIds {
  UINT nLong, nBrief, eLong, eBrief, xyLong, xyBrief;
  wchar_t deltaLetter;
};

CString LabelText(units_Coords order, bool brief, const LabelIds& ids)
{
  switch (order) {
  case coords_NEE:
    return PemrinString(brief ? ids.nBrief : ids.nLong);
  case coords_ENE:
    return PemrinString(brief ? ids.eBrief : ids.eLong);
  case coords_XYZ:
  case coords_XYZSouthAzimuth:
    if (!brief)
      return PemrinString(ids.xyLong);
    if (ids.deltaLetter != 0)
      return Format(L"%c%c:", L'd', ids.deltaLetter);
    return PemrinString(ids.xyBrief);
  default:
    return CString();
  }
}

} // namespace

const wchar_t* CQuantityUnits::XOrdinateLabel(bool brief)
{
  m_label.Empty();
  return SetLabel(LabelText(m_coords, brief, {10086, 10087, 10043, 10044, 10147, 10147, 0}));
}

const wchar_t* CQuantityUnits::YOrdinateLabel(bool brief)
{
  m_label.Empty();
  return SetLabel(LabelText(m_coords, brief, {10043, 10044, 10086, 10087, 10149, 10149, 0}));
}

const wchar_t* CQuantityUnits::ZOrdinateLabel(bool brief)
{
  m_label.Empty();
  return SetLabel(LabelText(m_coords, brief, {10046, 10047, 10046, 10047, 10151, 10151, 0}));
}

const wchar_t* CQuantityUnits::XDeltaLabel(bool brief)
{
  m_label.Empty();
  return SetLabel(LabelText(m_coords, brief, {10220, 10221, 10218, 10219, 10222, 0, L'X'}));
}

const wchar_t* CQuantityUnits::YDeltaLabel(bool brief)
{
  m_label.Empty();
  return SetLabel(LabelText(m_coords, brief, {10218, 10219, 10220, 10221, 10223, 0, L'Y'}));
}

const wchar_t* CQuantityUnits::ZDeltaLabel(bool brief)
{
  m_label.Empty();
  return SetLabel(LabelText(m_coords, brief, {10224, 10225, 10224, 10225, 10226, 0, L'Z'}));
}

// --- Ordinates ---

const wchar_t* CQuantityUnits::FormatXOrdinate(const geo_nee& point, CString& out, int withLetter,
                                               int display) const
{
  out.Empty();
  Ordinate o{};
  if (!OrdinateOf(m_coords, point, true, o) || o.value == GEO_UNSET)
    return out.GetString();
  wchar_t work[kWorkArea];
  if (display != 0)
    FormatHDistance(o.value, HDistPrecision(), work, -1);
  else
    FormatHDistanceForEdit(o.value, HDistPrecision(), work, kWorkArea);
  return WithLetter(out, work, o.letter, withLetter);
}

const wchar_t* CQuantityUnits::FormatYOrdinate(const geo_nee& point, CString& out, int withLetter,
                                               int display) const
{
  out.Empty();
  Ordinate o{};
  if (!OrdinateOf(m_coords, point, false, o) || o.value == GEO_UNSET)
    return out.GetString();
  wchar_t work[kWorkArea];
  if (display != 0)
    FormatHDistance(o.value, HDistPrecision(), work, -1);
  else
    FormatHDistanceForEdit(o.value, HDistPrecision(), work, kWorkArea);
  return WithLetter(out, work, o.letter, withLetter);
}

const wchar_t* CQuantityUnits::FormatZOrdinate(const geo_nee& point, CString& out, int withLetter,
                                               int display) const
{
  out.Empty();
  if (point.elev == GEO_UNSET)
    return out.GetString();
  wchar_t work[kWorkArea];
  if (display != 0)
    FormatVDistance(point.elev, VDistPrecision(), work, kWorkArea);
  else
    FormatVDistanceForEdit(point.elev, VDistPrecision(), work, kWorkArea);
  return WithLetter(out, work, L'Z', withLetter);
}

// --- Dates ---

wchar_t* CQuantityUnits::FormatSystemTime(SYSTEMTIME time, wchar_t* buffer, int length) const
{
  const int hour12 = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
  const CString ampm = PemrinString(time.wHour < 12 ? 10009 : 10120);
  return CopyOut(DateText(time) +
                     Format(L", %i:%02i%s", hour12, static_cast<int>(time.wMinute), ampm.GetString()),
                 buffer, length);
}

wchar_t* CQuantityUnits::FormatSystemDate(SYSTEMTIME time, wchar_t* buffer, int length) const
{
  return CopyOut(DateText(time), buffer, length);
}

const wchar_t* CQuantityUnits::FormatLogTime(SYSTEMTIME time, CString& out) const
{
  out = Format(L"%02i%s%02i_%02i%02i%02i", static_cast<int>(time.wDay),
               MonthName(time.wMonth, true).GetString(), static_cast<int>(time.wYear),
               static_cast<int>(time.wHour), static_cast<int>(time.wMinute), static_cast<int>(time.wSecond));
  return out.GetString();
}
