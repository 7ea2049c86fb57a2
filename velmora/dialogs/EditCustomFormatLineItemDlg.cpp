#include "velmora/dialogs/EditCustomFormatLineItemDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "velmora/AppSettings.h"
#include "velmora/SettingsRecords.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/TextFormatsResource.h"
#include "wendlo/3rdPartyFormat.h"

#include <climits>
#include <cstring>
#include <string>

BEGIN_MESSAGE_MAP(CEditCustomFormatLineItemDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_TF_ITEM_TYPE, &CEditCustomFormatLineItemDlg::OnTypeChange)
  ON_BN_CLICKED(IDC_TF_FIXED_WIDTH, &CEditCustomFormatLineItemDlg::OnFixedWidth)
END_MESSAGE_MAP()

namespace {

struct Choice {
  UINT textId;
  int value;
  int attribute; // the number after "Attribute", else 0
};

// The type list, in its order.
constexpr Choice kTypes[] = {
    {IDS_TF_POINT_NAME, party3_ItemName, 0},     {IDS_TF_POINT_DESCRIPTION, party3_ItemDescription, 0},
    {IDS_TF_POINT_NORTHING, party3_ItemNorthing, 0}, {IDS_TF_POINT_EASTING, party3_ItemEasting, 0},
    {IDS_TF_POINT_ELEVATION, party3_ItemElevation, 0}, {IDS_TF_POINT_LAYER, party3_ItemLayer, 0},
    {IDS_TF_LITERAL_TEXT, party3_ItemText, 0},   {IDS_TF_LATITUDE, party3_ItemLatitude, 0},
    {IDS_TF_LONGITUDE, party3_ItemLongitude, 0}, {IDS_TF_HEIGHT, party3_ItemHeight, 0},
    {IDS_TF_DATE_TIME, party3_ItemDateTime, 0},  {IDS_TF_ATTRIBUTE, party3_ItemAttribute1, 1},
    {IDS_TF_ATTRIBUTE, party3_ItemAttribute2, 2}, {IDS_TF_ATTRIBUTE, party3_ItemAttribute3, 3},
    {IDS_TF_ATTRIBUTE, party3_ItemAttribute4, 4}, {IDS_TF_ATTRIBUTE, party3_ItemAttribute5, 5},
    {IDS_TF_ATTRIBUTE, party3_ItemAttribute6, 6},
};
constexpr Choice kDelimiters[] = {
    {IDS_TF_TRAILING_COMMA, 44, 0}, {IDS_TF_TRAILING_SPACE, 32, 0}, {IDS_TF_TRAILING_TAB, 9, 0}, {IDS_TF_NOTHING, 0, 0}};
constexpr Choice kJustifications[] = {{IDS_TF_LEFT, -1, 0}, {IDS_TF_RIGHT, 1, 0}, {IDS_TF_NONE, 0, 0}};

template <std::size_t N>
void FillChoices(CComboBox& combo, const Choice (&choices)[N], int selected)
{
  combo.ResetContent();
  int chosen = 0;
  for (std::size_t i = 0; i < N; ++i) {
    CString text = velmora::ResourceString(choices[i].textId);
    if (choices[i].attribute) {
      CString numbered;
      numbered.Format(L"%s %d", text.GetString(), choices[i].attribute);
      text = numbered;
    }
    const int at = combo.AddString(text);
    combo.SetItemData(at, static_cast<DWORD_PTR>(static_cast<std::intptr_t>(choices[i].value)));
    if (choices[i].value == selected)
      chosen = at;
  }
  combo.SetCurSel(chosen);
}

int ChosenValue(const CComboBox& combo, int fallback)
{
  const int at = combo.GetCurSel();
  if (at < 0)
    return fallback;
  return static_cast<int>(static_cast<std::intptr_t>(combo.GetItemData(at)));
}

// The defaults when the program's settings are not there (a dialog run on its own).
TextFileFormat& OwnDefaults()
{
  static TextFileFormat defaults;
  return defaults;
}

void Refuse(UINT id)
{
  AfxMessageBox(velmora::ResourceString(id), MB_OK | MB_ICONSTOP);
}

} // namespace

CEditCustomFormatLineItemDlg::CEditCustomFormatLineItemDlg(C3rdPartyFormat* pFormat, int index, CWnd* pParent)
    : CDialog(IDD_EDIT_CUSTOM_FORMAT_LINE_ITEM, pParent), m_pFormat(pFormat), m_index(index),
      m_pUnits(CQuantityUnits::Instance())
{
  if (CMyVelmoraApp* app = GetTheApp())
    if (CAppSettings* settings = app->Settings())
      m_pDefaults = &settings->textFileFormat;
  if (!m_pDefaults)
    m_pDefaults = &OwnDefaults();
}

CEditCustomFormatLineItemDlg::~CEditCustomFormatLineItemDlg() = default;

bool CEditCustomFormatLineItemDlg::HasPrecision(int type)
{
  return type == party3_ItemNorthing || type == party3_ItemEasting || type == party3_ItemElevation ||
         type == party3_ItemHeight;
}

void CEditCustomFormatLineItemDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TF_ITEM_TYPE, m_type);
  DDX_Control(pDX, IDC_TF_APPEND, m_append);
  DDX_Control(pDX, IDC_TF_FIXED_WIDTH, m_fixedWidth);
  DDX_Control(pDX, IDC_TF_JUSTIFIED, m_justified);
  DDX_IntegerControl(pDX, IDC_TF_WIDTH, m_width);
  DDX_IntegerControl(pDX, IDC_TF_PRECISION, m_precision);
  DDX_NameControl(pDX, IDC_TF_TEXT, m_text);
}

BOOL CEditCustomFormatLineItemDlg::OnInitDialog()
{
  C3rdPartyFormat& format = *m_pFormat;
  const bool existing = m_index >= 0 && m_index < format.NumberOfNEZLineItems();
  if (!existing)
    m_index = -1;
  m_width.SetUnits(m_pUnits);
  m_precision.SetUnits(m_pUnits);
  m_text.SetUnits(m_pUnits);
  m_width.SetIntegersOnly(true);
  m_precision.SetIntegersOnly(true);

  int type = party3_ItemName;
  int delimiter = static_cast<unsigned char>(m_pDefaults->delimiter);
  int justification = m_pDefaults->justification;
  bool fixed = m_pDefaults->fixedWidth != 0;
  if (existing) {
    type = format.NthNEZLineItemType(m_index);
    delimiter = static_cast<unsigned char>(format.NthNEZLineItemDelimiter(m_index));
    justification = format.NthNEZLineItemJustification(m_index);
    const std::int32_t width = format.NthNEZLineItemWidth(m_index);
    fixed = width != C3rdPartyFormat::kDelimited;
    m_width.SetValue(fixed ? width : INT_MAX);
    m_precision.SetValue(format.NthNEZLineItemPrecision(m_index));
    if (type == party3_ItemText) {
      const char* literal = static_cast<const char*>(format.NthNEZLineItem(m_index)) + CustomFormatEntry::kLiteralOffset;
      const std::wstring text = platform::FromAnsi(literal, strnlen(literal, CustomFormatEntry::kLiteralLength));
      m_text.SetValue(text.c_str());
    }
  } else {
    m_width.SetValue(INT_MAX);
    m_precision.SetValue(m_pDefaults->precision);
    m_text.SetValue(L"");
  }
  CDialog::OnInitDialog();
  FillChoices(m_type, kTypes, type);
  if (ChosenValue(m_type, -1) != type) {
    // A type this dialog does not make (a file from elsewhere) gets an entry of its own, so that
    // OK keeps it rather than turning the item into the first type of the list.
    CString other;
    other.Format(velmora::ResourceString(IDS_TF_OTHER_ITEM).GetString(), type);
    const int at = m_type.AddString(other);
    m_type.SetItemData(at, static_cast<DWORD_PTR>(type));
    m_type.SetCurSel(at);
  }
  FillChoices(m_append, kDelimiters, delimiter);
  FillChoices(m_justified, kJustifications, justification);
  m_fixedWidth.SetCheck(fixed ? BST_CHECKED : BST_UNCHECKED);
  ApplyType();
  EnableFixedWidth();
  return TRUE;
}

int CEditCustomFormatLineItemDlg::SelectedType() const
{
  return ChosenValue(m_type, party3_ItemName);
}

void CEditCustomFormatLineItemDlg::ApplyType()
{
  const int type = SelectedType();
  const int precision = HasPrecision(type) ? SW_SHOW : SW_HIDE;
  const int text = type == party3_ItemText ? SW_SHOW : SW_HIDE;
  for (int id : {IDC_TF_PRECISION_LABEL, IDC_TF_PRECISION})
    if (CWnd* w = GetDlgItem(id))
      w->ShowWindow(precision);
  for (int id : {IDC_TF_TEXT_LABEL, IDC_TF_TEXT})
    if (CWnd* w = GetDlgItem(id))
      w->ShowWindow(text);
}

void CEditCustomFormatLineItemDlg::EnableFixedWidth()
{
  const BOOL on = m_fixedWidth.GetCheck() == BST_CHECKED;
  for (int id : {IDC_TF_WIDTH_LABEL, IDC_TF_WIDTH, IDC_TF_JUSTIFIED_LABEL, IDC_TF_JUSTIFIED})
    if (CWnd* w = GetDlgItem(id))
      w->EnableWindow(on);
}

void CEditCustomFormatLineItemDlg::OnTypeChange()
{
  ApplyType();
}

void CEditCustomFormatLineItemDlg::OnFixedWidth()
{
  EnableFixedWidth();
}

void CEditCustomFormatLineItemDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  const int type = SelectedType();
  const int precision = m_precision.Value();
  if (HasPrecision(type) && (precision == INT_MAX || precision < 0)) {
    Refuse(IDS_TF_PRECISION_INVALID);
    return;
  }
  const bool fixed = m_fixedWidth.GetCheck() == BST_CHECKED;
  const int width = m_width.Value();
  const int justification = ChosenValue(m_justified, 0);
  if (fixed) {
    if (width == INT_MAX || width < 1) {
      Refuse(IDS_TF_WIDTH_INVALID);
      return;
    }
    m_pDefaults->justification = justification;
  }
  const int delimiter = ChosenValue(m_append, 0);
  m_pDefaults->fixedWidth = fixed ? 1 : 0;
  m_pDefaults->delimiter = static_cast<char>(delimiter);

  C3rdPartyFormat& format = *m_pFormat;
  if (m_index < 0) {
    format.AddEmptyNEZLineItem(static_cast<WORD>(type));
    m_index = format.NumberOfNEZLineItems() - 1;
  } else {
    // The new type's block replaces the old one, whatever the type was before.
    format.SetNthNEZLineItemType(m_index, static_cast<WORD>(type));
  }
  // A hidden precision that was left empty is stored as no decimals rather than as "empty".
  const int storedPrecision = precision == INT_MAX || precision < 0 ? 0 : precision;
  format.SetNthNEZLineItem(m_index, fixed ? width : C3rdPartyFormat::kDelimited, justification,
                           static_cast<char>(delimiter), storedPrecision);
  if (type == party3_ItemText) {
    char* literal = static_cast<char*>(format.NthNEZLineItem(m_index)) + CustomFormatEntry::kLiteralOffset;
    const std::string text = platform::ToAnsi(m_text.Value(), std::wcslen(m_text.Value()));
    std::memset(literal, 0, CustomFormatEntry::kLiteralLength + 1);
    std::memcpy(literal, text.data(), std::min<std::size_t>(text.size(), CustomFormatEntry::kLiteralLength));
  }
  EndDialog(IDOK);
}
