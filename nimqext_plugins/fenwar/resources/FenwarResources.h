// Resource ids of the activities and delays report plug-in: its string table, its two pages and
// their controls.
#pragma once

// The query and its failure.
#define IDS_QUERY_NAME 5001
#define IDS_QUERY_DESCRIPTION 5002
#define IDS_ERR_WRITE_FAILED 5037

// Page titles.
#define IDS_EXPORT_SETTINGS_TITLE 5003
#define IDS_RESULTS_TITLE 5004

// The comma-separated format.
#define IDS_CSV_NAME 5005
#define IDS_CSV_DESCRIPTION 5058
#define IDS_CSV_FILTER 5006
#define IDS_CSV_EXTENSIONS 5007

// The report's headings and labels.
#define IDS_SUMMARY 5008
#define IDS_HEADING_DATE 5052
#define IDS_HEADING_TIME 5015
#define IDS_LABEL_OPERATOR 5019
#define IDS_LABEL_ACTIVITY 5020
#define IDS_LABEL_DELAY 5021
#define IDS_LABEL_MATERIAL 5060

// Durations, in the summary and on the results page.
#define IDS_DURATION_UNDER_SECOND 5045
#define IDS_DURATION_MINUTES 5046
#define IDS_DURATION_HOURS 5048

// The results page.
#define IDS_RUN_CANCELLED 5038
#define IDS_RUN_SUCCEEDED 5039
#define IDS_DURATION_LABEL 5047
#define IDS_TOTAL_RECORDS 5040
#define IDS_TOTAL_EVENTS 5041
#define IDS_TOTAL_OPERATORS 5042
#define IDS_TOTAL_ACTIVITIES 5043
#define IDS_TOTAL_DELAYS 5044

// Messages of the export-settings page.
#define IDS_UNSUPPORTED_EXTENSION 5013

// Dialogs.
#define IDD_EXPORT_SETTINGS 5002
#define IDD_RESULTS_SUMMARY 5003

// Controls of the export-settings page.
#define IDC_EXPORT_HINT 5022
#define IDC_TARGET_FILE 5023
#define IDC_BROWSE 5024
#define IDC_EXPORT_HEADINGS 5036
#define IDC_EXPORT_UTC 5037

// Controls of the results page.
#define IDC_RESULT_STATUS 5070
#define IDC_RESULT_GROUP 5071
#define IDC_RESULT_FILE_LABEL 5072
#define IDC_RESULT_FILE 5073
#define IDC_RESULT_OPEN 5074
#define IDC_RESULT_EXPLORE 5075
#define IDC_STATISTICS_GROUP 5076
#define IDC_RESULT_DURATION 5077
#define IDC_TOTAL_RECORDS 5078
#define IDC_TOTAL_EVENTS 5079
#define IDC_TOTAL_OPERATORS 5080
#define IDC_TOTAL_ACTIVITIES 5081
#define IDC_TOTAL_DELAYS 5082
