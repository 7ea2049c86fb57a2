/*
 * Carries dialog values between controls and variables, checks them, and turns bad input into a
 * message and an exception. UpdateData builds a CDataExchange and hands it to DoDataExchange,
 * where DDX calls move the values and DDV calls check them. The exchange object remembers the
 * control last prepared, and a failure puts the focus there, so a DDV call must directly follow
 * the DDX call for the same value. Values are stored as the calls run, so those saved before a
 * failure stay stored.
 */
#include "platform/mfc/DataExchange.h"

#include "platform/mfc/AfxExceptions.h"
#include "platform/mfc/WinApp.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>

// ----- CDataExchange --------------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

// Records the control only after it has been found, so a wrong ID leaves the previous one on
// record. The edit flag is cleared here because the control before may have been an edit control.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
  HWND hWnd = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  if (!hWnd)
    AfxThrowNotSupportedException();
  m_idLastControl = static_cast<UINT>(nIDC);
  m_bEditLastControl = FALSE;
  return hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
  HWND hWnd = PrepareCtrl(nIDC);
  // Must come after PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return hWnd;
}

void CDataExchange::Fail()
{
  // Focus moves only while saving, when the user has just typed the value. While loading, or
  // before any control has been prepared, the exception is thrown without it.
  if (m_bSaveAndValidate && m_idLastControl != 0) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl));
    if (control) {
      ::SetFocus(control);
      if (m_bEditLastControl)
        ::SendMessageW(control, EM_SETSEL, 0, -1);
    }
  }
  AfxThrowUserException();
}

void AFXAPI AfxFailDataExchange(CDataExchange* pDX, LPCTSTR lpszMessage)
{
  // The message box comes first, so the focus set by Fail is not lost when the box closes.
  AfxMessageBox(lpszMessage, MB_ICONEXCLAMATION);
  pDX->Fail();
}

// Returns TRUE when the whole exchange ran and FALSE after either kind of exception. Neither
// leaves this function, so callers must test the result.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
    return TRUE;
  } catch (CUserException* e) {
    // This handler has to stand before the one for CException, which would otherwise catch the
    // user exception too and show a second message.
    e->Delete(); // the user has been told already
  } catch (CException* e) {
    AfxMessageBox(AfxExceptionMessage(e, L"An unknown error has occurred."), MB_ICONEXCLAMATION);
    e->Delete();
  }
  return FALSE;
}

namespace {

// Sets a window's text only when it differs, so an unchanged control does not flicker or
// send change notifications.
void SetTextIfChanged(HWND hWnd, LPCTSTR text)
{
  CString current;
  CWnd::FromHandle(hWnd)->GetWindowText(current);
  if (current != text)
    ::SetWindowTextW(hWnd, text);
}

CString ControlText(HWND hWnd)
{
  CString text;
  CWnd::FromHandle(hWnd)->GetWindowText(text);
  return text;
}

// Whole-text integer parsing: optional blanks and sign, digits, optional blanks.
bool ParseInteger(const CString& text, long long& value, bool allowMinus)
{
  // The sign is tested by hand because wcstoll accepts one for any type. "-5" fails at once when
  // allowMinus is false, and so does "-0".
  const wchar_t* s = text;
  while (std::iswspace(static_cast<wint_t>(*s)))
    ++s;
  if (*s == L'-' && !allowMinus)
    return false;
  // Requires a digit right after the optional sign, so an empty text, a lone "-" and "- 5" are
  // rejected before wcstoll could return 0 for them.
  if (!std::iswdigit(static_cast<wint_t>(s[*s == L'-' || *s == L'+' ? 1 : 0])))
    return false;
  wchar_t* end = nullptr;
  errno = 0;
  value = std::wcstoll(s, &end, 10);
  // wcstoll clamps a number too large for long long and reports it through errno alone, which is
  // why errno is cleared before the call.
  if (errno == ERANGE)
    return false;
  while (std::iswspace(static_cast<wint_t>(*end)))
    ++end;
  // Anything but blanks after the digits is an error: "12 " gives 12, while "12a" stops at the
  // letter and fails.
  return *end == L'\0';
}

bool ParseReal(const CString& text, double& value)
{
  const wchar_t* s = text;
  while (std::iswspace(static_cast<wint_t>(*s)))
    ++s;
  if (!*s)
    return false;
  wchar_t* end = nullptr;
  errno = 0;
  value = std::wcstod(s, &end);
  // wcstod also reads words such as "inf" and "nan", so the result must be finite. end == s means
  // that no number was found at all.
  if (end == s || errno == ERANGE || !std::isfinite(value))
    return false;
  while (std::iswspace(static_cast<wint_t>(*end)))
    ++end;
  return *end == L'\0';
}

// An integer of the control (saving) or into it (loading), checked against [lo, hi].
template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, LPCTSTR message,
                     LPCTSTR format)
{
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    long long parsed = 0;
    // A negative lower limit marks a signed type, here and in the choice of format below. For a
    // BYTE, "300" parses but exceeds 255, so it fails before the cast could cut it down to 44.
    if (!ParseInteger(ControlText(hWnd), parsed, lo < 0) || parsed < lo || parsed > hi)
      AfxFailDataExchange(pDX, message);
    // Reached only with a valid number, since AfxFailDataExchange ends in a throw; a rejected text
    // leaves the variable as it was.
    value = static_cast<T>(parsed);
  } else {
    CString text;
    // The argument is widened to match the caller's format, %lld for signed and %llu for unsigned
    // types.
    if (lo < 0)
      text.Format(format, static_cast<long long>(value));
    else
      text.Format(format, static_cast<unsigned long long>(value));
    SetTextIfChanged(hWnd, text);
  }
}

template <class T> void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits, double limit)
{
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    double parsed = 0;
    // The limit is tested before the cast: 1e39 is a valid double but does not fit a float, whose
    // limit is FLT_MAX.
    if (!ParseReal(ControlText(hWnd), parsed) || std::fabs(parsed) > limit)
      AfxFailDataExchange(pDX, L"Please enter a number.");
    value = static_cast<T>(parsed);
  } else {
    CString text;
    // Prints only as many digits as the type holds reliably, so a float of 0.1 appears as "0.1"
    // and not as 0.100000001.
    text.Format(L"%.*g", digits, static_cast<double>(value));
    SetTextIfChanged(hWnd, text);
  }
}

} // namespace

// ----- DDX ------------------------------------------------------------------------------------------

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
  // UpdateData may run many times, but a control is subclassed once. A wrapper that already has a
  // window is skipped, and in that case the control is not recorded for Fail.
  if (rControl.m_hWnd)
    return;
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(hWnd))
    AfxThrowNotSupportedException(); // the control belongs to another object already
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
  HWND hWnd = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = ControlText(hWnd);
  else
    SetTextIfChanged(hWnd, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
  ExchangeInteger(pDX, nIDC, value, 0, 255, L"Please enter an integer between 0 and 255.", L"%llu");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
  ExchangeInteger(pDX, nIDC, value, SHRT_MIN, SHRT_MAX, L"Please enter an integer.", L"%lld");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
  ExchangeInteger(pDX, nIDC, value, INT_MIN, INT_MAX, L"Please enter an integer.", L"%lld");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
  ExchangeInteger(pDX, nIDC, value, 0, UINT_MAX, L"Please enter a positive integer.", L"%llu");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
  ExchangeInteger(pDX, nIDC, value, LLONG_MIN, LLONG_MAX, L"Please enter an integer.", L"%lld");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value)
{
  ExchangeInteger(pDX, nIDC, value, 0, LLONG_MAX, L"Please enter a positive integer.", L"%llu");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
  ExchangeReal(pDX, nIDC, value, FLT_DIG, FLT_MAX);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
  ExchangeReal(pDX, nIDC, value, DBL_DIG, DBL_MAX);
}

// The value is the button's state: 0, 1 or, for a three-state button, 2. While loading, a number
// outside this range, such as 5 or -1, is shown as unchecked.
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageW(hWnd, BM_GETCHECK, 0, 0));
  else
    ::SendMessageW(hWnd, BM_SETCHECK, static_cast<WPARAM>(value >= 0 && value <= 2 ? value : 0), 0);
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  // Stays -1 if the loop finds no checked button.
  if (pDX->m_bSaveAndValidate)
    value = -1;
  // The group runs from the first button to the next control with WS_GROUP; only radio
  // buttons count.
  int index = 0;
  // The body runs before the WS_GROUP test because the first button carries that style itself.
  // Controls are visited in z-order, so a button's index depends on its place there and not on its
  // ID.
  do {
    if (::SendMessageW(hWnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessageW(hWnd, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
          value = index;
      } else {
        ::SendMessageW(hWnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
      }
      // A label between two radio buttons does not count: with radio, label, radio, the second
      // radio button has index 1. While loading, an index outside the group unchecks every button.
      ++index;
    }
    hWnd = ::GetWindow(hWnd, GW_HWNDNEXT);
  } while (hWnd && !(::GetWindowLongW(hWnd, GWL_STYLE) & WS_GROUP));
}

// -1 means no selection in both directions, as CB_GETCURSEL returns it for none and CB_SETCURSEL
// clears the selection on it.
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageW(hWnd, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageW(hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

namespace {
// Serves combo boxes and list boxes alike; the caller passes the matching pair of messages. An
// invalid index gives an empty string.
CString ListItemText(HWND hWnd, UINT lenMsg, UINT textMsg, int index)
{
  const auto length = ::SendMessageW(hWnd, lenMsg, static_cast<WPARAM>(index), 0);
  if (length < 0)
    return CString();
  CString text;
  wchar_t* buffer = text.GetBufferSetLength(static_cast<int>(length));
  ::SendMessageW(hWnd, textMsg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  // Sets the length from the terminating null, because the length messages may report more
  // characters than the item has.
  text.ReleaseBuffer();
  return text;
}
} // namespace

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  // The low two style bits form a number and not separate flags, so they are compared as a whole;
  // testing a single bit would confuse the box types.
  const bool dropList = (::GetWindowLongW(hWnd, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
  if (pDX->m_bSaveAndValidate) {
    // The edit part holds the text, also when the user has cleared it; a drop-down list has
    // none, so its selection is read.
    if (!dropList) {
      value = ControlText(hWnd);
    } else {
      const int sel = static_cast<int>(::SendMessageW(hWnd, CB_GETCURSEL, 0, 0));
      value = sel == CB_ERR ? CString() : ListItemText(hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, sel);
    }
  } else if (::SendMessageW(hWnd, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value))) == CB_ERR &&
             !dropList) {
    // Reached when no item starts with the value, so the edit part can show text that is not in
    // the list. A drop-down list keeps its selection instead.
    SetTextIfChanged(hWnd, value);
  }
}

// Differs from DDX_CBString only while loading: the whole item must match, so "Ap" does not select
// "Apple". Case is still ignored.
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    DDX_CBString(pDX, nIDC, value);
    return;
  }
  const auto index = ::SendMessageW(hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
  if (index != CB_ERR)
    ::SendMessageW(hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  else if ((::GetWindowLongW(hWnd, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST)
    SetTextIfChanged(hWnd, value);
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = static_cast<int>(::SendMessageW(hWnd, LB_GETCURSEL, 0, 0));
  else
    ::SendMessageW(hWnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Loading selects the first item that starts with the value and clears the selection if there is
// none. Saving without a selection gives an empty string.
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    const int sel = static_cast<int>(::SendMessageW(hWnd, LB_GETCURSEL, 0, 0));
    value = sel == LB_ERR ? CString() : ListItemText(hWnd, LB_GETTEXTLEN, LB_GETTEXT, sel);
  } else if (::SendMessageW(hWnd, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value))) == LB_ERR) {
    ::SendMessageW(hWnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

// Like DDX_LBString, but loading needs a match of the whole item.
void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    DDX_LBString(pDX, nIDC, value);
    return;
  }
  const auto index = ::SendMessageW(hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
  ::SendMessageW(hWnd, LB_SETCURSEL, static_cast<WPARAM>(index == LB_ERR ? -1 : index), 0);
}

// The control itself keeps a loaded position within its range.
void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
  HWND hWnd = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageW(hWnd, TBM_GETPOS, 0, 0));
  else
    ::SendMessageW(hWnd, TBM_SETPOS, TRUE, value);
}

// ----- DDV ------------------------------------------------------------------------------------------

namespace {

// Takes the limits as text because %1 and %2 are FormatMessage inserts, which expect strings. Does
// not return, as the failure throws.
void FailRange(CDataExchange* pDX, LPCTSTR format, const CString& lo, const CString& hi)
{
  CString message;
  message.FormatMessage(format, static_cast<LPCTSTR>(lo), static_cast<LPCTSTR>(hi));
  AfxFailDataExchange(pDX, message);
}

// Both limits are allowed values. While loading, the check passes whatever the value is, so a
// variable that starts out of range can still be shown.
void CheckInteger(CDataExchange* pDX, long long value, long long lo, long long hi)
{
  if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
    return;
  CString a, b;
  a.Format(L"%lld", lo);
  b.Format(L"%lld", hi);
  FailRange(pDX, L"Please enter an integer between %1 and %2.", a, b);
}

// Kept apart from CheckInteger because values above LLONG_MAX would turn negative there.
void CheckUnsigned(CDataExchange* pDX, unsigned long long value, unsigned long long lo, unsigned long long hi)
{
  if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
    return;
  CString a, b;
  a.Format(L"%llu", lo);
  b.Format(L"%llu", hi);
  FailRange(pDX, L"Please enter a positive integer between %1 and %2.", a, b);
}

void CheckReal(CDataExchange* pDX, double value, double lo, double hi, int digits)
{
  if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
    return;
  CString a, b;
  a.Format(L"%.*g", digits, lo);
  b.Format(L"%.*g", digits, hi);
  FailRange(pDX, L"Please enter a number between %1 and %2.", a, b);
}

} // namespace

void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
  CheckUnsigned(pDX, value, minVal, maxVal);
}
void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
  CheckInteger(pDX, value, minVal, maxVal);
}
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
  CheckInteger(pDX, value, minVal, maxVal);
}
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
  CheckUnsigned(pDX, value, minVal, maxVal);
}
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
  CheckInteger(pDX, value, minVal, maxVal);
}
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
  CheckUnsigned(pDX, value, minVal, maxVal);
}
// Limits in the message are printed with the digits a float holds, so a minimum of 0.1 reads
// "0.1".
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal)
{
  CheckReal(pDX, value, minVal, maxVal, FLT_DIG);
}
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
  CheckReal(pDX, value, minVal, maxVal, DBL_DIG);
}

// Loading limits what the user can type, but only when the control was prepared as an edit
// control, so DDV_MaxChars must follow its DDX_Text. Text set by code is not cut by EM_LIMITTEXT,
// so the length is still checked when saving.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() > nChars) {
      CString count;
      count.Format(L"%d", nChars);
      CString message;
      message.FormatMessage(L"Please enter no more than %1 characters.", static_cast<LPCTSTR>(count));
      AfxFailDataExchange(pDX, message);
    }
  } else if (pDX->m_idLastControl != 0 && pDX->m_bEditLastControl) {
    HWND control = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, static_cast<int>(pDX->m_idLastControl));
    if (control)
      ::SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
  }
}
