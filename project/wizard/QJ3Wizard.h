// CQJ3Wizard: assembles a QJ3 project from chosen content of another one. Page by page the user
// picks the surfaces, hole patterns, polylines, points and control data of the source that go
// into the target, optionally the recipients and their import options, and sees a summary. The
// target is filled in memory; the output path, message and options are left in the members.
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class CQJ3File;
class CQJ3WizardPage;
class CQJ3WizardRoute;
class CWizardSheet;

// A candidate recipient of the result.
struct QJ3WizardRecipient {
  int kind = 0;                        // non-zero: shows the second icon when offline
  CString name;                        // display name
  std::uint8_t acceptsImportOptions = 0;
  std::uint8_t offline = 0;
};

class CQJ3Wizard {
public:
  CQJ3Wizard(CQJ3File* source, CQJ3File* target, std::uint64_t flags);
  virtual ~CQJ3Wizard();
  CQJ3Wizard(const CQJ3Wizard&) = delete;
  CQJ3Wizard& operator=(const CQJ3Wizard&) = delete;

  // Runs the sheet modally: ID_WIZFINISH when the user finished, IDCANCEL otherwise.
  int RunWizard();

  // Activates the page Next (or Back) leads to from `page`; the pages call these.
  void MoveNext(int page);
  void MoveBack(int page);
  // The buttons the page shows when it is activated.
  void SetButtonsFor(int page);
  // The summary text shown last (read by the caller after Finish).
  const CString& SummaryText() const;

  CWizardSheet* m_sheet = nullptr;
  int m_pageNumbers[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  CQJ3WizardPage* m_pages[8] = {};
  CQJ3File* m_source = nullptr;
  CQJ3File* m_target = nullptr;
  std::uint64_t m_flags = 0;
  int m_overwriteProject = 0;
  int m_overwriteSurfaces = 0;
  int m_replaceLines = 0;
  int m_replacePoints = 0;
  int m_setCurrent = 0;
  CString m_message;
  CString m_outputPath;
  std::vector<QJ3WizardRecipient> m_recipients;
  std::vector<int> m_chosenRecipients;

private:
  void Activate(int page);
  std::unique_ptr<CQJ3WizardRoute> m_route;
  CString m_caption; // lives as long as the sheet
};
