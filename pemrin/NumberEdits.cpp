#include "pemrin/NumberEdits.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/QuantityUnitsText.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/DataExchange.h"

#include <climits>
#include <cmath>

using quantity_text::CopyOut;

namespace {

bool IsEmpty(const wchar_t* text)
{
  return text == nullptr || text[0] == L'\0';
}

} // namespace

// ----- Edits of a double read from the leading number -----------------------------------------

CNumberEditBase::CNumberEditBase() : m_value(GEO_UNSET) {}

bool CNumberEditBase::TypingForm(CString& text)
{
  CutTextAfterLeadingNumber();
  text = m_pText;
  return true;
}

CString CNumberEditBase::KeypadText()
{
  CutTextAfterLeadingNumber();
  return m_pText;
}

// A number the C library reads as NaN or infinite ("nan", "inf", "1e400") is no value, as an empty
// text.
bool CNumberEditBase::ReadBack(const wchar_t* text)
{
  const double number = IsEmpty(text) ? GEO_UNSET : quantity_text::LeadingNumber(text);
  m_value = std::isfinite(number) ? FromNumber(number) : GEO_UNSET;
  return true;
}

CAreaEdit::CAreaEdit() = default;
CAreaEdit::~CAreaEdit() = default;

bool CAreaEdit::FormatDisplay()
{
  if (!m_pUnits)
    m_pText[0] = L'\0';
  else
    m_pUnits->FormatArea(m_value, 2, m_pText, -1);
  return true;
}

double CAreaEdit::FromNumber(double number) const
{
  return m_pUnits ? m_pUnits->AreaToSquareMetres(number) : GEO_UNSET;
}

CVolumeEdit::CVolumeEdit() = default;
CVolumeEdit::~CVolumeEdit() = default;

bool CVolumeEdit::FormatDisplay()
{
  if (!m_pUnits)
    m_pText[0] = L'\0';
  else
    m_pUnits->FormatVolume(m_value, 2, m_pText, -1);
  return true;
}

double CVolumeEdit::FromNumber(double number) const
{
  return m_pUnits ? m_pUnits->VolumeToCubicMetres(number) : GEO_UNSET;
}

CRealEdit::CRealEdit() = default;
CRealEdit::~CRealEdit() = default;

bool CRealEdit::FormatDisplay()
{
  CString text;
  if (m_value != GEO_UNSET)
    text.Format(L"%0.*f", m_precision, m_value);
  CopyOut(text, m_pText, -1);
  return true;
}

CPercentEdit::CPercentEdit() = default;
CPercentEdit::~CPercentEdit() = default;

bool CPercentEdit::FormatDisplay()
{
  CString text;
  if (m_value != GEO_UNSET)
    text.Format(L"%0.*f%%", 0, m_value);
  CopyOut(text, m_pText, -1);
  return true;
}

// ----- Integers -------------------------------------------------------------------------------

CIntegerEdit::CIntegerEdit() : m_value(INT_MAX) {}

CIntegerEdit::~CIntegerEdit() = default;

bool CIntegerEdit::FormatDisplay()
{
  CString text;
  if (m_value != INT_MAX)
    text.Format(L"%i", m_value);
  CopyOut(text, m_pText, -1);
  return true;
}

CString CIntegerEdit::KeypadText()
{
  FormatDisplay();
  return m_pText;
}

CQuantityEdit::KeypadKeys CIntegerEdit::Keys() const
{
  return KeypadKeys{false, m_negativesAllowed, m_decimalPointAllowed};
}

bool CIntegerEdit::ReadBack(const wchar_t* text)
{
  const int old = m_value;
  // The leading whole number in base 10; the reader holds it at the ends of the 32-bit range.
  m_value = IsEmpty(text) ? INT_MAX : static_cast<int>(_tcstol(text, nullptr, 10));
  return m_value != old;
}

// ----- Data exchange --------------------------------------------------------------------------

void DDX_AreaControl(CDataExchange* pDX, int nIDC, CAreaEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::Always);
}

void DDX_VolumeControl(CDataExchange* pDX, int nIDC, CVolumeEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::Always);
}

void DDX_RealControl(CDataExchange* pDX, int nIDC, CRealEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::Always);
}

void DDX_PercentControl(CDataExchange* pDX, int nIDC, CPercentEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::Always);
}

void DDX_IntegerControl(CDataExchange* pDX, int nIDC, CIntegerEdit& rControl)
{
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::Always);
}
