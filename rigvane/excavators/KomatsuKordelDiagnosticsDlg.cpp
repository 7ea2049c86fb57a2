#include "rigvane/excavators/KomatsuKordelDiagnosticsDlg.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/kordel/Kordel.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace komatsu_kordel_diagnostics {
namespace {

// The caption fields and their strings.
constexpr std::pair<UINT, UINT> kCaptions[] = {
    {14172, 13753}, {14176, 14067}, {14165, 13096}, {14168, 13589}, {14385, 13542}, {14386, 13543},
    {14383, 13540}, {14384, 13541}, {14423, 13568}, {14424, 13568}, {14425, 13568}, {14426, 13568},
    {14586, 13848}, {14587, 13848}, {14588, 13848}, {14589, 13848}};

std::int32_t S32(const kordel_AdvDozerData& record, std::size_t offset)
{
  return offset + 3 < record.bytes.size()
             ? static_cast<std::int32_t>(kordel::U32(record.bytes.data() + offset))
             : 0;
}

} // namespace
} // namespace komatsu_kordel_diagnostics

using namespace komatsu_kordel_diagnostics;

IMPLEMENT_DYNCREATE(CKomatsuKordelDiagnosticsDlg, CExcavatorRefreshedTab)

BEGIN_MESSAGE_MAP(CKomatsuKordelDiagnosticsDlg, CExcavatorRefreshedTab)
ON_BN_CLICKED(CKomatsuKordelDiagnosticsDlg::kNewModel, &CKomatsuKordelDiagnosticsDlg::OnNewModel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CKomatsuKordelDiagnosticsDlg::CKomatsuKordelDiagnosticsDlg(CKordel* controlBox, CGPS* receiver,
                                                           bool keptCheck, VU21GenericDlg* parent)
    : CExcavatorRefreshedTab(IDD, kTimer, parent), m_controlBox(controlBox), m_receiver(receiver),
      m_keptCheck(keptCheck)
{
  Show(m_record);
}

CKomatsuKordelDiagnosticsDlg::CKomatsuKordelDiagnosticsDlg()
    : CKomatsuKordelDiagnosticsDlg(nullptr, nullptr, false, nullptr)
{
}

CKomatsuKordelDiagnosticsDlg::~CKomatsuKordelDiagnosticsDlg() = default;

void CKomatsuKordelDiagnosticsDlg::DoDataExchange(CDataExchange* pDX)
{
  CExcavatorRefreshedTab::DoDataExchange(pDX);
  for (std::size_t i = 0; i < kHundredths.size(); ++i)
    DDX_RealControl(pDX, static_cast<int>(kHundredths[i]), m_reals[i]);
  for (std::size_t i = 0; i < kTenths.size(); ++i)
    DDX_RealControl(pDX, static_cast<int>(kTenths[i]), m_reals[kHundredths.size() + i]);
  for (std::size_t i = 0; i < kWhole.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kWhole[i]), m_integers[i]);
  for (std::size_t i = 0; i < kTripled.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kTripled[i]), m_integers[kWhole.size() + i]);
}

BOOL CKomatsuKordelDiagnosticsDlg::OnInitDialog()
{
  CExcavatorRefreshedTab::OnInitDialog();
  for (const auto& [control, text] : kCaptions) {
    CString caption;
    if (caption.LoadString(text))
      SetDlgItemText(static_cast<int>(control), caption);
  }
  CheckDlgButton(static_cast<int>(kKeptCheck), m_keptCheck ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(static_cast<int>(kNewModel),
                 m_receiver && m_receiver->KFNewModel() ? BST_CHECKED : BST_UNCHECKED);
  StartRefresh();
  return TRUE;
}

void CKomatsuKordelDiagnosticsDlg::Show(const kordel_AdvDozerData& record)
{
  m_record = record;
  for (std::size_t i = 0; i < kHundredths.size(); ++i)
    m_reals[i].SetValue(record.Word(kHundredthsAt[i]) / 100.0);
  for (std::size_t i = 0; i < kTenths.size(); ++i)
    m_reals[kHundredths.size() + i].SetValue(record.Word(kTenthsAt[i]) / 10.0);
  for (std::size_t i = 0; i < kWhole.size(); ++i)
    m_integers[i].SetValue(record.Word(kWholeAt[i]));
  for (std::size_t i = 0; i < kTripled.size(); ++i)
    // The box's 32-bit field, tripled with 32-bit wrap-around (as the field's own arithmetic):
    // a value from the box above a third of the range must not overflow a signed product.
    m_integers[kWhole.size() + i].SetValue(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(S32(record, kTripledAt[i])) * 3u));
}

void CKomatsuKordelDiagnosticsDlg::Tick()
{
  if (m_controlBox) {
    kordel_AdvDozerData record = m_record;
    if (m_controlBox->GetAdvancedDozerData(record))
      Show(record);
  }
  if (GetSafeHwnd())
    UpdateData(FALSE);
}

double CKomatsuKordelDiagnosticsDlg::Value(UINT id) const
{
  for (std::size_t i = 0; i < kHundredths.size(); ++i)
    if (kHundredths[i] == id)
      return m_reals[i].Value();
  for (std::size_t i = 0; i < kTenths.size(); ++i)
    if (kTenths[i] == id)
      return m_reals[kHundredths.size() + i].Value();
  for (std::size_t i = 0; i < kWhole.size(); ++i)
    if (kWhole[i] == id)
      return m_integers[i].Value();
  for (std::size_t i = 0; i < kTripled.size(); ++i)
    if (kTripled[i] == id)
      return m_integers[kWhole.size() + i].Value();
  return 2e-308;
}

void CKomatsuKordelDiagnosticsDlg::OnNewModel()
{
  if (m_receiver)
    m_receiver->SetKFNewModel(IsDlgButtonChecked(static_cast<int>(kNewModel)) == BST_CHECKED);
}

void CKomatsuKordelDiagnosticsDlg::OnDestroy()
{
  m_keptCheck = IsDlgButtonChecked(static_cast<int>(kKeptCheck)) == BST_CHECKED;
  CExcavatorRefreshedTab::OnDestroy();
}
