// Top-level windows across processes: the tag in every handle, publishing this process's
// top-level windows, and the calls that reach a window of another process.
#pragma once

#include <cstdint>

#include "win32/user.h"

namespace lumo::platform::detail {

// The upper half of this process's window handles (see desktop_records.h).
std::uint32_t ProcessTag();
// The handle is shaped as a window handle of another process (live or not).
bool IsForeignHandle(HWND hwnd);

// Brings the record of a top-level window up to date (made, retitled, shown or hidden);
// nothing for children and message-only windows. Starts serving other processes with the
// first window.
void PublishWindow(HWND hwnd);
// The window is going away: its record goes, and calls waiting for it fail.
void UnpublishWindow(HWND hwnd);

// Posted to a window's thread to carry out a call from another process; reserved by the
// window system, never seen by window procedures.
inline constexpr UINT kRemoteCallMessage = 0x03FF;
// Carries out the call the message names, on the thread that dispatches it.
void RunRemoteCall(const MSG& msg);

// The calls on a window of another process, through its socket; each fails as the local
// call does for a stale handle when nobody answers for the window.
BOOL RemoteIsWindow(HWND hwnd);
BOOL RemoteShowWindow(HWND hwnd, int command);
BOOL RemoteSetForegroundWindow(HWND hwnd);
BOOL RemotePostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT RemoteSendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
int RemoteGetWindowText(HWND hwnd, LPWSTR buffer, int size);
int RemoteGetClassName(HWND hwnd, LPWSTR buffer, int size);
BOOL RemoteIsWindowVisible(HWND hwnd);

}  // namespace lumo::platform::detail
