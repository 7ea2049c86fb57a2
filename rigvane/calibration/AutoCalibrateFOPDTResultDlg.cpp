/*
 * Shows two valve model tables, elevation and slope, in lists of the same layout. The constructor
 * copies both tables, the data exchange binds the list controls, and OnInitDialog then makes the
 * font and fills each list once through Fill. Both lists borrow the one font the dialog owns, so
 * it has to exist before Fill runs.
 */
#include "rigvane/calibration/AutoCalibrateFOPDTResultDlg.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace {

constexpr int kElevationIndexWidth = 50;
constexpr int kSlopeIndexWidth = 60;
constexpr int kValueWidth = 80;
constexpr int kFontPoints = 10;
const wchar_t* const kValueColumns[] = {L"teta_0", L"teta_1", L"sq", L"dz_0", L"dz_1 Time", L"k_down"};

} // namespace

BEGIN_MESSAGE_MAP(CAutoCalibrateFOPDTResultDlg, VU21GenericDlg)
ON_BN_CLICKED(CAutoCalibrateFOPDTResultDlg::kOk, &CAutoCalibrateFOPDTResultDlg::OnOK)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAutoCalibrateFOPDTResultDlg::CAutoCalibrateFOPDTResultDlg(const ValveFOPDTTable& elevation,
                                                           const ValveFOPDTTable& slope, CWnd* parent, UINT option)
    : VU21GenericDlg(IDD, parent, option), m_elevationFOPDT(elevation), m_slopeFOPDT(slope)
{
}

CAutoCalibrateFOPDTResultDlg::~CAutoCalibrateFOPDTResultDlg()
{
  // A window still up goes while the font can still be freed by its OnDestroy.
  if (GetSafeHwnd())
    DestroyWindow();
}

void CAutoCalibrateFOPDTResultDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, static_cast<int>(kElevationList), m_elevationList);
  DDX_Control(pDX, static_cast<int>(kSlopeList), m_slopeList);
}

void CAutoCalibrateFOPDTResultDlg::Fill(VU21ListCtrl& list, const ValveFOPDTTable& table, int indexWidth)
{
  list.SetFont(&m_font);
  list.InsertColumn(0, L"Index", LVCFMT_LEFT, indexWidth);
  // Column 0 holds the index, so the six values sit one column to the right: column 1 shows
  // values[0] and column 6 shows values[5].
  for (int column = 1; column < kColumns; ++column)
    list.InsertColumn(column, kValueColumns[column - 1], LVCFMT_LEFT, kValueWidth);
  // Rows are counted apart from the model index, which may have gaps: entries 2 and 5 go to rows 0
  // and 1.
  int row = 0;
  for (const auto& [index, values] : table) {
    CString text;
    text.Format(L"%d", index);
    list.InsertItem(row, text);
    for (int column = 1; column < kColumns; ++column) {
      text.Format(L"%f", values[column - 1]);
      list.SetItemText(row, column, text);
    }
    ++row;
  }
}

BOOL CAutoCalibrateFOPDTResultDlg::OnInitDialog()
{
  // Comes first because Fill needs list controls that DoDataExchange has already attached to their
  // windows.
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(static_cast<int>(kSlopeLabel), L"Slope");
  SetDlgItemText(static_cast<int>(kElevationLabel), L"Elevation");
  CString title = L"FOPDT Result";
  SetTitle(kTitle, title);
  SetOKButton(kOk);
  // CreatePointFont takes tenths of a point, so 10 points are passed as 100.
  m_font.CreatePointFont(kFontPoints * 10, L"Arial Bold");
  Fill(m_elevationList, m_elevationFOPDT, kElevationIndexWidth);
  Fill(m_slopeList, m_slopeFOPDT, kSlopeIndexWidth);
  return TRUE;
}

void CAutoCalibrateFOPDTResultDlg::OnOK()
{
  VU21GenericDlg::OnOK();
}

void CAutoCalibrateFOPDTResultDlg::OnDestroy()
{
  // The lists go with the window; the font they used goes with them.
  m_font.DeleteObject();
  VU21GenericDlg::OnDestroy();
}
