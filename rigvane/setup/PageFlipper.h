// CPageFlipper: where Next and Back of the machine setup wizard go. By default the neighbouring
// page; a page can record a jump so that Next skips to a later page and Back from that page
// returns to the one that jumped. The flipper asks the wizard to show the page it chose
// (CRigvane::PageFinished); it never touches the sheet's pages itself.
#pragma once

#include <map>

class CRigvane;
class CRigvanePage;

class CPageFlipper {
public:
  explicit CPageFlipper(CRigvane* wizard);
  virtual ~CPageFlipper();

  // Next on `from` goes to `to`, Back on `to` to `from` (replacing earlier entries of those keys).
  void AddJump(CRigvanePage* from, CRigvanePage* to);
  // Erases forward[from] and back[to], only when both keys are present (the pair need not match).
  void RemoveJump(CRigvanePage* from, CRigvanePage* to);

  void NextPage(CRigvanePage* page);
  void PreviousPage(CRigvanePage* page);

private:
  void Move(CRigvanePage* page, const std::map<CRigvanePage*, CRigvanePage*>& jumps, int step);

  CRigvane* m_wizard;
  std::map<CRigvanePage*, CRigvanePage*> m_forward;
  std::map<CRigvanePage*, CRigvanePage*> m_back;
};
