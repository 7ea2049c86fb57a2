/*
 * Shows the design files found in a device's folders and either returns the path of one or saves
 * an object there. ListFiles fills a listing shared by all the dialogs, and each row carries the
 * index of its record in that listing as item data, so clicking, sorting and opening all go from
 * row to record. Sorting runs through text keys that SortValue makes and CompareValues reads back,
 * after which RebuildRows adds the rows again in the new order. In save mode OnOpenSave first
 * writes the object to a temporary file on the PC and then copies that file to the device.
 */
#include "velmora/dialogs/FrellonFilesDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/base/WinTime.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/WaitCursor.h"
#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/Project.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/resources/HandheldFilesResource.h"
#include "velmora/resources/SiteTransfersResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "wendlo/LinkCE.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>

namespace {

// Describes one file kind by the string resources that hold its combo text, its extension and the
// name of its temporary file.
struct FrellonKind {
  UINT text;
  UINT extension;
  UINT temporary; // 0: nothing is saved as this kind
  // The machine files share the texts of the program's file dialogs: the text is the first part
  // of a filter ("Machine files (*.mx3)|*.mx3||") and the extension comes without its dot.
  bool fromFilter = false;
};

// Indexed directly by the Kind enum, so the rows must stay in the order of its values. The kinds
// that the save constructors pass, kControl to kLinework, need a temporary name here.
constexpr FrellonKind kFrellonKinds[CFrellonFilesDlg::kKindCount] = {
    {IDS_HF_KIND_QJ3, IDS_HF_EXT_QJ3, 0},
    {IDS_HF_KIND_GC3, IDS_HF_EXT_GC3, IDS_HF_TEMP_GC3},
    {IDS_HF_KIND_TN3, IDS_HF_EXT_TN3, IDS_HF_TEMP_TN3},
    {IDS_HF_KIND_RD3, IDS_HF_EXT_RD3, IDS_HF_TEMP_RD3},
    {IDS_HF_KIND_PL3, IDS_HF_EXT_PL3, IDS_HF_TEMP_PL3},
    {IDS_HF_KIND_PT3, IDS_HF_EXT_PT3, IDS_HF_TEMP_PT3},
    {IDS_HF_KIND_LN3, IDS_HF_EXT_LN3, IDS_HF_TEMP_LN3},
    {IDS_MACHINE_FILE_FILTER, IDS_MACHINE_EXTENSION, 0, true},
};

// The folders in the order they are listed; saving tries the card first.
constexpr UINT kFrellonListingFolders[CFrellonFilesDlg::kFolderCount] = {
    IDS_HF_FOLDER_MAIN, IDS_HF_FOLDER_CF_CARD, IDS_HF_FOLDER_STORAGE_CARD, IDS_HF_FOLDER_SYSTEMCF};
// Holds the same four folders as the listing table with the first two swapped; OnOpenSave stops at
// the first one that takes the file.
constexpr UINT kFrellonSavingFolders[CFrellonFilesDlg::kFolderCount] = {
    IDS_HF_FOLDER_CF_CARD, IDS_HF_FOLDER_MAIN, IDS_HF_FOLDER_STORAGE_CARD, IDS_HF_FOLDER_SYSTEMCF};

// Column widths of the name and size columns; the creation time takes the rest.
constexpr int kFrellonNameWidth = 110;
constexpr int kFrellonSizeWidth = 60;
constexpr int kFrellonBufferSize = 8192;

// The format resource must take exactly one string argument, because it is used directly as the
// format of the call.
CString FrellonFormat(UINT format, const CString& value)
{
  CString text;
  text.Format(velmora::ResourceString(format), value.GetString());
  return text;
}

// The file name of a device path, without its folder.
CString FrellonFileName(const wchar_t* path)
{
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  return slash ? CString(slash + 1) : CString(path);
}

// Cuts at the last dot only: "site.v2.tn3" becomes "site.v2". A name without a dot comes back
// whole.
CString FrellonWithoutExtension(const CString& name)
{
  const int dot = name.ReverseFind(L'.');
  return dot >= 0 ? name.Left(dot) : name;
}

// Keeps the dot, so that the result compares directly with what KindExtension returns.
CString FrellonExtension(const CString& name)
{
  const int dot = name.ReverseFind(L'.');
  return dot >= 0 ? name.Mid(dot) : CString();
}

// A caller's extension filter with one leading dot, however many it came with ("..mx3", "TN3").
CString FrellonOneDot(const CString& extension)
{
  // Text made of dots alone, like empty text, gives an empty result, which OnInitDialog takes as
  // no fixed kind.
  int first = 0;
  while (first < extension.GetLength() && extension[first] == L'.')
    ++first;
  return first == extension.GetLength() ? CString() : L"." + extension.Mid(first);
}

std::uint64_t FrellonSize(const CE_FIND_DATA& record)
{
  // The high half must be widened before the shift, since shifting a 32-bit value by 32 is
  // undefined. High 1 and low 0 give 4294967296 bytes.
  return (static_cast<std::uint64_t>(record.nFileSizeHigh) << 32) | record.nFileSizeLow;
}

} // namespace

BEGIN_MESSAGE_MAP(CFrellonFilesDlg, CDialog)
ON_BN_CLICKED(IDC_HF_OPEN, &CFrellonFilesDlg::OnOpenClicked)
ON_BN_CLICKED(IDC_HF_CANCEL, &CFrellonFilesDlg::OnCancelClicked)
ON_CBN_SELCHANGE(IDC_HF_KIND, &CFrellonFilesDlg::OnKindChanged)
ON_NOTIFY(NM_CLICK, IDC_HF_FILES, &CFrellonFilesDlg::OnFilesClick)
ON_NOTIFY(NM_DBLCLK, IDC_HF_FILES, &CFrellonFilesDlg::OnFilesDoubleClick)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_HF_FILES, &CFrellonFilesDlg::OnFilesColumnClick)
END_MESSAGE_MAP()

CFrellonFilesDlg::CFrellonFilesDlg(CLinkCE* link, const CString& extension, CWnd* parent)
    : CDialog(IDD_HANDHELD_FILES, parent), m_link(link), m_extension(FrellonOneDot(extension))
{
}

// The public save constructors delegate here and then set their one object pointer. The extension
// comes from the kind, which also makes OnInitDialog lock the combo box.
CFrellonFilesDlg::CFrellonFilesDlg(CLinkCE* link, int kind)
    : CDialog(IDD_HANDHELD_FILES, nullptr), m_link(link), m_extension(KindExtension(kind)), m_saveKind(kind),
      m_saveMode(true)
{
}

// A project is saved as the control kind; kProject has no temporary name in the table.
CFrellonFilesDlg::CFrellonFilesDlg(CLinkCE* link, CProject* project) : CFrellonFilesDlg(link, kControl)
{
  m_project = project;
}

CFrellonFilesDlg::CFrellonFilesDlg(CLinkCE* link, CGeoTIN* tin) : CFrellonFilesDlg(link, kTin)
{
  m_tin = tin;
}

CFrellonFilesDlg::CFrellonFilesDlg(CLinkCE* link, CGeoRoad* road) : CFrellonFilesDlg(link, kRoad)
{
  m_road = road;
}

CFrellonFilesDlg::CFrellonFilesDlg(CLinkCE* link, CPointFile* points) : CFrellonFilesDlg(link, kPoints)
{
  m_points = points;
}

CFrellonFilesDlg::CFrellonFilesDlg(CLinkCE* link, CLN3File* linework) : CFrellonFilesDlg(link, kLinework)
{
  m_linework = linework;
}

CFrellonFilesDlg::CFrellonFilesDlg(CLinkCE* link, CGeoPlane* plane) : CFrellonFilesDlg(link, kPlane)
{
  m_plane = plane;
}

CFrellonFilesDlg::~CFrellonFilesDlg() = default;

// The vector lives as long as the program, but ListFiles replaces its contents. A record index or
// a reference to an element is therefore good only until the next listing.
std::vector<CE_FIND_DATA>& CFrellonFilesDlg::DeviceListing()
{
  static std::vector<CE_FIND_DATA> listing;
  return listing;
}

CString CFrellonFilesDlg::KindExtension(int kind)
{
  if (kind < 0 || kind >= kKindCount)
    return CString();
  const CString extension = velmora::ResourceString(kFrellonKinds[kind].extension);
  // The machine extension is stored without its dot, so it is added here to give all the kinds the
  // same form.
  return kFrellonKinds[kind].fromFilter ? L"." + extension : extension;
}

CString CFrellonFilesDlg::KindText(int kind)
{
  if (kind < 0 || kind >= kKindCount)
    return CString();
  const CString text = velmora::ResourceString(kFrellonKinds[kind].text);
  const int bar = text.Find(L'|');
  // Only the part before the first bar is meant for display: "Machine files (*.mx3)|*.mx3||" gives
  // "Machine files (*.mx3)".
  return kFrellonKinds[kind].fromFilter && bar >= 0 ? text.Left(bar) : text;
}

// `name` may be a search pattern, as in ListFiles, or a plain file name. An order outside the
// table gives an empty string.
CString CFrellonFilesDlg::ListingFolder(int order, const CString& name)
{
  return order >= 0 && order < kFolderCount ? FrellonFormat(kFrellonListingFolders[order], name) : CString();
}

CString CFrellonFilesDlg::SavingFolder(int order, const CString& name)
{
  return order >= 0 && order < kFolderCount ? FrellonFormat(kFrellonSavingFolders[order], name) : CString();
}

void CFrellonFilesDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_HF_FILES, m_files);
  DDX_Control(pDX, IDC_HF_KIND, m_kinds);
  DDX_Control(pDX, IDC_HF_NAME, m_name);
}

BOOL CFrellonFilesDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  CRect client;
  m_files.GetClientRect(&client);
  m_files.InsertColumn(0, velmora::ResourceString(IDS_SELECT_NAME), LVCFMT_LEFT, kFrellonNameWidth);
  m_files.InsertColumn(1, velmora::ResourceString(IDS_HF_SIZE_COLUMN), LVCFMT_LEFT, kFrellonSizeWidth);
  // The last column takes the client width left over: a list 400 wide leaves 400 - 110 - 60 = 230.
  m_files.InsertColumn(2, velmora::ResourceString(IDS_HF_CREATED_COLUMN), LVCFMT_LEFT,
                       client.Width() - kFrellonNameWidth - kFrellonSizeWidth);
  m_files.SetExtendedStyle(m_files.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_clickedFile = -1;

  for (int kind = 0; kind < kKindCount; ++kind) {
    if (kind >= kDesignKindCount && KindExtension(kind).CompareNoCase(m_extension) != 0)
      continue; // a machine file only for the caller who asked for one
    // The kind is kept as item data, because the entry position alone need not equal the kind.
    const int entry = m_kinds.AddString(KindText(kind));
    m_kinds.SetItemData(entry, static_cast<DWORD_PTR>(kind));
  }
  m_kinds.SetCurSel(0);
  // A given extension selects its kind and locks the box. Without one the first entry stays
  // selected and the user may choose.
  if (!m_extension.IsEmpty()) {
    for (int entry = 0; entry < m_kinds.GetCount(); ++entry)
      if (KindExtension(static_cast<int>(m_kinds.GetItemData(entry))).CompareNoCase(m_extension) == 0) {
        m_kinds.SetCurSel(entry);
        break;
      }
    m_kinds.EnableWindow(FALSE);
  }
  // Must follow the selection above, since the listing reads its kind from the combo box.
  ListFiles();
  if (m_saveMode) {
    m_name.SetWindowText(ObjectName());
    if (CWnd* button = GetDlgItem(IDC_HF_OPEN))
      button->SetWindowText(velmora::ResourceString(IDS_HF_SAVE));
  }
  return TRUE;
}

// Returns -1 when nothing is selected; KindExtension turns that into an empty extension.
int CFrellonFilesDlg::CurrentKind() const
{
  const int entry = m_kinds.GetCurSel();
  return entry < 0 ? -1 : static_cast<int>(m_kinds.GetItemData(entry));
}

// Collects the records of every folder that answers into a local vector and replaces the shared
// listing only at the end. The rows are then made from that listing, so it must be in place before
// AddRow runs.
void CFrellonFilesDlg::ListFiles()
{
  m_files.DeleteAllItems();
  // The clicked file is a record index of the old listing and would name another file in the new
  // one.
  m_clickedFile = -1;
  const CString extension = KindExtension(CurrentKind());
  const CString pattern = velmora::ResourceString(IDS_HF_SEARCH_ALL) + extension;
  std::vector<CE_FIND_DATA> found;
  int answered = 0;
  {
    CWaitCursor wait;
    for (int order = 0; order < kFolderCount; ++order) {
      std::vector<CE_FIND_DATA> files;
      // A folder that fails is passed over. One that answers without files still counts as
      // answered, so an empty list is not reported as a failure.
      if (m_link && m_link->CEFolderContents(ListingFolder(order, pattern), files)) {
        ++answered;
        found.insert(found.end(), files.begin(), files.end());
      }
    }
  }
  std::vector<CE_FIND_DATA>& listing = DeviceListing();
  if (answered == 0) {
    // Nothing answered: the old listing would name files that may be gone.
    listing.clear();
    Message(velmora::ResourceString(IDS_HF_LISTING_FAILED), MB_ICONSTOP);
    return;
  }
  listing = std::move(found);
  int row = 0;
  // The listing keeps every record found, while only names with exactly this extension, in any
  // letter case, get a row. Row and record numbers can therefore differ.
  for (int record = 0; record < static_cast<int>(listing.size()); ++record)
    if (FrellonExtension(FrellonFileName(listing[record].cFileName)).CompareNoCase(extension) == 0)
      AddRow(row++, record);
  m_files.InitialiseItemListEx(&CFrellonFilesDlg::SortValue, &CFrellonFilesDlg::CompareValues, nullptr);
}

void CFrellonFilesDlg::AddRow(int row, int record)
{
  const CE_FIND_DATA& file = DeviceListing()[static_cast<size_t>(record)];
  m_files.InsertItem(row, FrellonWithoutExtension(FrellonFileName(file.cFileName)));
  CString size;
  // The size goes to the format in units of 1024 bytes: 1536 bytes arrive as 1.5.
  size.Format(velmora::ResourceString(IDS_HF_SIZE_FORMAT), file.nFileSizeLow / 1024.0);
  m_files.SetItemText(row, 1, size);
  // The device's time as it comes, with no time-zone conversion.
  SYSTEMTIME created{};
  wchar_t text[128] = {};
  CQuantityUnits* units = CQuantityUnits::Instance();
  // When the time cannot be converted or there is no unit system, the buffer stays empty and so
  // does the cell.
  if (::FileTimeToSystemTime(&file.ftCreationTime, &created) && units)
    units->FormatSystemTime(created, text, 128);
  m_files.SetItemText(row, 2, text);
  // Ties the row to its record; RecordOfRow depends on this after the rows have been reordered.
  m_files.SetItemData(row, static_cast<DWORD_PTR>(record));
}

// Checks both the row and the stored index, because the shared listing may have changed size since
// the row was added. Callers take -1 as no file.
int CFrellonFilesDlg::RecordOfRow(int row) const
{
  if (row < 0 || row >= m_files.GetItemCount())
    return -1;
  const int record = static_cast<int>(m_files.GetItemData(row));
  return record >= 0 && record < static_cast<int>(DeviceListing().size()) ? record : -1;
}

// Makes the text key of one cell for the list control. Columns count from 1 here, and `data` is
// the dialog that OnFilesColumnClick hands to the sort. A row without a record gives an empty key.
CString CFrellonFilesDlg::SortValue(const void* data, int item, int column)
{
  const auto* self = static_cast<const CFrellonFilesDlg*>(data);
  const int record = self ? self->RecordOfRow(item) : -1;
  if (record < 0)
    return CString();
  const CE_FIND_DATA& file = DeviceListing()[static_cast<size_t>(record)];
  CString value;
  switch (column) {
  case 1:
    value = FrellonWithoutExtension(FrellonFileName(file.cFileName));
    break;
  case 2:
    // Uses the full 64-bit size. A double holds whole numbers exactly up to 2^53, so the key loses
    // nothing below that.
    value.Format(L"%f", static_cast<double>(FrellonSize(file)));
    break;
  case 3:
    // The high word goes first because CompareValues reads the whole key as one hexadecimal
    // number. For that to follow time order, the format must pad the low word to eight digits.
    value.Format(velmora::ResourceString(IDS_HF_TIME_KEY_FORMAT), file.ftCreationTime.dwHighDateTime,
                 file.ftCreationTime.dwLowDateTime);
    break;
  default:
    break;
  }
  return value;
}

// Turns the keys back into numbers for size and time, since as text "1000" would come before "9".
// Names compare by character code, so upper and lower case differ.
int CFrellonFilesDlg::CompareValues(int column, const CString* a, const CString* b)
{
  switch (column) {
  case 2: {
    const double x = std::wcstod(a->GetString(), nullptr), y = std::wcstod(b->GetString(), nullptr);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  case 3: {
    const unsigned long long x = std::wcstoull(a->GetString(), nullptr, 16);
    const unsigned long long y = std::wcstoull(b->GetString(), nullptr, 16);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  default: {
    const int result = std::wcscmp(a->GetString(), b->GetString());
    return result < 0 ? -1 : result > 0 ? 1 : 0;
  }
  }
}

// Follows each sorted position back to its old row and that row's record. With records 4, 7, 2 in
// the rows and sorted tags 2, 0, 1, the new rows hold records 2, 4, 7.
void CFrellonFilesDlg::RebuildRows()
{
  // The control sorted its row tags; each tag names the row it came from.
  std::vector<int> records;
  for (int row = 0; row < m_files.GetItemCount(); ++row)
    records.push_back(RecordOfRow(m_files.GetItemIndex(row)));
  // The records must be collected before this, because the item data goes away with the rows.
  m_files.DeleteAllItems();
  int row = 0;
  for (int record : records)
    if (record >= 0)
      AddRow(row++, record);
  // The clicked file is found again by its record, since its row number may have changed in the
  // sort.
  for (row = 0; m_clickedFile >= 0 && row < m_files.GetItemCount(); ++row)
    if (RecordOfRow(row) == m_clickedFile) {
      m_files.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      m_files.EnsureVisible(row, FALSE);
      break;
    }
}

void CFrellonFilesDlg::OnKindChanged()
{
  ListFiles();
}

void CFrellonFilesDlg::OnFilesClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
  const int record = RecordOfRow(click->iItem);
  // A click beside the rows gives no record and leaves both the remembered file and the typed name
  // alone.
  if (record >= 0) {
    m_clickedFile = record;
    m_name.SetWindowText(FrellonWithoutExtension(FrellonFileName(DeviceListing()[static_cast<size_t>(record)].cFileName)));
  }
  *pResult = 0;
}

void CFrellonFilesDlg::OnFilesDoubleClick(NMHDR*, LRESULT* pResult)
{
  OnOpenClicked();
  *pResult = 0;
}

void CFrellonFilesDlg::OnFilesColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
  const auto* click = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  *pResult = 0;
  if (m_files.GetItemCount() == 0)
    return;
  // Subitems count from 0 but the sort callbacks count columns from 1: a click on the size column,
  // subitem 1, sorts by column 2.
  m_files.SortItemList(this, click->iSubItem + 1, INT_MAX);
  RebuildRows();
}

// The Enter key arrives here, so it goes through the same checks as the button instead of closing
// the dialog at once.
void CFrellonFilesDlg::OnOK()
{
  OnOpenClicked();
}

void CFrellonFilesDlg::OnOpenClicked()
{
  if (m_saveMode) {
    OnOpenSave();
    return;
  }
  // With no row selected the dialog stays open, also after a double click on the empty part of the
  // list.
  const int record = RecordOfRow(m_files.GetNextItem(-1, LVNI_SELECTED));
  if (record < 0)
    return;
  // The path is copied out of the shared listing, so it outlives later listings.
  m_chosenPath = DeviceListing()[static_cast<size_t>(record)].cFileName;
  EndDialog(IDOK);
}

// Writes the object to the PC first, then offers the file to the device folders in saving order.
// Any failure or refusal leaves the dialog open, so the user can try again.
void CFrellonFilesDlg::OnOpenSave()
{
  CString name;
  m_name.GetWindowText(name);
  if (name.IsEmpty()) {
    Message(velmora::ResourceString(IDS_HF_NAME_MISSING), MB_ICONSTOP);
    return;
  }
  const CString temporary = TemporaryFolder() + velmora::ResourceString(kFrellonKinds[m_saveKind].temporary);
  {
    CWaitCursor wait;
    if (!WriteObject(name, temporary)) {
      // A stale temporary file of an earlier save must not reach the device in its place.
      Message(velmora::ResourceString(IDS_HF_SAVE_FAILED), MB_ICONSTOP);
      return;
    }
  }
  // m_extension already begins with its dot.
  const CString file = name + m_extension;
  const std::vector<CE_FIND_DATA>& listing = DeviceListing();
  bool copied = false;
  for (int order = 0; order < kFolderCount && !copied; ++order) {
    const CString path = SavingFolder(order, file);
    // Listing records hold full device paths, so the whole target path is compared, ignoring case.
    // The question is asked for each folder that has the file, just before the copy there is
    // tried.
    for (const CE_FIND_DATA& record : listing)
      if (path.CompareNoCase(record.cFileName) == 0) {
        // A refusal ends the whole save; the remaining folders are not tried.
        if (Message(velmora::ResourceString(IDS_HF_OVERWRITE), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
          return;
        break;
      }
    CProgressBar bar(FrellonFormat(IDS_HF_SAVING, name), 40, 100);
    // Only a result of 1 counts as copied. Anything else, or a missing link, moves on to the next
    // folder.
    copied = m_link && m_link->PC2CE(temporary, path, &bar) == 1;
  }
  if (!copied) {
    // Not one folder took the file: saying nothing would pass the failure off as a save.
    Message(velmora::ResourceString(IDS_HF_SAVE_FAILED), MB_ICONSTOP);
    return;
  }
  EndDialog(IDOK);
}

// The save constructors set one object pointer each, so one branch applies. The typed name is set
// on the caller's own object before writing and stays there afterwards. Without an object the
// result is false.
bool CFrellonFilesDlg::WriteObject(const CString& name, const CString& path)
{
  if (m_project) {
    m_project->SetName(name);
    project_Error error{};
    return m_project->Write(path, &error) != 0;
  }
  if (m_tin) {
    m_tin->SetName(name);
    geotin_Error error{};
    return m_tin->Write(path, &error) != 0;
  }
  if (m_road) {
    m_road->SetName(name);
    georoad_Error error{};
    return m_road->Write(path, &error) != 0;
  }
  if (m_points) {
    m_points->SetName(name);
    ptfile_Error error{};
    return m_points->Write(path, &error) != 0;
  }
  if (m_linework) {
    m_linework->SetName(name);
    lnfile_Error error{};
    return m_linework->Write(path, &error) != 0;
  }
  if (m_plane) {
    m_plane->SetName(name);
    geoplane_Error error{};
    return m_plane->Write(path, &error) != 0;
  }
  return false;
}

// Supplies the initial text of the name box in save mode, testing the objects in the same order as
// WriteObject.
CString CFrellonFilesDlg::ObjectName() const
{
  if (m_project)
    return m_project->Name();
  if (m_tin)
    return m_tin->Name();
  if (m_road)
    return m_road->Name();
  if (m_points)
    return m_points->Name();
  if (m_linework)
    return m_linework->Name();
  if (m_plane)
    return m_plane->Name();
  return CString();
}

void CFrellonFilesDlg::OnCancelClicked()
{
  OnCancel();
}

void CFrellonFilesDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

int CFrellonFilesDlg::Message(const CString& text, UINT type)
{
  return AfxMessageBox(text, type);
}

CString CFrellonFilesDlg::TemporaryFolder() const
{
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  // GetTempPathW returns 0 on failure and the needed size when the buffer is too small; both give
  // an empty string.
  return n > 0 && n <= MAX_PATH ? CString(buffer) : CString();
}
