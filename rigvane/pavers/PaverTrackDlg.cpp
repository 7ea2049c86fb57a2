/*
 * Converts between the leg records of the machine file and the signed, labelled edits of the page,
 * in both directions. The creating machine sets the layout codes and the defaults first;
 * OnSetActive then counts the known codes, completes the legs and loads m_edits, and OnKillActive
 * turns m_edits back into legs, relying on the count the activation left in m_trackCount. Edits
 * and defaults are flat arrays with two neighbouring entries per track, along then across, and
 * tracks are indexed from 0 although the labels count from 1. Both methods test m_hWnd before
 * touching controls, so the conversion also runs without a window.
 */
#include "rigvane/pavers/PaverTrackDlg.h"

#include "pemrin/V21MessageBox.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/RecordStore.h"

#include <vector>

namespace paver_track {

constexpr const wchar_t* kFrontLeft = L"Front Left Leg";
constexpr const wchar_t* kFrontRight = L"Front Right Leg";
constexpr const wchar_t* kRearLeft = L"Rear Left Leg";
constexpr const wchar_t* kRearRight = L"Rear Right Leg";
constexpr const wchar_t* kLeft = L"Left Leg";
constexpr const wchar_t* kRight = L"Right Leg";

// The track (0 to 3) a leg of this name belongs to, or -1.
int TrackOfLeg(const CString& name)
{
  // A name, not a position in the record, ties a leg to its track, so the legs may be stored in
  // any order. The short names share the front tracks: "Right Leg" and "Front Right Leg" both give
  // 1. The comparison is exact, and a name spelled otherwise gives -1, which OnSetActive skips.
  if (name == kFrontLeft || name == kLeft)
    return 0;
  if (name == kFrontRight || name == kRight)
    return 1;
  if (name == kRearLeft)
    return 2;
  if (name == kRearRight)
    return 3;
  return -1;
}

CString PropulsionType(int tracks)
{
  CString type;
  type.Format(L"%dTrack", tracks);
  return type;
}

// A value shown with its sign rule, the empty value left empty.
double Signed(double value, bool negated)
{
  // The same flip serves both directions because applying it twice restores the value: a leg of
  // -2.0 under code 5 shows as 2.0, and 2.0 is written back as -2.0. Negating kUnset would give a
  // number that the tests for an empty edit no longer recognise.
  return negated && value != CPaverTrackDlg::kUnset ? -value : value;
}

} // namespace paver_track

// Dynamic creation uses the constructor without arguments, so layout, defaults, title and picture
// have to be set after construction and before the first activation.
IMPLEMENT_DYNCREATE(CPaverTrackDlg, CRigvanePage)

BEGIN_MESSAGE_MAP(CPaverTrackDlg, CRigvanePage)
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPaverTrackDlg::CPaverTrackDlg() : CRigvanePage(IDD)
{
  for (CLengthEdit& edit : m_edits)
    edit.m_value = kUnset;
}

CPaverTrackDlg::~CPaverTrackDlg()
{
  ReleasePicture();
}

void CPaverTrackDlg::SetTrackLayout(int track1, int track2, int track3, int track4)
{
  m_layout = {track1, track2, track3, track4};
}

void CPaverTrackDlg::SetDefaultDimensions(double a1, double b1, double a2, double b2, double a3, double b3,
                                          double a4, double b4)
{
  m_defaults = {a1, b1, a2, b2, a3, b3, a4, b4};
}

const wchar_t* CPaverTrackDlg::AlongWord(int code)
{
  return AlongNegated(code) ? L"Behind" : L"Ahead";
}

const wchar_t* CPaverTrackDlg::SideWord(int code)
{
  if (code == 1 || code == 5)
    return L"Left";
  if (code == 2 || code == 6)
    return L"Right";
  return L"Inside";
}

CString CPaverTrackDlg::Label(int track, const wchar_t* word)
{
  CString label;
  label.Format(L"%d:%s", track, word);
  return label;
}

double CPaverTrackDlg::EditValue(int track, bool along) const
{
  // Track 2 (labelled 3) has its along value at index 4 and its across value at index 5.
  return m_edits[static_cast<size_t>(2 * track + (along ? 0 : 1))].m_value;
}

void CPaverTrackDlg::DoDataExchange(CDataExchange* dx)
{
  CRigvanePage::DoDataExchange(dx);
  for (int t = 0; t < kTracks; ++t) {
    DDX_LengthControl(dx, static_cast<int>(kAlongEdits[static_cast<size_t>(t)]), Along(t));
    DDX_LengthControl(dx, static_cast<int>(kSideEdits[static_cast<size_t>(t)]), Side(t));
  }
}

BOOL CPaverTrackDlg::OnInitDialog()
{
  CRigvanePage::OnInitDialog();
  // The labels until the first activation sets them by the layout.
  const wchar_t* const along[kTracks] = {L"Ahead", L"Ahead", L"Behind", L"Behind"};
  const wchar_t* const side[kTracks] = {L"Left", L"Right", L"Left", L"Right"};
  for (int t = 0; t < kTracks; ++t) {
    SetDlgItemText(static_cast<int>(kAlongLabels[static_cast<size_t>(t)]), Label(t + 1, along[t]));
    SetDlgItemText(static_cast<int>(kSideLabels[static_cast<size_t>(t)]), Label(t + 1, side[t]));
  }
  // OnInitDialog, OnSetActive, OnDestroy and the destructor all call this release, so it can run
  // with the picture already gone.
  ReleasePicture();
  SetupPagePicture(*this, static_cast<int>(kPictureFrame), 0, m_memDC, m_bitmap, m_oldBitmap, m_pictureRect);
  return TRUE;
}

void CPaverTrackDlg::ReleasePicture()
{
  ReleaseSetupPagePicture(m_memDC, m_bitmap, m_oldBitmap);
}

void CPaverTrackDlg::OnPaint()
{
  // The paint DC is made even without a bitmap: constructing it validates the update region, and
  // without that Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  if (m_bitmap.m_hObject)
    PaintSetupPagePicture(dc, m_memDC, m_bitmap, m_pictureRect);
}

void CPaverTrackDlg::OnDestroy()
{
  ReleasePicture();
  CRigvanePage::OnDestroy();
}

void CPaverTrackDlg::DefaultLegs(XMLPropulsion& propulsion) const
{
  using namespace paver_track;
  // A record that already holds as many legs as there are tracks is kept with its type and names.
  // Any other number, an empty record included, is replaced as a whole: four stored legs on a
  // two-track layout become the two default legs "Left Leg" and "Right Leg".
  if (m_trackCount < 2 || m_trackCount > 4 || static_cast<int>(propulsion.Offsets.size()) == m_trackCount)
    return;
  const auto leg = [&](const wchar_t* name, int track) {
    const size_t i = static_cast<size_t>(2 * track);
    return XMLOffset2D{name, m_defaults[i], m_defaults[i + 1]};
  };
  propulsion.Type = PropulsionType(m_trackCount);
  propulsion.Offsets.clear();
  if (m_trackCount == 2)
    propulsion.Offsets = {leg(kLeft, 0), leg(kRight, 1)};
  else if (m_trackCount == 3)
    propulsion.Offsets = {leg(kRight, 1), leg(kFrontLeft, 0), leg(kRearLeft, 2)};
  else
    propulsion.Offsets = {leg(kFrontLeft, 0), leg(kFrontRight, 1), leg(kRearLeft, 2), leg(kRearRight, 3)};
}

BOOL CPaverTrackDlg::OnSetActive()
{
  using namespace paver_track;
  if (m_hWnd) {
    ReleasePicture();
    SetupPagePicture(*this, static_cast<int>(kPictureFrame), static_cast<int>(m_bitmapId), m_memDC, m_bitmap,
                     m_oldBitmap, m_pictureRect);
    InvalidateRect(&m_pictureRect);
  }
  XMLPropulsion propulsion;
  if (m_xml)
    m_xml->ExtractRecord(propulsion, 0);

  // The count starts at four and loses one for each code outside 1 to 8, so it has to be complete
  // before DefaultLegs compares it with the number of legs. A layout of 1, 2, 0, 0 gives 2.
  m_trackCount = kTracks;
  for (int t = 0; t < kTracks; ++t) {
    const int code = m_layout[static_cast<size_t>(t)];
    const size_t i = static_cast<size_t>(t);
    if (m_hWnd)
      for (UINT id : {kAlongLabels[i], kAlongEdits[i], kSideLabels[i], kSideEdits[i]})
        if (CWnd* item = GetDlgItem(static_cast<int>(id)))
          item->ShowWindow(code != 0 ? SW_SHOW : SW_HIDE);
    if (!KnownLayout(code)) {
      --m_trackCount;
      continue;
    }
    if (m_hWnd) {
      SetDlgItemText(static_cast<int>(kAlongLabels[i]), Label(t + 1, AlongWord(code)));
      SetDlgItemText(static_cast<int>(kSideLabels[i]), Label(t + 1, SideWord(code)));
    }
  }
  DefaultLegs(propulsion);
  for (const XMLOffset2D& leg : propulsion.Offsets) {
    const int t = TrackOfLeg(leg.Name);
    if (t < 0)
      continue;
    const int code = m_layout[static_cast<size_t>(t)];
    if (!KnownLayout(code))
      continue;
    // Codes 5 to 8 flip the along value and odd codes the across value, so a leg of (-2.0, 1.5)
    // under code 6 appears as 2.0 Behind and 1.5 Right.
    Along(t).m_value = Signed(leg.Ahead, AlongNegated(code));
    Side(t).m_value = Signed(leg.Right, SideNegated(code));
  }
  gnss_page::SetSheetTitle(*this, m_titleId);
  if (m_hWnd)
    UpdateData(FALSE);
  return CRigvanePage::OnSetActive();
}

std::optional<std::pair<double, double>> CPaverTrackDlg::TrackValue(int track)
{
  const int code = m_layout[static_cast<size_t>(track)];
  if (!KnownLayout(code) || Along(track).m_value == kUnset)
    return std::nullopt;
  return std::make_pair(paver_track::Signed(Along(track).m_value, AlongNegated(code)),
                        paver_track::Signed(Side(track).m_value, SideNegated(code)));
}

std::pair<double, double> CPaverTrackDlg::LegOf(int track)
{
  const size_t i = static_cast<size_t>(2 * track);
  return TrackValue(track).value_or(std::make_pair(m_defaults[i], m_defaults[i + 1]));
}

BOOL CPaverTrackDlg::OnKillActive()
{
  using namespace paver_track;
  if (m_hWnd)
    UpdateData(TRUE);
  // Fewer than two known tracks: no legs to write, and the record stays as the file holds it.
  if (m_xml && m_trackCount >= 2 && m_trackCount <= 4) {
    XMLPropulsion propulsion;
    // The stored record is read first so that its fields other than the type and the legs survive
    // the rewrite.
    m_xml->ExtractRecord(propulsion, 0);
    propulsion.Offsets.clear();
    const auto leg = [](const wchar_t* name, std::pair<double, double> value) {
      return XMLOffset2D{name, value.first, value.second};
    };
    propulsion.Type = PropulsionType(m_trackCount);
    if (m_trackCount == 2) {
      propulsion.Offsets = {leg(kLeft, LegOf(0)), leg(kRight, LegOf(1))};
    } else if (m_trackCount == 3) {
      // With three tracks the single right leg can be index 1 or index 3 of the layout. The first
      // of them that yields a value gives the leg; failing both, the defaults of index 1 do.
      const auto right = TrackValue(1) ? TrackValue(1) : TrackValue(3);
      propulsion.Offsets = {leg(kFrontLeft, LegOf(0)), leg(kRearLeft, LegOf(2)),
                            leg(kRight, right.value_or(std::make_pair(m_defaults[2], m_defaults[3])))};
    } else {
      propulsion.Offsets = {leg(kFrontLeft, LegOf(0)), leg(kFrontRight, LegOf(1)), leg(kRearLeft, LegOf(2)),
                            leg(kRearRight, LegOf(3))};
    }
    record_store::ModifyOrCreate(*m_xml, propulsion, record_store::Replace::RemoveEvery);
  }
  return CRigvanePage::OnKillActive();
}

LRESULT CPaverTrackDlg::OnWizardNext()
{
  if (m_hWnd)
    UpdateData(TRUE);
  for (int t = 0; t < kTracks; ++t)
    if (m_layout[static_cast<size_t>(t)] != 0 && (Along(t).m_value == kUnset || Side(t).m_value == kUnset)) {
      V21MessageBoxB(0, kIncomplete, MB_OK | MB_ICONSTOP, this);
      return -1;
    }
  return CRigvanePage::OnWizardNext();
}

LRESULT CPaverTrackDlg::OnWizardBack()
{
  return CRigvanePage::OnWizardBack();
}
