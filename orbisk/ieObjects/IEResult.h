// The signed result of every import, export and interchange file routine: 17 is success, other
// positive values a run completed with errors, negative values failures.
#pragma once

enum EIEResult : int {
  IER_OK = 17,
  IER_INVALID_DATASET_NAME = 3, // at least one dataset was skipped: its name is no file name
  IER_NO_OBJECTS = -1,          // nothing imported or exported
  IER_OVOID_CLOTHOID_NOT_SUPPORTED = -2,
  IER_NO_CODES = -3,
  IER_NO_LOCALIZATIONS = -4,
  IER_GEOID_REQUIRED = -5,
  IER_PROJECTION_REQUIRED = -6,
  IER_INVALID_DISPLAY_SYSTEM = -7,
  IER_INCORRECT_FORMAT = -8,
  IER_FILE_OPEN_FAILED = -10,
  IER_FORMAT_NOT_SUPPORTED = -11, // no importer or exporter for the type
  IER_NO_TARGET = -12,
  IER_JOB_HISTORY_OPEN_FAILED = -13,
  IER_STOPPED = -14, // stopped on the user's request
  IER_OUT_OF_MEMORY = -15,
  IER_TARGET_APPLICATION_FAILED = -16,
  IER_INCOMPLETE_DATA = -17,
  IER_NO_DATA = -18, // no interchange data, or a general failure
};
