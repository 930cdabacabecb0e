// A person at a property sheet or dialog, played through the platform's operator: the page a
// sheet shows, its controls, and steps that each act once on the modal window they are handed;
// and the fixture that opens the sample printer's sheets over a job's DEVMODE.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lumo/core/settings.h"
#include "operator_steps.h"
#include "print_job_fixture.h"
#include "sample_printer.h"
#include "win32/comctl.h"
#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32/spooler.h"
#include "win32/testing.h"
#include "win32/testing/shell.h"
#include "win32/testing/user.h"
#include "win32/user.h"

namespace lumo::ui::testing {

inline HWND TabControl(HWND sheet) {
  std::vector<LumoWindowInfo> windows(256);
  const int count = LumoDescribeWindows(sheet, windows.data(), static_cast<int>(windows.size()));
  for (int i = 0; i < count && i < static_cast<int>(windows.size()); ++i) {
    if (std::u16string(windows[static_cast<std::size_t>(i)].className) == u"SysTabControl32") {
      return windows[static_cast<std::size_t>(i)].hwnd;
    }
  }
  return nullptr;
}

// The page a sheet shows, or the dialog itself.
inline HWND Page(HWND window) {
  if (TabControl(window) == nullptr) return window;
  return reinterpret_cast<HWND>(SendMessageW(window, PSM_GETCURRENTPAGEHWND, 0, 0));
}

inline std::u16string ComboRowText(HWND combo, int row) {
  WCHAR text[256] = {};
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  return text;
}

inline std::u16string Selected(HWND combo) {
  const auto row = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  return row < 0 ? std::u16string() : ComboRowText(combo, row);
}

// A person at the sheet: each step acts once on the modal window it is handed; a step that
// answers false stops the person, and the window then ends as Escape would.
class Person : public OperatorSteps {
 public:
  Person& Then(Step step) {
    Add(std::move(step));
    return *this;
  }
  Person& Tab(int index) {
    return Then([index](HWND sheet) { return LumoChooseRow(TabControl(sheet), index) != FALSE; });
  }
  // Chooses the row of a combo box that shows `text`.
  Person& Choose(int control, std::u16string text) {
    return Then([control, text](HWND window) {
      HWND combo = Control(window, control);
      const auto row = static_cast<int>(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(text.c_str())));
      EXPECT_GE(row, 0) << "no row shows the text";
      return row >= 0 && LumoChooseRow(combo, row);
    });
  }
  // The tab of this caption.
  Person& TabNamed(std::u16string caption) {
    return Then([caption](HWND sheet) {
      HWND tabs = TabControl(sheet);
      const auto count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
      for (int tab = 0; tab < count; ++tab) {
        WCHAR text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
        if (caption == text) return LumoChooseRow(tabs, tab) != FALSE;
      }
      ADD_FAILURE() << "no tab of that caption";
      return false;
    });
  }
  // A row of a list box or combo box, chosen with the mouse.
  Person& Row(int control, int row) {
    return Then([control, row](HWND window) { return LumoChooseRow(Control(window, control), row) != FALSE; });
  }
  // An edit's text replaced: the focus moved to it at once (a click would be queued after the
  // typing, which goes to the window that has the focus now), its text selected, the new text
  // typed. A combo box's own edit takes the text of a combo box.
  Person& Type(int control, std::u16string text) {
    return Then([control, text](HWND window) {
      HWND edit = Control(window, control);
      if (HWND inner = GetWindow(edit, GW_CHILD)) edit = inner;
      if (edit == nullptr || !IsWindowEnabled(edit)) return false;
      SetFocus(edit);
      SendMessageW(edit, EM_SETSEL, 0, -1);
      return LumoTypeText(text.c_str()) != FALSE;
    });
  }
  // The mouse dragged across a control between two points of its client area, which `where`
  // works out from the control.
  Person& Drag(int control, std::function<std::pair<POINT, POINT>(HWND)> where) {
    return Then([control, where](HWND window) {
      HWND target = Control(window, control);
      const auto [from, to] = where(target);
      return LumoDrag(target, from, to) != FALSE;
    });
  }
  Person& Click(int control) {
    return Then([control](HWND window) { return LumoClick(Control(window, control)) != FALSE; });
  }
  // The sheet's own buttons (IDOK, IDCANCEL, IDHELP).
  Person& Press(int button) {
    return Then([button](HWND sheet) { return LumoClick(GetDlgItem(sheet, button)) != FALSE; });
  }
  // Looks without acting.
  Person& See(std::function<void(HWND)> look) {
    return Then([look](HWND window) {
      look(window);
      return true;
    });
  }
};

// The sample printer, opened for its sheets, and the job's DEVMODE that the document sheet edits.
class SheetJobTest : public lumo::testing::PrintJobTest {
 protected:
  void SetUp() override {
    PrintJobTest::SetUp();
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &defaults)) << GetLastError();
    LumoClearMessageBoxes();
    LumoClearHelpCalls();
  }
  void TearDown() override {
    if (printer != nullptr) ClosePrinter(printer);
    PrintJobTest::TearDown();
  }

  // The document sheet over the job's DEVMODE, which gets what the sheet answers: nothing on
  // Cancel, when the application keeps what it had.
  LONG DocumentSheet() {
    std::vector<BYTE> out = devmode;
    const LONG answer = DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(out.data()),
                                            Devmode(), DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
    devmode = out;
    return answer;
  }

  LONG Get(WORD id) {
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(core::GetSetting(id, Devmode(), nullptr, &type, &size, &value), core::kSettingOk) << id;
    return static_cast<LONG>(size == 2 ? static_cast<SHORT>(value & 0xFFFF) : static_cast<LONG>(value));
  }

  // A value of the driver's key under the model's name, where the help file and the service
  // word are configured.
  void SetDriverValue(const char16_t* valueName, const std::u16string& text) {
    const std::u16string key =
        u"System\\CurrentControlSet\\Control\\Print\\Environments\\windows NT x86\\Drivers\\Version-3\\Lumo "
        u"ColorLaser 5200";
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(handle, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(handle);
  }

  std::u16string name = print::kSamplePrinterName;
  HANDLE printer = nullptr;
};

}  // namespace lumo::ui::testing
