// The report of a running import to its caller: one record per report, handed to the caller's
// callback (on the caller's thread for the driver's own failures, on the import's worker thread
// for everything else). Its flag word is a set of the kinds below; a report may carry several
// (6 position and range, 7 status, position and range, 17 cancelled, 129 failed to start).
#pragma once

#include "platform/base/String.h"
#include "wendlo/CallbackFunctor.h"

#include <cstdint>

struct ImportMessage {
  std::uint32_t flags = 0; // the kinds of the report
  std::uint32_t code = 0;  // the program's message number (its text is string 517 + code)
  CString text;            // a summary line, or empty
  std::int32_t rangeLow = 0;
  std::int32_t rangeHigh = 0;
  std::int32_t position = 0;
};

inline constexpr std::uint32_t importmsg_Status = 0x01;    // the code is a status
inline constexpr std::uint32_t importmsg_Position = 0x02;  // a new progress position
inline constexpr std::uint32_t importmsg_Range = 0x04;     // a new progress range
inline constexpr std::uint32_t importmsg_Text = 0x08;      // a summary line (or its code alone)
inline constexpr std::uint32_t importmsg_ErrorLine = 0x10; // an error line follows; with Status: cancelled
inline constexpr std::uint32_t importmsg_Completed = 0x20; // finished with success
inline constexpr std::uint32_t importmsg_Stopped = 0x40;   // the worker was stopped from outside
inline constexpr std::uint32_t importmsg_Failed = 0x80;    // finished without success
// With Text: the line says what of the file the reader refused or that the file ended early.
inline constexpr std::uint32_t importmsg_Refused = 0x100;

// The kinds the import sends, as they combine.
inline constexpr std::uint32_t importmsg_PositionAndRange = importmsg_Position | importmsg_Range;
inline constexpr std::uint32_t importmsg_StatusAndRange = importmsg_Status | importmsg_Position | importmsg_Range;
inline constexpr std::uint32_t importmsg_Cancelled = importmsg_ErrorLine | importmsg_Status;
inline constexpr std::uint32_t importmsg_NotStarted = importmsg_Failed | importmsg_Status;

// The program's message numbers the import driver and the conversion send.
enum ImportMessageCode : std::uint32_t {
  importcode_Completed = 0,
  importcode_IncompleteData = 3,
  importcode_LoadCivilFailed = 4,
  importcode_Cancelled = 7,
  importcode_OutOfMemory = 9,
  importcode_OperationCanceled = 10,
  importcode_InvalidFormat = 13,
  importcode_FileOpenFailed = 14,
  importcode_JobHistoryOpenFailed = 16,
  importcode_InvalidDisplaySystem = 22,
  importcode_SelectProjection = 24,
  importcode_GeoidRequired = 26,
  importcode_NoLocalizations = 28,
  importcode_NoCodes = 30,
  importcode_OvoidClothoid = 32,
  importcode_NoObjectsImportedExported = 35,
  importcode_FinishedWithErrors = 36,
  importcode_CleaningUp = 38,
  importcode_ImportingLayers = 40,
  importcode_Importing = 41,
  importcode_ImportingPoints = 42,
  importcode_ImportingLines = 43,
  importcode_ImportingHorizontal = 44,
  importcode_ImportingVertical = 45,
  importcode_ImportingSections = 46,
  importcode_NoAlignments = 47,
  importcode_NoObjects = 48,
  importcode_ImportError = 49,
  importcode_CheckingLayers = 50,
  importcode_ReadingFile = 51,
  importcode_ImportingTins = 53,
  importcode_ImportingLocalisation = 54,
  importcode_PluginLoadFailed = 55,
};

using ImportCallback = CallbackFunctorBase<const ImportMessage&>;
