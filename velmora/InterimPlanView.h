// The view that design files open into until the project plan view is part of the program: a
// plan window filling the view, showing the document's project with its current surface (TIN
// edges, linework and points), fitted to the project's extent and drawn again whenever the
// document's views are updated. Its frame is a plain MDI child.
#pragma once

#include "platform/mfc/Afx.h"

#include <cstdint>
#include <memory>

class CQJ3File;
class CQJ3WndB;

class CInterimPlanFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CInterimPlanFrame)
};

class CInterimPlanView : public CView {
  DECLARE_DYNCREATE(CInterimPlanView)
public:
  CInterimPlanView();
  ~CInterimPlanView() override;

  void OnDraw(CDC* pDC) override;
  // Prints (and previews) the plan as the window shows it, fitted to the page.
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  CQJ3WndB* PlanWindow() const { return m_plan.get(); }
  // The surface entry the window shows: the project's current surface, else the entry of its
  // current TIN; 0xFFFF for none.
  static std::uint16_t ShownSurface(const CQJ3File& project);

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

private:
  // Shows the project again and fits the view to its extent.
  void ShowProject();

  std::unique_ptr<CQJ3WndB> m_plan;
};
