/* Ids of the window system's test dialogs, shared by the script and the tests. */
#ifndef LUMO_TEST_DIALOG_IDS_H
#define LUMO_TEST_DIALOG_IDS_H

#define IDD_CONTROLS 200
#define IDD_PLAIN 201
#define IDD_BROKEN 202
#define IDD_MISSING_CLASS 203
#define IDD_COMBO 204
#define IDD_OWNERDRAW 205
#define IDD_PAGE_PAPER 206
#define IDD_PAGE_LAYOUT 207
#define IDD_PAGE_ABOUT 208

#define IDC_NAME 210
#define IDC_CHECK 211
#define IDC_ONE 212
#define IDC_TWO 213
#define IDC_THREE 214
#define IDC_LABEL 215
#define IDC_TRISTATE 216
#define IDC_APPLY 217
#define IDC_SOURCE 218
#define IDC_SWATCH 219
#define IDC_ROWS 220

/* Track bar, up-down, scroll bar and tooltips: 400-499 */
#define IDD_TRACKBAR 400
#define IDC_TB_TRACK 401
#define IDC_TB_BUDDY 402
#define IDC_TB_SPIN 403
#define IDC_TB_SCROLL 404
#define IDC_TB_TIP_ONE 405
#define IDC_TB_TIP_TWO 406

#endif
