// A window class that records every message its windows get, for the window system's tests.
#pragma once

#include <string>
#include <vector>

#include "win32/user.h"

namespace lumo::testing {

struct Received {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The log of the recording class; cleared by RegisterRecorder.
std::vector<Received>& RecordedMessages();
// Registers the class "Recorder" (DefWindowProcW behind the log, 2 pointers of extra bytes)
// and clears the log.
void RegisterRecorder();
// Messages of the log of one kind, in order, as (window, message) pairs.
std::vector<std::pair<HWND, UINT>> Recorded(std::initializer_list<UINT> kinds);
HWND CreateRecorder(HWND parent, int id, DWORD style = 0, int x = 0, int y = 0, int cx = 100, int cy = 50);

}  // namespace lumo::testing
