// Calls the Triangle library's triangulate() so that a failure inside the library comes back as a
// status instead of ending the process. The library keeps process-wide scratch values, so calls
// are serialised across threads.
#pragma once

struct triangulateio;

// 0 on success; otherwise the status with which the library gave up (1 for a precision failure
// or invalid input). After a failure the library's partial allocations are not recovered.
int tessam_RunTriangle(const char* switches, triangulateio* in, triangulateio* out);
