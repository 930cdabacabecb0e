#include "framework_fixture.h"

#include <gtest/gtest.h>

#include "lumo/core/devmode.h"
#include "lumo/core/model_db.h"
#include "lumo/core/setting_table.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "option_lists.h"
#include "win32/comctl.h"
#include "win32/kernel.h"
#include "win32/registry.h"
#include "win32/testing/shell.h"
#include "win32/testing/user.h"
#include "win32/user.h"

namespace lumo::ui::testing {

INT_PTR CALLBACK DebugPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR result = PropertyPageProc(window, message, wParam, lParam, kTestDebugPageGroup);
  UpdateDebugButton(window, message, wParam, lParam);
  return result;
}

namespace {

LONG_PTR CALLBACK RecordResult(HANDLE host, UINT function, LPARAM page, LPARAM result) {
  auto* results = static_cast<std::vector<LPARAM>*>(host);
  if (function == CPSFUNC_SET_RESULT) results->push_back(result);
  (void)page;
  return 1;
}

struct Steps {
  std::vector<Step> steps;
  std::size_t next = 0;
};

// The sheets and dialogs the tests open; any other modal window is a message box, which a
// person answers with its default button (a test that wants another answer scripts it).
bool IsTestWindow(HWND window) {
  static const std::u16string kCaptions[] = {u"Test",         u"More",  u"Inner", u"Deep",
                                             u"Secure print", u"Debug", u"Delayed print"};
  const std::u16string caption = WindowText(window);
  for (const std::u16string& known : kCaptions) {
    if (caption == known || caption.ends_with(u" " + known)) return true;
  }
  return false;
}

BOOL RunSteps(HWND window, void* context) {
  if (!IsTestWindow(window)) return LumoPressKey(VK_RETURN);
  auto& run = *static_cast<Steps*>(context);
  if (run.next >= run.steps.size()) return FALSE;
  return run.steps[run.next++](window);
}

}  // namespace

TestTables::TestTables() {
  auto set = [&](LONG group, ItemRecord* items, DWORD count, DWORD helpId = 0) {
    groups[group] = PageGroup{items, count, helpId};
  };
  set(kTestPageGroup, page, std::size(page), kTestPageHelp);
  set(kTestDialogGroup, dialog, std::size(dialog));
  set(kTestInnerGroup, inner, std::size(inner));
  set(kTestDeepGroup, nullptr, 0);
  set(kTestDeviceGroup, device, std::size(device));
  set(kTestOutputGroup, output, std::size(output));
  set(kTestDelayedGroup, delayed, std::size(delayed));
  set(kTestSecureGroup, secure, std::size(secure));
  set(kTestValuesGroup, values, std::size(values));
  set(kTestDebugPageGroup, debugPage, std::size(debugPage));
  helpLists[kTestPageGroup] = pageHelp;
  readOnly[kTestPageGroup] = locked;
  view = PageTables{pages, groups, dialogs, {}, helpLists, readOnly, common};
}

FrameworkTest::FrameworkTest() = default;
FrameworkTest::~FrameworkTest() = default;

void FrameworkTest::SetUp() {
  SamplePrinterTest::SetUp();
  if (HasFatalFailure()) return;
  module = GetModuleHandleW(nullptr);
  ASSERT_NE(module, nullptr);
  tables = std::make_unique<TestTables>();
  SetPageTables(&tables->view);
  ResetSheetGlobals();
  session = CreateUiSession(printer, nullptr);
  ASSERT_NE(session, nullptr);
  session->state->modelDatabase = core::OpenModelDatabase(printer);
  ASSERT_NE(session->state->modelDatabase, nullptr);
  session->state->writable = 1;
  // The values page's text edit refuses an empty text: it starts with one it accepts.
  SetText(415, u"ACE");
  session->state->sheetCallback = RecordResult;
  session->state->sheetHandle = &results;
  session->state->pageHandles = static_cast<HPROPSHEETPAGE*>(GlobalAlloc(GPTR, sizeof(HPROPSHEETPAGE)));
  session->state->pageCount = 1;
  LumoClearMessageBoxes();
  LumoClearHelpCalls();
}

void FrameworkTest::TearDown() {
  FreeSheetGlobals();
  SetPageTables(nullptr);
  if (session != nullptr) DestroyUiSession(session);
  LumoSetOperator(nullptr, nullptr);
  LumoSetMessageBoxAnswers(nullptr, 0);
  LumoClearMessageBoxes();
  SamplePrinterTest::TearDown();
}

INT_PTR FrameworkTest::RunSheet(const std::vector<LONG>& groups, std::vector<Step> steps) {
  std::vector<PROPSHEETPAGEW> pages;
  for (LONG group : groups) {
    for (const PropertyPageEntry& entry : tables->pages) {
      if (entry.pageGroup != group) continue;
      PROPSHEETPAGEW page{};
      page.dwSize = sizeof page;
      page.dwFlags = PSP_HASHELP;
      page.hInstance = module;
      page.pszTemplate = MAKEINTRESOURCEW(entry.templateId);
      page.pfnDlgProc = entry.procedure;
      page.lParam = reinterpret_cast<LPARAM>(session);
      pages.push_back(page);
      break;
    }
  }
  Steps run{std::move(steps)};
  LumoSetOperator(RunSteps, &run);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hInstance = module;
  header.pszCaption = u"Test";
  header.nPages = static_cast<UINT>(pages.size());
  header.ppsp = pages.data();
  const INT_PTR answer = PropertySheetW(&header);
  LumoSetOperator(nullptr, nullptr);
  return answer;
}

INT_PTR FrameworkTest::RunDialog(LONG templateId, std::vector<Step> steps) {
  const SubDialogEntry* entry = FindSubDialog(templateId);
  EXPECT_NE(entry, nullptr);
  if (entry == nullptr) return -1;
  Steps run{std::move(steps)};
  LumoSetOperator(RunSteps, &run);
  ++session->nestingLevel;
  CopySettingsSnapshot(session->snapshots[session->nestingLevel]->devmode,
                       session->snapshots[session->nestingLevel]->printerData, session->devmode, session->printerData);
  const INT_PTR answer = DialogBoxParamW(module, MAKEINTRESOURCEW(entry->templateId), nullptr, entry->procedure,
                                         reinterpret_cast<LPARAM>(session));
  --session->nestingLevel;
  LumoSetOperator(nullptr, nullptr);
  return answer;
}

LONG FrameworkTest::Get(core::SettingId id) {
  CurrentValue current;
  EXPECT_EQ(ReadCurrentValue(id, session->devmode, session->printerData, &current), core::kSettingOk) << id;
  return core::ReadSettingValue(current.type, current.pointer());
}

void FrameworkTest::Set(core::SettingId id, LONG value) {
  const WORD type = core::GetSettingPlace(id).type;
  const LONG size = type == core::kSettingInt16 || type == core::kSettingUInt16 ? 2 : 4;
  ASSERT_EQ(core::SetSetting(id, session->devmode, session->printerData, type, size, &value), core::kSettingOk) << id;
}

std::u16string FrameworkTest::GetText(core::SettingId id) {
  CurrentValue current;
  EXPECT_EQ(ReadCurrentValue(id, session->devmode, session->printerData, &current), core::kSettingOk) << id;
  const auto* text = static_cast<const char16_t*>(current.pointer());
  return text != nullptr ? text : u"";
}

void FrameworkTest::SetText(core::SettingId id, const std::u16string& text) {
  const WCHAR* pointer = text.c_str();
  ASSERT_NE(core::SetSettingChecked(id, session->devmode, session->printerData, -1, core::kSettingText, &pointer), 0)
      << id;
}

ItemRecord* FrameworkTest::Item(LONG group, LONG controlId) {
  const PageGroup& record = tables->groups[group];
  for (DWORD i = 0; i < record.itemCount; ++i) {
    if (record.items[i].controlId == controlId) return &record.items[i];
  }
  return nullptr;
}

void FrameworkTest::SetDriverKeyText(const std::u16string& name, const std::u16string& value) {
  const std::u16string key =
      std::u16string(u"System\\CurrentControlSet\\Control\\Print\\Environments\\windows NT x86\\Drivers\\Version-3\\") +
      reinterpret_cast<core::DriverDevmode*>(session->devmode)->dmPrivate.modelName;
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(handle);
}

}  // namespace lumo::ui::testing
