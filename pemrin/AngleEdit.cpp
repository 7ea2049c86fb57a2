#include "pemrin/AngleEdit.h"

#include "pemrin/PemrinStrings.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"
#include "platform/mfc/DataExchange.h"
#include "zentha/Conversions.h"

#include <cmath>

using namespace quantity_text;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = 0.017453292519943295;

CString DegreeSign()
{
  return PemrinString(10036);
}

// The quadrant form of a bearing: quadrant digit times 100 plus the angle from the meridian as
// D.MMSS, the seconds rounded without carry; negative bearings keep their sign. A bearing beyond
// one turn is written from its place within the turn (the digit could not say more).
CString QuadrantWritten(double bearing)
{
  const double a = std::fmod(std::fabs(bearing) / kDegree, 360.0);
  // A whole quadrant boundary computed a hair below itself belongs to the next quadrant.
  const int c = TruncToInt(a + 1e-9);
  int quadrant = 4;
  double angle = 360 - a;
  if (c < 90) {
    quadrant = 1;
    angle = a;
  } else if (c < 180) {
    quadrant = 2;
    angle = 180 - a;
  } else if (c < 270) {
    quadrant = 3;
    angle = a - 180;
  }
  const Dms d = SplitDms(std::fabs(angle) * kDegree);
  CString text;
  text.Format(bearing < 0 ? L"-%i.%02i%02i" : L"%i.%02i%02i", d.degrees + 100 * quadrant, d.minutes,
              RoundedSeconds(d.seconds));
  return text;
}

// v in gons or degrees brought into [0, turn).
double IntoTurn(double v, double turn)
{
  if (!std::isfinite(v))
    return v;
  v = std::fmod(v, turn);
  if (v < 0)
    v += turn;
  if (v >= turn)
    v -= turn;
  return v;
}

CString FourDecimals(double v)
{
  CString text;
  text.Format(L"%.4f", v);
  return text;
}

// The angle in the current angle unit of a non-unset value: D.MMSS in unit 0 (carried when asked),
// four decimals in gons and degrees; empty for any other unit.
CString AngleEditForm(const CQuantityUnits* units, double value, bool carry)
{
  if (value == GEO_UNSET || !units)
    return CString();
  switch (units->Angles()) {
  case angles_DMS:
    return DmsWritten(value, carry);
  case angles_Gons:
  case angles_Degrees:
    return FourDecimals(units->RadiansToAngle(value));
  default:
    return CString();
  }
}

// A D.MMSS text or a number in gons or degrees read as an angle: unit 0 into one turn, or with its
// sign as typed when `keepSign` (a signed angle, as gons and degrees always are), gons and degrees
// as given (fromUnit) or unchanged.
double ParseAngleText(const CQuantityUnits* units, const wchar_t* text, bool keepSign = false)
{
  if (IsEmptyText(text) || !units)
    return GEO_UNSET;
  const double v = quantity_text::LeadingNumber(text);
  if (!std::isfinite(v))
    return GEO_UNSET;
  switch (units->Angles()) {
  case angles_DMS: {
    if (!keepSign)
      return DmsReadIntoOneTurn(v);
    const double r = DmsNumberToRadians(std::fabs(v));
    return v < 0 ? -r : r;
  }
  case angles_Gons:
  case angles_Degrees:
    return units->AngleToRadians(v);
  default:
    return GEO_UNSET;
  }
}

} // namespace

// ----- CAngleEdit -----------------------------------------------------------------------------

CAngleEdit::CAngleEdit() : m_value(0.0) {}

CAngleEdit::~CAngleEdit() = default;

double CAngleEdit::ParseText(const wchar_t*)
{
  return GEO_UNSET;
}

bool CAngleEdit::ReadBack(const wchar_t* text)
{
  m_value = ParseText(text);
  return true;
}

// ----- Bearings -------------------------------------------------------------------------------

CBearingEdit::CBearingEdit()
{
  m_value = GEO_UNSET;
}

CBearingEdit::~CBearingEdit() = default;

bool CBearingEdit::FormatDisplay()
{
  if (!m_pUnits)
    m_pText[0] = L'\0';
  else
    m_pUnits->FormatBearing(m_value, m_pText, -1, 4);
  return true;
}

const wchar_t* CBearingEdit::FormatForEdit(wchar_t* dest, int size)
{
  CString form;
  if (m_value != GEO_UNSET && m_pUnits) {
    switch (m_pUnits->Bearings()) {
    case bearings_DMS:
      form = DmsWritten(m_value, false);
      break;
    case bearings_Quadrant:
      form = QuadrantWritten(m_value);
      break;
    case bearings_Gons:
    case bearings_Degrees:
      form = FourDecimals(m_pUnits->RadiansToBearing(m_value));
      break;
    default:
      break;
    }
  }
  return quantity_text::CopyCount(form, dest, size);
}

bool CBearingEdit::TypingForm(CString& text)
{
  text = KeypadText();
  return true;
}

CString CBearingEdit::KeypadText()
{
  wchar_t form[kFormSize] = {};
  return FormatForEdit(form, kFormSize);
}

// Degrees, minutes and seconds and the quadrant form come into one turn; gons and decimal
// degrees are taken as typed.
double CBearingEdit::ParseBearing(const wchar_t* text)
{
  return m_pUnits ? m_pUnits->ParseBearing(text) : GEO_UNSET;
}

// ----- Horizontal angles ----------------------------------------------------------------------

CHorizontalAngleEdit::CHorizontalAngleEdit()
{
  m_value = GEO_UNSET;
}

CHorizontalAngleEdit::~CHorizontalAngleEdit() = default;

bool CHorizontalAngleEdit::FormatDisplay()
{
  if (!m_pUnits)
    m_pText[0] = L'\0';
  else
    m_pUnits->FormatHAngle(m_value, m_pText, -1);
  return true;
}

bool CHorizontalAngleEdit::TypingForm(CString& text)
{
  text = AngleEditForm(m_pUnits, m_value, false);
  return true;
}

// The keypad text alone carries rounded seconds into minutes and degrees, and 360 to 0.
CString CHorizontalAngleEdit::KeypadText()
{
  return AngleEditForm(m_pUnits, m_value, true);
}

void CHorizontalAngleEdit::Normalise(double& value)
{
  if (!m_pUnits)
    return;
  if (m_pUnits->Angles() == angles_Gons)
    value = IntoTurn(value, 400);
  else if (m_pUnits->Angles() == angles_Degrees)
    value = IntoTurn(value, 360);
}

double CHorizontalAngleEdit::ParseHAngle(const wchar_t* text)
{
  if (IsEmptyText(text) || !m_pUnits)
    return GEO_UNSET;
  double v = quantity_text::LeadingNumber(text);
  if (!std::isfinite(v))
    return GEO_UNSET;
  switch (m_pUnits->Angles()) {
  case angles_DMS:
    return DmsReadIntoOneTurn(v);
  case angles_Gons:
    Normalise(v);
    return v * kPi / 200;
  case angles_Degrees:
    Normalise(v);
    return v * kPi / 180;
  default:
    return GEO_UNSET;
  }
}

// ----- Vertical angles ------------------------------------------------------------------------

CVerticalAngleEdit::CVerticalAngleEdit()
{
  m_value = GEO_UNSET;
}

CVerticalAngleEdit::~CVerticalAngleEdit() = default;

bool CVerticalAngleEdit::FormatDisplay()
{
  CString text;
  if (m_value != GEO_UNSET && m_pUnits) {
    switch (m_pUnits->Angles()) {
    case angles_Gons:
      text.Format(L"%.4fG", m_pUnits->RadiansToAngle(m_value));
      break;
    case angles_Degrees:
      text.Format(L"%.4f%s", m_pUnits->RadiansToAngle(m_value), DegreeSign().GetString());
      break;
    case angles_DMS: {
      // The seconds are cut, not rounded: nothing carries.
      const Dms d = SplitDms(m_value);
      text.Format(L"%s%i%s%02i'%02i\"", d.positive ? L"" : L"-", d.degrees, DegreeSign().GetString(),
                  d.minutes, TruncToInt(d.seconds));
      break;
    }
    default:
      break;
    }
  }
  SetText(text, TextBufferSize() - 1);
  return true;
}

// The typing form is the keypad's: without it a typed text would be lost on leaving the edit.
bool CVerticalAngleEdit::TypingForm(CString& text)
{
  text = KeypadText();
  return true;
}

CString CVerticalAngleEdit::KeypadText()
{
  return AngleEditForm(m_pUnits, m_value, false);
}

// A vertical angle holds a signed slope, pitch or roll: -2.3000 is 2 degrees 30 minutes down.
double CVerticalAngleEdit::ParseVAngle(const wchar_t* text)
{
  return ParseAngleText(m_pUnits, text, true);
}

// ----- Whole-unit angles ----------------------------------------------------------------------

namespace {

// The angle in whole units of the angle unit, rounded half up; negative angles round to their
// nearest unit too (cutting after adding a half would make -90 degrees -89).
int WholeUnits(const CQuantityUnits* units, double value)
{
  return TruncToInt(std::floor(units->RadiansToAngle(value) + 0.5));
}

} // namespace

CCoarseAngleEdit::CCoarseAngleEdit()
{
  m_value = GEO_UNSET;
}

CCoarseAngleEdit::~CCoarseAngleEdit() = default;

bool CCoarseAngleEdit::FormatDisplay()
{
  CString text;
  if (m_value != GEO_UNSET && m_pUnits) {
    const int angles = m_pUnits->Angles();
    if (angles == angles_DMS)
      text.Format(L"%i\u00B0", WholeUnits(m_pUnits, m_value));
    else if (angles == angles_Gons || angles == angles_Degrees)
      text.Format(L"%i", WholeUnits(m_pUnits, m_value));
  }
  SetText(text, TextBufferSize() - 1);
  return true;
}

bool CCoarseAngleEdit::TypingForm(CString& text)
{
  text = KeypadText();
  return true;
}

CString CCoarseAngleEdit::KeypadText()
{
  CString text;
  if (m_value != GEO_UNSET && m_pUnits)
    text.Format(L"%i", WholeUnits(m_pUnits, m_value));
  return text;
}

double CCoarseAngleEdit::ParseAngle(const wchar_t* text)
{
  return ParseAngleText(m_pUnits, text);
}

// ----- Signed degrees -------------------------------------------------------------------------

CSignedAngleDegreesEdit::CSignedAngleDegreesEdit()
{
  m_value = GEO_UNSET;
}

CSignedAngleDegreesEdit::~CSignedAngleDegreesEdit() = default;

bool CSignedAngleDegreesEdit::FormatDisplay()
{
  CString text;
  if (m_value != GEO_UNSET)
    text.Format(L"%0.*f%s", m_precision, m_value / kDegree, DegreeSign().GetString());
  SetText(text, TextBufferSize() - 1);
  return true;
}

bool CSignedAngleDegreesEdit::TypingForm(CString& text)
{
  text = KeypadText();
  return true;
}

CString CSignedAngleDegreesEdit::KeypadText()
{
  CString text;
  if (m_value != GEO_UNSET)
    text.Format(L"%0.*f", m_precision, m_value / kDegree);
  return text;
}

// Degrees into (-pi, pi]: 190 is -170, -180 is 180.
double CSignedAngleDegreesEdit::ParseBearing(const wchar_t* text)
{
  if (IsEmptyText(text))
    return GEO_UNSET;
  const double v = quantity_text::LeadingNumber(text);
  if (!std::isfinite(v))
    return GEO_UNSET;
  double r = std::fmod(v * kPi / 180, 2 * kPi);
  if (r > kPi)
    r -= 2 * kPi;
  else if (r <= -kPi)
    r += 2 * kPi;
  return r;
}

// ----- Data exchange --------------------------------------------------------------------------
//
// A save reads the text only while the edit still holds it in typing mode (it has the focus and
// pop-ups are off): a value typed and accepted with Enter, before the focus left the edit, is
// taken rather than lost. Otherwise m_value stays as focus-out, keypad or the dialog left it.

void DDX_BearingControl(CDataExchange* pDX, int nIDC, CBearingEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileEditing);
}

void DDX_HorizontalAngleControl(CDataExchange* pDX, int nIDC, CHorizontalAngleEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}

void DDX_VerticalAngleControl(CDataExchange* pDX, int nIDC, CVerticalAngleEdit& rControl)
{
  pDX->PrepareEditCtrl(nIDC);
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}

void DDX_CoarseAngleControl(CDataExchange* pDX, int nIDC, CCoarseAngleEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}

void DDX_SignedDegreesControl(CDataExchange* pDX, int nIDC, CSignedAngleDegreesEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}
