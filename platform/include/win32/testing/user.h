// Operator and recorder of message boxes, for tests and host programs.
#pragma once

#include "win32/base.h"

// The answers (button ids) the next message boxes get, in order; once they are used up, or
// with none set, each box answers with its default button. An answer that is no button of
// the box it meets is used up and the box's default button answers instead.
LUMO_API void LumoSetMessageBoxAnswers(const int* answers, int count);
// How many scripted answers are still waiting.
LUMO_API int LumoPendingMessageBoxAnswers(void);

// Boxes shown since the last reset, oldest first.
LUMO_API int LumoMessageBoxCount(void);
// Box `index`: its caption and text (NUL-terminated, cut to the room given; null buffers are
// skipped), its style and the answer it gave. FALSE for an index out of range.
LUMO_API BOOL LumoGetMessageBox(int index, WCHAR* caption, int captionSize, WCHAR* text, int textSize,
                                UINT* style, int* answer);
LUMO_API void LumoClearMessageBoxes(void);
