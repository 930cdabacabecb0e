// Helper of the desktop tests: another process on the same machine root, acting on the test's
// windows or holding windows of its own for the test to find. Each step it takes is printed
// on a line of its own, so the test can check what it saw.
//   desktop_peer <root> close-box <title> [post]
//                                              finds the top-level window of that title (ANSI),
//                                              waits until it is visible, hides it, shows it,
//                                              brings it to the foreground, sends WM_CLOSE (or
//                                              posts it)
//   desktop_peer <root> hold <class> <title>   makes a window and serves it until it is closed;
//                                              prints "ready <handle in hex>" first
//   desktop_peer <root> hang <class> <title>   makes a window, prints "ready <handle>", and
//                                              never looks at its queue again
//   desktop_peer <root> leave <class> <title>  makes a window, prints "ready <handle>", and
//                                              ends at once, its window still standing
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace {

// How long the peer looks for the test's window before it gives up.
constexpr int kFindTries = 500;
constexpr DWORD kFindPauseMs = 20;
constexpr UINT kDoubleIt = WM_USER + 1;

std::u16string Widen(const char* text) {
  std::u16string wide;
  for (const char* p = text; *p != '\0'; ++p) wide.push_back(static_cast<unsigned char>(*p));
  return wide;
}

int CloseBox(const char* title, bool post) {
  HWND box = nullptr;
  for (int i = 0; i < kFindTries && box == nullptr; ++i) {
    box = FindWindowA(nullptr, title);
    if (box == nullptr) Sleep(kFindPauseMs);
  }
  if (box == nullptr) {
    std::printf("not found\n");
    return 1;
  }
  for (int i = 0; i < kFindTries && !IsWindowVisible(box); ++i) Sleep(kFindPauseMs);
  WCHAR cls[64] = {};
  GetClassNameW(box, cls, 64);
  DWORD pid = 0;
  GetWindowThreadProcessId(box, &pid);
  std::printf("found class=%s pid=%lu\n", std::string(cls, cls + lstrlenW(cls)).c_str(),
              static_cast<unsigned long>(pid));
  const BOOL wasVisible = ShowWindow(box, SW_HIDE);
  std::printf("hidden was=%d now=%d\n", wasVisible, IsWindowVisible(box));
  const BOOL wasHidden = ShowWindow(box, SW_SHOWNORMAL);
  std::printf("shown was=%d now=%d\n", wasHidden, IsWindowVisible(box));
  std::printf("foreground %d\n", SetForegroundWindow(box));
  SetLastError(0);
  const LRESULT closed = post ? !PostMessageW(box, WM_CLOSE, 0, 0) : SendMessageW(box, WM_CLOSE, 0, 0);
  std::printf("closed %ld error=%lu\n", static_cast<long>(closed), static_cast<unsigned long>(GetLastError()));
  return 0;
}

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (message == kDoubleIt) return static_cast<LRESULT>(wParam * 2);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(const char* className, const char* title) {
  const std::u16string cls = Widen(className);
  const std::u16string text = Widen(title);
  WNDCLASSW wc{};
  wc.lpfnWndProc = PeerProc;
  wc.lpszClassName = cls.c_str();
  if (RegisterClassW(&wc) == 0) return nullptr;
  const HWND hwnd = CreateWindowExW(0, cls.c_str(), text.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                    nullptr, nullptr, nullptr, nullptr);
  if (hwnd != nullptr)
    std::printf("ready %" PRIx64 "\n", static_cast<std::uint64_t>(reinterpret_cast<ULONG_PTR>(hwnd)));
  std::fflush(stdout);
  return hwnd;
}

int Hold(const char* className, const char* title) {
  if (MakeWindow(className, title) == nullptr) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  std::printf("done\n");
  return 0;
}

int Hang(const char* className, const char* title) {
  if (MakeWindow(className, title) == nullptr) return 1;
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 4) {
    std::fprintf(stderr, "usage: desktop_peer <root> close-box <title> | hold|hang|leave <class> <title>\n");
    return 2;
  }
  LumoSetRoot(argv[1]);
  if (std::strcmp(argv[2], "close-box") == 0 && argc == 4) return CloseBox(argv[3], false);
  if (std::strcmp(argv[2], "close-box") == 0 && argc == 5 && std::strcmp(argv[4], "post") == 0)
    return CloseBox(argv[3], true);
  if (std::strcmp(argv[2], "hold") == 0 && argc == 5) return Hold(argv[3], argv[4]);
  if (std::strcmp(argv[2], "hang") == 0 && argc == 5) return Hang(argv[3], argv[4]);
  if (std::strcmp(argv[2], "leave") == 0 && argc == 5) return MakeWindow(argv[3], argv[4]) != nullptr ? 0 : 1;
  std::fprintf(stderr, "desktop_peer: unknown command\n");
  return 2;
}
