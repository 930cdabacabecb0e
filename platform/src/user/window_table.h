// The window table: classes, windows and the checked handles that name them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/user.h"

namespace lumo::platform::detail {

// The headless screen every top-level window lives on.
inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

struct WindowClass {
  std::u16string name;  // as registered
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool system = false;  // a predefined control class: never unregistered
  int windows = 0;      // live windows of the class
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // top-level windows only
  std::vector<HWND> children;  // creation order
  DWORD style = 0;
  DWORD exStyle = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::u16string text;
  RECT rect{};  // client area in the parent's client coordinates (the screen's for top-level)
  std::vector<BYTE> extra;
  DWORD thread = 0;  // the creating thread: its queue gets the posted messages
  bool destroying = false;
  bool messageOnly = false;  // made with HWND_MESSAGE: never seen by other processes
};

// A new handle for the window (its `handle` is set); null with ERROR_NOT_ENOUGH_MEMORY when
// the table is full.
HWND InsertWindow(std::shared_ptr<Window> window);
// The window behind a live handle; null with ERROR_INVALID_WINDOW_HANDLE otherwise.
std::shared_ptr<Window> FindWindowByHandle(HWND hwnd);
// Same without touching the last error.
std::shared_ptr<Window> PeekWindow(HWND hwnd);
// Makes the handle stale.
void RemoveWindow(HWND hwnd);
// Every live window, in creation order.
std::vector<HWND> AllWindows();

// The registered classes, guarded by ClassMutex (never held while FindClass runs).
std::mutex& ClassMutex();
std::vector<std::shared_ptr<WindowClass>>& Classes();
ATOM NextClassAtom();

// Class lookup by name or atom: the instance's own class first, then global and system ones.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance);

// The top-level window a window belongs to (itself when top-level).
HWND RootOf(HWND hwnd);
// Offset of a window's client origin from the screen's.
POINT ScreenOrigin(HWND hwnd);

// Focus, activation and capture (process-wide: the window system has one desktop).
struct InputState {
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
};
InputState& Input();

// Drops timers and queued messages of a window that is going away.
void ForgetWindowMessages(HWND hwnd);

// Registers the predefined control classes once (called by the class functions).
void EnsureSystemClasses();

}  // namespace lumo::platform::detail
