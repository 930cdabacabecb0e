// The recording window class of the window system's tests.
#include "window_recorder.h"

#include <algorithm>

namespace lumo::testing {
namespace {

LRESULT CALLBACK RecorderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordedMessages().push_back({hwnd, message, wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

std::vector<Received>& RecordedMessages() {
  static std::vector<Received> log;
  return log;
}

void RegisterRecorder() {
  RecordedMessages().clear();
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = RecorderProc;
  cls.cbWndExtra = 2 * sizeof(LONG_PTR);
  cls.lpszClassName = u"Recorder";
  RegisterClassExW(&cls);
}

std::vector<std::pair<HWND, UINT>> Recorded(std::initializer_list<UINT> kinds) {
  std::vector<std::pair<HWND, UINT>> out;
  for (const Received& r : RecordedMessages())
    if (std::find(kinds.begin(), kinds.end(), r.message) != kinds.end()) out.emplace_back(r.hwnd, r.message);
  return out;
}

HWND CreateRecorder(HWND parent, int id, DWORD style, int x, int y, int cx, int cy) {
  return CreateWindowExW(0, u"Recorder", u"", style | (parent != nullptr ? WS_CHILD : 0), x, y, cx, cy, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

}  // namespace lumo::testing
