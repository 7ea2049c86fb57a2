// Template and control ids of the on-screen keypads (Pemrin's resource script includes this).
#pragma once

#define IDD_ENGLISH_KEYPAD 10007
#define IDD_NUMERIC_KEYPAD 10009

// Keys: the digits 0 to 9 are 10003 to 10012, the letters A to Z 10014 to 10039.
#define IDC_KEY_0 10003
#define IDC_KEY_9 10012
#define IDC_KEY_MINUS 10013
#define IDC_KEY_A 10014
#define IDC_KEY_Z 10039
#define IDC_KEY_CAPS 10135
#define IDC_KEY_SHIFT 10136
#define IDC_KEY_SLASH 10137
#define IDC_KEY_SPACE 10138
#define IDC_KEY_DIVIDE 10139
#define IDC_KEY_POINT 10140
#define IDC_KEY_BACK 10141
#define IDC_KEY_EXTRA 10142

#define IDC_KEYPAD_CANCEL 10040
#define IDC_KEYPAD_OK 10050
#define IDC_KEYPAD_EDIT 10060
#define IDC_KEYPAD_SPIN 10061
