// What the boom and sensors page tests (snow groomer, wheel loader) share: the page under test in
// a running setup wizard on the headless screen against the test hub, which reports node 12
// (listed, "front", acs80), node 13 (not listed, "arm", acs360) and node 14 (listed, "spare",
// acs80); the lists' texts and selections; a choice made by real clicks (the list opened with a
// click, the entry clicked) or as its notification.
#pragma once

#include "dovrel/tests/support/hub/HubFactory.h"
#include "dovrel/tests/support/hub/TestHub.h"
#include "dovrel/vendrak/DataMessages.h"
#include "pemrin/ComboBox.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace boompagetest {

using Texts = std::vector<std::wstring>;

class BoomSensorsPageFixture : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void SetUp() override
  {
    ExcavatorPagesFixture::SetUp();
    UseMetres();
    hub.SetSensor(vendrak::SensorInfo(2, true, vendrak::kCapAttitude, "front", "acs80", true, 12));
    hub.SetSensor(vendrak::SensorInfo(3, false, vendrak::kCapAttitude, "arm", "acs360", true, 13));
    hub.SetSensor(vendrak::SensorInfo(4, true, vendrak::kCapAttitude, "spare", "acs80", true, 14));
    Connect();
  }
  void TearDown() override
  {
    CloseWizard();
    factory.reset();
    ExcavatorPagesFixture::TearDown();
  }
  // A factory on the hub as it is now, its sensor list read.
  void Connect()
  {
    using namespace std::chrono_literals;
    factory.reset();
    factory = vendraktest::ConnectedFactory(hub, vendraktest::FreeUdpPort(), now, 20s);
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(vendraktest::RefreshSensorList(*factory, 20s));
  }
  // The wizard moved on to a page of kind `Page` on this hub, with the sensor input given.
  template <class Page> Page* OpenPage(const wchar_t* sensorInput)
  {
    return OpenOnMade<Page>([this, sensorInput] {
      CRigvanePage::m_sensorInput = sensorInput;
      auto* page = new Page();
      page->SetSensorFactory(factory.get());
      return page;
    });
  }
  static Texts Entries(VU21ComboBox& list)
  {
    Texts texts;
    for (int i = 0; i < list.GetCount(); ++i) {
      CString text;
      list.GetLBText(i, text);
      texts.emplace_back(text.GetString());
    }
    return texts;
  }
  static std::wstring Selection(VU21ComboBox& list)
  {
    CString text;
    if (list.GetCurSel() >= 0)
      list.GetLBText(list.GetCurSel(), text);
    return text.GetString();
  }
  static DWORD SelectedData(VU21ComboBox& list)
  {
    return list.GetCurSel() < 0 ? 0xFFFFFFFFu : static_cast<DWORD>(list.GetItemData(list.GetCurSel()));
  }
  static bool ButtonShown(CWnd& page, UINT id)
  {
    return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id)));
  }
  // Picks entry `index` as the list reports a choice: the selection, then its end-of-selection note.
  static void Choose(CWnd& page, UINT listId, int index)
  {
    HWND list = ::GetDlgItem(page.m_hWnd, static_cast<int>(listId));
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(listId, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
    dlgtest::Pump();
  }
  // Picks entry `index` as the user does: a click opens the list (which holds the pointer while
  // it is open), a click on the entry chooses it and closes the list.
  static void ClickEntry(CWnd& page, UINT listId, int index)
  {
    Click(page, listId);
    HWND dropped = ::GetCapture();
    ASSERT_NE(dropped, nullptr) << "the list " << listId << " did not open";
    RECT item{};
    ASSERT_NE(::SendMessageW(dropped, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)),
              LB_ERR);
    dlgtest::Click(dropped, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
    dlgtest::Pump();
    ASSERT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, static_cast<int>(listId)), CB_GETCURSEL, 0, 0), index);
  }
  static void DropDown(CWnd& page, UINT listId)
  {
    HWND list = ::GetDlgItem(page.m_hWnd, static_cast<int>(listId));
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(listId, CBN_DROPDOWN), reinterpret_cast<LPARAM>(list));
    dlgtest::Pump();
  }

  vendraktest::TestHub hub;
  std::atomic<std::int64_t> now{1000};
  std::unique_ptr<vendrak::CSensorFactory> factory;
};

} // namespace boompagetest
