/*
 * Fills combo and list boxes with the FD3 formats found on disk or with conversions, and reads the
 * chosen format into the one bound to the control. The templates Fill, Free and Load serve the
 * combo and the list box alike: Fill hangs a heap copy of the file path on each item, Load reads
 * it back through PathOf, and Free deletes it. Initialise must run before LoadCurSel, because it
 * binds the format that Load needs. The action combos keep the conversion number itself as item
 * data, so they own no heap memory.
 */
#include "wendlo/3rdPartyFormatCombo.h"

#include "platform/base/FileFind.h"
#include "platform/mfc/DataExchange.h"
#include "wendlo/resources/WendloResource.h"
#include "zentha/Paths.h"

namespace {

CString* PathOf(DWORD_PTR data)
{
  return reinterpret_cast<CString*>(data);
}

CString ConversionLabel(party3_Conversion conversion)
{
  CString text;
  // The label strings must have consecutive ids in the order of the enum: party3_TextToTIN is 6,
  // so its label is IDS_PARTY3_CONVERSION + 6.
  text.LoadString(IDS_PARTY3_CONVERSION + static_cast<UINT>(conversion));
  return text;
}

// Fills a combo or list box with the formats; selects the bound format's file, else the first.
template <class Control> void Fill(Control& control, const C3rdPartyFormat* bound, C3rdPartyFormatItems::Wanted wanted)
{
  int selection = -1;
  for (const C3rdPartyFormatItems::Found& found : C3rdPartyFormatItems::FindFormats(wanted)) {
    const int index = control.AddString(found.name);
    // A negative index means that the control took no item. Skipping here, before the path is
    // copied, leaves no copy without an item to own it.
    if (index < 0)
      continue;
    control.SetItemData(index, reinterpret_cast<DWORD_PTR>(new CString(found.path)));
    if (selection < 0 && bound && found.path.CompareNoCase(bound->FilePath()) == 0)
      selection = index;
  }
  if (control.GetCount() > 0)
    control.SetCurSel(selection >= 0 ? selection : 0);
}

template <class Control> void Free(Control& control)
{
  // A destructor can run after the window is gone. OnDestroy has then freed the paths already, and
  // there are no items left to ask.
  if (!control.m_hWnd)
    return;
  for (int i = 0; i < control.GetCount(); ++i) {
    delete PathOf(control.GetItemData(i));
    control.SetItemData(i, 0);
  }
  control.ResetContent();
}

template <class Control> int Load(Control& control, C3rdPartyFormat* bound)
{
  const int selection = control.GetCurSel();
  if (selection < 0 || !bound)
    return 0;
  const CString* path = PathOf(control.GetItemData(selection));
  if (!path)
    return 0;
  // The bound format already comes from this file, so it is not read again and changes made to it
  // in memory survive. Case is ignored, as in Windows file names.
  if (path->CompareNoCase(bound->FilePath()) == 0)
    return 1;
  party3_Error error = party3_NoError;
  return bound->Read(path->GetString(), &error);
}

template <class Control> void Subclass(CDataExchange* pDX, int nIDC, Control& control)
{
  // Data exchange runs at every UpdateData, in both directions, but a control can be attached to
  // its window only once.
  if (control.m_hWnd)
    return;
  if (!control.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd))
    AfxThrowNotSupportedException();
}

} // namespace

std::vector<C3rdPartyFormatItems::Found> C3rdPartyFormatItems::FindFormats(Wanted wanted)
{
  std::vector<Found> out;
  CString pattern = _halvexOrvanPath();
  if (pattern.IsEmpty())
    return out;
  pattern += L"\\*.";
  pattern += L"FD3";
  CFileFind finder;
  BOOL more = finder.FindFile(pattern.GetString());
  while (more) {
    // CFileFind needs this call before it can describe a file. It returns zero on the last file,
    // which is still valid, so the result is tested only at the next turn.
    more = finder.FindNextFile();
    if (finder.IsDirectory())
      continue;
    const CString path = finder.GetFilePath();
    wchar_t name[40] = {};
    if (!party3_GetInternalName(path.GetString(), name))
      continue;
    // A readable name is not enough: the import and export flags come from a full read, which also
    // drops malformed files.
    C3rdPartyFormat format;
    party3_Error error = party3_NoError;
    if (!format.Read(path.GetString(), &error))
      continue;
    if (wanted == ImportableFormats ? !format.IsImportable() : !format.IsExportable())
      continue;
    out.push_back(Found{CString(name), path});
  }
  return out;
}

BEGIN_MESSAGE_MAP(C3rdPartyFormatImportCombo, CComboBox)
ON_WM_DESTROY()
END_MESSAGE_MAP()

C3rdPartyFormatImportCombo::~C3rdPartyFormatImportCombo()
{
  FreeItems();
}

void C3rdPartyFormatImportCombo::FreeItems()
{
  Free(*this);
}

void C3rdPartyFormatImportCombo::Initialise(C3rdPartyFormat* format)
{
  m_pFormat = format;
  FreeItems();
  // Kind is virtual, so the export combo gets its exportable formats through this same code.
  Fill(*this, format, Kind());
}

int C3rdPartyFormatImportCombo::LoadCurSel()
{
  return Load(*this, m_pFormat);
}

void C3rdPartyFormatImportCombo::OnDestroy()
{
  // The paths can be reached only through the item data, so they are freed while the window still
  // exists.
  FreeItems();
  CComboBox::OnDestroy();
}

BEGIN_MESSAGE_MAP(C3rdPartyFormatListBox, CListBox)
ON_WM_DESTROY()
END_MESSAGE_MAP()

C3rdPartyFormatListBox::~C3rdPartyFormatListBox()
{
  FreeItems();
}

void C3rdPartyFormatListBox::FreeItems()
{
  Free(*this);
}

void C3rdPartyFormatListBox::Initialise(C3rdPartyFormat* format)
{
  m_pFormat = format;
  FreeItems();
  Fill(*this, format, C3rdPartyFormatItems::ImportableFormats);
}

int C3rdPartyFormatListBox::LoadCurSel()
{
  return Load(*this, m_pFormat);
}

bool C3rdPartyFormatListBox::CurSelIsSystemFormat() const
{
  return GetCurSel() < m_nSystemFormats;
}

void C3rdPartyFormatListBox::OnDestroy()
{
  FreeItems();
  CListBox::OnDestroy();
}

void C3rdPartyFormatImportActionCombo::Initialise(C3rdPartyFormat* format)
{
  m_pFormat = format;
  ResetContent();
  // The conversion is stored with the item, so CurSelAction does not depend on an item's position
  // in the list.
  for (const party3_Conversion c : {party3_TextToPointFile, party3_TextToTIN, party3_TextToControlPoints})
    SetItemData(AddString(ConversionLabel(c)), static_cast<DWORD_PTR>(c));
}

party3_Conversion C3rdPartyFormatImportActionCombo::CurSelAction() const
{
  const int selection = GetCurSel();
  // With no selection the index is -1, and GetItemData would return an error value that is no
  // conversion.
  return selection < 0 ? party3_Idle : static_cast<party3_Conversion>(GetItemData(selection));
}

// Hides the base method rather than overriding it: a call through a base pointer or reference
// would fill in the import conversions.
void C3rdPartyFormatExportActionCombo::Initialise(C3rdPartyFormat* format)
{
  m_pFormat = format;
  ResetContent();
  for (const party3_Conversion c : {party3_PointFileToText, party3_TINToText})
    SetItemData(AddString(ConversionLabel(c)), static_cast<DWORD_PTR>(c));
}

void DDX_ImportComboControl(CDataExchange* pDX, int nIDC, C3rdPartyFormatImportCombo& control)
{
  Subclass(pDX, nIDC, control);
}

void DDX_ExportComboControl(CDataExchange* pDX, int nIDC, C3rdPartyFormatExportCombo& control)
{
  Subclass(pDX, nIDC, control);
}

void DDX_3rdPartyFormatListControl(CDataExchange* pDX, int nIDC, C3rdPartyFormatListBox& control)
{
  Subclass(pDX, nIDC, control);
}
