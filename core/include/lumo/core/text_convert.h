// Text conversions between the ANSI code page and UTF-16, and the small formatter
// of banner pages and diagnostics.
#pragma once

#include "win32/base.h"

namespace lumo::core {

// Converts the ANSI `text` into `destination` of `capacity` characters. `n` limits the
// characters taken (the text's length with terminator when n <= 0); the result is cut
// to the capacity and always ends with a NUL. Returns the characters written before it.
int AnsiToWideFixed(WCHAR* destination, SIZE_T capacity, const char* text, int n);
// Copies at most n - 1 characters, stopping after the terminator, and zero-fills the
// rest of the n characters.
void CopyWideBounded(WCHAR* destination, const WCHAR* source, SIZE_T n);
// MultiByteToWideChar in the ANSI code page into `byteSize` bytes; returns (and gives
// through `byteCount` when not null) the bytes written.
int AnsiToWide(WCHAR* destination, SIZE_T byteSize, DWORD* byteCount, const char* text, int textBytes);
// The characters of `text` in `codePage` (0: ANSI), a lead and trail byte counting as
// one. With a destination and n > 0 (its capacity in characters) converts at most n - 1
// of them and terminates.
int AnsiToWideDbcs(UINT codePage, WCHAR* destination, const char* text, int n);
// A new UTF-16 copy of `text` in a TrackedAlloc block of 2 x characters + 2 bytes.
WCHAR* AnsiToWideAlloc(UINT codePage, const char* text, int* characterCount);

// Formats into `destination` of `capacity` bytes (always terminated when capacity > 0,
// cut to fit). Conversions: %[0][width] x X d l u c b s f (f: signed 24.8 fixed point).
// Returns the length written without the terminator.
int FormatText(char* destination, SIZE_T capacity, const char* format, ...);

}  // namespace lumo::core
