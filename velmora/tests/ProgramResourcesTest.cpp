// The program's resources hold the dialogs and pictures its libraries load from it.
#include "platform/mfc/Afx.h"
#include "project/DesignDialogIds.h"

#include <gtest/gtest.h>

// FindResourceW only locates a template and creates no dialog, so no window is needed. A missing
// id gives null.
TEST(ProgramResources, HoldTheDesignDialogsOfTheProjectLibrary)
{
  const HINSTANCE program = AfxGetResourceHandle();
  for (UINT id : {IDD_PROJECT_POINTS, IDD_EDIT_POINT, IDD_EDIT_ROAD_TEMPLATE, IDD_EDIT_PROFILE_ELEMENT})
    EXPECT_NE(::FindResourceW(program, MAKEINTRESOURCE(id), RT_DIALOG), nullptr) << id;
  HBITMAP picture = ::LoadBitmapW(program, MAKEINTRESOURCE(IDB_PROFILE_ELEMENT));
  ASSERT_NE(picture, nullptr);
  BITMAP info{};
  // GetObjectW returns the number of bytes stored; a full BITMAP shows the size fields below were
  // filled in.
  EXPECT_EQ(::GetObjectW(picture, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_GT(info.bmWidth, 0);
  EXPECT_GT(info.bmHeight, 0);
  ::DeleteObject(picture);
}
