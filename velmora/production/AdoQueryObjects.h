// The connection, command and recordset of one query against the production database: made
// together, and closed and released whatever way the query ends (a failed creation leaves its
// pointer empty, and the first use then fails the query).
#pragma once

#include "platform/db/Ado.h"

struct CAdoQueryObjects {
  _ConnectionPtr connection;
  _CommandPtr command;
  _RecordsetPtr recordset;

  CAdoQueryObjects()
  {
    connection.CreateInstance(L"ADODB.Connection");
    command.CreateInstance(L"ADODB.Command");
    recordset.CreateInstance(L"ADODB.Recordset");
  }
  ~CAdoQueryObjects()
  {
    try {
      if (recordset && (recordset->GetState() & adStateOpen))
        recordset->Close();
    } catch (const _com_error&) {
    }
    recordset = nullptr;
    command = nullptr;
    try {
      if (connection && (connection->GetState() & adStateOpen))
        connection->Close();
    } catch (const _com_error&) {
    }
    connection = nullptr;
  }
  CAdoQueryObjects(const CAdoQueryObjects&) = delete;
  CAdoQueryObjects& operator=(const CAdoQueryObjects&) = delete;
};
