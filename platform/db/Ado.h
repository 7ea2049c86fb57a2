// The data-access objects the site-database code calls: Connection, Command, Parameters,
// Recordset and Fields, created by ProgID ("ADODB.Connection", "ADODB.Command",
// "ADODB.Recordset") through the COM layer, over unixODBC.
//
// Each interface has raw methods that return an HRESULT and wrappers that throw `_com_error`
// when one fails, carrying the SQLSTATE and the driver's text in its description (with the
// login password, when one was given, masked out).
//
// Connection strings are written in the OLE DB form ("Provider=...;Server=...;UID=...;") and
// rewritten for ODBC: the provider names an ODBC driver through a table (SetProviderDriver; a
// provider without a driver is "not found"), "Server" is a host or the folder of a server
// socket, Trusted_Connection=yes sends no UID/PWD (the server's peer login), and every value is
// passed in ODBC braces so that none can add attributes of its own.
//
// Stored procedures that return rows are sent as `SELECT * FROM schema."Name"(?, ...)`, the
// inputs bound in the order they were appended; a return-value parameter is not sent.
// A recordset opened with a client cursor (adUseClient) or a static cursor reads every row
// when it opens, so RecordCount is exact. A server cursor that only moves forward (adUseServer,
// adOpenForwardOnly) goes through the driver's declare/fetch cursor and holds one block of rows
// at a time (SetFetchBlockRows), so a result of any length is never held whole; its
// RecordCount is -1 and it cannot move back once past its first block.
//
// Values: NULL is VT_NULL; integers VT_I2/VT_I4/VT_I8, reals VT_R8, booleans VT_BOOL, dates and
// times VT_DATE, text VT_BSTR, and binary columns (adVarBinary, adLongVarBinary) a byte array
// (VT_ARRAY | VT_UI1, lower bound 0). A Field's ActualSize is the bytes its value takes: a byte
// array's length, a text's length in UTF-16 units of two bytes, a number's size, 0 for NULL. Text
// and binary values are read whole up to a limit (SetRecordsetLimits); a longer one fails the read
// (the open, or the MoveNext that reaches its block) with the column's name, never arrives cut.
//
// Open with adAsyncExecute runs the statement on a thread the recordset owns: State is
// adStateExecuting until the first block has been read (every row for a counted recordset).
// Cancel or Close of an executing recordset asks the driver to cancel the statement and joins
// the thread; the recordset is then closed and its next use reports E_ABORT with the driver's
// text. An asynchronous open that fails by itself closes the recordset, and its next use
// reports the failure. Destroying an executing recordset cancels and joins as well.
#pragma once

#include "platform/com/Com.h"

#include <chrono>
#include <cstddef>
#include <string>

// Constants of the object model, by their own names and values.
enum CommandTypeEnum {
  adCmdUnspecified = -1,
  adCmdText = 1,
  adCmdTable = 2,
  adCmdStoredProc = 4,
  adCmdUnknown = 8
};
enum DataTypeEnum {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adDate = 7,
  adBSTR = 8,
  adBoolean = 11,
  adBigInt = 20,
  adGUID = 72,
  adWChar = 130,
  adDBDate = 133,
  adDBTimeStamp = 135,
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};
enum ParameterDirectionEnum {
  adParamUnknown = 0,
  adParamInput = 1,
  adParamOutput = 2,
  adParamInputOutput = 3,
  adParamReturnValue = 4
};
enum CursorLocationEnum { adUseServer = 2, adUseClient = 3 };
enum CursorTypeEnum {
  adOpenUnspecified = -1,
  adOpenForwardOnly = 0,
  adOpenKeyset = 1,
  adOpenDynamic = 2,
  adOpenStatic = 3
};
enum LockTypeEnum {
  adLockUnspecified = -1,
  adLockReadOnly = 1,
  adLockPessimistic = 2,
  adLockOptimistic = 3,
  adLockBatchOptimistic = 4
};
enum ObjectStateEnum {
  adStateClosed = 0,
  adStateOpen = 1,
  adStateConnecting = 2,
  adStateExecuting = 4,
  adStateFetching = 8
};
enum ConnectOptionEnum { adConnectUnspecified = -1, adAsyncConnect = 16 };
enum ExecuteOptionEnum {
  adOptionUnspecified = -1,
  adAsyncExecute = 0x10,
  adAsyncFetch = 0x20,
  adAsyncFetchNonBlocking = 0x40,
  adExecuteNoRecords = 0x80
};

// Error codes of the object model.
constexpr HRESULT adErrProviderNotFound = static_cast<HRESULT>(0x800A0E7Au);
constexpr HRESULT adErrItemNotFound = static_cast<HRESULT>(0x800A0CC1u);
constexpr HRESULT adErrNoCurrentRecord = static_cast<HRESULT>(0x800A0BCDu);
constexpr HRESULT adErrObjectClosed = static_cast<HRESULT>(0x800A0E78u);
constexpr HRESULT adErrObjectOpen = static_cast<HRESULT>(0x800A0E79u);
constexpr HRESULT adErrInvalidConnection = static_cast<HRESULT>(0x800A0E7Du);
constexpr HRESULT adErrFeatureNotAvailable = static_cast<HRESULT>(0x800A0CB3u);
constexpr HRESULT adErrStillExecuting = static_cast<HRESULT>(0x800A0E7Fu);
// What a failed statement or connection attempt gives (the provider's codes).
constexpr HRESULT DB_E_ERRORSINCOMMAND = static_cast<HRESULT>(0x80040E14u);
constexpr HRESULT DB_E_ABORTLIMITREACHED = static_cast<HRESULT>(0x80040E31u);
constexpr HRESULT DB_E_CANCELED = static_cast<HRESULT>(0x80040E4Eu);

struct _Connection;
struct _Command;
struct _Parameter;
struct Parameters;
struct _Recordset;
struct Fields;
struct Field;

struct Field : IDispatch {
  virtual HRESULT get_Value(VARIANT* value) = 0;
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Type(DataTypeEnum* type) = 0;
  // The bytes the current row's value takes (see the header's note on values).
  virtual HRESULT get_ActualSize(LONG_PTR* size) = 0;

  _variant_t GetValue();
  _bstr_t GetName();
  DataTypeEnum GetType();
  LONG_PTR GetActualSize();

protected:
  ~Field() = default;
};
VELMORA_DECLARE_UUID(Field, "00000569-0000-0010-8000-00aa006d2ea4")
using FieldPtr = _com_ptr_t<Field>;

struct Fields : IDispatch {
  virtual HRESULT get_Count(LONG* count) = 0;
  // By position (an integer variant) or by name (case-blind).
  virtual HRESULT get_Item(const VARIANT& index, Field** field) = 0;

  LONG GetCount();
  FieldPtr GetItem(const _variant_t& index);

protected:
  ~Fields() = default;
};
VELMORA_DECLARE_UUID(Fields, "0000054d-0000-0010-8000-00aa006d2ea4")
using FieldsPtr = _com_ptr_t<Fields>;

struct _Parameter : IDispatch {
  virtual HRESULT get_Value(VARIANT* value) = 0;
  virtual HRESULT put_Value(const VARIANT& value) = 0;
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT get_Type(DataTypeEnum* type) = 0;
  virtual HRESULT get_Direction(ParameterDirectionEnum* direction) = 0;
  virtual HRESULT get_Size(LONG* size) = 0;

  _variant_t GetValue();
  void PutValue(const _variant_t& value);
  _bstr_t GetName();
  DataTypeEnum GetType();
  ParameterDirectionEnum GetDirection();
  LONG GetSize();

protected:
  ~_Parameter() = default;
};
VELMORA_DECLARE_UUID(_Parameter, "0000050c-0000-0010-8000-00aa006d2ea4")
using _ParameterPtr = _com_ptr_t<_Parameter>;

struct Parameters : IDispatch {
  virtual HRESULT Append(IDispatch* parameter) = 0;
  virtual HRESULT get_Count(LONG* count) = 0;
  virtual HRESULT get_Item(const VARIANT& index, _Parameter** parameter) = 0;

  LONG GetCount();
  _ParameterPtr GetItem(const _variant_t& index);

protected:
  ~Parameters() = default;
};
VELMORA_DECLARE_UUID(Parameters, "0000050d-0000-0010-8000-00aa006d2ea4")
using ParametersPtr = _com_ptr_t<Parameters>;

struct _Connection : IDispatch {
  virtual HRESULT raw_Open(BSTR connectionString, BSTR userId, BSTR password, LONG options) = 0;
  virtual HRESULT raw_Close() = 0;
  virtual HRESULT get_State(LONG* state) = 0;
  virtual HRESULT get_ConnectionString(BSTR* text) = 0;
  virtual HRESULT get_ConnectionTimeout(LONG* seconds) = 0;
  virtual HRESULT put_ConnectionTimeout(LONG seconds) = 0;
  virtual HRESULT get_CommandTimeout(LONG* seconds) = 0;
  virtual HRESULT put_CommandTimeout(LONG seconds) = 0;
  // The server's product name as the driver reports it ("PostgreSQL").
  virtual HRESULT get_DbmsName(BSTR* name) = 0;

  HRESULT Open(const _bstr_t& connectionString, const _bstr_t& userId, const _bstr_t& password, LONG options);
  HRESULT Close();
  LONG GetState();
  _bstr_t GetConnectionString();
  LONG GetConnectionTimeout();
  void PutConnectionTimeout(LONG seconds);
  LONG GetCommandTimeout();
  void PutCommandTimeout(LONG seconds);
  _bstr_t GetDbmsName();

protected:
  ~_Connection() = default;
};
VELMORA_DECLARE_UUID(_Connection, "00000550-0000-0010-8000-00aa006d2ea4")
using _ConnectionPtr = _com_ptr_t<_Connection>;

struct _Command : IDispatch {
  virtual HRESULT put_CommandText(BSTR text) = 0;
  virtual HRESULT get_CommandText(BSTR* text) = 0;
  virtual HRESULT put_CommandType(CommandTypeEnum type) = 0;
  virtual HRESULT get_CommandType(CommandTypeEnum* type) = 0;
  virtual HRESULT put_CommandTimeout(LONG seconds) = 0;
  virtual HRESULT get_CommandTimeout(LONG* seconds) = 0;
  // A connection object, or none (a null or empty variant).
  virtual HRESULT put_ActiveConnection(const VARIANT& connection) = 0;
  virtual HRESULT putref_ActiveConnection(_Connection* connection) = 0;
  virtual HRESULT get_ActiveConnection(_Connection** connection) = 0;
  virtual HRESULT get_Parameters(Parameters** parameters) = 0;
  virtual HRESULT raw_CreateParameter(BSTR name, DataTypeEnum type, ParameterDirectionEnum direction,
                                      LONG size, const VARIANT& value, _Parameter** parameter) = 0;

  void PutCommandText(const _bstr_t& text);
  _bstr_t GetCommandText();
  void PutCommandType(CommandTypeEnum type);
  void PutCommandTimeout(LONG seconds);
  LONG GetCommandTimeout();
  void PutActiveConnection(const _variant_t& connection);
  void PutRefActiveConnection(_Connection* connection);
  _ConnectionPtr GetActiveConnection();
  ParametersPtr GetParameters();
  _ParameterPtr CreateParameter(const _bstr_t& name, DataTypeEnum type, ParameterDirectionEnum direction,
                                LONG size, const _variant_t& value = vtMissing);

protected:
  ~_Command() = default;
};
VELMORA_DECLARE_UUID(_Command, "0000054e-0000-0010-8000-00aa006d2ea4")
using _CommandPtr = _com_ptr_t<_Command>;

struct _Recordset : IDispatch {
  // source: a command object or command text; connection: a connection object, or none when
  // the source is a command that has one.
  virtual HRESULT raw_Open(const VARIANT& source, const VARIANT& connection, CursorTypeEnum cursorType,
                           LockTypeEnum lockType, LONG options) = 0;
  virtual HRESULT raw_Close() = 0;
  virtual HRESULT raw_MoveFirst() = 0;
  virtual HRESULT raw_MoveNext() = 0;
  virtual HRESULT get_State(LONG* state) = 0;
  virtual HRESULT get_RecordCount(LONG* count) = 0;
  virtual HRESULT get_EOF(VARIANT_BOOL* atEnd) = 0;
  virtual HRESULT get_BOF(VARIANT_BOOL* atStart) = 0;
  virtual HRESULT get_Fields(Fields** fields) = 0;
  virtual HRESULT put_CursorLocation(CursorLocationEnum location) = 0;
  virtual HRESULT get_CursorLocation(CursorLocationEnum* location) = 0;
  // Ends an asynchronous open that still runs (nothing otherwise).
  virtual HRESULT raw_Cancel() = 0;

  HRESULT Open(const _variant_t& source, const _variant_t& connection, CursorTypeEnum cursorType,
               LockTypeEnum lockType, LONG options);
  HRESULT Close();
  HRESULT Cancel();
  HRESULT MoveFirst();
  HRESULT MoveNext();
  LONG GetState();
  LONG GetRecordCount();
  VARIANT_BOOL GetadoEOF();
  VARIANT_BOOL GetBOF();
  FieldsPtr GetFields();
  void PutCursorLocation(CursorLocationEnum location);
  CursorLocationEnum GetCursorLocation();

protected:
  ~_Recordset() = default;
};
VELMORA_DECLARE_UUID(_Recordset, "00000556-0000-0010-8000-00aa006d2ea4")
using _RecordsetPtr = _com_ptr_t<_Recordset>;

// Class identifiers of the three creatable objects.
struct Connection;
struct Command;
struct Recordset;
VELMORA_DECLARE_UUID(Connection, "00000514-0000-0010-8000-00aa006d2ea4")
VELMORA_DECLARE_UUID(Command, "00000507-0000-0010-8000-00aa006d2ea4")
VELMORA_DECLARE_UUID(Recordset, "00000535-0000-0010-8000-00aa006d2ea4")

namespace platform::db {

// Registers the three classes with the COM layer (done once when the library loads; calling it
// again is harmless).
void RegisterClasses();

// The ODBC driver a provider name stands for; an empty driver removes the provider, so it is
// "not found". Case-blind. Defaults: "SQLOLEDB" -> "PostgreSQL Unicode"; no others.
void SetProviderDriver(const std::wstring& provider, const std::wstring& driver);
std::wstring ProviderDriver(const std::wstring& provider);

// The most bytes of values a recordset holds at a time (every row, or one block), and the
// longest single text or binary value it accepts; past either the read fails cleanly.
void SetRecordsetLimits(std::size_t maxBytes, std::size_t maxValueBytes);

// The rows a forward-only server cursor reads at a time (the driver's fetch block), for
// connections opened from then on. At least 1; default 1000.
void SetFetchBlockRows(std::size_t rows);
std::size_t FetchBlockRows();

// How often Cancel or Close of an executing recordset asks the driver again to cancel the
// statement while waiting for its thread to end. Default 50 ms.
void SetCancelRetryPeriod(std::chrono::milliseconds period);

// For tests: the rows a recordset holds in memory now (0 when closed or executing).
std::size_t RowsHeld(_Recordset* recordset);

// The ODBC connection string an OLE DB one becomes (for tests and diagnostics: the password, if
// any, is in it). Fails with adErrProviderNotFound when the provider has no driver.
HRESULT RewriteConnectionString(const std::wstring& oledb, std::wstring& odbc);

// A value in the quoted form of the OLE DB connection-string syntax when it holds a semicolon,
// a quote or leading or trailing blanks (in double quotes, else single, else double with inner
// double quotes doubled); otherwise as it stands. A value built into a connection string this
// way adds no attribute of its own, whatever the user typed.
std::wstring QuoteConnectionValue(const std::wstring& value);

} // namespace platform::db
