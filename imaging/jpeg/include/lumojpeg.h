// lumojpeg: compresses a block of 24-bit RGB rows into a baseline JFIF stream in memory.
#pragma once

#include "win32/base.h"

// Quality selectors: 1 high (95), 2 normal (80), 3 low (60).
// `source` holds `rows` rows of `width` pixels (red, green, blue; stride width x 3), top-down.
// Returns the number of bytes written to `output`, or 0 on any failure, including a stream
// longer than `capacity` (nothing is then written past the capacity) or another selector.
LUMO_API DWORD WINAPI TKJPGC(BYTE* output, const BYTE* source, DWORD rows, DWORD width, DWORD quality,
                             DWORD capacity);
