#include "velmora/dialogs/EditCustomTextFormatDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "velmora/dialogs/EditCustomFormatLineItemDlg.h"
#include "velmora/dialogs/EditCustomFormatRuleDlgs.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/TextFormatsResource.h"
#include "wendlo/3rdPartyFormat.h"

#include <cstring>
#include <string>

BEGIN_MESSAGE_MAP(CEditCustomTextFormatDlg, CDialog)
  ON_NOTIFY(TCN_SELCHANGING, IDC_TF_TABS, &CEditCustomTextFormatDlg::OnTabChanging)
  ON_NOTIFY(TCN_SELCHANGE, IDC_TF_TABS, &CEditCustomTextFormatDlg::OnTabChange)
  ON_BN_CLICKED(IDC_TF_ADD, &CEditCustomTextFormatDlg::OnAdd)
  ON_BN_CLICKED(IDC_TF_EDIT, &CEditCustomTextFormatDlg::OnEdit)
  ON_BN_CLICKED(IDC_TF_DELETE, &CEditCustomTextFormatDlg::OnDelete)
  ON_LBN_DBLCLK(IDC_TF_LINE_ITEMS, &CEditCustomTextFormatDlg::OnListDoubleClick)
  ON_LBN_DBLCLK(IDC_TF_IMPORT_RULES, &CEditCustomTextFormatDlg::OnListDoubleClick)
  ON_LBN_DBLCLK(IDC_TF_EXPORT_RULES, &CEditCustomTextFormatDlg::OnListDoubleClick)
END_MESSAGE_MAP()

namespace {

constexpr int kTabCount = 3;
using CustomFormatEntry::kLiteralLength;
using CustomFormatEntry::kLiteralOffset;

// The string of each line-item type the editor makes; attributes are numbered after the text.
UINT ItemTextId(int type)
{
  switch (type) {
  case party3_ItemName: return IDS_TF_POINT_NAME;
  case party3_ItemDescription: return IDS_TF_POINT_DESCRIPTION;
  case party3_ItemNorthing: return IDS_TF_POINT_NORTHING;
  case party3_ItemEasting: return IDS_TF_POINT_EASTING;
  case party3_ItemElevation: return IDS_TF_POINT_ELEVATION;
  case party3_ItemLayer: return IDS_TF_POINT_LAYER;
  case party3_ItemText: return IDS_TF_LITERAL_TEXT;
  case party3_ItemLatitude: return IDS_TF_LATITUDE;
  case party3_ItemLongitude: return IDS_TF_LONGITUDE;
  case party3_ItemHeight: return IDS_TF_HEIGHT;
  case party3_ItemDateTime: return IDS_TF_DATE_TIME;
  default: return 0;
  }
}

// The attribute number (1 to 6) of an attribute item type, else 0.
int AttributeNumber(int type)
{
  if (type >= party3_ItemAttribute1 && type <= party3_ItemAttribute4)
    return type - party3_ItemAttribute1 + 1;
  if (type == party3_ItemAttribute5)
    return 5;
  if (type == party3_ItemAttribute6)
    return 6;
  return 0;
}

CString OtherLine(UINT formatId, int type)
{
  CString text;
  text.Format(velmora::ResourceString(formatId).GetString(), type);
  return text;
}

} // namespace

CEditCustomTextFormatDlg::CEditCustomTextFormatDlg(C3rdPartyFormat* pFormat, CWnd* pParent)
    : CDialog(IDD_EDIT_CUSTOM_TEXT_FORMAT, pParent), m_pFormat(pFormat), m_pUnits(CQuantityUnits::Instance())
{
}

CEditCustomTextFormatDlg::~CEditCustomTextFormatDlg() = default;

bool CEditCustomTextFormatDlg::IsValidExtension(const CString& extension)
{
  const int length = extension.GetLength();
  if (length < 1 || length > 3)
    return false;
  for (int i = 0; i < length; ++i) {
    switch (extension[i]) {
    case L'.':
    case L'\\':
    case L',':
    case L':':
    case L';':
    case L'/':
      return false;
    default:
      break;
    }
  }
  return true;
}

CString CEditCustomTextFormatDlg::LineItemText(C3rdPartyFormat& format, int n)
{
  const int type = format.NthNEZLineItemType(n);
  if (type == party3_ItemText) {
    // The literal's string is a format whose one argument is the item's text; it holds no
    // placeholder, so the line reads as the string. The text lies after the four fields.
    const char* literal = static_cast<const char*>(format.NthNEZLineItem(n)) + kLiteralOffset;
    const std::wstring text = platform::FromAnsi(literal, strnlen(literal, kLiteralLength));
    CString line;
    line.Format(velmora::ResourceString(IDS_TF_LITERAL_TEXT).GetString(), text.c_str());
    return line;
  }
  if (const UINT id = ItemTextId(type))
    return velmora::ResourceString(id);
  if (const int k = AttributeNumber(type)) {
    CString line;
    line.Format(L"%s %d", velmora::ResourceString(IDS_TF_ATTRIBUTE).GetString(), k);
    return line;
  }
  return OtherLine(IDS_TF_OTHER_ITEM, type);
}

CString CEditCustomTextFormatDlg::ImportRuleText(int type)
{
  switch (type) {
  case party3_RuleSkipHeaderLines: return velmora::ResourceString(IDS_TF_SKIP_HEADER_LINES);
  case party3_RuleSkipPrefixedLines: return velmora::ResourceString(IDS_TF_SKIP_PREFIXED_LINES);
  default: return OtherLine(IDS_TF_OTHER_RULE, type);
  }
}

CString CEditCustomTextFormatDlg::ExportRuleText(int type)
{
  switch (type) {
  case party3_RuleRenumberNullNames: return velmora::ResourceString(IDS_TF_POINT_NAMING_RULES);
  case party3_RuleHeaderLine: return velmora::ResourceString(IDS_TF_HEADER_LINE);
  case party3_RuleFooterLine: return velmora::ResourceString(IDS_TF_FOOTER_LINE);
  default: return OtherLine(IDS_TF_OTHER_RULE, type);
  }
}

int CEditCustomTextFormatDlg::CurrentTab() const
{
  const int tab = m_tabs.GetCurSel();
  return tab >= 0 && tab < kTabCount ? tab : kLineItems;
}

CListBox& CEditCustomTextFormatDlg::ListOf(int tab)
{
  switch (tab) {
  case kImportRules: return m_importRules;
  case kExportRules: return m_exportRules;
  default: return m_lineItems;
  }
}

void CEditCustomTextFormatDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_NameControl(pDX, IDC_TF_FORMAT_NAME, m_name);
  DDX_NameControl(pDX, IDC_TF_EXTENSION, m_extension);
  DDX_Control(pDX, IDC_TF_TABS, m_tabs);
  DDX_Control(pDX, IDC_TF_LINE_ITEMS, m_lineItems);
  DDX_Control(pDX, IDC_TF_IMPORT_RULES, m_importRules);
  DDX_Control(pDX, IDC_TF_EXPORT_RULES, m_exportRules);
}

BOOL CEditCustomTextFormatDlg::OnInitDialog()
{
  m_name.SetUnits(m_pUnits);
  m_extension.SetUnits(m_pUnits);
  m_name.SetValue(m_pFormat->Name());
  m_extension.SetValue(m_pFormat->Extension());
  CDialog::OnInitDialog();
  m_tabs.InsertItem(kLineItems, velmora::ResourceString(IDS_TF_TAB_LINE_ITEMS));
  m_tabs.InsertItem(kImportRules, velmora::ResourceString(IDS_TF_TAB_IMPORT_RULES));
  m_tabs.InsertItem(kExportRules, velmora::ResourceString(IDS_TF_TAB_EXPORT_RULES));
  m_tabs.SetCurSel(kLineItems);
  ShowTab(kLineItems);
  for (int tab = 0; tab < kTabCount; ++tab) {
    FillList(tab);
    ListOf(tab).SetCurSel(0);
  }
  return TRUE;
}

void CEditCustomTextFormatDlg::FillList(int tab)
{
  CListBox& list = ListOf(tab);
  list.ResetContent();
  C3rdPartyFormat& format = *m_pFormat;
  switch (tab) {
  case kLineItems:
    for (int n = 0; n < format.NumberOfNEZLineItems(); ++n)
      list.AddString(LineItemText(format, n));
    break;
  case kImportRules:
    for (int n = 0; n < format.NumberOfImportRules(); ++n)
      list.AddString(ImportRuleText(format.NthImportRuleType(n)));
    break;
  default:
    for (int n = 0; n < format.NumberOfExportRules(); ++n)
      list.AddString(ExportRuleText(format.NthExportRuleType(n)));
    break;
  }
}

void CEditCustomTextFormatDlg::ShowTab(int tab)
{
  for (int k = 0; k < kTabCount; ++k)
    ListOf(k).ShowWindow(k == tab ? SW_SHOW : SW_HIDE);
}

void CEditCustomTextFormatDlg::OnTabChanging(NMHDR*, LRESULT* pResult)
{
  for (int k = 0; k < kTabCount; ++k)
    ListOf(k).ShowWindow(SW_HIDE);
  *pResult = FALSE;
}

void CEditCustomTextFormatDlg::OnTabChange(NMHDR*, LRESULT* pResult)
{
  ShowTab(CurrentTab());
  *pResult = 0;
}

void CEditCustomTextFormatDlg::EditEntry(int tab, int n)
{
  switch (tab) {
  case kLineItems: {
    CEditCustomFormatLineItemDlg dlg(m_pFormat, n, this);
    if (m_pItemDefaults)
      dlg.m_pDefaults = m_pItemDefaults;
    dlg.DoModal();
    break;
  }
  case kImportRules: {
    CEditCustomFormatImportRuleDlg dlg(m_pFormat, n, this);
    dlg.DoModal();
    break;
  }
  default: {
    CEditCustomFormatExportRuleDlg dlg(m_pFormat, n, this);
    dlg.DoModal();
    break;
  }
  }
}

void CEditCustomTextFormatDlg::OnAdd()
{
  const int tab = CurrentTab();
  EditEntry(tab, -1);
  FillList(tab);
}

void CEditCustomTextFormatDlg::OnEdit()
{
  const int tab = CurrentTab();
  const int n = ListOf(tab).GetCurSel();
  if (n < 0)
    return;
  EditEntry(tab, n);
  FillList(tab);
}

void CEditCustomTextFormatDlg::OnListDoubleClick()
{
  OnEdit();
}

void CEditCustomTextFormatDlg::OnDelete()
{
  const int tab = CurrentTab();
  const int n = ListOf(tab).GetCurSel();
  if (n < 0)
    return;
  switch (tab) {
  case kLineItems: m_pFormat->DeleteNthNEZLineItem(n); break;
  case kImportRules: m_pFormat->DeleteNthImportRule(n); break;
  default: m_pFormat->DeleteNthExportRule(n); break;
  }
  FillList(tab);
}

void CEditCustomTextFormatDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  const CString name = m_name.Value();
  if (name.IsEmpty()) {
    velmora::dialogs::RefuseNullValue();
    return;
  }
  const CString extension = m_extension.Value();
  if (!IsValidExtension(extension)) {
    AfxMessageBox(velmora::ResourceString(IDS_TF_EXTENSION_INVALID), MB_OK | MB_ICONSTOP);
    return;
  }
  m_pFormat->SetExtension(extension.Left(3));
  m_pFormat->SetName(name);
  EndDialog(IDOK);
}
