// Resources: finding and loading the resources of a module's .res image, strings.
#pragma once

#include "win32/base.h"

// Resources live in the .res image a module embeds (lumo_add_resources in CMake). Types and
// names are ids (MAKEINTRESOURCE, or "#123") or strings compared without regard to case.

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

// hModule null: the program. Misses fail with ERROR_RESOURCE_TYPE_NOT_FOUND or
// ERROR_RESOURCE_NAME_NOT_FOUND; a module without resources with ERROR_RESOURCE_DATA_NOT_FOUND;
// a damaged image with ERROR_INVALID_DATA.
LUMO_API HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
LUMO_API HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
// The data of a found resource; it stays valid while its module is loaded and is read-only.
LUMO_API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LUMO_API LPVOID WINAPI LockResource(HGLOBAL hResData);
LUMO_API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
LUMO_API BOOL WINAPI FreeResource(HGLOBAL hResData);
// Copies at most cchBufferMax - 1 characters and a terminator; returns the count copied, 0 for a
// missing string (the buffer then holds an empty string). LoadStringW with cchBufferMax 0
// stores a read-only pointer to the text (not terminated) in *lpBuffer and returns its length.
LUMO_API int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
LUMO_API int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

#include "win32/user/icons.h"
