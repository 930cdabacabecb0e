// Windows: classes, creation and destruction order, checked handles, window longs and
// subclassing, state, focus and coordinates.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/testing.h"
#include "win32/user.h"
#include "window_recorder.h"

namespace {

using lumo::testing::CreateRecorder;
using lumo::testing::Recorded;
using lumo::testing::RecordedMessages;
using Log = std::vector<std::pair<HWND, UINT>>;

class WindowsTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    lumo::testing::RegisterRecorder();
  }
};

TEST_F(WindowsTest, CreationSendsItsMessagesInOrderAndTellsTheParent) {
  const HWND parent = CreateRecorder(nullptr, 0);
  RecordedMessages().clear();
  const HWND child = CreateRecorder(parent, 7, WS_VISIBLE);
  ASSERT_NE(child, nullptr);
  const Log expected{{child, WM_NCCREATE}, {child, WM_CREATE},        {child, WM_SIZE},
                     {child, WM_MOVE},     {parent, WM_PARENTNOTIFY}, {child, WM_SHOWWINDOW}};
  EXPECT_EQ(Recorded({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, WM_SHOWWINDOW}), expected);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_TRUE(IsChild(parent, child));
}

TEST_F(WindowsTest, DestroyReachesParentFirstWithDestroyAndChildrenFirstWithFinalDestroy) {
  const HWND top = CreateRecorder(nullptr, 0);
  const HWND child = CreateRecorder(top, 1);
  const HWND grandchild = CreateRecorder(child, 2);
  const HWND sibling = CreateRecorder(top, 3);
  RecordedMessages().clear();
  ASSERT_TRUE(DestroyWindow(top));
  const Log expected{{top, WM_DESTROY},        {child, WM_DESTROY},     {grandchild, WM_DESTROY},
                     {sibling, WM_DESTROY},    {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY},
                     {sibling, WM_NCDESTROY},  {top, WM_NCDESTROY}};
  EXPECT_EQ(Recorded({WM_DESTROY, WM_NCDESTROY}), expected);
  for (HWND hwnd : {top, child, grandchild, sibling}) {
    EXPECT_FALSE(IsWindow(hwnd));
    SetLastError(0);
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  }
}

TEST_F(WindowsTest, OwnedWindowsGoBeforeTheirOwner) {
  const HWND owner = CreateRecorder(nullptr, 0);
  const HWND owned = CreateWindowExW(0, u"Recorder", u"", WS_POPUP, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);  // a pop-up's parent is its owner
  RecordedMessages().clear();
  DestroyWindow(owner);
  const Log expected{{owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {owner, WM_DESTROY}, {owner, WM_NCDESTROY}};
  EXPECT_EQ(Recorded({WM_DESTROY, WM_NCDESTROY}), expected);
}

TEST_F(WindowsTest, AStaleHandleNeverReachesTheWindowThatReusesItsSlot) {
  const HWND first = CreateRecorder(nullptr, 0);
  DestroyWindow(first);
  const HWND second = CreateRecorder(nullptr, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_FALSE(SetWindowTextW(first, u"x"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // Made-up values are refused too.
  for (ULONG_PTR value : {ULONG_PTR{1}, ULONG_PTR{0xFFFF}, ULONG_PTR{0x12345678}, ~ULONG_PTR{0}})
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(value))) << value;
}

LRESULT CALLBACK RefuseCreate(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  RecordedMessages().push_back({hwnd, message, wParam, lParam});
  if (message == WM_CREATE) return -1;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(WindowsTest, AWindowThatRefusesCreationIsDestroyedAndCreationFails) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = RefuseCreate;
  cls.lpszClassName = u"Refuser";
  ASSERT_NE(RegisterClassExW(&cls), 0);
  EXPECT_EQ(CreateWindowExW(0, u"Refuser", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
  ASSERT_FALSE(RecordedMessages().empty());
  EXPECT_EQ(RecordedMessages().back().message, static_cast<UINT>(WM_NCDESTROY));
  // The class has no window left.
  EXPECT_TRUE(UnregisterClassW(u"Refuser", nullptr));
}

TEST_F(WindowsTest, ClassesAreFoundByNameOrAtomAndRefuseDuplicates) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = DefWindowProcW;
  cls.lpszClassName = u"Recorder";
  EXPECT_EQ(RegisterClassExW(&cls), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  cls.lpszClassName = u"Plain";
  const ATOM atom = RegisterClassExW(&cls);
  ASSERT_NE(atom, 0);
  const HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), u"t", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(byAtom, nullptr);
  WCHAR name[16];
  EXPECT_EQ(GetClassNameW(byAtom, name, 16), 5);
  EXPECT_EQ(std::u16string(name), u"Plain");
  EXPECT_FALSE(UnregisterClassW(u"PLAIN", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(byAtom);
  EXPECT_TRUE(UnregisterClassW(u"PLAIN", nullptr));
  EXPECT_EQ(CreateWindowExW(0, u"Plain", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  // The predefined control classes exist under any case, and cannot be unregistered.
  WNDCLASSEXW info{};
  for (const char16_t* system : {u"BUTTON", u"edit", u"Static", u"listbox", u"ComboBox", u"ScrollBar", u"#32770"})
    EXPECT_NE(GetClassInfoExW(nullptr, system, &info), 0) << std::u16string(system).size();
  EXPECT_FALSE(UnregisterClassW(u"Button", nullptr));
}

TEST_F(WindowsTest, AChildNeedsAParent) {
  EXPECT_EQ(CreateWindowExW(0, u"Recorder", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  const HWND gone = CreateRecorder(nullptr, 0);
  DestroyWindow(gone);
  EXPECT_EQ(CreateRecorder(gone, 1), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// Subclassing: the new procedure sees the message first and passes it on.
WNDPROC g_previous = nullptr;
LRESULT CALLBACK Doubling(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return 2 * CallWindowProcW(g_previous, hwnd, message, wParam, lParam) + 1;
  return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}
LRESULT CALLBACK Answering(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return 20;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(WindowsTest, SubclassingChainsProceduresThroughCallWindowProc) {
  const HWND hwnd = CreateRecorder(nullptr, 0);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Answering));
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Doubling)));
  EXPECT_EQ(g_previous, Answering);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 41);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Doubling));
}

TEST_F(WindowsTest, WindowLongsKeepPointersAndRefuseIndexesBeyondTheExtraBytes) {
  const HWND hwnd = CreateRecorder(nullptr, 0);
  int marker = 0;
  const auto pointer = reinterpret_cast<LONG_PTR>(&marker);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, pointer), 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), pointer);
  // The recorder has two pointers of extra bytes, as a dialog's result and user longs.
  SetWindowLongPtrW(hwnd, 0, pointer);
  SetWindowLongPtrW(hwnd, sizeof(LONG_PTR), -5);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 0), pointer);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, sizeof(LONG_PTR)), -5);
  for (int bad : {static_cast<int>(sizeof(LONG_PTR)) + 1, static_cast<int>(2 * sizeof(LONG_PTR)), -2, -100}) {
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, bad), 0) << bad;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << bad;
    EXPECT_EQ(SetWindowLongPtrW(hwnd, bad, 1), 0) << bad;
  }
  EXPECT_EQ(GetWindowLongPtrW(hwnd, sizeof(LONG_PTR)), -5);
  // A dialog's longs: result, procedure and user data, each pointer-sized.
  const HWND dialog = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, pointer);
  SetWindowLongPtrW(dialog, DWLP_USER, pointer + 1);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_MSGRESULT), pointer);
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), pointer + 1);
}

TEST_F(WindowsTest, StyleChangesAreAnnounced) {
  const HWND hwnd = CreateRecorder(nullptr, 0, WS_POPUP);
  RecordedMessages().clear();
  EXPECT_EQ(static_cast<DWORD>(SetWindowLongW(hwnd, GWL_STYLE, WS_POPUP | WS_BORDER)), static_cast<DWORD>(WS_POPUP));
  const Log expected{{hwnd, WM_STYLECHANGING}, {hwnd, WM_STYLECHANGED}};
  EXPECT_EQ(Recorded({WM_STYLECHANGING, WM_STYLECHANGED}), expected);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), static_cast<DWORD>(WS_POPUP | WS_BORDER));
}

TEST_F(WindowsTest, TextGoesThroughTheWindowsOwnMessages) {
  const HWND hwnd = CreateWindowExW(0, u"Recorder", u"Initial", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 7);
  WCHAR small[5];
  EXPECT_EQ(GetWindowTextW(hwnd, small, 5), 4);
  EXPECT_EQ(std::u16string(small), u"Init");
  RecordedMessages().clear();
  EXPECT_TRUE(SetWindowTextW(hwnd, u"Changed"));
  EXPECT_EQ(Recorded({WM_SETTEXT}), (Log{{hwnd, WM_SETTEXT}}));
  WCHAR text[16];
  EXPECT_EQ(GetWindowTextW(hwnd, text, 16), 7);
  EXPECT_EQ(std::u16string(text), u"Changed");
}

TEST_F(WindowsTest, ChildrenAreFoundByIdAndWalkedInCreationOrder) {
  const HWND top = CreateRecorder(nullptr, 0);
  const HWND a = CreateRecorder(top, 10);
  const HWND b = CreateRecorder(top, 20);
  const HWND inner = CreateRecorder(a, 30);
  EXPECT_EQ(GetDlgItem(top, 20), b);
  EXPECT_EQ(GetDlgItem(top, 30), nullptr);  // only direct children
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetAncestor(inner, GA_ROOT), top);
  std::vector<HWND> seen;
  EnumChildWindows(
      top,
      [](HWND hwnd, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, inner, b}));
  SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), b);
}

TEST_F(WindowsTest, VisibilityAndEnablingAnswerThePreviousStateAndNotifyOnlyOnChange) {
  const HWND top = CreateRecorder(nullptr, 0);
  const HWND child = CreateRecorder(top, 1, WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  RecordedMessages().clear();
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(ShowWindow(top, SW_SHOWNORMAL));
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(Recorded({WM_SHOWWINDOW}), (Log{{top, WM_SHOWWINDOW}}));
  EXPECT_FALSE(EnableWindow(child, FALSE));
  EXPECT_TRUE(EnableWindow(child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(child));
  EXPECT_TRUE(EnableWindow(child, TRUE));
  EXPECT_EQ(Recorded({WM_ENABLE}), (Log{{child, WM_ENABLE}, {child, WM_ENABLE}}));
}

TEST_F(WindowsTest, FocusMovesWithKillBeforeSetAndLeavesADisabledWindow) {
  const HWND top = CreateRecorder(nullptr, 0);
  const HWND a = CreateRecorder(top, 1);
  const HWND b = CreateRecorder(top, 2);
  EXPECT_EQ(SetFocus(a), nullptr);
  RecordedMessages().clear();
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(GetFocus(), b);
  ASSERT_EQ(Recorded({WM_KILLFOCUS, WM_SETFOCUS}), (Log{{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
  EXPECT_EQ(reinterpret_cast<HWND>(RecordedMessages()[0].wParam), b);  // where the focus goes
  EXPECT_EQ(reinterpret_cast<HWND>(RecordedMessages()[1].wParam), a);  // where it came from
  EXPECT_EQ(GetActiveWindow(), top);
  RecordedMessages().clear();
  EnableWindow(b, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(Recorded({WM_KILLFOCUS}), (Log{{b, WM_KILLFOCUS}}));
  SetFocus(a);
  DestroyWindow(a);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowsTest, CoordinatesMapBetweenNestedWindowsAndTheScreen) {
  const HWND top = CreateRecorder(nullptr, 0, 0, 100, 200, 300, 300);
  const HWND child = CreateRecorder(top, 1, 0, 10, 20, 50, 50);
  const HWND inner = CreateRecorder(child, 2, 0, 5, 6, 10, 10);
  RECT rect;
  ASSERT_TRUE(GetWindowRect(inner, &rect));
  EXPECT_EQ(rect.left, 115);
  EXPECT_EQ(rect.top, 226);
  EXPECT_EQ(rect.right, 125);
  ASSERT_TRUE(GetClientRect(inner, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, 10);
  POINT points[2] = {{0, 0}, {1, 1}};
  SetLastError(5);
  const int offset = MapWindowPoints(inner, top, points, 2);
  EXPECT_EQ(points[0].x, 15);
  EXPECT_EQ(points[1].y, 27);
  EXPECT_EQ(LOWORD(offset), 15);
  EXPECT_EQ(HIWORD(offset), 26);
  // Back the other way: negative offsets come as signed 16-bit words.
  const int back = MapWindowPoints(top, inner, points, 2);
  EXPECT_EQ(static_cast<short>(LOWORD(back)), -15);
  EXPECT_EQ(points[0].x, 0);
  POINT point{0, 0};
  ClientToScreen(child, &point);
  EXPECT_EQ(point.x, 110);
  ScreenToClient(inner, &point);
  EXPECT_EQ(point.x, -5);
  EXPECT_EQ(point.y, -6);
  RecordedMessages().clear();
  MoveWindow(child, 10, 20, 60, 50, TRUE);
  EXPECT_EQ(Recorded({WM_SIZE, WM_MOVE}), (Log{{child, WM_SIZE}}));
}

TEST_F(WindowsTest, RectangleHelpers) {
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 8}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  const RECT expected{5, 5, 10, 8};
  EXPECT_TRUE(EqualRect(&out, &expected));
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_EQ(out.right, 20);
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));  // right and bottom edges are outside
  InflateRect(&a, 2, -1);
  EXPECT_EQ(a.left, -2);
  EXPECT_EQ(a.bottom, 9);
  RECT far{30, 30, 40, 40};
  EXPECT_FALSE(IntersectRect(&out, &b, &far));
  EXPECT_TRUE(IsRectEmpty(&out));
}

TEST_F(WindowsTest, ResetDestroysEveryWindowAndLocalClass) {
  const HWND hwnd = CreateRecorder(nullptr, 0);
  LumoResetPlatform();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(CreateRecorder(nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

}  // namespace
