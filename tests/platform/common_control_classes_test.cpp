// The common control classes: registered with the predefined ones, each under an atom of its
// own that no class registered later shares.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/comctl.h"
#include "win32/kernel.h"

namespace {

class CommonControlClassesTest : public lumo::testing::PlatformTest {};

TEST_F(CommonControlClassesTest, ClassesRegisteredLaterNeverShareACommonControlsAtom) {
  std::vector<ATOM> common;
  for (const char16_t* name : {UPDOWN_CLASSW, WC_TABCONTROLW, TRACKBAR_CLASSW, TOOLTIPS_CLASSW, WC_LISTVIEWW, WC_TREEVIEWW}) {
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    const ATOM atom = static_cast<ATOM>(GetClassInfoExW(nullptr, name, &info));
    ASSERT_NE(atom, 0) << "common control class " << common.size();
    common.push_back(atom);
  }
  // Global classes are looked up by atom among the predefined ones: a shared atom would
  // make a window of the wrong class.
  const std::u16string names[] = {u"GlobalOne", u"GlobalTwo", u"GlobalThree", u"GlobalFour"};
  for (const auto& name : names) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.style = CS_GLOBALCLASS;
    cls.lpfnWndProc = DefWindowProcW;
    cls.lpszClassName = name.c_str();
    const ATOM atom = RegisterClassExW(&cls);
    ASSERT_NE(atom, 0);
    for (ATOM taken : common) EXPECT_NE(atom, taken);
    const HWND window = CreateWindowExW(0, MAKEINTATOM(atom), u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    WCHAR made[32] = {};
    GetClassNameW(window, made, 32);
    EXPECT_EQ(std::u16string(made), name);
    DestroyWindow(window);
  }
}

}  // namespace
