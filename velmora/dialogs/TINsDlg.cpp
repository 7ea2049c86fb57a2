#include "velmora/dialogs/TINsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/gui/ListViewRange.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoTIN.h"
#include "velmora/ExportFailure.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "zentha/DrawingHelpers.h"

namespace {

constexpr int kNameColumn = 0;
constexpr int kDescriptionColumn = 1;
constexpr int kLayerColumn = 3;
constexpr int kVisibleColumn = 4;
constexpr int kVerticesColumn = 5;
constexpr int kAreaColumn = 6;

CGeoTIN* TINOf(const CQJ3Surface* entry)
{
  return entry ? dynamic_cast<CGeoTIN*>(entry->Child()) : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CTINsDlg, CDialog)
ON_BN_CLICKED(IDC_SL_NEW, &CTINsDlg::OnNew)
ON_BN_CLICKED(IDC_SL_COPY, &CTINsDlg::OnCopy)
ON_BN_CLICKED(IDC_SL_DELETE, &CTINsDlg::OnDelete)
ON_BN_CLICKED(IDC_SL_SET_CURRENT, &CTINsDlg::OnSetCurrent)
ON_BN_CLICKED(IDC_SL_EXPORT, &CTINsDlg::OnExport)
ON_BN_CLICKED(IDC_SL_TRIANGLES, &CTINsDlg::OnTriangles)
ON_BN_CLICKED(IDC_SL_BOUNDARY, &CTINsDlg::OnBoundary)
ON_BN_CLICKED(IDC_SL_CONTOURS, &CTINsDlg::OnContours)
ON_WM_DRAWITEM()
ON_NOTIFY(LVN_COLUMNCLICK, IDC_SL_LIST, &CTINsDlg::OnColumnClick)
ON_NOTIFY(NM_CLICK, IDC_SL_LIST, &CTINsDlg::OnListClick)
ON_NOTIFY(NM_DBLCLK, IDC_SL_LIST, &CTINsDlg::OnListClick)
ON_NOTIFY(NM_RCLICK, IDC_SL_LIST, &CTINsDlg::OnListClick)
ON_NOTIFY(NM_RDBLCLK, IDC_SL_LIST, &CTINsDlg::OnListClick)
ON_NOTIFY(LVN_KEYDOWN, IDC_SL_LIST, &CTINsDlg::OnListKeyDown)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SL_LIST, &CTINsDlg::OnItemChanged)
ON_NOTIFY(LVN_ODSTATECHANGED, IDC_SL_LIST, &CTINsDlg::OnRangeChanged)
ON_NOTIFY(LVN_GETDISPINFO, IDC_SL_LIST, &CTINsDlg::OnGetDispInfo)
ON_MESSAGE(V21LM_GETCOMBOLIST, &CTINsDlg::OnGetChoices)
ON_MESSAGE(V21LM_ENDEDIT, &CTINsDlg::OnEndEdit)
END_MESSAGE_MAP()

CTINsDlg::CTINsDlg(CQJ3File* project, CWnd* parent)
    : CDialog(IDD_TINS, parent), CSurfaceListDlgBase(project, geosurf_TIN)
{
}

CTINsDlg::~CTINsDlg() = default;

BOOL CTINsDlg::PreTranslateMessage(MSG* pMsg)
{
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CTINsDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  SetUpList(*this, IDC_SL_LIST, m_surfaceList,
            {{IDS_SL_NAME, 130},
             {IDS_SL_DESCRIPTION, 80},
             {IDS_SL_CREATED, 130},
             {IDS_SL_LAYER, 130},
             {IDS_SL_VISIBLE, 80},
             {IDS_SL_VERTICES, 80},
             {IDS_SL_TOTAL_AREA, 80}},
            {kNameColumn, kDescriptionColumn}, {kLayerColumn, kVisibleColumn});
  m_sortKey = -3;
  Refresh();
  ShowCurrentItem();
  RepaintColourButtons();
  return TRUE;
}

void CTINsDlg::Refresh()
{
  RefreshList(&CTINsDlg::SortTextOf, &CTINsDlg::CompareSortTexts);
}

// ----- Texts ----------------------------------------------------------------------------------------

CString CTINsDlg::CellText(int index, int column) const
{
  if (column < kVerticesColumn)
    return CommonCellText(index, column);
  const CGeoTIN* tin = TINOf(Entry(index));
  if (!tin)
    return CString();
  CString text;
  if (column == kVerticesColumn) {
    text.Format(L"%u", tin->NumberOfActivePoints());
  } else if (column == kAreaColumn) {
    wchar_t buffer[64] = {};
    CQuantityUnits::Instance()->FormatArea(tin->Area(), 0, buffer, 64);
    text = buffer;
  }
  return text;
}

CString CTINsDlg::SortText(int index, int column) const
{
  if (column <= 5)
    return CommonSortText(index, column);
  const CGeoTIN* tin = TINOf(Entry(index));
  if (!tin)
    return CString();
  CString text;
  if (column == 6)
    text.Format(L"%i", static_cast<int>(tin->NumberOfActivePoints()));
  else if (column == 7)
    text.Format(L"%0.6f", tin->Area());
  return text;
}

CString CTINsDlg::SortTextOf(const void* dialog, int item, int column)
{
  const auto* self = static_cast<const CTINsDlg*>(static_cast<const CSurfaceListDlgBase*>(dialog));
  if (!self || item < 0 || item >= static_cast<int>(self->RowMap().size()))
    return CString();
  return self->SortText(self->RowMap()[static_cast<std::size_t>(item)], column);
}

int CTINsDlg::CompareSortTexts(int column, const CString* a, const CString* b)
{
  switch (column) {
  case 3:
  case 6:
    return CompareInteger(*a, *b);
  case 7:
    return CompareDecimal(*a, *b);
  default:
    return CompareNoCase(*a, *b);
  }
}

CGeoTIN* CTINsDlg::SelectedTIN() const
{
  return TINOf(Entry(ListIndexOfItem(m_selectedItem)));
}

// ----- Commands -------------------------------------------------------------------------------------

void CTINsDlg::OnNew()
{
  AddAndEditName(new CGeoTIN(), &CTINsDlg::SortTextOf, &CTINsDlg::CompareSortTexts);
  RepaintColourButtons();
}

void CTINsDlg::OnCopy()
{
  const CGeoTIN* source = TINOf(SoleSelectedEntry());
  if (!source)
    return;
  auto* copy = new CGeoTIN();
  *copy = *source;
  copy->SetName(L"");
  copy->SetDescription(L"");
  AddAndEditName(copy, &CTINsDlg::SortTextOf, &CTINsDlg::CompareSortTexts);
  RepaintColourButtons();
}

void CTINsDlg::OnDelete()
{
  if (DeleteSelectedAsked(&CTINsDlg::SortTextOf, &CTINsDlg::CompareSortTexts))
    RepaintColourButtons();
}

void CTINsDlg::OnSetCurrent()
{
  SetSelectedCurrent();
}

void CTINsDlg::OnExport()
{
  ExportSelected(*this, L"TN3", IDS_SL_TN3_FILTER, [](CQJ3Surface& entry, const CString& path) {
    if (CGeoTIN* tin = TINOf(&entry)) {
      geotin_Error error{};
      if (!tin->Write(path.GetString(), &error, nullptr))
        velmora::SayExportFailed(path, L"TN3", error);
    }
  });
}

void CTINsDlg::OnTriangles()
{
  ChooseColour(Paint::Triangles, IDC_SL_TRIANGLES);
}

void CTINsDlg::OnBoundary()
{
  ChooseColour(Paint::Boundary, IDC_SL_BOUNDARY);
}

void CTINsDlg::OnContours()
{
  ChooseColour(Paint::Contours, IDC_SL_CONTOURS);
}

void CTINsDlg::ChooseColour(Paint which, int buttonId)
{
  CGeoTIN* tin = TINOf(SoleSelectedEntry());
  if (!tin)
    return;
  const COLORREF now = which == Paint::Triangles  ? tin->TriangleColor()
                       : which == Paint::Boundary ? tin->SegmentColor()
                                                  : tin->ContourColor();
  CColorDialog dialog(now, CC_PREVENTFULLOPEN | CC_ANYCOLOR, this);
  if (dialog.DoModal() != IDOK)
    return;
  const COLORREF chosen = dialog.GetColor();
  if (which == Paint::Triangles)
    tin->SetTriangleColor(chosen);
  else if (which == Paint::Boundary)
    tin->SetSegmentColor(chosen);
  else
    tin->SetContourColor(chosen);
  if (CWnd* button = GetDlgItem(buttonId))
    button->Invalidate();
}

COLORREF CTINsDlg::ButtonColour(int buttonId) const
{
  const CGeoTIN* tin = SelectedTIN();
  if (!tin)
    return ::GetSysColor(COLOR_BTNFACE);
  switch (buttonId) {
  case IDC_SL_TRIANGLES:
    return tin->TriangleColor();
  case IDC_SL_BOUNDARY:
    return tin->SegmentColor();
  default:
    return tin->ContourColor();
  }
}

void CTINsDlg::RepaintColourButtons()
{
  for (int id : {IDC_SL_TRIANGLES, IDC_SL_BOUNDARY, IDC_SL_CONTOURS})
    if (CWnd* button = GetDlgItem(id))
      button->Invalidate();
}

void CTINsDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT draw)
{
  if (nIDCtl != IDC_SL_TRIANGLES && nIDCtl != IDC_SL_BOUNDARY && nIDCtl != IDC_SL_CONTOURS) {
    CDialog::OnDrawItem(nIDCtl, draw);
    return;
  }
  CDC* dc = CDC::FromHandle(draw->hDC);
  CRect rect(draw->rcItem);
  const COLORREF face = ButtonColour(nIDCtl);
  dc->FillSolidRect(&rect, face);
  dc->DrawEdge(&rect, (draw->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  CString caption;
  GetDlgItem(nIDCtl)->GetWindowText(caption);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(_complementarycolor(face));
  dc->DrawText(caption, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (draw->itemState & ODS_FOCUS) {
    CRect focus = rect;
    focus.DeflateRect(3, 3);
    dc->DrawFocusRect(&focus);
  }
}

// ----- The list -------------------------------------------------------------------------------------

void CTINsDlg::OnColumnClick(NMHDR* header, LRESULT* result)
{
  SortByClickedColumn(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
  *result = 0;
}

void CTINsDlg::OnListClick(NMHDR*, LRESULT* result)
{
  TakeLastSelected();
  RepaintColourButtons();
  *result = 0;
}

void CTINsDlg::OnListKeyDown(NMHDR*, LRESULT* result)
{
  *result = 1;
}

void CTINsDlg::OnItemChanged(NMHDR* header, LRESULT* result)
{
  const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
  if (change->uChanged & LVIF_STATE)
    TrackItemChanged(change->iItem, change->uOldState, change->uNewState);
  *result = 0;
}

void CTINsDlg::OnRangeChanged(NMHDR* header, LRESULT* result)
{
  const auto* change = reinterpret_cast<NMLVODSTATECHANGE*>(header);
  TrackRangeChanged(change->iFrom, change->iTo, change->uOldState, change->uNewState);
  *result = 0;
}

void CTINsDlg::OnGetDispInfo(NMHDR* header, LRESULT* result)
{
  AnswerDisplayInfo(*reinterpret_cast<NMLVDISPINFO*>(header),
                    [this](int index, int column) { return CellText(index, column); });
  *result = 0;
}

LRESULT CTINsDlg::OnGetChoices(WPARAM column, LPARAM choices)
{
  if (choices)
    AnswerChoices(*this, static_cast<int>(column), *reinterpret_cast<CStringList*>(choices), kLayerColumn,
                  kVisibleColumn);
  return 1;
}

LRESULT CTINsDlg::OnEndEdit(WPARAM control, LPARAM info)
{
  if (static_cast<int>(control) != IDC_SL_LIST || !info)
    return 0;
  if (ApplyEndOfEdit(*reinterpret_cast<const NMLVDISPINFO*>(info), kNameColumn, kDescriptionColumn,
                     kLayerColumn, kVisibleColumn, &CTINsDlg::SortTextOf, &CTINsDlg::CompareSortTexts))
    RepaintColourButtons();
  return 1;
}
