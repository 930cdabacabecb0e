// The page framework run on tables of the tests' own (pages and dialogs of the test program's
// resources) for a session of the sample printer, with an operator that acts step by step.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework_page_ids.h"
#include "item_kinds.h"
#include "operator_steps.h"
#include "page_framework.h"
#include "ui_fixture.h"
#include "ui_session.h"

namespace lumo::ui::testing {

// Page groups of the test tables.
inline constexpr LONG kTestPageGroup = 4;
inline constexpr LONG kTestDialogGroup = 19;
inline constexpr LONG kTestInnerGroup = 5;
inline constexpr LONG kTestDeepGroup = 10;
inline constexpr LONG kTestDeviceGroup = 6;
inline constexpr LONG kTestOutputGroup = 2;
inline constexpr LONG kTestDelayedGroup = 22;
inline constexpr LONG kTestSecureGroup = 20;
inline constexpr LONG kTestValuesGroup = 11;
inline constexpr LONG kTestDebugPageGroup = 12;
inline constexpr DWORD kTestPageHelp = 14000;

INT_PTR CALLBACK DebugPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Every record the framework may change at run time lives here, made afresh for each test.
struct TestTables {
  // ---- The main page (group 4) ----
  OptionRef duplex[1]{{.settingId = 16}};
  OptionRef orientation[1]{{.settingId = 7}};
  OptionRef collate[1]{{.settingId = 334}};
  OptionRef fontMode[1]{{.settingId = 329}};
  OptionRef copies[1]{{.settingId = 12}};
  OptionRef copiesSpin[1]{{.settingId = 12}};
  OptionRef columns[1]{{.settingId = 342}};
  OptionRef columnsShown[1]{{.settingId = 342}};
  ListLayout choices{};
  LONG radioIds[2]{IDC_TEST_RADIO1, IDC_TEST_RADIO2};
  ButtonPairLayout radios{.count = 2, .controlIds = radioIds, .settingId = 329};
  EditLayout copiesEdit{.flags = kEditNumeric, .maxChars = 3};
  SpinLayout spin{};
  ScrollLayout scroll{.orientation = kScrollHorizontal, .pageStep = 1};
  DialogEntry moreDialog[1]{{IDD_TEST_DIALOG, SubDialogProcFor<kTestDialogGroup>, kTestDialogGroup}};
  ButtonAction openMore{.type = kActionDialog, .entries = moreDialog, .entryCount = 1};
  ItemRule stays{.stayEnabled = 1};
  ItemRecord page[9]{
      {.controlId = IDC_TEST_COMBO, .optionRefCount = 1, .optionRefs = duplex, .kind = kItemComboBox,
       .kindRecord = &choices, .labelControlId = IDC_TEST_LABEL, .accelStringId = IDS_TEST_ACCEL_IN_TITLE},
      {.controlId = IDC_TEST_LIST, .optionRefCount = 1, .optionRefs = orientation, .kind = kItemListBox,
       .kindRecord = &choices},
      {.controlId = IDC_TEST_CHECK, .optionRefCount = 1, .optionRefs = collate, .kind = kItemCheckBox,
       .labelControlId = IDC_TEST_CHECK_LABEL, .accelStringId = IDS_TEST_ACCEL_NOT_IN_TITLE},
      {.controlId = IDC_TEST_RADIO1, .optionRefCount = 1, .optionRefs = fontMode, .kind = kItemButtonPair,
       .kindRecord = &radios},
      {.controlId = IDC_TEST_EDIT, .optionRefCount = 1, .optionRefs = copies, .kind = kItemEdit,
       .kindRecord = &copiesEdit},
      {.controlId = IDC_TEST_SPIN, .optionRefCount = 1, .optionRefs = copiesSpin, .kind = kItemSpin,
       .kindRecord = &spin},
      {.controlId = IDC_TEST_SCROLL, .optionRefCount = 1, .optionRefs = columns, .kind = kItemScrollBar,
       .kindRecord = &scroll},
      {.controlId = IDC_TEST_DISPLAY, .optionRefCount = 1, .optionRefs = columnsShown, .kind = kItemValueDisplay},
      {.controlId = IDC_TEST_OPEN, .kind = kItemPushButton, .kindRecord = &openMore, .rule = &stays},
  };

  // ---- The dialog (group 19), the inner dialog (5) and the one a level too deep (10) ----
  OptionRef rows[1]{{.settingId = 343}};
  EditLayout rowsEdit{.flags = kEditNumeric, .maxChars = 1};
  DialogEntry innerDialog[1]{{IDD_TEST_INNER, SubDialogProcFor<kTestInnerGroup>, kTestInnerGroup}};
  ButtonAction openInner{.type = kActionDialog, .entries = innerDialog, .entryCount = 1};
  DialogEntry deepDialog[1]{{IDD_TEST_DEEP, SubDialogProcFor<kTestDeepGroup>, kTestDeepGroup}};
  ButtonAction openDeep{.type = kActionDialog, .entries = deepDialog, .entryCount = 1};
  ItemRecord dialog[2]{
      {.controlId = IDC_TEST_INNER_EDIT, .optionRefCount = 1, .optionRefs = rows, .kind = kItemEdit,
       .kindRecord = &rowsEdit},
      {.controlId = IDC_TEST_OPEN_INNER, .kind = kItemPushButton, .kindRecord = &openInner, .rule = &stays},
  };
  ItemRecord inner[1]{{.controlId = IDC_TEST_OPEN_DEEP, .kind = kItemPushButton, .kindRecord = &openDeep}};

  // ---- The device page's texts (group 6) and the output page's banner name (group 2) ----
  OptionRef jobText[1]{{.settingId = 1068}};
  OptionRef userName[1]{{.settingId = 1027}};
  OptionRef password[1]{{.settingId = 1096}};
  EditLayout jobTextEdit{.flags = kEditText, .maxChars = 32};
  EditLayout userNameEdit{.flags = kEditText, .maxChars = 31};
  EditLayout passwordEdit{.flags = kEditText, .maxChars = 12};
  ItemRecord device[3]{
      {.controlId = 1498, .optionRefCount = 1, .optionRefs = jobText, .kind = kItemEdit, .kindRecord = &jobTextEdit},
      {.controlId = 1343, .optionRefCount = 1, .optionRefs = userName, .kind = kItemEdit,
       .kindRecord = &userNameEdit},
      {.controlId = 12715, .optionRefCount = 1, .optionRefs = password, .kind = kItemEdit,
       .kindRecord = &passwordEdit},
  };
  OptionRef bannerName[1]{{.settingId = 415}};
  EditLayout bannerEdit{.flags = kEditText, .maxChars = 32};
  ItemRecord output[1]{
      {.controlId = 12020, .optionRefCount = 1, .optionRefs = bannerName, .kind = kItemEdit, .kindRecord = &bannerEdit}};

  // ---- The delayed print dialog (group 22) ----
  OptionRef hour[1]{{.settingId = 435}};
  OptionRef minute[1]{{.settingId = 436}};
  OptionRef hourSpin[1]{{.settingId = 435}};
  OptionRef minuteSpin[1]{{.settingId = 436}};
  EditLayout hourEdit{.flags = kEditNumeric, .maxChars = 2};
  EditLayout minuteEdit{.flags = kEditNumeric, .maxChars = 2};
  SpinLayout hourSpinLayout{};
  SpinLayout minuteSpinLayout{};
  ItemRecord delayed[4]{
      {.controlId = 12402, .optionRefCount = 1, .optionRefs = hour, .kind = kItemEdit, .kindRecord = &hourEdit},
      {.controlId = 12403, .optionRefCount = 1, .optionRefs = minute, .kind = kItemEdit, .kindRecord = &minuteEdit},
      {.controlId = 12405, .optionRefCount = 1, .optionRefs = hourSpin, .kind = kItemSpin, .kindRecord = &hourSpinLayout},
      {.controlId = 12406, .optionRefCount = 1, .optionRefs = minuteSpin, .kind = kItemSpin,
       .kindRecord = &minuteSpinLayout},
  };

  // ---- The secure print dialog (group 20) ----
  OptionRef holdUser[1]{{.settingId = 428}};
  OptionRef holdMode[1]{{.settingId = 429}};
  OptionRef holdName[1]{{.settingId = 430}};
  OptionRef passcode[1]{{.settingId = 431}};
  EditLayout holdUserEdit{.flags = kEditText, .maxChars = 24};
  EditLayout holdNameEdit{.flags = kEditText, .maxChars = 24};
  EditLayout passcodeEdit{.flags = kEditText, .maxChars = 4};
  ItemRecord secure[4]{
      {.controlId = 12362, .optionRefCount = 1, .optionRefs = holdUser, .kind = kItemEdit, .kindRecord = &holdUserEdit},
      {.controlId = 12364, .optionRefCount = 1, .optionRefs = holdMode, .kind = kItemComboBox, .kindRecord = &choices},
      {.controlId = 12366, .optionRefCount = 1, .optionRefs = holdName, .kind = kItemEdit, .kindRecord = &holdNameEdit},
      {.controlId = 12368, .optionRefCount = 1, .optionRefs = passcode, .kind = kItemEdit, .kindRecord = &passcodeEdit},
  };

  // ---- Typed values (group 11) ----
  OptionRef valueCopies[1]{{.settingId = 12}};
  OptionRef valueHour[1]{{.settingId = 435}};
  OptionRef valueText[1]{{.settingId = 415}};
  EditLayout valueCopiesEdit{.flags = kEditNumeric, .maxChars = 3};
  EditLayout valueHourEdit{.flags = kEditNumeric, .maxChars = 3};
  TextFilter lettersAtoF{.low = 'A', .high = 'F', .messageId = IDS_TEST_TEXT_FILTER};
  EditLayout valueTextEdit{.flags = kEditText, .maxChars = 32, .textFilter = &lettersAtoF};
  ItemRecord values[3]{
      {.controlId = IDC_TEST_VALUE_EDIT, .optionRefCount = 1, .optionRefs = valueCopies, .kind = kItemEdit,
       .kindRecord = &valueCopiesEdit},
      {.controlId = IDC_TEST_TYPED_EDIT, .optionRefCount = 1, .optionRefs = valueHour, .kind = kItemEdit,
       .kindRecord = &valueHourEdit},
      {.controlId = IDC_TEST_TEXT_EDIT, .optionRefCount = 1, .optionRefs = valueText, .kind = kItemEdit,
       .kindRecord = &valueTextEdit},
  };

  // ---- The page with the debug button (group 12) ----
  DialogEntry debugDialog[1]{{IDD_TEST_DEBUG, DebugDialogProc, 26}};
  ButtonAction openDebug{.type = kActionDialog, .entries = debugDialog, .entryCount = 1};
  ItemRecord debugPage[1]{{.controlId = 1653, .kind = kItemPushButton, .kindRecord = &openDebug, .rule = &stays}};

  // ---- Buttons of every dialog ----
  ButtonAction ok{.type = kActionOk};
  ButtonAction cancel{.type = kActionCancel};
  ButtonAction restore{.type = kActionRestoreDefaults};
  ButtonAction help{.type = kActionHelp};
  ItemRecord common[5]{
      {.controlId = 1092, .kind = kItemPushButton, .kindRecord = &ok, .rule = &stays},
      {.controlId = 1091, .kind = kItemPushButton, .kindRecord = &cancel, .rule = &stays},
      {.controlId = IDCANCEL, .kind = kItemPushButton, .kindRecord = &cancel, .rule = &stays},
      {.controlId = 1090, .kind = kItemPushButton, .kindRecord = &restore},
      {.controlId = 1341, .kind = kItemPushButton, .kindRecord = &help, .rule = &stays},
  };

  PageGroup groups[kPageGroupCount]{};
  HelpPair pageHelp[3]{{IDC_TEST_COMBO, 40001}, {IDC_TEST_CHECK, 40003}, {0, 0}};
  HelpPair* helpLists[kPageGroupCount]{};
  const LONG locked[2]{IDC_TEST_LOCKED, -1};
  const LONG* readOnly[kPageGroupCount]{};
  PropertyPageEntry pages[7]{
      {IDD_TEST_PAGE, PropertyPageProcFor<kTestPageGroup>, kTestPageGroup, kNoString, kDocumentSheet},
      {IDD_TEST_DEVICE, PropertyPageProcFor<kTestDeviceGroup>, kTestDeviceGroup, kNoString, kDeviceSheet},
      {IDD_TEST_OUTPUT, PropertyPageProcFor<kTestOutputGroup>, kTestOutputGroup, kNoString, kDocumentSheet},
      {IDD_TEST_VALUES, PropertyPageProcFor<kTestValuesGroup>, kTestValuesGroup, kNoString, kDocumentSheet},
      {IDD_TEST_DEBUG_PAGE, DebugPageProc, kTestDebugPageGroup, kNoString, kDocumentSheet},
      {IDD_TEST_PAGE, PropertyPageProcFor<kTestPageGroup>, kTestPageGroup, kNoString, kDeviceSheet},
      {IDD_TEST_PAGE, PropertyPageProcFor<8>, 8, kNoString, kDocumentSheet},
  };
  SubDialogEntry dialogs[5]{moreDialog[0], innerDialog[0], deepDialog[0],
                            {IDD_TEST_SECURE, SubDialogProcFor<kTestSecureGroup>, kTestSecureGroup},
                            {IDD_TEST_DELAYED, SubDialogProcFor<kTestDelayedGroup>, kTestDelayedGroup}};
  PageTables view{};

  TestTables();
};

class FrameworkTest : public SamplePrinterTest {
 protected:
  FrameworkTest();
  ~FrameworkTest() override;
  void SetUp() override;
  void TearDown() override;

  // A sheet of the test pages of these groups, run by the steps (the sheet's OK or Cancel is
  // the last step); answers PropertySheetW's answer.
  INT_PTR RunSheet(const std::vector<LONG>& groups, std::vector<Step> steps);
  // A modal dialog of the test tables run as a button of a page would run it.
  INT_PTR RunDialog(LONG templateId, std::vector<Step> steps);

  LONG Get(core::SettingId id);
  void Set(core::SettingId id, LONG value);
  std::u16string GetText(core::SettingId id);
  void SetText(core::SettingId id, const std::u16string& text);
  ItemRecord* Item(LONG group, LONG controlId);
  // A text value of this machine's driver configuration (the driver key of the sample model).
  void SetDriverKeyText(const std::u16string& name, const std::u16string& value);

  UiSession* session = nullptr;
  HMODULE module = nullptr;  // the test program: templates and the resource module's texts
  std::unique_ptr<TestTables> tables;
  std::vector<LPARAM> results;  // what the pages handed the sheet host (CPSFUNC_SET_RESULT)
};

}  // namespace lumo::ui::testing
