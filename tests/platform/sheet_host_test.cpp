// The common property sheet host, loaded from the system folder as the print system loads it:
// the order in which it calls the sheet function, a page's result passed back through
// CPSFUNC_SET_RESULT, and the caption it gives the sheet.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_ids.h"
#include "platform_fixture.h"
#include "win32/kernel.h"
#include "win32/shell.h"
#include "win32/testing.h"

namespace {

using HostEntry = LONG(WINAPI*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

// Record of one run, shared by the test, SheetFunction and PageProc. Its address travels as an
// LPARAM through the host and the page structures, so it has to stay alive until the host's entry
// function returns.
struct HostRun {
  std::vector<std::string> calls;
  // The handle the host gave for the first page added; 0 means that none has been added yet.
  LPARAM firstPage = 0;
  HANDLE host = nullptr;
  // Kept together with the host handle so that a page can call the host from its own procedure,
  // and a test can call it again after the run has ended.
  PFNCOMPROPSHEET callback = nullptr;
  std::u16string caption;
  bool addPages = true;
  bool addTree = false;  // also offer a tree of options, which the host does not build
};

// Serves both pages. The record arrives only with WM_INITDIALOG, through the lParam of the page
// structure, and is parked in DWLP_USER for the later messages.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == PSN_APPLY) {
    // The page tells the host its result, as a printer interface's page does on apply.
    auto* run = reinterpret_cast<HostRun*>(GetWindowLongPtrW(page, DWLP_USER));
    run->calls.push_back("PSN_APPLY");
    // Names the first page as the source whichever page is applied. The host is expected to pass
    // this on to SheetFunction as PROPSHEETUI_REASON_SET_RESULT.
    run->callback(run->host, CPSFUNC_SET_RESULT, run->firstPage, CPSUI_OK);
    // A dialog procedure returns only whether it handled the message; the answer to the
    // notification goes through DWLP_MSGRESULT. PSNRET_NOERROR lets the sheet close.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  return FALSE;
}

// The host calls this once for each stage, with the stage in Reason. Every call is logged so the
// tests can compare the order; a positive return means go on and -1 refuses.
LONG CALLBACK SheetFunction(PROPSHEETUI_INFO* info, LPARAM lParam) {
  auto* run = reinterpret_cast<HostRun*>(info->lParamInit);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      run->calls.push_back("INIT");
      run->host = info->hComPropSheet;
      run->callback = info->pfnComPropSheet;
      if (run->addTree) {
        SetLastError(0);
        const LONG_PTR tree = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW,
                                                    reinterpret_cast<LPARAM>(run), 0);
        // Logs the answer and the error together, for instance "ADD_PCOMPROPSHEETUIW 0 " followed
        // by the error code. The refusal is not treated as fatal, and the pages are still added
        // below.
        run->calls.push_back("ADD_PCOMPROPSHEETUIW " + std::to_string(tree) + " " + std::to_string(GetLastError()));
      }
      if (!run->addPages) return 1;
      for (int id : {IDD_PAGE_PAPER, IDD_PAGE_LAYOUT}) {
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        page.pszTemplate = MAKEINTRESOURCEW(id);
        page.pfnDlgProc = PageProc;
        page.lParam = reinterpret_cast<LPARAM>(run);
        // CreatePropertySheetPageW makes the page and the host takes it over, answering with a
        // handle of its own. That handle, not the page's, is what CPSFUNC_SET_RESULT refers to.
        const LONG_PTR handle = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                                      reinterpret_cast<LPARAM>(CreatePropertySheetPageW(&page)), 0);
        if (handle == 0) return -1;
        if (run->firstPage == 0) run->firstPage = handle;
      }
      // A token to find again at the SET_RESULT stage, where "kept" shows that the host carried
      // UserData over from one call to the next.
      info->UserData = 42;
      // The result that stands if no page reports one, so a cancelled sheet ends with CPSUI_CANCEL
      // without further work.
      info->Result = CPSUI_CANCEL;
      return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      run->calls.push_back("GET_INFO_HEADER");
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      // Static because the host uses the pointer after this function has returned.
      static WCHAR title[] = u"Sample Printer";
      header->pTitle = title;
      // PSUIHDRF_PROPTITLE makes the caption "Sample Printer Properties" out of the plain title.
      header->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
      run->calls.push_back("SET_RESULT " + std::to_string(result->Result) +
                           (reinterpret_cast<LPARAM>(result->hSetResult) == run->firstPage ? " first" : " other") +
                           (info->UserData == 42 ? " kept" : " lost"));
      // Replaces the cancel value set at INIT. The host hands the final Result to its caller
      // through the last argument of the entry function.
      info->Result = static_cast<ULONG_PTR>(result->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      // The lParam tells how the run ended: the tests expect 1 after OK, and 0 after a cancel or
      // when there was no sheet.
      run->calls.push_back("DESTROY " + std::to_string(lParam));
      return 1;
    default: return -1;
  }
}

class SheetHostTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    WCHAR system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    // Copied under an upper-case name but loaded in lower case below, so the load also depends on
    // file names being matched without regard to case.
    path_ = std::u16string(system, length) + u"\\COMPSTUI.DLL";
    char host[4096] = {};
    const DWORD size = LumoHostPath(path_.c_str(), host, sizeof host);
    ASSERT_GT(size, 0u);
    // Built from the returned size, which is a count of characters in the host's own path form.
    const std::filesystem::path target(std::string(host, size));
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(LUMO_SHEET_HOST, target, std::filesystem::copy_options::overwrite_existing);
    // Loaded by full path, in lower case, as the interface library names it.
    module_ = LoadLibraryW((std::u16string(system, length) + u"\\compstui.dll").c_str());
    ASSERT_NE(module_, nullptr);
    entry_ = reinterpret_cast<HostEntry>(GetProcAddress(module_, "CommonPropertySheetUIW"));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when an assertion stopped SetUp early, so the module may be null. It is
    // unloaded before the base class takes the platform down.
    if (module_ != nullptr) FreeLibrary(module_);
    PlatformTest::TearDown();
  }

  std::u16string path_;
  HMODULE module_ = nullptr;
  HostEntry entry_ = nullptr;
};

struct OkOperator {
  std::u16string caption;
  bool done = false;
};

// Plays the user at the sheet. The caption is read before the click, because the click ends the
// sheet; done keeps a later call from clicking again.
BOOL PressOk(HWND sheet, void* context) {
  auto* op = static_cast<OkOperator*>(context);
  if (op->done) return FALSE;
  WCHAR caption[64] = {};
  GetWindowTextW(sheet, caption, 64);
  op->caption = caption;
  op->done = true;
  return LumoClick(GetDlgItem(sheet, IDOK));
}

TEST_F(SheetHostTest, TheHostCallsTheSheetFunctionInOrderAndPassesThePageResultBack) {
  OkOperator op;
  LumoSetOperator(PressOk, &op);
  HostRun run;
  // Neither CPSUI_OK nor CPSUI_CANCEL, so the checks on result prove that the host wrote it.
  DWORD result = 99;
  EXPECT_EQ(entry_(nullptr, SheetFunction, reinterpret_cast<LPARAM>(&run), &result), 1);
  // PSN_APPLY comes before SET_RESULT because the page reports from inside its apply handler. It
  // appears once although there are two pages.
  EXPECT_EQ(run.calls, (std::vector<std::string>{"INIT", "GET_INFO_HEADER", "PSN_APPLY", "SET_RESULT 1 first kept",
                                                 "DESTROY 1"}));
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(op.caption, u"Sample Printer Properties");
}

TEST_F(SheetHostTest, ACancelledSheetLeavesTheFunctionsResultAndAStaleHandleIsRefused) {
  // With no operator nobody presses OK, and the sheet is expected to end as cancelled. Whatever is
  // printed meanwhile is captured and dropped to keep the test output readable.
  LumoSetOperator(nullptr, nullptr);
  HostRun run;
  DWORD result = 99;
  testing::internal::CaptureStderr();
  EXPECT_EQ(entry_(nullptr, SheetFunction, reinterpret_cast<LPARAM>(&run), &result), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.calls.back(), "DESTROY 0");
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  // The run is over: its handle names nothing any more.
  EXPECT_EQ(run.callback(run.host, CPSFUNC_GET_PAGECOUNT, 0, 0), 0);
  // A handle that was never issued gets the same answer as one whose run is over: 0, and no crash.
  EXPECT_EQ(run.callback(reinterpret_cast<HANDLE>(0x1234), CPSFUNC_SET_RESULT, 0, 1), 0);
}

TEST_F(SheetHostTest, ATreeOfOptionsIsRefusedAsUnsupportedAndThePagesStillShow) {
  OkOperator op;
  LumoSetOperator(PressOk, &op);
  HostRun run;
  run.addTree = true;
  DWORD result = 99;
  EXPECT_EQ(entry_(nullptr, SheetFunction, reinterpret_cast<LPARAM>(&run), &result), 1);
  // Guards the index below; call 0 is INIT and call 1 is the offer of the tree.
  ASSERT_GE(run.calls.size(), 2u);
  EXPECT_EQ(run.calls[1], "ADD_PCOMPROPSHEETUIW 0 " + std::to_string(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
}

TEST_F(SheetHostTest, AFunctionWithoutPagesGetsNoSheet) {
  HostRun run;
  run.addPages = false;
  DWORD result = 99;
  EXPECT_EQ(entry_(nullptr, SheetFunction, reinterpret_cast<LPARAM>(&run), &result), ERR_CPSUI_NO_PROPSHEETPAGE);
  // The header is not asked for when there is nothing to show, but DESTROY still comes, so a sheet
  // function can always clean up what it set up at INIT.
  EXPECT_EQ(run.calls, (std::vector<std::string>{"INIT", "DESTROY 0"}));
  EXPECT_EQ(entry_(nullptr, nullptr, 0, &result), ERR_CPSUI_GETLASTERROR);
}

}  // namespace
