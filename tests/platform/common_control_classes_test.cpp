// The common control classes: registered with the others, each under an atom of its own that
// no class registered later shares.
#include <string>

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "win32/comctl.h"

namespace {

using CommonControlClasses = lumo::testing::PlatformTest;

TEST_F(CommonControlClasses, ARegisteredClassNeverSharesAnAtomWithACommonControl) {
  const INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
  EXPECT_TRUE(InitCommonControlsEx(&init));
  WNDCLASSEXW mine{};
  mine.cbSize = sizeof mine;
  mine.lpfnWndProc = DefWindowProcW;
  mine.lpszClassName = u"Mine";
  const ATOM atom = RegisterClassExW(&mine);
  ASSERT_NE(atom, 0);
  for (const char16_t* name : {UPDOWN_CLASSW, WC_TABCONTROLW, WC_LISTVIEWW, WC_TREEVIEWW}) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    WNDCLASSEXW found{};
    found.cbSize = sizeof found;
    const ATOM common = static_cast<ATOM>(GetClassInfoExW(nullptr, name, &found));
    ASSERT_NE(common, 0);
    EXPECT_NE(common, atom);
  }
  // Looked up by its atom the class is found, not a common control of the same number.
  WNDCLASSEXW byAtom{};
  byAtom.cbSize = sizeof byAtom;
  ASSERT_TRUE(GetClassInfoExW(nullptr, MAKEINTATOM(atom), &byAtom));
  EXPECT_EQ(std::u16string(byAtom.lpszClassName), u"Mine");
}

}  // namespace
