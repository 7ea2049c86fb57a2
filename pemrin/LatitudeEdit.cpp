#include "pemrin/LatitudeEdit.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"

// ----- Latitudes ------------------------------------------------------------------------------

CLatitudeEdit::CLatitudeEdit()
{
  m_value = GEO_UNSET;
}

CLatitudeEdit::~CLatitudeEdit() = default;

bool CLatitudeEdit::FormatDisplay()
{
  if (!m_pUnits)
    m_pText[0] = L'\0';
  else
    m_pUnits->FormatLatitude(m_value, m_pText, -1);
  return true;
}

const wchar_t* CLatitudeEdit::FormatForEditing(double value, CString& out)
{
  out.Empty();
  return m_pUnits ? m_pUnits->FormatLatitudeForEdit(value, out) : out.GetString();
}

bool CLatitudeEdit::TypingForm(CString& text)
{
  FormatForEditing(m_value, text);
  return true;
}

CString CLatitudeEdit::KeypadText()
{
  CString text;
  FormatForEditing(m_value, text);
  return text;
}

double CLatitudeEdit::ParseLatitude(const wchar_t* text)
{
  return m_pUnits ? m_pUnits->ParseLatitude(text) : GEO_UNSET;
}

// ----- Longitudes -----------------------------------------------------------------------------

CLongitudeEdit::CLongitudeEdit()
{
  m_value = GEO_UNSET;
}

CLongitudeEdit::~CLongitudeEdit() = default;

bool CLongitudeEdit::FormatDisplay()
{
  if (!m_pUnits)
    m_pText[0] = L'\0';
  else
    m_pUnits->FormatLongitude(m_value, m_pText, -1);
  return true;
}

const wchar_t* CLongitudeEdit::FormatForEditing(double value, CString& out)
{
  out.Empty();
  return m_pUnits ? m_pUnits->FormatLongitudeForEdit(value, out) : out.GetString();
}

bool CLongitudeEdit::TypingForm(CString& text)
{
  FormatForEditing(m_value, text);
  return true;
}

CString CLongitudeEdit::KeypadText()
{
  CString text;
  FormatForEditing(m_value, text);
  return text;
}

double CLongitudeEdit::ParseLongitude(const wchar_t* text)
{
  return m_pUnits ? m_pUnits->ParseLongitude(text) : GEO_UNSET;
}

// ----- Data exchange --------------------------------------------------------------------------
//
// A save reads the text only while the edit still holds it in typing mode (it has the focus and
// pop-ups are off): a value typed and accepted with Enter, before the focus left the edit, is
// taken rather than lost. Otherwise m_value stays as focus-out, keypad or the dialog left it.

void DDX_LatitudeControl(CDataExchange* pDX, int nIDC, CLatitudeEdit& rControl)
{
  pDX->PrepareEditCtrl(nIDC);
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}

void DDX_LongitudeControl(CDataExchange* pDX, int nIDC, CLongitudeEdit& rControl)
{
  pDX->PrepareEditCtrl(nIDC);
  rControl.Exchange(pDX, nIDC, CQuantityEdit::SaveRule::WhileFocused);
}
