// The control ids of the file dialog, for operators that drive it. Kept apart from
// win32/common_dialogs.h: the short lower-case names would take over any identifier so spelt.
#pragma once

// The name edit, the folder's file list, the file type combo, the folder's name and the
// read-only check box; with IDOK and IDCANCEL.
#define chx1 0x0410
#define stc1 0x0440
#define lst1 0x0460
#define cmb1 0x0470
#define edt1 0x0480
