#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <thread>

// A list a control hands back is a view of its owner's list: when the thread that asked ends, the
// owner's list is still whole and the owner destroys it once.
TEST(ImageListWrapper, AListHandedBackIsNotDestroyedWhenTheThreadEnds)
{
  CImageList own;
  ASSERT_TRUE(own.Create(16, 16, ILC_COLOR32, 2, 1));
  CBitmap picture;
  ASSERT_TRUE(picture.CreateBitmap(16, 16, 1, 32, nullptr));
  ASSERT_EQ(own.Add(&picture, static_cast<CBitmap*>(nullptr)), 0);
  const HIMAGELIST handle = own.m_hImageList;

  std::thread asker([&] {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"parent", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 90, 90), &parent, 1));
    EXPECT_EQ(tree.SetImageList(&own, TVSIL_NORMAL), nullptr);
    CImageList* back = tree.SetImageList(nullptr, TVSIL_NORMAL);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, &own) << "a view of the handle, not the owner's object";
    EXPECT_EQ(back->m_hImageList, handle);
    tree.DestroyWindow();
    parent.DestroyWindow();
  });
  asker.join();

  EXPECT_EQ(own.m_hImageList, handle);
  EXPECT_EQ(ImageList_GetImageCount(own.m_hImageList), 1) << "the list outlived the asking thread";
  EXPECT_TRUE(own.DeleteImageList());
}
