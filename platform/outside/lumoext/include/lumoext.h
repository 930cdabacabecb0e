// lumoext: the local IPv4 address of this machine.
//
// Exports by ordinal:
//   ordinal 1  LumoExtGetLocalAddress
// GetProcAddress(module, MAKEINTRESOURCEA(1)) finds it through lumo_ordinal_name.
#pragma once

#include "win32/base.h"

// The request the renderer makes: one IPv4 address, four bytes.
#define LUMOEXT_REQUEST_IPV4 0x101

// Fills address[0..3] with the local IPv4 address, first byte first (10.0.0.1 gives 10, 0, 0, 1).
// Returns 0, or -1 (nothing written) for a null buffer or another request.
LUMO_API int WINAPI LumoExtGetLocalAddress(BYTE* address, DWORD request);
using LUMOEXT_GET_LOCAL_ADDRESS_FN = int (*)(BYTE* address, DWORD request);

// For tests: the address to report from now on; null returns to the host's own address
// (its first IPv4 address that is not a loopback one, else 127.0.0.1).
LUMO_API void LumoExtSetLocalAddress(const BYTE* address);
