// The frame of a report's own settings page: built from the plug-in's dialog `dialogId` with the
// plug-in page bit, titled with string `titleId` of the plug-in's table, its values moved to and
// from the query object of type `Object` only through Serialise. The frame keeps the order every
// such page needs:
// - without a window, a reset and a load wait for it (the load is run by OnInitDialog, else a
//   waiting reset), and a store has nothing to store (true);
// - without the query object Serialise fails (false);
// - leaving the page (Next, which Execute presses, or Back) stores its values first;
// - activating it offers Execute as the page's UpdateExecuteButtons decides.
// The page fills in its controls' parts: InitialiseControls (once its controls are bound),
// ResetControls, LoadControls, SaveControls and UpdateExecuteButtons (which may ask Showing()).
#pragma once

#include "nimqext/WizardPage.h"
#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/common/TargetFilePage.h"

#include <utility>

namespace NIMQ_PLUGIN_NS {

template <class Object> class CPluginSettingsPage : public nimq_ext::CWizardPage {
public:
  CPluginSettingsPage(UINT dialogId, UINT titleId)
      : nimq_ext::CWizardPage(dialogId, PluginResources()), m_titleId(titleId)
  {
    m_flags |= kPluginPageBit;
  }

  CString GetTitle() override { return LoadPluginString(m_titleId); }

  void ResetState() override
  {
    if (DeferResetWithoutWindow(m_flags, m_hWnd != nullptr))
      return;
    ShowValues([this] { ResetControls(); });
    ResetDone(m_flags);
  }

  bool Serialise(bool load) override
  {
    Object* object = PageObject();
    if (!object)
      return false;
    if (!m_hWnd) {
      if (load)
        m_flags |= kLoadPendingBit;
      return true;
    }
    if (load)
      ShowValues([this, object] { LoadControls(*object); });
    else
      SaveControls(*object);
    return true;
  }

  BOOL OnInitDialog() override
  {
    nimq_ext::CWizardPage::OnInitDialog();
    InitialiseControls();
    if (TakePendingLoad(m_flags))
      Serialise(true);
    else if (m_flags & kResetPendingBit)
      ResetState();
    return TRUE;
  }

  BOOL OnSetActive() override
  {
    const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
    UpdateExecuteButtons();
    return shown;
  }

  LRESULT OnWizardNext() override
  {
    Serialise(false);
    return nimq_ext::CWizardPage::OnWizardNext();
  }

  LRESULT OnWizardBack() override
  {
    Serialise(false);
    return nimq_ext::CWizardPage::OnWizardBack();
  }

  // The save dialog "Browse" shows (the framework's unless a test gives its own).
  void SetFileChooser(SaveFileChooser chooser) { m_chooser = std::move(chooser); }

protected:
  // The active query's object when it is the report's; else null.
  Object* PageObject() const { return dynamic_cast<Object*>(ActiveQueryObject()); }

  // While the frame has the page show values (a reset or a load): the controls' change notices
  // then come from the showing itself, and reading the controls back in the middle of it would
  // take the values of the controls not shown yet.
  bool Showing() const { return m_showing; }

  // Once the window's controls are bound (before a waiting load or reset runs).
  virtual void InitialiseControls() {}
  // With a window: the controls back to the page's starting values.
  virtual void ResetControls() = 0;
  // With a window: the controls from the object, and the object's values into the controls.
  virtual void LoadControls(Object& object) = 0;
  virtual void SaveControls(Object& object) = 0;
  // Offers Execute (and Save Query) as the controls allow.
  virtual void UpdateExecuteButtons() = 0;

  // "Browse": the page's values taken, the save dialog for the object's formats; true when a
  // file was taken into `formatIndex` and `fileName` (the page then shows it and updates its
  // buttons). False without the report's query object.
  bool BrowseTargetFile(int& formatIndex, CString& fileName, UINT unsupportedMessageId)
  {
    Object* object = PageObject();
    if (!object)
      return false;
    UpdateData(TRUE);
    return BrowseForTargetFile(GetWizardDialog(), object->m_formats, formatIndex, fileName,
                               unsupportedMessageId, m_chooser);
  }

private:
  template <class Show> void ShowValues(const Show& show)
  {
    const bool showing = m_showing; // a load may reset first
    m_showing = true;
    show();
    m_showing = showing;
  }

  UINT m_titleId;
  bool m_showing = false;
  SaveFileChooser m_chooser = ShowSaveFileDialog;
};

} // namespace NIMQ_PLUGIN_NS
