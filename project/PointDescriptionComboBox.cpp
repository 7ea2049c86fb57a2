#include "project/PointDescriptionComboBox.h"

#include "pemrin/EnglishKeypad.h"
#include "project/ProjectStrings.h"
#include "project/QJ3File.h"

namespace {

// String resources of the fixed items.
constexpr UINT kNoDescription = 20390;
constexpr UINT kNewDescription = 20391;
constexpr UINT kNoAttribute = 20392;
constexpr UINT kNewAttribute = 20393;

} // namespace

BEGIN_MESSAGE_MAP(CPointTextComboBox, VU21ComboBox)
ON_CONTROL_REFLECT(CBN_SELENDOK, &CPointTextComboBox::OnReflectSelEndOK)
ON_CONTROL_REFLECT(CBN_SELCHANGE, &CPointTextComboBox::OnReflectSelChange)
END_MESSAGE_MAP()

CPointTextComboBox::CPointTextComboBox(UINT noneTextId, UINT newTextId)
    : m_noneTextId(noneTextId), m_newTextId(newTextId)
{
}

int CPointTextComboBox::Begin(CQJ3File* project, bool offerNone)
{
  // The item positions are the picker's bookkeeping: a sorting list would reorder them.
  if (m_hWnd && (GetStyle() & CBS_SORT))
    AfxMessageBox(L"TEST MESSAGE : HAS SORT - DISABLE SORT", MB_OK);
  m_pProject = project;
  m_texts.clear();
  ResetContent();
  if (offerNone)
    AddString(ProjectString(m_noneTextId).GetString(), 0, pointpicker_None);
  AddString(ProjectString(m_newTextId).GetString(), 0, pointpicker_New);
  return GetCount();
}

CString CPointTextComboBox::TextOfItem(int item)
{
  if (item < 0 || item >= GetCount())
    return CString();
  const DWORD data = static_cast<DWORD>(GetItemData(item));
  if (data >= m_texts.size())
    return CString();
  return m_texts[data];
}

CString CPointTextComboBox::CurrentText()
{
  return TextOfItem(GetCurSel());
}

CString CPointTextComboBox::LastUsedText()
{
  return TextOfItem(m_lastUsed);
}

int CPointTextComboBox::InsertText(const CString& text, int position)
{
  m_texts.push_back(text);
  const DWORD index = static_cast<DWORD>(m_texts.size() - 1);
  const int item = position < GetCount() ? InsertString(position, text.GetString()) : AddString(text.GetString(), 0, 0);
  if (item >= 0)
    SetItemData(item, index);
  return item;
}

void CPointTextComboBox::OnSelEndOK()
{
  if (GetCurSelItemData() != pointpicker_New)
    return;
  CEnglishKeypad keypad(0, nullptr);
  keypad.m_text = LastUsedText();
  if (keypad.DoModal() != IDOK) {
    SetCurSel(m_lastUsed);
    return;
  }
  if (keypad.m_text.IsEmpty()) {
    SetCurSel(0);
  } else {
    // The typed text goes straight behind the fixed items.
    const int fixed = GetCount() > 0 && static_cast<DWORD>(GetItemData(0)) == pointpicker_None ? 2 : 1;
    SetCurSel(InsertText(keypad.m_text, fixed));
  }
  // A selection made here sends no change notice: it is the item to go back to all the same.
  m_lastUsed = GetCurSel();
}

void CPointTextComboBox::OnSelChange()
{
  // Moving onto the new item (the list reports every step of the keys) must not make it the
  // item to go back to when the keyboard is cancelled.
  if (GetCurSelItemData() != pointpicker_New)
    m_lastUsed = GetCurSel();
}

// ----- Descriptions -----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPointDescriptionComboBox, VU21ComboBox)

CPointDescriptionComboBox::CPointDescriptionComboBox() : CPointTextComboBox(kNoDescription, kNewDescription)
{
}

void CPointDescriptionComboBox::Initialise(CQJ3File* project, const CString& current, bool controlPoints,
                                           bool offerNone)
{
  const int fixed = Begin(project, offerNone);
  m_bControlPoints = controlPoints;
  if (project) {
    const auto texts = controlPoints ? project->GetControlPointDescriptions() : project->GetPointDescriptions();
    m_texts.assign(texts.begin(), texts.end());
  }
  for (std::size_t i = 0; i < m_texts.size(); ++i) {
    const int item = AddString(m_texts[i].GetString(), 0, 0);
    SetItemData(item, static_cast<DWORD>(i));
    if (m_texts[i] == current) {
      SetCurSel(item);
      m_lastUsed = item;
    }
  }
  if (current.IsEmpty())
    SetCurSel(offerNone ? 0 : (m_texts.empty() ? fixed - 1 : fixed));
  // The item selected here is the one a cancelled keyboard goes back to, not one of an earlier
  // filling.
  m_lastUsed = GetCurSel();
}

// ----- Extended codes ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPointExtendedCodeComboBox, VU21ComboBox)

CPointExtendedCodeComboBox::CPointExtendedCodeComboBox() : CPointTextComboBox(kNoAttribute, kNewAttribute) {}

void CPointExtendedCodeComboBox::Initialise(CQJ3File* project, std::uint16_t column, const CString& current,
                                            bool offerNone)
{
  const int fixed = Begin(project, offerNone);
  m_column = column;
  if (project) {
    const auto texts = project->GetExtendedPointCodes(column);
    m_texts.assign(texts.begin(), texts.end());
  }
  for (std::size_t i = 0; i < m_texts.size(); ++i) {
    if (m_texts[i].IsEmpty())
      continue;
    const int item = AddString(m_texts[i].GetString(), 0, 0);
    SetItemData(item, static_cast<DWORD>(i));
    if (m_texts[i] == current) {
      SetCurSel(item);
      m_lastUsed = item;
    }
  }
  if (current.IsEmpty())
    SetCurSel(offerNone ? 0 : (GetCount() > fixed ? fixed : fixed - 1));
  else if (CurrentText() != current)
    SetCurSel(InsertText(current, fixed));
  // The item selected here is the one a cancelled keyboard goes back to.
  m_lastUsed = GetCurSel();
}

void DDX_PointDescriptionControl(CDataExchange* pDX, int nIDC, CPointDescriptionComboBox& control)
{
  DDX_V21ComboControl(pDX, nIDC, control);
}

void DDX_PointExtendedCodeControl(CDataExchange* pDX, int nIDC, CPointExtendedCodeComboBox& control)
{
  DDX_V21ComboControl(pDX, nIDC, control);
}
