// Security: the administrator check and data protection (protect and unprotect secrets
// with a key kept on this machine), plus the local memory their results live in.
#pragma once

#include "win32/base.h"

// ---- Administrator check ----
// TRUE when the user is a member of the Administrators group (settable for tests).
LUMO_API BOOL WINAPI IsUserAnAdmin(void);

// ---- Local memory (the blocks data protection hands out) ----
#define LMEM_FIXED 0x0000u
#define LMEM_ZEROINIT 0x0040u
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
LUMO_API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
// Wipes the block before freeing it; answers null, or the block when it is not one of ours.
LUMO_API HLOCAL WINAPI LocalFree(HLOCAL hMem);

// ---- Data protection ----
struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
using PDATA_BLOB = DATA_BLOB*;
struct CRYPTPROTECT_PROMPTSTRUCT {
  DWORD cbSize;
  DWORD dwPromptFlags;
  HWND hwndApp;
  LPCWSTR szPrompt;
};
using PCRYPTPROTECT_PROMPTSTRUCT = CRYPTPROTECT_PROMPTSTRUCT*;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1u
// Protects for every user of the machine instead of the current user only.
#define CRYPTPROTECT_LOCAL_MACHINE 0x4u
#define CRYPTPROTECT_AUDIT 0x10u
#define CRYPTPROTECT_VERIFY_PROTECTION 0x40u

// Protected form: the marker "~LU" (current user) or "~LM" (machine), a 12-byte nonce, the
// encrypted data and a 16-byte tag: 31 bytes more than the data. The optional entropy must
// be given again to unprotect. The description is not kept (the form stays compact):
// CryptUnprotectData answers an empty one. pDataOut->pbData is freed with LocalFree.
// Failures: ERROR_INVALID_PARAMETER, ERROR_INVALID_DATA (not a protected form, altered,
// another machine key, user or entropy), ERROR_FILE_INVALID (a damaged machine key file),
// ERROR_CANTWRITE / ERROR_ACCESS_DENIED (the machine key cannot be made).
LUMO_API BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
                                      PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                      DATA_BLOB* pDataOut);
LUMO_API BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                                        PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                                        DATA_BLOB* pDataOut);

// ---- Protected text ----
// A short secret (a password) kept where text is expected: in a wide-text field or a REG_SZ
// value. The protected text is "~LU" or "~LM" followed by the protected form's nonce,
// encrypted text and tag, 15 bits per character in U+4000..U+BFFF; the clear text is
// encrypted as UTF-16 padded with NULs to a multiple of 12 characters (at least 12), so
// its length does not show. A clear text of up to 12 characters gives exactly LUMO_PROTECTED_TEXT_CHARS
// characters (31), 64 bytes with the terminator: it fits a 33-character (66-byte) field.
#define LUMO_PROTECTED_TEXT_CHARS 31u

// Writes the protected text of clearText (NUL-terminated) with its terminator into
// protectedText (cchProtected characters); *pcchWritten gets the characters without the
// terminator, or the characters needed with it when the buffer is too small
// (ERROR_INSUFFICIENT_BUFFER, nothing written). dwFlags: 0 or CRYPTPROTECT_LOCAL_MACHINE.
LUMO_API BOOL WINAPI LumoProtectText(LPCWSTR clearText, DWORD dwFlags, LPWSTR protectedText, DWORD cchProtected,
                                     LPDWORD pcchWritten);
// Recovers the clear text from at most cchProtected characters of a protected text (it ends
// at its first NUL or there). A text that is not protected (no marker, as written by an
// earlier version) fails with ERROR_INVALID_DATA like an altered one: ask LumoIsProtectedText
// first to tell them apart. Buffer rules as LumoProtectText.
LUMO_API BOOL WINAPI LumoUnprotectText(LPCWSTR protectedText, DWORD cchProtected, LPWSTR clearText, DWORD cchClear,
                                       LPDWORD pcchWritten);
// TRUE when the text (at most cch characters, ending at its first NUL) has the form of a
// protected text: marker, length and alphabet. A clear text of 30 characters or fewer never
// does, so a password stored in clear by an earlier version reads as clear text.
LUMO_API BOOL WINAPI LumoIsProtectedText(LPCWSTR text, DWORD cch);
