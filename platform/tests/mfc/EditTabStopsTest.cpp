// The edit's tab stops set through the framework's CEdit: a tab after one letter reaches the
// next stop, so a wider stop puts the letter after the tab further right.
#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

namespace {

// The x position of the character after "a\t" in a multi-line edit with the given stops.
int XAfterTab(void (*setStops)(CEdit&))
{
  CWnd parent;
  EXPECT_TRUE(parent.CreateEx(0, L"Static", L"", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
  CEdit edit;
  EXPECT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 380, 180), &parent, 1));
  setStops(edit);
  edit.SetWindowText(L"a\tb");
  const int x = LOWORD(edit.SendMessage(EM_POSFROMCHAR, 2, 0));
  edit.DestroyWindow();
  parent.DestroyWindow();
  return x;
}

} // namespace

TEST(CEditTabStops, OneStopRepeatsAndTheDefaultLiesBetween)
{
  const int narrow = XAfterTab([](CEdit& e) { e.SetTabStops(5); });
  const int standard = XAfterTab([](CEdit& e) { e.SetTabStops(); });
  const int wide = XAfterTab([](CEdit& e) { e.SetTabStops(64); });
  const int listed = XAfterTab([](CEdit& e) {
    int stops[] = {64, 80};
    e.SetTabStops(2, stops);
  });
  EXPECT_LT(narrow, standard);
  EXPECT_LT(standard, wide);
  EXPECT_EQ(listed, wide) << "the first stop of a list is the one a single letter reaches";
}
