#include "rigvane/setup/PageFlipper.h"

#include "rigvane/setup/Rigvane.h"
#include "rigvane/setup/RigvanePage.h"

CPageFlipper::CPageFlipper(CRigvane* wizard) : m_wizard(wizard) {}

CPageFlipper::~CPageFlipper() = default;

void CPageFlipper::AddJump(CRigvanePage* from, CRigvanePage* to)
{
  m_forward[from] = to;
  m_back[to] = from;
}

void CPageFlipper::RemoveJump(CRigvanePage* from, CRigvanePage* to)
{
  auto f = m_forward.find(from);
  auto b = m_back.find(to);
  if (f == m_forward.end() || b == m_back.end())
    return;
  m_forward.erase(f);
  m_back.erase(b);
}

void CPageFlipper::NextPage(CRigvanePage* page) { Move(page, m_forward, +1); }

void CPageFlipper::PreviousPage(CRigvanePage* page) { Move(page, m_back, -1); }

void CPageFlipper::Move(CRigvanePage* page, const std::map<CRigvanePage*, CRigvanePage*>& jumps, int step)
{
  CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
  if (!m_wizard || !sheet)
    return;
  const int active = sheet->GetActiveIndex();
  if (active < 0) {
    m_wizard->PageFinished(0, 0);
    return;
  }
  if (active >= sheet->GetPageCount()) {
    m_wizard->PageFinished(active, active);
    return;
  }
  auto jump = jumps.find(page);
  if (jump != jumps.end()) {
    const auto& pages = CRigvanePage::m_pages;
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i] == jump->second) {
        m_wizard->PageFinished(active, static_cast<int>(i));
        return;
      }
  }
  m_wizard->PageFinished(active, active + step);
}
