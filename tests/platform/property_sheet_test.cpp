// Property sheets: pages made when first shown, the PSN_* conversation in the order a real
// sheet holds it, the page's veto, Apply and its enabled state, help, and the page records'
// callbacks, all driven by the operator.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_ids.h"
#include "platform_fixture.h"
#include "win32/comctl.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

// One line of the log: which page (1, 2, 3) heard what.
struct Event {
  int page;
  std::string what;
  // Comparing whole logs with this operator checks the order of events as well as their presence,
  // so one extra or misplaced notification fails a test.
  bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Event. A
// failed comparison then prints entries such as 2:APPLY(ok) instead of raw bytes.
void PrintTo(const Event& e, std::ostream* os) { *os << e.page << ":" << e.what; }

// What a page does, by page number; shared with the page procedure through its record.
struct Script {
  // Every page appends here, so the log keeps the interleaving between pages as well as the order
  // within one.
  std::vector<Event> log;
  int vetoesLeft = 0;              // PSN_KILLACTIVE answers TRUE this many times (page 1)
  LRESULT applyAnswerOfPage2 = 0;  // PSN_APPLY's answer on page 2
  bool changeOnInit = false;       // page 1 tells PSM_CHANGED when its checkbox is clicked
};

// A page record carries only a pointer to this in its lParam, so the object must outlive the
// sheet. The fixture keeps one per page for that reason.
struct PageData {
  Script* script;
  int page;
};

// A code without a name here still reaches the log as "other", so an unexpected notification
// breaks an exact log comparison rather than passing unseen.
const char* NameOf(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "SETACTIVE";
    case PSN_KILLACTIVE: return "KILLACTIVE";
    case PSN_APPLY: return "APPLY";
    case PSN_RESET: return "RESET";
    case PSN_HELP: return "HELP";
    case PSN_QUERYCANCEL: return "QUERYCANCEL";
    default: return "other";
  }
}

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // This is null until WM_INITDIALOG stores the pointer below. The WM_NOTIFY branch uses it
  // without a check, so it relies on notifications coming after that message.
  auto* data = reinterpret_cast<PageData*>(GetWindowLongPtrW(page, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // The page sees the sheet's copy of its record, the caller's data in it.
      const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
      data = reinterpret_cast<PageData*>(record->lParam);
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
      data->script->log.push_back({data->page, "INITDIALOG"});
      if (data->page == 1)
        SendDlgItemMessageW(page, IDC_SOURCE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
      return TRUE;
    }
    case WM_NOTIFY: {
      const auto* notify = reinterpret_cast<const PSHNOTIFY*>(lParam);
      std::string what = NameOf(notify->hdr.code);
      // PSN_APPLY carries a nonzero lParam when OK was pressed and zero for Apply Now, and the
      // suffix keeps the two apart in the log.
      if (notify->hdr.code == PSN_APPLY) what += notify->lParam ? "(ok)" : "(apply)";
      data->script->log.push_back({data->page, what});
      LRESULT answer = 0;
      // Each veto uses up one count: with vetoesLeft at 1, the first PSN_KILLACTIVE on page 1 is
      // answered TRUE and the next one 0. The page test comes before the decrement, so other pages
      // never spend the count.
      if (notify->hdr.code == PSN_KILLACTIVE && data->page == 1 && data->script->vetoesLeft > 0) {
        --data->script->vetoesLeft;
        answer = TRUE;
      }
      if (notify->hdr.code == PSN_APPLY && data->page == 2) answer = data->script->applyAnswerOfPage2;
      // A dialog procedure's return value only says that the message was handled; the sheet reads
      // the real answer from DWLP_MSGRESULT. It is written for every notification, zero included,
      // so that an earlier veto cannot linger as the answer to a later one.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
      return TRUE;
    }
    case WM_COMMAND:
      // The page does not report a change by itself when it is created; it waits for a command
      // from the checkbox, and then passes its own window so that the sheet knows which page
      // changed.
      if (LOWORD(wParam) == IDC_CHECK && data->script->changeOnInit)
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
      return TRUE;
    default: return FALSE;
  }
}

// The log is static and so outlives a single test; SetUp clears it to keep one test's entries out
// of the next.
std::vector<std::string>& CallbackLog() {
  static std::vector<std::string> log;
  return log;
}

// The message value indexes the names directly, so their order must follow PSPCB_ADDREF (0),
// PSPCB_RELEASE (1) and PSPCB_CREATE (2). A call for page 2 with message 2 and no window logs
// "CREATE2". The nonzero return matters for PSPCB_CREATE, where zero would stop the page from
// being made.
UINT CALLBACK PageCallback(HWND hwnd, UINT message, PROPSHEETPAGEW* page) {
  const int number = reinterpret_cast<PageData*>(page->lParam)->page;
  const char* names[] = {"ADDREF", "RELEASE", "CREATE"};
  CallbackLog().push_back(std::string(names[message]) + std::to_string(number) + (hwnd == nullptr ? "" : "+hwnd"));
  return 1;
}

// A list of steps the operator takes, one per turn, each given the sheet.
using Step = std::function<BOOL(HWND)>;
struct Steps {
  std::vector<Step> steps;
  std::size_t next = 0;
};

// The index moves on before the step runs, so a turn taken from inside a step would get the
// following step, not the same one again. Once the list is used up, each further turn answers
// FALSE.
BOOL RunSteps(HWND sheet, void* context) {
  auto& run = *static_cast<Steps*>(context);
  if (run.next >= run.steps.size()) return FALSE;
  return run.steps[run.next++](sheet);
}

HWND Item(HWND sheet, int id) { return GetDlgItem(sheet, id); }
// The index counts from zero while the log's page numbers count from one: ChooseTab(1) shows page
// 2. The control is looked up when the step runs, since no sheet exists yet when the list is
// built.
Step ChooseTab(int index) { return [=](HWND s) { return LumoChooseRow(Item(s, ID_TAB_CONTROL), index); }; }
Step Click(int id) { return [=](HWND s) { return LumoClick(Item(s, id)); }; }

class PropertySheetTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    CallbackLog().clear();
    const int templates[] = {IDD_PAGE_PAPER, IDD_PAGE_LAYOUT, IDD_PAGE_ABOUT};
    for (int i = 0; i < 3; ++i) {
      // The records below keep the address of this element, which stays valid because the array
      // belongs to the fixture and not to this function.
      data_[i] = PageData{&script_, i + 1};
      PROPSHEETPAGEW& page = pages_[i];
      page = PROPSHEETPAGEW{};
      page.dwSize = sizeof page;
      // PSP_USECALLBACK is what makes the sheet honour pfnCallback. Only the middle page, number
      // 2, offers help.
      page.dwFlags = PSP_USECALLBACK | (i == 1 ? PSP_HASHELP : 0);
      page.pszTemplate = MAKEINTRESOURCEW(templates[i]);
      page.pfnDlgProc = PageProc;
      page.lParam = reinterpret_cast<LPARAM>(&data_[i]);
      page.pfnCallback = PageCallback;
    }
  }

  // The operator is given a pointer to the local step list, which works because PropertySheetW
  // does not return until the sheet has ended. PSH_PROPSHEETPAGE makes the header's page array be
  // read as records instead of handles.
  INT_PTR Run(std::vector<Step> steps, DWORD flags = 0) {
    Steps run{std::move(steps)};
    LumoSetOperator(RunSteps, &run);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | flags;
    header.pszCaption = u"Printer";
    header.nPages = 3;
    header.ppsp = pages_;
    return PropertySheetW(&header);
  }

  Script script_;
  PageData data_[3]{};
  PROPSHEETPAGEW pages_[3]{};
};

TEST_F(PropertySheetTest, PagesAreMadeWhenFirstShownAndOkAppliesEveryMadePage) {
  EXPECT_EQ(Run({ChooseTab(1), Click(IDOK)}), 1);
  // OK first asks the current page, 2, whether it may be left, and only then sends the apply to
  // the made pages in order.
  EXPECT_EQ(script_.log, (std::vector<Event>{{1, "INITDIALOG"},
                                             {1, "SETACTIVE"},
                                             {1, "KILLACTIVE"},
                                             {2, "INITDIALOG"},
                                             {2, "SETACTIVE"},
                                             {2, "KILLACTIVE"},
                                             {1, "APPLY(ok)"},
                                             {2, "APPLY(ok)"}}));
  // The third page was never shown, so never made; every record is released at the end.
  EXPECT_EQ(CallbackLog(), (std::vector<std::string>{"ADDREF1", "ADDREF2", "ADDREF3", "CREATE1", "CREATE2",
                                                     "RELEASE1", "RELEASE2", "RELEASE3"}));
}

TEST_F(PropertySheetTest, APageThatVetoesKillActiveIsNotLeft) {
  script_.vetoesLeft = 1;
  HWND tab = nullptr;
  // The start value is no valid tab index, so the check below also fails if the second step never
  // runs.
  LRESULT tabAfterVeto = -1;
  EXPECT_EQ(Run({ChooseTab(1),
                 [&](HWND s) {
                   tab = Item(s, ID_TAB_CONTROL);
                   tabAfterVeto = SendMessageW(tab, TCM_GETCURSEL, 0, 0);
                   return LumoClick(Item(s, IDCANCEL));
                 }}),
            0);
  EXPECT_EQ(tabAfterVeto, 0);
  // The veto leaves no trace of page 2, not even its creation. Cancelling asks PSN_QUERYCANCEL and
  // sends no second PSN_KILLACTIVE.
  EXPECT_EQ(script_.log, (std::vector<Event>{{1, "INITDIALOG"},
                                             {1, "SETACTIVE"},
                                             {1, "KILLACTIVE"},
                                             {1, "QUERYCANCEL"},
                                             {1, "RESET"}}));
}

TEST_F(PropertySheetTest, ApplyIsEnabledByAChangeAndAppliesWithoutClosing) {
  script_.changeOnInit = true;
  // Each flag starts at the opposite of what is expected, so a step that is skipped shows up as a
  // failure.
  BOOL applyEnabledAtStart = TRUE, applyEnabledAfterChange = FALSE, applyEnabledAfterApply = TRUE;
  EXPECT_EQ(Run({[&](HWND s) {
                   applyEnabledAtStart = IsWindowEnabled(Item(s, ID_APPLY_NOW));
                   // The checkbox is a child of the page's dialog, not of the sheet, so the page
                   // window has to be fetched first.
                   const HWND page = reinterpret_cast<HWND>(SendMessageW(s, PSM_GETCURRENTPAGEHWND, 0, 0));
                   return LumoClick(GetDlgItem(page, IDC_CHECK));
                 },
                 [&](HWND s) {
                   applyEnabledAfterChange = IsWindowEnabled(Item(s, ID_APPLY_NOW));
                   return LumoClick(Item(s, ID_APPLY_NOW));
                 },
                 [&](HWND s) {
                   applyEnabledAfterApply = IsWindowEnabled(Item(s, ID_APPLY_NOW));
                   return LumoClick(Item(s, IDCANCEL));
                 }}),
            1);  // cancelled, but after an apply
  EXPECT_FALSE(applyEnabledAtStart);
  EXPECT_TRUE(applyEnabledAfterChange);
  EXPECT_FALSE(applyEnabledAfterApply);
  // Apply takes the page through PSN_KILLACTIVE although it stays on screen, so a PSN_SETACTIVE
  // follows to make it active again, without a new WM_INITDIALOG.
  EXPECT_EQ(script_.log, (std::vector<Event>{{1, "INITDIALOG"},
                                             {1, "SETACTIVE"},
                                             {1, "KILLACTIVE"},
                                             {1, "APPLY(apply)"},
                                             {1, "SETACTIVE"},
                                             {1, "QUERYCANCEL"},
                                             {1, "RESET"}}));
}

TEST_F(PropertySheetTest, AnApplyRefusedWithNoChangePageKeepsTheSheetOnThatPage) {
  script_.applyAnswerOfPage2 = PSNRET_INVALID_NOCHANGEPAGE;
  LRESULT tabAfterRefusal = -1;
  // Going back to the first tab before OK is what gives the test its force: the refusal comes from
  // a page that is not showing, so the sheet must switch to index 1 by itself.
  EXPECT_EQ(Run({ChooseTab(1), ChooseTab(0), Click(IDOK),
                 [&](HWND s) {
                   tabAfterRefusal = SendMessageW(Item(s, ID_TAB_CONTROL), TCM_GETCURSEL, 0, 0);
                   return LumoClick(Item(s, IDCANCEL));
                 }}),
            0);
  EXPECT_EQ(tabAfterRefusal, 1);
  // Only the last six events are compared, which leaves out the tab changes before OK. Page 1
  // accepted, yet it is reset along with page 2 when the sheet is cancelled.
  const std::vector<Event> tail(script_.log.end() - 6, script_.log.end());
  EXPECT_EQ(tail, (std::vector<Event>{{1, "APPLY(ok)"},
                                      {2, "APPLY(ok)"},
                                      {2, "SETACTIVE"},
                                      {2, "QUERYCANCEL"},
                                      {1, "RESET"},
                                      {2, "RESET"}}));
}

TEST_F(PropertySheetTest, HelpIsOfferedOnPagesWithHelpAndTellsTheCurrentPage) {
  BOOL helpOnFirst = TRUE, helpOnSecond = FALSE;
  // The list has no closing step, so the sheet ends when RunSteps runs out and answers FALSE. The
  // result is not checked here.
  Run({[&](HWND s) {
         helpOnFirst = IsWindowEnabled(Item(s, IDHELP));
         return ChooseTab(1)(s);
       },
       [&](HWND s) {
         helpOnSecond = IsWindowEnabled(Item(s, IDHELP));
         return LumoClick(Item(s, IDHELP));
       }});
  EXPECT_FALSE(helpOnFirst);
  EXPECT_TRUE(helpOnSecond);
  EXPECT_NE(std::find(script_.log.begin(), script_.log.end(), Event{2, "HELP"}), script_.log.end());
}

TEST_F(PropertySheetTest, WithoutAnOperatorTheSheetEndsAsCancel) {
  LumoSetOperator(nullptr, nullptr);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.nPages = 3;
  header.ppsp = pages_;
  // The capture must start before the sheet runs, because the text looked for below is written to
  // stderr during that call.
  testing::internal::CaptureStderr();
  EXPECT_EQ(PropertySheetW(&header), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ends as Escape would"), std::string::npos);
  EXPECT_EQ(script_.log.back(), (Event{1, "RESET"}));
}

TEST_F(PropertySheetTest, BadSheetsAndPagesAreRefused) {
  PROPSHEETHEADERW header{};
  // One byte short of the full structure is enough to be refused. The last error is zeroed first
  // so that the code read afterwards can only come from this call.
  header.dwSize = sizeof header - 1;
  header.nPages = 1;
  SetLastError(0);
  EXPECT_EQ(PropertySheetW(&header), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The bad size goes into a copy, leaving pages_[0] usable for the sheet tried further down.
  PROPSHEETPAGEW page = pages_[0];
  page.dwSize = 8;
  EXPECT_EQ(CreatePropertySheetPageW(&page), nullptr);
  // A page whose template is missing makes no sheet, and its record is still released.
  pages_[2].pszTemplate = MAKEINTRESOURCEW(9999);
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.nPages = 3;
  header.ppsp = pages_;
  // The sheet would open on page 1, whose template is good, so the empty event log shows that the
  // missing third template stops it before any page is initialised.
  EXPECT_EQ(PropertySheetW(&header), -1);
  EXPECT_EQ(CallbackLog().back(), "RELEASE3");
  EXPECT_TRUE(script_.log.empty());
}

TEST_F(PropertySheetTest, PageHandlesMadeBeforehandAreTakenAndReleasedBySheet) {
  HPROPSHEETPAGE handles[3];
  for (int i = 0; i < 3; ++i) handles[i] = CreatePropertySheetPageW(&pages_[i]);
  // The operator is set up by hand because Run always passes records, while this test needs a
  // header that holds handles.
  Steps run{{Click(IDOK)}};
  LumoSetOperator(RunSteps, &run);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.nPages = 3;
  // The start page counts from zero, so 2 opens page 3 and its WM_INITDIALOG is the first event.
  // Without PSH_PROPSHEETPAGE in the flags, phpage is read as handles.
  header.nStartPage = 2;
  header.phpage = handles;
  EXPECT_EQ(PropertySheetW(&header), 1);
  EXPECT_EQ(script_.log.front(), (Event{3, "INITDIALOG"}));
  // The test never destroys the handles itself: the sheet takes them over and releases their
  // records as it ends.
  EXPECT_EQ(CallbackLog().back(), "RELEASE3");
}

}  // namespace
