#include "velmora/dialogs/EditCustomFormatRuleDlgs.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/CodePage.h"
#include "tessam/DesignFileBytes.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/EditCustomFormatLineItemDlg.h"
#include "velmora/resources/TextFormatsResource.h"
#include "wendlo/3rdPartyFormat.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

BEGIN_MESSAGE_MAP(CEditCustomFormatImportRuleDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_TF_RULE_TYPE, &CEditCustomFormatImportRuleDlg::OnTypeChange)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CEditCustomFormatExportRuleDlg, CDialog)
  ON_CBN_SELCHANGE(IDC_TF_RULE_TYPE, &CEditCustomFormatExportRuleDlg::OnTypeChange)
END_MESSAGE_MAP()

namespace {

struct RuleChoice {
  UINT textId;
  int type;
};

constexpr RuleChoice kImportTypes[] = {{IDS_TF_SKIP_HEADER_LINES, party3_RuleSkipHeaderLines},
                                       {IDS_TF_SKIP_PREFIXED_LINES, party3_RuleSkipPrefixedLines}};
constexpr RuleChoice kExportTypes[] = {{IDS_TF_REASSIGN_NULL_NUMBERS, party3_RuleRenumberNullNames},
                                       {IDS_TF_HEADER_LINE, party3_RuleHeaderLine},
                                       {IDS_TF_FOOTER_LINE, party3_RuleFooterLine}};

// Fills the rule list and selects the type; a type the list does not hold selects nothing.
template <std::size_t N>
void FillRules(CComboBox& combo, const RuleChoice (&choices)[N], int selected)
{
  combo.ResetContent();
  int chosen = -1;
  for (const RuleChoice& choice : choices) {
    const int at = combo.AddString(velmora::ResourceString(choice.textId));
    combo.SetItemData(at, static_cast<DWORD_PTR>(choice.type));
    if (choice.type == selected)
      chosen = at;
  }
  combo.SetCurSel(chosen);
}

int ChosenRule(const CComboBox& combo)
{
  const int at = combo.GetCurSel();
  return at < 0 ? -1 : static_cast<int>(combo.GetItemData(at));
}

void Refuse(UINT id)
{
  AfxMessageBox(velmora::ResourceString(id), MB_OK | MB_ICONSTOP);
}

void Show(CWnd& dialog, std::initializer_list<int> ids, bool visible)
{
  for (int id : ids)
    if (CWnd* w = dialog.GetDlgItem(id))
      w->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

std::int32_t Get32(const void* block, int offset)
{
  std::int32_t value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(block) + offset, sizeof value);
  return value;
}

void Put32(void* block, int offset, std::int32_t value)
{
  std::memcpy(static_cast<unsigned char*>(block) + offset, &value, sizeof value);
}

// A text as the single-byte characters of a prefix block, cut to its length, zero-filled.
std::vector<char> PrefixBlock(const wchar_t* text)
{
  std::vector<char> block(CustomFormatEntry::kPrefixLength + 1, '\0');
  const std::string ansi = platform::ToAnsi(text, std::wcslen(text));
  std::copy_n(ansi.begin(), std::min<std::size_t>(ansi.size(), CustomFormatEntry::kPrefixLength), block.begin());
  return block;
}

// A line as the UTF-16 little-endian units of a header or footer block, at most kLineLength of
// them (a surrogate pair that does not fit whole left out), zero-filled.
std::vector<unsigned char> LineBlock(const wchar_t* text)
{
  std::vector<unsigned char> block(2 * (CustomFormatEntry::kLineLength + 1), 0);
  designfile::PutText(block.data(), CustomFormatEntry::kLineLength + 1, CString(text),
                      CustomFormatEntry::kLineLength);
  return block;
}

CString LineOf(const void* block)
{
  return designfile::GetText(static_cast<const std::uint8_t*>(block), CustomFormatEntry::kLineLength,
                             CustomFormatEntry::kLineLength);
}

} // namespace

// ----- Import rule ---------------------------------------------------------------------------------

CEditCustomFormatImportRuleDlg::CEditCustomFormatImportRuleDlg(C3rdPartyFormat* pFormat, int index, CWnd* pParent)
    : CDialog(IDD_EDIT_CUSTOM_FORMAT_IMPORT_RULE, pParent), m_pFormat(pFormat), m_index(index),
      m_pUnits(CQuantityUnits::Instance())
{
}

CEditCustomFormatImportRuleDlg::~CEditCustomFormatImportRuleDlg() = default;

void CEditCustomFormatImportRuleDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TF_RULE_TYPE, m_type);
  DDX_IntegerControl(pDX, IDC_TF_LINES, m_lines);
  DDX_NameControl(pDX, IDC_TF_PREFIX, m_prefix);
}

BOOL CEditCustomFormatImportRuleDlg::OnInitDialog()
{
  C3rdPartyFormat& format = *m_pFormat;
  if (m_index >= format.NumberOfImportRules())
    m_index = -1;
  m_lines.SetUnits(m_pUnits);
  m_prefix.SetUnits(m_pUnits);
  m_lines.SetIntegersOnly(true);
  int type = party3_RuleSkipHeaderLines;
  m_lines.SetValue(0);
  m_prefix.SetValue(L"");
  if (m_index >= 0) {
    type = format.NthImportRuleType(m_index);
    const void* block = format.NthImportRule(m_index);
    if (type == party3_RuleSkipHeaderLines) {
      m_lines.SetValue(Get32(block, 0));
    } else if (type == party3_RuleSkipPrefixedLines) {
      const char* prefix = static_cast<const char*>(block);
      m_prefix.SetValue(platform::FromAnsi(prefix, strnlen(prefix, CustomFormatEntry::kPrefixLength)).c_str());
    }
  }
  CDialog::OnInitDialog();
  FillRules(m_type, kImportTypes, type);
  // An existing rule keeps its type: its block is sized for it.
  m_type.EnableWindow(m_index < 0);
  ApplyType();
  return TRUE;
}

int CEditCustomFormatImportRuleDlg::SelectedType() const
{
  return ChosenRule(m_type);
}

void CEditCustomFormatImportRuleDlg::ApplyType()
{
  const int type = SelectedType();
  Show(*this, {IDC_TF_LINES_LABEL, IDC_TF_LINES}, type == party3_RuleSkipHeaderLines);
  Show(*this, {IDC_TF_PREFIX_LABEL, IDC_TF_PREFIX}, type == party3_RuleSkipPrefixedLines);
}

void CEditCustomFormatImportRuleDlg::OnTypeChange()
{
  ApplyType();
}

void CEditCustomFormatImportRuleDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  C3rdPartyFormat& format = *m_pFormat;
  const int type = SelectedType();
  if (m_index >= 0 && type != format.NthImportRuleType(m_index)) {
    Refuse(IDS_TF_RULE_TYPE_FIXED);
    return;
  }
  if (type == party3_RuleSkipHeaderLines) {
    const int lines = m_lines.Value();
    if (lines == INT_MAX || lines < 1) {
      Refuse(IDS_TF_LINES_INVALID);
      return;
    }
    if (m_index < 0) {
      unsigned char block[4] = {};
      Put32(block, 0, lines);
      format.AddImportRule(party3_RuleSkipHeaderLines, block);
    } else {
      Put32(format.NthImportRule(m_index), 0, lines);
    }
  } else if (type == party3_RuleSkipPrefixedLines) {
    if (!*m_prefix.Value()) {
      Refuse(IDS_TF_PREFIX_INVALID);
      return;
    }
    const std::vector<char> block = PrefixBlock(m_prefix.Value());
    if (m_index < 0)
      format.AddImportRule(party3_RuleSkipPrefixedLines, block.data());
    else
      std::memcpy(format.NthImportRule(m_index), block.data(), block.size());
  }
  EndDialog(IDOK);
}

// ----- Export rule ---------------------------------------------------------------------------------

CEditCustomFormatExportRuleDlg::CEditCustomFormatExportRuleDlg(C3rdPartyFormat* pFormat, int index, CWnd* pParent)
    : CDialog(IDD_EDIT_CUSTOM_FORMAT_EXPORT_RULE, pParent), m_pFormat(pFormat), m_index(index),
      m_pUnits(CQuantityUnits::Instance())
{
}

CEditCustomFormatExportRuleDlg::~CEditCustomFormatExportRuleDlg() = default;

void CEditCustomFormatExportRuleDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TF_RULE_TYPE, m_type);
  DDX_Control(pDX, IDC_TF_VALUE_LABEL, m_valueLabel);
  DDX_IntegerControl(pDX, IDC_TF_START_NUMBER, m_number);
  DDX_DescriptionControl(pDX, IDC_TF_LINE, m_line);
}

BOOL CEditCustomFormatExportRuleDlg::OnInitDialog()
{
  C3rdPartyFormat& format = *m_pFormat;
  if (m_index >= format.NumberOfExportRules())
    m_index = -1;
  m_number.SetUnits(m_pUnits);
  m_line.SetUnits(m_pUnits);
  m_number.SetIntegersOnly(true);
  m_line.SetMaxLen(CustomFormatEntry::kLineLength);
  int type = party3_RuleRenumberNullNames;
  m_number.SetValue(kDefaultStartNumber);
  m_line.SetValue(L"");
  if (m_index >= 0) {
    type = format.NthExportRuleType(m_index);
    const void* block = format.NthExportRule(m_index);
    if (type == party3_RuleRenumberNullNames)
      m_number.SetValue(Get32(block, 4));
    else if (type == party3_RuleHeaderLine || type == party3_RuleFooterLine)
      m_line.SetValue(LineOf(block));
  }
  CDialog::OnInitDialog();
  FillRules(m_type, kExportTypes, type);
  m_type.EnableWindow(m_index < 0);
  ApplyType();
  return TRUE;
}

int CEditCustomFormatExportRuleDlg::SelectedType() const
{
  return ChosenRule(m_type);
}

void CEditCustomFormatExportRuleDlg::ApplyType()
{
  const int type = SelectedType();
  const bool numbering = type == party3_RuleRenumberNullNames;
  const bool line = type == party3_RuleHeaderLine || type == party3_RuleFooterLine;
  Show(*this, {IDC_TF_START_NUMBER}, numbering);
  Show(*this, {IDC_TF_LINE}, line);
  if (numbering)
    m_valueLabel.SetWindowText(velmora::ResourceString(IDS_TF_START_NUMBER_LABEL));
  else if (line)
    m_valueLabel.SetWindowText(velmora::ResourceString(IDS_TF_DESCRIPTION_LABEL));
  else
    m_valueLabel.SetWindowText(L"");
}

void CEditCustomFormatExportRuleDlg::OnTypeChange()
{
  ApplyType();
}

void CEditCustomFormatExportRuleDlg::OnOK()
{
  if (!UpdateData(TRUE))
    return;
  C3rdPartyFormat& format = *m_pFormat;
  const int type = SelectedType();
  if (m_index >= 0 && type != format.NthExportRuleType(m_index)) {
    Refuse(IDS_TF_RULE_TYPE_FIXED);
    return;
  }
  if (type == party3_RuleRenumberNullNames) {
    const int number = m_number.Value();
    if (number == INT_MAX || number < 0) {
      Refuse(IDS_TF_NUMBER_INVALID);
      return;
    }
    if (m_index < 0) {
      unsigned char block[8] = {};
      Put32(block, 4, number);
      format.AddExportRule(party3_RuleRenumberNullNames, block);
    } else {
      Put32(format.NthExportRule(m_index), 4, number);
    }
  } else if (type == party3_RuleHeaderLine || type == party3_RuleFooterLine) {
    // The edit's data exchange keeps fewer characters than a line holds: the line is read from
    // the edit itself.
    CString line;
    m_line.GetWindowText(line);
    const std::vector<unsigned char> block = LineBlock(line.Left(CustomFormatEntry::kLineLength).GetString());
    if (m_index < 0)
      format.AddExportRule(static_cast<WORD>(type), block.data());
    else
      std::memcpy(format.NthExportRule(m_index), block.data(), block.size());
  }
  EndDialog(IDOK);
}
