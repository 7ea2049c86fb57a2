#include "rigvane/handover/LPSHandoverTSStatusDlg.h"

#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/LPSStatusDlg.h"
#include "pemrin/BitmapButton.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"
#include "rigvane/handover/HandoverSupport.h"
#include "rigvane/machine/Machine.h"

using namespace handover;

BEGIN_MESSAGE_MAP(CLPSHandoverTSStatusDlg, VU21TabDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(14867, &CLPSHandoverTSStatusDlg::OnInfo1)
ON_BN_CLICKED(14871, &CLPSHandoverTSStatusDlg::OnInfo2)
ON_BN_CLICKED(14874, &CLPSHandoverTSStatusDlg::OnInfo3)
ON_BN_CLICKED(14877, &CLPSHandoverTSStatusDlg::OnInfo4)
ON_BN_CLICKED(14880, &CLPSHandoverTSStatusDlg::OnInfo5)
ON_BN_CLICKED(CLPSHandoverTSStatusDlg::kMore, &CLPSHandoverTSStatusDlg::OnMore)
END_MESSAGE_MAP()

CLPSHandoverTSStatusDlg::CLPSHandoverTSStatusDlg(CMachine* machine, std::vector<CHalvexRoboticTS*>* instruments,
                                                 VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent, parent), m_instruments(instruments), m_machine(machine)
{
}

CLPSHandoverTSStatusDlg::~CLPSHandoverTSStatusDlg() = default;

int CLPSHandoverTSStatusDlg::Count() const
{
  return m_instruments ? static_cast<int>(m_instruments->size()) : 0;
}

CHalvexRoboticTS* CLPSHandoverTSStatusDlg::At(int index) const
{
  return index >= 0 && index < Count() ? (*m_instruments)[static_cast<size_t>(index)] : nullptr;
}

VU21BitmapButton* CLPSHandoverTSStatusDlg::Button(int index) const
{
  return index >= 0 && index <= kRows ? m_buttons[static_cast<size_t>(index)].get() : nullptr;
}

void CLPSHandoverTSStatusDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  for (size_t row = 0; row < kRows; ++row) {
    DDX_NameControl(pDX, static_cast<int>(kNames[row]), m_names[row]);
    DDX_HorizontalDistanceControl(pDX, static_cast<int>(kDistances[row]), m_distances[row]);
  }
}

BOOL CLPSHandoverTSStatusDlg::OnInitDialog()
{
  for (CHorizontalDistanceEdit& edit : m_distances)
    edit.m_value = kNoValue;
  VU21TabDialog::OnInitDialog();
  m_font.CreatePointFont(180, Text(text::kArialBold));
  const HFONT font = static_cast<HFONT>(m_font.GetSafeHandle());
  for (size_t row = 0; row < kRows; ++row)
    m_buttons[row].reset(TextButton(this, kInfos[row], text::kInfo, font));
  m_buttons[kRows].reset(TextButton(this, kMore, text::kMore, nullptr));
  for (size_t row = 0; row < kRows; ++row) {
    m_names[row].SetFont(&m_font);
    m_distances[row].SetFont(&m_font);
  }
  UpdateRows();
  return TRUE;
}

void CLPSHandoverTSStatusDlg::Refresh()
{
  UpdateRows();
}

void CLPSHandoverTSStatusDlg::UpdateRows()
{
  if (!m_hWnd)
    return;
  // A list that shrank below the screen shown starts again at the first.
  if (m_firstRow >= Count())
    m_firstRow = 0;
  for (int row = 0; row < kRows; ++row) {
    CHalvexRoboticTS* station = At(m_firstRow + row);
    const int show = station ? SW_SHOW : SW_HIDE;
    CNameEdit& name = m_names[static_cast<size_t>(row)];
    CHorizontalDistanceEdit& distance = m_distances[static_cast<size_t>(row)];
    VU21BitmapButton* info = m_buttons[static_cast<size_t>(row)].get();
    name.ShowWindow(show);
    distance.ShowWindow(show);
    if (info)
      info->ShowWindow(show);
    if (!station)
      continue;
    name.SetValue(station->Name());
    name.Refresh();
    UpdateTrackingButton(station, info);
    UpdateDistance(station, distance);
  }
  if (VU21BitmapButton* more = m_buttons[kRows].get())
    more->ShowWindow(Count() > kRows ? SW_SHOW : SW_HIDE);
}

void CLPSHandoverTSStatusDlg::UpdateTrackingButton(CHalvexRoboticTS* station, VU21BitmapButton* button)
{
  ShowTracking(station, button, !IsOnline(station), static_cast<HFONT>(m_font.GetSafeHandle()));
}

void CLPSHandoverTSStatusDlg::UpdateDistance(CHalvexRoboticTS* station, CHorizontalDistanceEdit& edit)
{
  geo_hvd hvd{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  // An instrument without a valid position shows no distance.
  edit.m_value = station && IsOnline(station) && station->GetTargetHVD(&hvd) ? hvd.d : kNoValue;
  edit.Refresh();
}

void CLPSHandoverTSStatusDlg::OnMore()
{
  m_firstRow += kRows;
  if (m_firstRow >= Count())
    m_firstRow = 0;
  UpdateRows();
}

void CLPSHandoverTSStatusDlg::OnInfo(int row)
{
  CHalvexRoboticTS* station = At(m_firstRow + row);
  if (!station)
    return;
  std::unique_ptr<CSensorStatusDlg> status;
  if (m_makeStatus)
    status = m_makeStatus(station, m_machine);
  else
    status = std::make_unique<CLPSStatusDlg>(station, m_machine ? m_machine->Implement() : nullptr, nullptr, 0);
  if (!status)
    return;
  status->DoModal();
  if (status->Changed())
    m_modified = true;
}

void CLPSHandoverTSStatusDlg::OnDestroy()
{
  for (auto& button : m_buttons)
    button.reset();
  VU21TabDialog::OnDestroy();
}
