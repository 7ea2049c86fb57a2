// The version of the program that wrote a machine file, read from the header's "CreatedBy" text.
// Readers that convert values older programs stored in another form decide by it; one parser
// serves them all so that they agree on what a text names.
#pragma once

#include "platform/base/String.h"

// The version between the first ":" and the first "(" of a "CreatedBy" text (the ":" not first
// and before the "("): three "."-separated parts, each trimmed and taken as its leading digits
// (0 when none); a minor part not starting with "0" counts in tenths ("1" is 10, "05" is 5),
// held at the largest int. False when the text has no such version.
bool ParseCreatedByVersion(const CString& createdBy, int& major, int& minor, int& build);

// The major number of the version a "CreatedBy" text names: the major part of the form above
// when the text has it, else the first run of digits directly followed by "." anywhere in the
// text (a bare "10.2.1" or "Build 12.10.300" names 10 or 12). False when the text names no
// version number at all.
bool CreatedByMajorVersion(const CString& createdBy, int& major);
