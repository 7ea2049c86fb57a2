// CProductionDataOptionsDlg is the second page of the production query sheet: where a query's
// machine data comes from outside the project, the folder of machine position logs and the site
// database connection (server, authentication, login, password, database) of a CQueryAction.
// On demand it lists the database servers and the databases that the ODBC driver manager can
// browse through the driver registered as "SQL Server"; a browse that yields nothing leaves the
// server list with "(local)" alone and the database list empty.
#pragma once

#include "platform/mfc/Afx.h"

#include <vector>

class CQueryAction;

class CProductionDataOptionsDlg : public CPropertyPage {
public:
  explicit CProductionDataOptionsDlg(CQueryAction* query);
  ~CProductionDataOptionsDlg() override;

  // Empties the server and database names and fills the server names by browsing.
  bool ListServers();
  // Empties the database names and fills them by browsing `server` (with the login and
  // password for a server login only).
  bool ListDatabases(bool windowsLogin, const CString& server, const CString& login, const CString& password);
  // One ODBC browse with `connection`; the value list of attribute `key` in the driver's answer
  // goes into `target`. False when the browse gave no such list.
  bool BrowseConnect(const CString& connection, bool windowsLogin, std::vector<CString>& target,
                     const CString& key);

  // The value list of attribute `key` in a browse answer (`key` followed by "{...}") split into
  // `target`; false (and `target` empty) when the key or either brace is missing.
  static bool ParseBrowseOutput(const CString& output, const CString& key, std::vector<CString>& target);
  // Comma-separated values, each trimmed, empty ones dropped; false for an empty text.
  static bool SplitValueList(const CString& text, std::vector<CString>& target);
  // A value as a connection string attribute value: one holding ';', '{' or '}' goes in braces
  // with each '}' doubled, so that it can never add or change another attribute.
  static CString AttributeValue(const CString& value);
  // The database browse's connection string.
  static CString DatabaseConnection(bool windowsLogin, const CString& server, const CString& login,
                                    const CString& password);
  // The longest browse answer taken, in characters.
  static constexpr int kBrowseOutputLength = 4824;
  // Rows a drop-down shows: the names listed, at least 1 and at most 7.
  static int DropDownRows(size_t names);

  CQueryAction* m_query;
  bool m_initialised = false;
  CString m_positionLogsDirectory;
  CString m_server;
  CString m_login;
  CString m_password;
  CString m_database;
  int m_authentication = 0; // 0 Windows (integrated) login, 1 server login
  std::vector<CString> m_serverNames;
  CString m_lastListedServer;
  std::vector<CString> m_databaseNames;
  int m_lastReturnCode = 0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // The server and database combo boxes, bound at the first data exchange (the window the dialog
  // hands out for an item id is a plain one, not a combo box object).
  CComboBox m_serverCombo;
  CComboBox m_databaseCombo;
  CComboBox* ComboOf(int comboId);
  BOOL OnInitDialog() override;
  afx_msg void OnBrowse();
  afx_msg void OnWindowsLogin();
  afx_msg void OnServerLogin();
  afx_msg void OnServerDropDown();
  afx_msg void OnDatabaseDropDown();
  DECLARE_MESSAGE_MAP()

private:
  void SetAuthentication(int authentication);
  // The drop-down of `combo` sized for `names` rows below its field.
  void SizeDropDown(int comboId, size_t names);
};
