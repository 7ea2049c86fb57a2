/*
 * Shows the project's roads in a list that fetches its cell texts on demand and lets the user
 * edit, add, copy, delete and export them. Most of the work lies in CSurfaceListDlgBase; the
 * handlers here translate Windows notifications into its calls and add what is particular to
 * roads, such as station texts and RD3 writing. Two static callbacks, SortTextOf and
 * CompareSortTexts, go with each call that may reorder the rows. A row on screen is not an index
 * into the working list: the base's row map leads from one to the other.
 */
#include "velmora/dialogs/AlignmentsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/ListViewRange.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/ExportFailure.h"
#include "velmora/dialogs/CopyRoadElementsDlg.h"
#include "velmora/resources/SurfaceListsResource.h"

namespace {

// Columns as displayed, counted from 0. Column 2, the created one, has no constant because nothing
// here treats it specially.
constexpr int kNameColumn = 0;
constexpr int kDescriptionColumn = 1;
constexpr int kLayerColumn = 3;
constexpr int kVisibleColumn = 4;
constexpr int kStartColumn = 5;
constexpr int kEndColumn = 6;

// Gives null for a null entry, for an entry without a child and for a child that is not a road, so
// callers need only one test.
CGeoRoad* RoadOf(const CQJ3Surface* entry)
{
  return entry ? dynamic_cast<CGeoRoad*>(entry->Child()) : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CAlignmentsDlg, VU21GenericDlg)
ON_BN_CLICKED(IDC_SL_NEW, &CAlignmentsDlg::OnNew)
ON_BN_CLICKED(IDC_SL_COPY, &CAlignmentsDlg::OnCopy)
ON_BN_CLICKED(IDC_SL_DELETE, &CAlignmentsDlg::OnDelete)
ON_BN_CLICKED(IDC_SL_SET_CURRENT, &CAlignmentsDlg::OnSetCurrent)
ON_BN_CLICKED(IDC_SL_EXPORT, &CAlignmentsDlg::OnExport)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_SL_LIST, &CAlignmentsDlg::OnColumnClick)
ON_NOTIFY(NM_CLICK, IDC_SL_LIST, &CAlignmentsDlg::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_SL_LIST, &CAlignmentsDlg::OnListClick)
ON_NOTIFY(NM_RCLICK, IDC_SL_LIST, &CAlignmentsDlg::OnListClick)
ON_NOTIFY(NM_RDBLCLK, IDC_SL_LIST, &CAlignmentsDlg::OnListClick)
ON_NOTIFY(LVN_KEYDOWN, IDC_SL_LIST, &CAlignmentsDlg::OnListKeyDown)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SL_LIST, &CAlignmentsDlg::OnItemChanged)
ON_NOTIFY(LVN_ODSTATECHANGED, IDC_SL_LIST, &CAlignmentsDlg::OnRangeChanged)
ON_NOTIFY(LVN_GETDISPINFO, IDC_SL_LIST, &CAlignmentsDlg::OnGetDispInfo)
ON_MESSAGE(V21LM_GETCOMBOLIST, &CAlignmentsDlg::OnGetChoices)
ON_MESSAGE(V21LM_ENDEDIT, &CAlignmentsDlg::OnEndEdit)
END_MESSAGE_MAP()

CAlignmentsDlg::CAlignmentsDlg(CQJ3File* project, CWnd* parent)
    : VU21GenericDlg(IDD_ALIGNMENTS, parent), CSurfaceListDlgBase(project, geosurf_Road)
{
}

CAlignmentsDlg::~CAlignmentsDlg() = default;

BOOL CAlignmentsDlg::PreTranslateMessage(MSG* pMsg)
{
  // The plain dialog way: Enter and Escape reach the list's in-place editors, not the common
  // dialog base's OK routing.
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CAlignmentsDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // The two lists at the end name the columns edited as text and those edited by choice. The
  // created and station columns are in neither.
  SetUpList(*this, IDC_SL_LIST, m_surfaceList,
            {{IDS_SL_NAME, 130},
             {IDS_SL_DESCRIPTION, 130},
             {IDS_SL_CREATED, 130},
             {IDS_SL_LAYER, 130},
             {IDS_SL_VISIBLE, 80},
             {IDS_SL_START_STATION, 80},
             {IDS_SL_END_STATION, 80}},
            {kNameColumn, kDescriptionColumn}, {kLayerColumn, kVisibleColumn});
  // Sort keys count columns from 1, as in SortText, so the 3 here means the created column. The
  // key must be set before Refresh, which sorts by it.
  m_sortKey = -3;
  Refresh();
  // Comes after Refresh, since the current road has no row to show until the list is filled.
  ShowCurrentItem();
  return TRUE;
}

void CAlignmentsDlg::Refresh()
{
  RefreshList(&CAlignmentsDlg::SortTextOf, &CAlignmentsDlg::CompareSortTexts);
}

// ----- Texts ----------------------------------------------------------------------------------------

CString CAlignmentsDlg::CellText(int index, int column) const
{
  // The columns before the stations are common to the surface lists and answered by the base. Of
  // the rest, only 5 and 6 have a text here.
  if (column < kStartColumn)
    return CommonCellText(index, column);
  const CGeoRoad* road = RoadOf(Entry(index));
  if (!road || (column != kStartColumn && column != kEndColumn))
    return CString();
  const double station =
      column == kStartColumn ? road->StartStationHorizontal() : road->EndStationHorizontal();
  CQuantityUnits* units = CQuantityUnits::Instance();
  wchar_t buffer[100] = {};
  units->FormatStationing(station, units->HDistPrecision(), buffer, 100);
  return buffer;
}

// Columns count from 1 here, unlike in CellText: the start station is column 5 there and 6 here.
// Mixing the two numberings would sort by the neighbouring column.
CString CAlignmentsDlg::SortText(int index, int column) const
{
  if (column <= 5)
    return CommonSortText(index, column);
  const CGeoRoad* road = RoadOf(Entry(index));
  if (!road || (column != 6 && column != 7))
    return CString();
  CString text;
  // Fixed six decimals rather than the display format, so that the order does not depend on the
  // user's units or precision and CompareDecimal gets a plain number.
  text.Format(L"%0.6f", column == 6 ? road->StartStationHorizontal() : road->EndStationHorizontal());
  return text;
}

CString CAlignmentsDlg::SortTextOf(const void* dialog, int item, int column)
{
  // The void pointer must be that of the CSurfaceListDlgBase part. With two base classes that part
  // lies at another address than the whole dialog, so a direct cast to CAlignmentsDlg would give a
  // wrong pointer.
  const auto* self = static_cast<const CAlignmentsDlg*>(static_cast<const CSurfaceListDlgBase*>(dialog));
  if (!self || item < 0 || item >= static_cast<int>(self->RowMap().size()))
    return CString();
  // The item is a row on screen; the row map turns it into the working list's index that SortText
  // expects.
  return self->SortText(self->RowMap()[static_cast<std::size_t>(item)], column);
}

// Numbers are compared as numbers: as text, station 1000.000000 would come before 200.000000. The
// cases use SortText's numbering from 1, so 3 is the created column, and 6 and 7 are the stations.
int CAlignmentsDlg::CompareSortTexts(int column, const CString* a, const CString* b)
{
  switch (column) {
  case 3:
    return CompareInteger(*a, *b);
  case 6:
  case 7:
    return CompareDecimal(*a, *b);
  default:
    return CompareNoCase(*a, *b);
  }
}

CGeoRoad* CAlignmentsDlg::SelectedRoad() const
{
  return RoadOf(Entry(ListIndexOfItem(m_selectedItem)));
}

// ----- Commands -------------------------------------------------------------------------------------

void CAlignmentsDlg::OnNew()
{
  AddAndEditName(new CGeoRoad(), &CAlignmentsDlg::SortTextOf, &CAlignmentsDlg::CompareSortTexts);
}

// Needs exactly one selected road. The copy joins the list only after the choice dialog is
// confirmed and RoadCopyOf has given a road; until then nothing has changed.
void CAlignmentsDlg::OnCopy()
{
  CGeoRoad* source = RoadOf(SoleSelectedEntry());
  if (!source)
    return;
  CCopyRoadElementsDlg choice(source, this);
  if (choice.DoModal() != IDOK)
    return;
  CGeoRoad* copy = RoadCopyOf(*source, choice);
  if (!copy)
    return;
  AddAndEditName(copy, &CAlignmentsDlg::SortTextOf, &CAlignmentsDlg::CompareSortTexts);
}

void CAlignmentsDlg::OnDelete()
{
  DeleteSelectedAsked(&CAlignmentsDlg::SortTextOf, &CAlignmentsDlg::CompareSortTexts);
}

void CAlignmentsDlg::OnSetCurrent()
{
  SetSelectedCurrent();
}

void CAlignmentsDlg::OnExport()
{
  // Runs for one entry and its path at a time. An entry that holds no road is passed over, and a
  // failed write is reported here because the callback returns nothing to its caller.
  ExportSelected(*this, L"RD3", IDS_SL_RD3_FILTER, [](CQJ3Surface& entry, const CString& path) {
    if (CGeoRoad* road = RoadOf(&entry)) {
      georoad_Error error{};
      if (!road->Write(path.GetString(), &error))
        velmora::SayExportFailed(path, L"RD3", error);
    }
  });
}

// ----- The list -------------------------------------------------------------------------------------

void CAlignmentsDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  SortByClickedColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
  *result = 0;
}

// Serves single and double clicks of both mouse buttons, so the remembered item follows the
// selection whichever is used.
void CAlignmentsDlg::OnListClick(NMHDR*, LRESULT* result)
{
  TakeLastSelected();
  *result = 0;
}

void CAlignmentsDlg::OnListKeyDown(NMHDR*, LRESULT* result)
{
  *result = 1;
}

void CAlignmentsDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
  const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
  // The notification also comes for changes of text or image; only state changes can alter the
  // selection.
  if (change->uChanged & LVIF_STATE)
    TrackItemChanged(change->iItem, change->uOldState, change->uNewState);
  *result = 0;
}

// A list that holds no items of its own reports a range selected at once, as with Shift and a
// click, by this single notification instead of one per item. Both ends belong to the range.
void CAlignmentsDlg::OnRangeChanged(NMHDR* header, LRESULT* result)
{
  const auto* change = reinterpret_cast<NMLVODSTATECHANGE*>(header);
  TrackRangeChanged(change->iFrom, change->iTo, change->uOldState, change->uNewState);
  *result = 0;
}

void CAlignmentsDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  AnswerDisplayInfo(*reinterpret_cast<NMLVDISPINFO*>(header),
                    [this](int index, int column) { return CellText(index, column); });
  *result = 0;
}

LRESULT CAlignmentsDlg::OnGetChoices(WPARAM column, LPARAM choices)
{
  if (choices)
    AnswerChoices(*this, static_cast<int>(column), *reinterpret_cast<CStringList*>(choices), kLayerColumn,
                  kVisibleColumn);
  return 1;
}

LRESULT CAlignmentsDlg::OnEndEdit(WPARAM control, LPARAM info)
{
  // Returning 0 leaves an edit that ended in another control, or one without data, unapplied.
  if (static_cast<int>(control) != IDC_SL_LIST || !info)
    return 0;
  ApplyEndOfEdit(*reinterpret_cast<const NMLVDISPINFO*>(info), kNameColumn, kDescriptionColumn, kLayerColumn,
                 kVisibleColumn, &CAlignmentsDlg::SortTextOf, &CAlignmentsDlg::CompareSortTexts);
  return 1;
}
