#include "pemrin/GradeEdit.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"
#include "platform/mfc/DataExchange.h"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// The run of a rise:run grade value: 1/x, or +-1e7 for a level grade.
double Inverted(double x)
{
  if (std::fabs(x) <= 1e-7)
    return x >= 0 ? 1e7 : -1e7;
  return 1 / x;
}

} // namespace

// ----- Grades in the user's unit --------------------------------------------------------------

CGradeEdit::CGradeEdit()
{
  m_value = GEO_UNSET;
}

CGradeEdit::~CGradeEdit() = default;

bool CGradeEdit::FormatDisplay()
{
  if (!m_pUnits)
    m_pText[0] = L'\0';
  else
    m_pUnits->FormatGrade(m_value, m_pUnits->GradientPrecision(), m_pText, -1);
  return true;
}

// Cut from the shown text, not made from the value: the number without its unit sign, or in
// rise:run what follows the colon, signed as the text is. A ratio grade at or past the vertical
// shows a fixed text ("1:9999", "9999:1") whose numbers are no run: its typing form is the
// keypad's, made from the value.
bool CGradeEdit::TypingForm(CString& text)
{
  if (m_pUnits && (m_pUnits->Grade() == grade_RunRise || m_pUnits->Grade() == grade_RiseRun) &&
      m_value != GEO_UNSET && std::fabs(m_value) >= kHalfPi) {
    text = KeypadText();
    return true;
  }
  CString shown = m_pText;
  if (!m_pUnits || m_pUnits->Grade() != grade_RiseRun) {
    const wchar_t* end = nullptr;
    quantity_text::LeadingNumber(shown, &end);
    text = shown.Left(static_cast<int>(end - shown.GetString()));
    return true;
  }
  if (shown.IsEmpty())
    shown = L"1:0.0";
  const int colon = shown.Left(quantity_text::kWorkArea).Find(L':');
  text.Empty();
  if (colon < 0)
    return true;
  if (shown[0] == L'-')
    text = L"-";
  text += shown.Mid(colon + 1);
  return true;
}

CString CGradeEdit::KeypadText()
{
  CString text;
  if (m_value == GEO_UNSET || !m_pUnits)
    return text;
  double x = m_pUnits->RadiansToGrade(m_value);
  if (m_pUnits->Grade() == grade_RiseRun)
    x = Inverted(x);
  text.Format(L"%.3f", x);
  return text;
}

double CGradeEdit::ParseGrade(const wchar_t* text)
{
  return m_pUnits ? m_pUnits->ParseGrade(text) : GEO_UNSET;
}

// ----- Grades in percent ----------------------------------------------------------------------

CPercentGradeEdit::CPercentGradeEdit()
{
  m_value = GEO_UNSET;
}

CPercentGradeEdit::~CPercentGradeEdit() = default;

bool CPercentGradeEdit::FormatDisplay()
{
  if (!m_pUnits)
    m_pText[0] = L'\0';
  else
    m_pUnits->FormatPercentGrade(m_value, m_precision, m_pText, -1);
  return true;
}

// One decimal, whatever the display's precision.
CString CPercentGradeEdit::KeypadText()
{
  CString text;
  if (m_value != GEO_UNSET)
    text.Format(L"%.1f", std::tan(m_value) * 100);
  return text;
}

double CPercentGradeEdit::ParseGrade(const wchar_t* text)
{
  if (quantity_text::IsEmptyText(text))
    return GEO_UNSET;
  const double v = quantity_text::LeadingNumber(text);
  return std::isnan(v) ? GEO_UNSET : std::atan(v / 100);
}

// ----- Data exchange --------------------------------------------------------------------------
//
// A save reads the text only while the edit still holds it in typing mode (it has the focus and
// pop-ups are off): a value typed and accepted with Enter, before the focus left the edit, is
// taken rather than lost. Otherwise m_value stays as focus-out, keypad or the dialog left it.

void DDX_GradeControl(CDataExchange* pDX, int nIDC, CGradeEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}

void DDX_PercentGradeControl(CDataExchange* pDX, int nIDC, CPercentGradeEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}
