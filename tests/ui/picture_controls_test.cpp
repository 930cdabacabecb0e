// The picture controls' own window procedure: without the session it leaves every message to
// the system's default, so a control still keeps its text and answers.
#include <gtest/gtest.h>

#include "feature_stubs.h"
#include "picture_fixture.h"
#include "win32/user.h"

namespace lumo::ui::testing {
namespace {

using PictureControls = PictureTest;

TEST_F(PictureControls, AControlWithoutSessionLeavesItsMessagesToTheDefault) {
  HWND control = CreateWindowExW(0, u"static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 40, 20, host, nullptr, nullptr,
                                 nullptr);
  ASSERT_NE(control, nullptr);
  SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(bmp_ControlPaintProc));
  EXPECT_TRUE(SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Layout")));
  WCHAR text[16] = {};
  EXPECT_EQ(GetWindowTextW(control, text, 16), 6);
  EXPECT_EQ(std::u16string(text), u"Layout");
  DestroyWindow(control);
}

}  // namespace
}  // namespace lumo::ui::testing
