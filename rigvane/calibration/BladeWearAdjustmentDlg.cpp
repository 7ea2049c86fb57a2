#include "rigvane/calibration/BladeWearAdjustmentDlg.h"

#include "dovrel/implement/Implement.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/GeoTypes.h"

namespace bladewear {

constexpr UINT kTitleText = 14783;          // "Blade Measurement"
constexpr UINT kSlopeText = 13994;          // "Slope"
constexpr UINT kRightText = 14784;          // "Right (1)"
constexpr UINT kLeftText = 14412;           // "Left (2)"
constexpr UINT kInvalidMeasurement = 13533; // "Invalid Measurement"
constexpr COLORREF kTransparent = RGB(0, 0, 255);

} // namespace bladewear

using namespace bladewear;
using gnss_page::Text;

struct CBladeWearAdjustmentDlg::Private {
  CMachine* m_pMachine = nullptr;
  std::vector<CString> names;
  std::vector<Row> m_wearSets;
  CLengthEdit edits[kMaxRows];
  bool updating = false;
  CDC memDC;
  CBitmap picture;
  HGDIOBJ previous = nullptr;
  bool pictureLoaded = false;
  CRect pictureRect;

  void ReleasePicture()
  {
    if (memDC.m_hDC) {
      if (previous)
        ::SelectObject(memDC.m_hDC, previous);
      memDC.DeleteDC();
    }
    previous = nullptr;
    if (picture.m_hObject)
      picture.DeleteObject();
    pictureLoaded = false;
  }
};

BEGIN_MESSAGE_MAP(CBladeWearAdjustmentDlg, VU21GenericDlg)
  ON_BN_CLICKED(CBladeWearAdjustmentDlg::kOk, &CBladeWearAdjustmentDlg::OnOK)
  ON_BN_CLICKED(CBladeWearAdjustmentDlg::kCancel, &CBladeWearAdjustmentDlg::OnCancel)
  ON_EN_CHANGE(CBladeWearAdjustmentDlg::kEdits[0], &CBladeWearAdjustmentDlg::OnChangeMeasurement)
  ON_EN_CHANGE(CBladeWearAdjustmentDlg::kEdits[1], &CBladeWearAdjustmentDlg::OnChangeMeasurement)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CBladeWearAdjustmentDlg::CBladeWearAdjustmentDlg(CMachine* machine, CWnd* parent, int)
    : VU21GenericDlg(IDD, parent), m_p(std::make_unique<Private>())
{
  m_p->m_pMachine = machine;
}

CBladeWearAdjustmentDlg::~CBladeWearAdjustmentDlg() { m_p->ReleasePicture(); }

namespace {

// The implement keeps its wear-set store for its own family; a class derived from it may name
// those members, and the member pointers it hands out work on any implement.
struct WearStore : CImplement {
  static constexpr auto kNames = &WearStore::AdvancedWearDataNames;
  static constexpr auto kExists = &WearStore::AdvancedWearDataExists;
  static constexpr auto kValues = &WearStore::AdvancedWearData;
  static constexpr auto kStore = &WearStore::SetAdvanceWearData;
};

} // namespace

std::vector<CString> CBladeWearAdjustmentDlg::WearNames(CImplement& implement)
{
  return (implement.*WearStore::kNames)();
}

bool CBladeWearAdjustmentDlg::WearExists(CImplement& implement, const CString& name)
{
  return (implement.*WearStore::kExists)(name);
}

std::vector<double> CBladeWearAdjustmentDlg::WearValues(CImplement& implement, const CString& name)
{
  return (implement.*WearStore::kValues)(name);
}

void CBladeWearAdjustmentDlg::StoreWear(CImplement& implement, const CString& name, std::vector<double> values)
{
  (implement.*WearStore::kStore)(name, std::move(values));
}

const std::vector<CBladeWearAdjustmentDlg::Row>& CBladeWearAdjustmentDlg::Rows() const { return m_p->m_wearSets; }

UINT CBladeWearAdjustmentDlg::PictureId() const { return m_p->m_wearSets.size() == 1 ? kOnePicture : kTwoPicture; }

void CBladeWearAdjustmentDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  const size_t rows = m_p->m_wearSets.size();
  for (size_t i = 0; i < kMaxRows; ++i) {
    DDX_LengthControl(dx, static_cast<int>(kEdits[i]), m_p->edits[i]);
    const bool shown = i < rows;
    if (!dx->m_bSaveAndValidate) {
      CString label;
      if (shown)
        label = Text(rows == 1 ? kSlopeText : (i == 0 ? kRightText : kLeftText));
      SetDlgItemText(static_cast<int>(kLabels[i]), label);
    }
    for (UINT id : {kLabels[i], kEdits[i]})
      if (CWnd* item = GetDlgItem(static_cast<int>(id)))
        item->ShowWindow(shown ? SW_SHOW : SW_HIDE);
  }
}

BOOL CBladeWearAdjustmentDlg::OnInitDialog()
{
  for (CLengthEdit& edit : m_p->edits) {
    edit.SetUnits(CQuantityUnits::Instance());
    edit.SetPositiveOnly(true);
    edit.m_value = GEO_UNSET;
  }
  CImplement* implement = m_p->m_pMachine ? m_p->m_pMachine->Implement() : nullptr;
  if (implement) {
    m_p->names = WearNames(*implement);
    for (const CString& name : m_p->names) {
      if (m_p->m_wearSets.size() == kMaxRows)
        break;
      if (WearExists(*implement, name))
        m_p->m_wearSets.push_back({name, std::make_shared<CBladeWear>(WearValues(*implement, name))});
    }
  }
  for (size_t i = 0; i < m_p->m_wearSets.size(); ++i) {
    const CBladeWear& wear = *m_p->m_wearSets[i].wear;
    m_p->edits[i].m_value = wear.CurrentSlopeDistance() != 0 ? wear.CurrentSlopeDistance() : wear.InitialSlopeDistance();
  }
  m_p->updating = true;
  VU21GenericDlg::OnInitDialog();
  CString title = Text(kTitleText);
  SetTitle(kTitle, title);
  SetOKCancelButtons(kOk, kCancel);
  UpdateData(FALSE);
  m_p->updating = false;

  if (CWnd* frame = GetDlgItem(static_cast<int>(kPictureFrame))) {
    frame->GetWindowRect(&m_p->pictureRect);
    ScreenToClient(&m_p->pictureRect);
  }
  CClientDC dc(this);
  // The pictures come with the program's resource library; without one none is drawn.
  if (m_p->memDC.CreateCompatibleDC(&dc) && m_p->picture.LoadBitmap(PictureId())) {
    m_p->previous = ::SelectObject(m_p->memDC.m_hDC, m_p->picture.m_hObject);
    m_p->pictureLoaded = true;
  }
  return TRUE;
}

void CBladeWearAdjustmentDlg::OnChangeMeasurement()
{
  if (m_p->updating || !m_hWnd)
    return;
  m_p->updating = true;
  UpdateData(TRUE);
  for (size_t i = 0; i < m_p->m_wearSets.size(); ++i) {
    CLengthEdit& edit = m_p->edits[i];
    CBladeWear& wear = *m_p->m_wearSets[i].wear;
    // An emptied field is no measurement yet: the row keeps its value until one is typed.
    if (edit.m_value == GEO_UNSET || edit.m_value == wear.CurrentSlopeDistance())
      continue;
    if (!wear.SetCurrentSlopeDistance(edit.m_value)) {
      V21MessageBoxB(0, kInvalidMeasurement, MB_ICONERROR, this);
      edit.m_value = wear.CurrentSlopeDistance();
      edit.Refresh();
    }
  }
  m_p->updating = false;
}

void CBladeWearAdjustmentDlg::OnOK()
{
  m_p->updating = true;
  UpdateData(TRUE);
  m_p->updating = false;
  CImplement* implement = m_p->m_pMachine ? m_p->m_pMachine->Implement() : nullptr;
  if (implement) {
    std::vector<XMLOffset3D> offsets;
    implement->GetAntennaOffsets(offsets);
    for (const Row& row : m_p->m_wearSets) {
      const CBladeWear& wear = *row.wear;
      StoreWear(*implement, row.name, wear.Values());
      for (XMLOffset3D& offset : offsets) {
        if (offset.Name != row.name)
          continue;
        offset.Above = wear.Value(CBladeWear::kAbove) + wear.VerticalToEdge();
        offset.Ahead = wear.Value(CBladeWear::kAhead) - wear.HorizontalToEdge();
      }
    }
    implement->SetAntennaOffsets(offsets);
  }
  EndDialog(IDOK);
}

void CBladeWearAdjustmentDlg::OnCancel() { EndDialog(IDCANCEL); }

void CBladeWearAdjustmentDlg::OnPaint()
{
  CPaintDC dc(this);
  if (!m_p->pictureLoaded)
    return;
  BITMAP info{};
  m_p->picture.GetBitmap(&info);
  _transparentblt(dc.GetSafeHdc(), m_p->pictureRect.left, m_p->pictureRect.top, info.bmWidth, info.bmHeight,
                  m_p->memDC.GetSafeHdc(), 0, 0, info.bmWidth, info.bmHeight, kTransparent);
}

void CBladeWearAdjustmentDlg::OnDestroy()
{
  m_p->ReleasePicture();
  VU21GenericDlg::OnDestroy();
}
