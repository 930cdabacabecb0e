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

/* The list view and tree view dialog. */
#define IDD_LISTS 300
#define IDC_LIST 301
#define IDC_TREE 302
/* The pictures' dialog: 500-599. */
#define IDD_PICTURES 500
#define IDC_PIC_PASSWORD 501
#define IDC_PIC_READONLY 502
#define IDC_PIC_DISABLED 503
#define IDC_PIC_LIST 504
#define IDC_PIC_COMBO 505
#define IDC_PIC_SCROLL 506
#define IDC_PIC_SPIN_BUDDY 507
#define IDC_PIC_SPIN 508
#define IDC_PIC_CENTER 509
#define IDC_PIC_RIGHT 510
#define IDC_PIC_ETCHED 511
#define IDC_PIC_FRAME 512
#define IDC_PIC_PREFIX 513
#define IDC_PIC_NOPREFIX 514
#define IDC_PIC_CHECK 515
#define IDC_PIC_RADIO 516
#define IDC_PIC_PUSHLIKE 517
#define IDC_PIC_BUTTON 518
#define IDC_PIC_GROUP 519
/* Track bar, up-down, scroll bar and tooltips: 400-499 */
#define IDD_TRACKBAR 400
#define IDC_TB_TRACK 401
#define IDC_TB_BUDDY 402
#define IDC_TB_SPIN 403
#define IDC_TB_SCROLL 404
#define IDC_TB_TIP_ONE 405
#define IDC_TB_TIP_TWO 406

#endif
