// Items of the document sheet's pages: setup, colour, finishing, stamp, fonts, job monitor,
// saved settings and version (the version page is on the device sheet too).
#include <iterator>

#include "page_table_records.h"

namespace lumo::ui::tables {

namespace {

namespace setup {
// The zoom controls share two settings: 262 is behind the check box and the range and unit texts,
// while the typed number is 332. An item below points at each of these arrays and states its
// length by hand in optionRefCount. When an array grows or shrinks, change the count in each item
// that uses it, since a count above the real length would let a reader run past the end.
OptionRef refs1184[] = {{.settingId = 262}};
OptionRef refs1010[] = {{.settingId = 332}};
OptionRef refs1177[] = {{.settingId = 262}};
OptionRef refs1185[] = {{.settingId = 262}};
// The copies edit box and its spin both point at this one array, so typing and stepping work on
// the same setting 12. Changing the id here moves both controls together.
OptionRef refs1011[] = {{.settingId = 12}};
// The two paper lists are separate settings, 8 for IDC_PAPER_SIZE and 261 for IDC_OUTPUT_SIZE.
// Both combo boxes use ChoiceListLayout, but each names its own handler, so a change to one list's
// behaviour does not carry over to the other.
OptionRef refs1006[] = {{.settingId = 8}};
OptionRef refs1008[] = {{.settingId = 261}};
// Settings 263, 7, 16 and 267 belong to the four combo boxes that carry the kMarkRedraw rule, and
// all four ids appear again in refsBound. A new setting that should act like them needs the same
// rule on its item, and its id should be considered for refsBound as well.
OptionRef refs1007[] = {{.settingId = 263}};
OptionRef refs1495[] = {{.settingId = 259}};
OptionRef refs1009[] = {{.settingId = 7}};
OptionRef refs1012[] = {{.settingId = 16}};
OptionRef refs1013[] = {{.settingId = 265}};
OptionRef refs1015[] = {{.settingId = 266}};
OptionRef refs1016[] = {{.settingId = 264}};
OptionRef refs1017[] = {{.settingId = 267}};
// These nine refs hang on an item whose control id is kNoControl, which ties settings to the page
// without a control of their own. Some also have a combo box here, such as 263 and 7; 334 has its
// check box on the finishing page, and 260 and 335 have no other ref in these tables. The item
// states optionRefCount = 9 by hand, so an added tenth ref stays unread until that number becomes
// 10.
OptionRef refsBound[] = {{.settingId = 334}, {.settingId = 263}, {.settingId = 7},
                         {.settingId = 16},  {.settingId = 267}, {.settingId = 260},
                         {.settingId = 275}, {.settingId = 335}, {.settingId = 273}};
// Colour mode can be changed on two pages: the color namespace has its own refs1079 with the same
// setting 275. The namespaces keep the equal names apart, and because both arrays have the same
// type, the compiler will not notice an item that takes the one from the wrong page.
OptionRef refs1079[] = {{.settingId = 275}};
// Setting 413 does more than fill the print type list: its values 2, 3 and 4 decide which of three
// buttons further down is shown. Renumbering its choices therefore means changing the when413Is
// rules too.
OptionRef refs12001[] = {{.settingId = 413}};
// Three characters with no sign or decimal flag let the box take whole numbers of up to three
// digits, 999 at most. That bounds what can be typed and is separate from whatever range the
// setting itself has.
EditLayout edit1010{.flags = kEditNumeric, .maxChars = 3};
EditLayout edit1011{.flags = kEditNumeric, .maxChars = 3};
// The copies spin sets no flags, which matches its plain numeric edit box. A spin whose edit box
// scales the value has to carry the same scaling flag, as spin16131 does.
SpinLayout spin1029{};
// A dialog action points entries at a single dialog description, so entryCount is 1 although no
// array is involved. The About item also names DialogChoiceButtonHandler, whereas the other dialog
// buttons of this page rely on their record alone.
ButtonAction action1000{.type = kActionDialog, .entries = &kAboutDialog, .entryCount = 1};
ButtonAction action1003{.type = kActionDialog, .entries = &kPrintPositionDialog, .entryCount = 1};
ButtonAction action1004{.type = kActionDialog, .entries = &kLayoutDialog, .entryCount = 1};
// Besides opening a dialog, this record names setting 273 with checkFlag set. The same setting is
// behind the slip sheet check box on the finishing page and is listed in refsBound, so three
// places depend on the id.
ButtonAction action1001{
    .type = kActionDialog, .entries = &kSlipSheetsDialog, .entryCount = 1, .checkFlag = 1, .settingId = 273};
// The layout starts with default values, and the picture comes from the item's
// PaintedBitmapHandler. Each painted item in these tables has a layout object of its own, so
// nothing kept in one can affect another.
PaintedLayout painted1482{};
// A special action names no dialog, no setting and no template, and its item has no handler. The
// records for 12002, 12003, 12004 and 12155 have identical contents, so the type alone cannot tell
// which button was pressed; the control id is what differs between their items.
ButtonAction action12002{.type = kActionSpecial};
// The condition names just a setting and a value, with kNoControl in place of a control id. With
// 413 equal to 2, this rule's button is the one to show, and the rules for 3 and 4 do not match.
// Since the three values differ, at most one of the buttons matches at a time, and for a value
// such as 0 or 1 none does.
const VisibilityRule when413Is2{.controlId = kNoControl, .settingId = 413, .value = 2};
// The callback couples the function ShowIfPrintType with the condition it is to test, passed as a
// pointer. It is registered for entry and refresh, not just once, because 413 can change while the
// page is open and the button has to follow.
const PreCallback show413Is2Callback{kOnEntryAndRefresh, kNotifySetActive, ShowIfPrintType, &when413Is2};
// The chain runs from item to rule to callback to condition, by address at each step. The objects
// are therefore declared in the reverse order, condition first, and live at namespace scope so
// that the pointers stay valid for the whole run.
const ItemRule show413Is2{.preCallback = &show413Is2Callback};
ButtonAction action12003{.type = kActionSpecial};
// Only the value differs from the chain above. When copying such a trio for another print type,
// change both the value and the address passed to the callback; a leftover &when413Is2 would
// compile and show two buttons for the same choice.
const VisibilityRule when413Is3{.controlId = kNoControl, .settingId = 413, .value = 3};
const PreCallback show413Is3Callback{kOnEntryAndRefresh, kNotifySetActive, ShowIfPrintType, &when413Is3};
const ItemRule show413Is3{.preCallback = &show413Is3Callback};
ButtonAction action12004{.type = kActionSpecial};
const VisibilityRule when413Is4{.controlId = kNoControl, .settingId = 413, .value = 4};
const PreCallback show413Is4Callback{kOnEntryAndRefresh, kNotifySetActive, ShowIfPrintType, &when413Is4};
const ItemRule show413Is4{.preCallback = &show413Is4Callback};
// Setting 432 has no OptionRef in these tables, so this record is where the page names it.
// Removing the checkFlag and settingId pair would cut that link, although the button could still
// open its dialog.
ButtonAction action12428{
    .type = kActionDialog, .entries = &kExtendedAreaDialog, .entryCount = 1, .checkFlag = 1, .settingId = 432};
// Unlike the other three special buttons, the item for this one has no rule, so its visibility
// does not depend on setting 413.
ButtonAction action12155{.type = kActionSpecial};
ButtonAction action1653{.type = kActionDialog, .entries = &kDebugDialog, .entryCount = 1};
}  // namespace setup

namespace color {
// This is the colour page's own ref to setting 275, which the setup page shows as well. Both items
// use the same list layout, label and accelerator ids, so a change to one of them usually has to
// be made in the other.
OptionRef refs1079[] = {{.settingId = 275}};
OptionRef refs1842[] = {{.settingId = 516}};
OptionRef refs1961[] = {{.settingId = 322}};
OptionRef refs1080[] = {{.settingId = 276}};
// Setting 333 is the mode chosen in the combo box, and it comes back as the first ref of refs1086.
// The status box can therefore depend on the mode together with the values it reports.
OptionRef refs1093[] = {{.settingId = 333}};
// Three settings feed one list box, so its item states optionRefCount = 3. The flag
// kRefNoConstraintPass stands on the first ref alone; 23 and 277 take part like ordinary refs.
// Keep the flag with its id if the entries are ever reordered.
OptionRef refs1224[] = {{.settingId = 0x800B, .flags = kRefNoConstraintPass}, {.settingId = 23}, {.settingId = 277}};
// The last two settings are the same as in refs1224, but the first is 333 here, without a flag.
// The two arrays look interchangeable and are not, so edit them separately.
OptionRef refs1086[] = {{.settingId = 333}, {.settingId = 23}, {.settingId = 277}};
// One box of up to three digits stands for three settings, which a plain edit bound to a single
// value could not express. The item therefore names ColorAdjustEditHandler in addition to this
// layout.
EditLayout edit1086{.flags = kEditNumeric, .maxChars = 3};
// The four nested-sheet buttons share one page array and one count, and differ just in
// startTemplate, the page to begin with. A page added to NestedSheetPages thus reaches all four at
// once, while kNestedPageCount has to agree with the array.
ButtonAction action1087{.type = kActionNestedSheet,
                        .entries = NestedSheetPages,
                        .entryCount = kNestedPageCount,
                        .startTemplate = IDD_NESTED_ADJUSTMENT};
ButtonAction action1091{.type = kActionNestedSheet,
                        .entries = NestedSheetPages,
                        .entryCount = kNestedPageCount,
                        .startTemplate = IDD_NESTED_BALANCE};
ButtonAction action1088{.type = kActionNestedSheet,
                        .entries = NestedSheetPages,
                        .entryCount = kNestedPageCount,
                        .startTemplate = IDD_NESTED_MATCHING};
// The start template should belong to one of the pages in NestedSheetPages, because the record
// passes the whole set and uses the template to single one out. Removing a page from that set
// means checking these four records.
ButtonAction action1089{.type = kActionNestedSheet,
                        .entries = NestedSheetPages,
                        .entryCount = kNestedPageCount,
                        .startTemplate = IDD_NESTED_QUALITY};
}  // namespace color

namespace finishing {
// Collation has its check box on this page, but the setup page lists 334 in refsBound too. A
// change to the id has to be made in both places.
OptionRef refs1031[] = {{.settingId = 334}};
// The job offset list and the output hint further down both refer to setting 406. This ref has no
// flag, so the list is the one that takes part in the constraint pass for that setting.
OptionRef refs12012[] = {{.settingId = 406}};
OptionRef refs12014[] = {{.settingId = 407}};
OptionRef refs12018[] = {{.settingId = 414}};
OptionRef refs12022[] = {{.settingId = 426}};
OptionRef refs12037[] = {{.settingId = 408}};
OptionRef refs12028[] = {{.settingId = 409}};
// Setting 273 is switched here by a check box and on the setup page through the slip sheets
// button, action1001. Both reach the same stored value, so neither page owns it.
OptionRef refs1211[] = {{.settingId = 273}};
OptionRef refs12030[] = {{.settingId = 274}};
OptionRef refs12032[] = {{.settingId = 396}};
OptionRef refs12020[] = {{.settingId = 415}};
// The hint reads the same setting 406 as the job offset list, with kRefNoConstraintPass set so
// that the setting is not handled a second time on behalf of a box that merely reports on it. Its
// text comes through OutputHintHandler.
OptionRef refs12034[] = {{.settingId = 406, .flags = kRefNoConstraintPass}};
ButtonAction action1002{.type = kActionDialog, .entries = &kBindingDialog, .entryCount = 1};
// The banner text holds up to 32 characters of free text, since kEditText is set and kEditNumeric
// is not. The hint's layout below allows 128 characters.
EditLayout edit12020{.flags = kEditText, .maxChars = 32};
// The banner text is shown while setting 414 has the value 0, so 0 is a real choice here and not a
// sign of a missing value. Unlike the print type rules, this one also names the control
// IDC_BANNER_SHEET, the combo box on the same page that edits 414.
const VisibilityRule when414Is0{.controlId = IDC_BANNER_SHEET, .settingId = 414, .value = 0};
// The wiring is the same as for the print type buttons, but with ShowIfBannerSheet as the
// function. Function and condition belong together: a rule that names a control should not be
// handed to ShowIfPrintType without checking how that function reads it.
const PreCallback show414Is0Callback{kOnEntryAndRefresh, kNotifySetActive, ShowIfBannerSheet, &when414Is0};
const ItemRule show414Is0{.preCallback = &show414Is0Callback};
EditLayout edit12034{.flags = kEditText, .maxChars = 128};
}  // namespace finishing

namespace stamp {
// The status text and the centered check box both refer to setting 371. They have separate arrays
// and handlers, so the same value is shown in one place and changed in the other.
OptionRef refs16137[] = {{.settingId = 371}};
// Most fields of this page come as an input control plus a label, and the label is an item with
// its own ref to the same setting, as with 358 here. That gives the label a link to the setting's
// state, so a new field needs a ref for its label as well.
OptionRef refs16106[] = {{.settingId = 358}};
OptionRef refs16105[] = {{.settingId = 358}};
OptionRef refs16103[] = {{.settingId = 366}};
OptionRef refs16125[] = {{.settingId = 359}};
OptionRef refs16144[] = {{.settingId = 367}};
// The three frame buttons are one choice, so their arrays all hold setting 355. The same id is
// repeated in the group record buttons16155_16156_16157, and the four places must agree.
OptionRef refs16155[] = {{.settingId = 355}};
OptionRef refs16156[] = {{.settingId = 355}};
OptionRef refs16157[] = {{.settingId = 355}};
OptionRef refs16128[] = {{.settingId = 360}};
OptionRef refs16127[] = {{.settingId = 360}};
// The size edit box and its spin share this array, while the label has its own. Setting 361 is
// kept in tenths, so anything that reads it through this ref sees 480 where the box shows 48.
OptionRef refs16130[] = {{.settingId = 361}};
OptionRef refs16129[] = {{.settingId = 361}};
OptionRef refs16133[] = {{.settingId = 362}};
OptionRef refs16132[] = {{.settingId = 362}};
OptionRef refs16108[] = {{.settingId = 400}};
OptionRef refs16107[] = {{.settingId = 400}};
OptionRef refs16117[] = {{.settingId = 371}};
OptionRef refs16158[] = {{.settingId = 404}};
// The horizontal position uses setting 364 for four items: the edit box and the spin share this
// array, and the label and the unit text have one each. The vertical position repeats the pattern
// with 365.
OptionRef refs16119[] = {{.settingId = 364}};
OptionRef refs16118[] = {{.settingId = 364}};
OptionRef refs16134[] = {{.settingId = 364}};
OptionRef refs16122[] = {{.settingId = 365}};
OptionRef refs16121[] = {{.settingId = 365}};
OptionRef refs16135[] = {{.settingId = 365}};
// Setting 363, the angle, is behind eight items: edit box, spin, scroll bar, label and four scale
// marks. The edit box and the spin share this array, so these seven arrays must all change
// together if the id does.
OptionRef refs16112[] = {{.settingId = 363}};
OptionRef refs16111[] = {{.settingId = 363}};
OptionRef refs16139[] = {{.settingId = 363}};
OptionRef refs16140[] = {{.settingId = 363}};
OptionRef refs16141[] = {{.settingId = 363}};
OptionRef refs16142[] = {{.settingId = 363}};
OptionRef refs16143[] = {{.settingId = 363}};
EditLayout edit16106{.flags = kEditText, .maxChars = 64};
// The ids are listed in the same order as the three items in StampItems. The array has to outlive
// the page because the group record keeps a pointer to it, which is why it is a named object at
// namespace scope.
const LONG buttons16155_16156_16157Ids[] = {IDC_STAMP_FRAME_NONE, IDC_STAMP_FRAME_BOX, IDC_STAMP_FRAME_CIRCLE};
// All three items point at this one record, which is how each button knows the others of its
// group. The count is written by hand, so a fourth frame needs a new id in the array, a count of 4
// and an item of its own.
ButtonPairLayout buttons16155_16156_16157{.count = 3, .controlIds = buttons16155_16156_16157Ids, .settingId = 355};
// The size is shown and typed in whole points; setting 361 holds tenths.
EditLayout edit16130{.flags = kEditNumeric | kEditTimesTen, .maxChars = 3};
// The spin carries the same kEditTimesTen flag as the edit box because both work on setting 361.
// Without it one step would be counted in tenths while the box counts whole points, so the two
// would disagree by a factor of ten.
SpinLayout spin16131{.flags = kEditTimesTen};
// The position may be negative and has one decimal. Six characters, with sign and point included,
// leave room for a value such as -123.4. The vertical box uses the same format, and the two should
// stay alike.
EditLayout edit16119{.flags = kEditNumeric | kEditFixedPoint | kEditSigned, .decimals = 1, .maxChars = 6};
SpinLayout spin16120{};
EditLayout edit16122{.flags = kEditNumeric | kEditFixedPoint | kEditSigned, .decimals = 1, .maxChars = 6};
SpinLayout spin16123{};
// The angle is a signed whole number with no decimals. The sign takes up one of the three
// characters, so -90 just fits. The scroll bar offers a second way to set the same value without
// typing.
EditLayout edit16112{.flags = kEditNumeric | kEditSigned, .maxChars = 3};
SpinLayout spin16113{};
// The button has both this action type and a handler, RestoreStampPresetsItemHandler. Restoring
// therefore involves code specific to stamps as well as the general defaults action, so look at
// both before changing what the button resets.
ButtonAction action1090{.type = kActionRestoreDefaults};
}  // namespace stamp

namespace fonts {
// Setting 337 is independent of the download or substitute choice below, which is why it is a
// check box and not a third button in that group.
OptionRef refs1038[] = {{.settingId = 337}};
OptionRef refs1036[] = {{.settingId = 329}};
OptionRef refs1037[] = {{.settingId = 329}};
// Two buttons stand for the one setting 329, so each item lists it and the group record names it
// once more. As with the stamp frames, the ids follow the order of the items.
const LONG buttons1036_1037Ids[] = {IDC_TRUETYPE_DOWNLOAD, IDC_TRUETYPE_SUBSTITUTE};
// Both font items point here. The count of 2 must equal the length of the id array, because the
// record holds a bare pointer that says nothing about its length.
ButtonPairLayout buttons1036_1037{.count = 2, .controlIds = buttons1036_1037Ids, .settingId = 329};
}  // namespace fonts

namespace job_monitor {
// The check box is the page's one link to a setting, 331. The logo beside it is only painted and
// has no ref.
OptionRef refs1271[] = {{.settingId = 331}};
PaintedLayout painted1281{};
}  // namespace job_monitor

namespace saved_settings {
// Adding and editing a saved setting go through dialogs, so those buttons need just an action
// record. Deleting and applying have no record at all and are done by the handlers named in their
// items.
ButtonAction action1401{.type = kActionDialog, .entries = &kSaveSettingsDialog, .entryCount = 1};
ButtonAction action1402{.type = kActionDialog, .entries = &kEditSettingsDialog, .entryCount = 1};
// The comment box gives no maxChars, unlike the other edit layouts in these tables, and its item
// has no OptionRef. Its text is therefore not tied to a setting id the way the fields on other
// pages are.
EditLayout edit1406{.flags = kEditText};
}  // namespace saved_settings

namespace version {
// This painted item is drawn by PictureItemHandler, not by PaintedBitmapHandler as the two logos
// are. The kind and the layout type are the same, so the handler alone makes the difference.
PaintedLayout painted1217{};
// For this action type entryCount carries a string resource id, not a number of entries, and
// entries is left unset. Code that handles actions has to look at the type first; treating the id
// as a count would walk through entries that do not exist.
ButtonAction action1840{.type = kActionOpenString, .entryCount = IDS_SUPPORT_ADDRESS};
}  // namespace version

}  // namespace

// Group 0, template IDD_PAGE_SETUP.
ItemRecord SetupItems[] = {
    {.controlId = IDC_ZOOM_CHECK,
     .optionRefCount = 1,
     .optionRefs = setup::refs1184,
     .kind = kItemCheckBox,
     .labelControlId = IDC_ZOOM_CHECK,
     .accelStringId = IDS_ACCEL_ZOOM},
    {.controlId = IDC_ZOOM_EDIT,
     .optionRefCount = 1,
     .optionRefs = setup::refs1010,
     .kind = kItemEdit,
     .handler = ZoomEditHandler,
     .kindRecord = &setup::edit1010},
    {.controlId = IDC_ZOOM_RANGE,
     .optionRefCount = 1,
     .optionRefs = setup::refs1177,
     .kind = kItemValueDisplay,
     .handler = ZoomRangeHandler},
    {.controlId = IDC_ZOOM_UNIT, .optionRefCount = 1, .optionRefs = setup::refs1185, .kind = kItemValueDisplay},
    {.controlId = IDC_COPIES_EDIT,
     .optionRefCount = 1,
     .optionRefs = setup::refs1011,
     .kind = kItemEdit,
     .kindRecord = &setup::edit1011,
     .labelControlId = IDC_COPIES_LABEL},
    {.controlId = IDC_COPIES_SPIN,
     .optionRefCount = 1,
     .optionRefs = setup::refs1011,
     .kind = kItemSpin,
     .kindRecord = &setup::spin1029},
    {.controlId = IDC_PAPER_SIZE,
     .optionRefCount = 1,
     .optionRefs = setup::refs1006,
     .kind = kItemComboBox,
     .handler = PaperListHandler,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_PAPER_SIZE_LABEL,
     .accelStringId = IDS_ACCEL_PAPER_SIZE},
    {.controlId = IDC_OUTPUT_SIZE,
     .optionRefCount = 1,
     .optionRefs = setup::refs1008,
     .kind = kItemComboBox,
     .handler = OutputPaperListHandler,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_OUTPUT_SIZE_LABEL,
     .accelStringId = IDS_ACCEL_OUTPUT_SIZE},
    {.controlId = IDC_PAGES_PER_SHEET,
     .optionRefCount = 1,
     .optionRefs = setup::refs1007,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_PAGES_PER_SHEET_LABEL,
     .accelStringId = IDS_ACCEL_PAGES_PER_SHEET,
     .rule = &kMarkRedraw},
    {.controlId = IDC_ROTATE_180, .optionRefCount = 1, .optionRefs = setup::refs1495, .kind = kItemCheckBox},
    {.controlId = IDC_ORIENTATION,
     .optionRefCount = 1,
     .optionRefs = setup::refs1009,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_ORIENTATION_LABEL,
     .accelStringId = IDS_ACCEL_ORIENTATION,
     .rule = &kMarkRedraw},
    {.controlId = IDC_DUPLEX,
     .optionRefCount = 1,
     .optionRefs = setup::refs1012,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_DUPLEX_LABEL,
     .accelStringId = IDS_ACCEL_DUPLEX,
     .rule = &kMarkRedraw},
    {.controlId = IDC_OUTPUT_TRAY,
     .optionRefCount = 1,
     .optionRefs = setup::refs1013,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_OUTPUT_TRAY_LABEL,
     .accelStringId = IDS_ACCEL_OUTPUT_TRAY},
    {.controlId = IDC_OUTPUT_OPTION,
     .optionRefCount = 1,
     .optionRefs = setup::refs1015,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_OUTPUT_OPTION_LABEL,
     .accelStringId = IDS_ACCEL_OUTPUT_OPTION},
    {.controlId = IDC_PAPER_SOURCE,
     .optionRefCount = 1,
     .optionRefs = setup::refs1016,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_PAPER_SOURCE_LABEL,
     .accelStringId = IDS_ACCEL_PAPER_SOURCE},
    {.controlId = IDC_PAPER_TYPE,
     .optionRefCount = 1,
     .optionRefs = setup::refs1017,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_PAPER_TYPE_LABEL,
     .accelStringId = IDS_ACCEL_PAPER_TYPE,
     .rule = &kMarkRedraw},
    {.controlId = IDC_ABOUT_BUTTON,
     .kind = kItemPushButton,
     .handler = DialogChoiceButtonHandler,
     .kindRecord = &setup::action1000,
     .rule = &kStayEnabled},
    {.controlId = IDC_PRINT_POSITION_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &setup::action1003,
     .labelControlId = IDC_PRINT_POSITION_BUTTON,
     .rule = &kStayEnabled},
    {.controlId = IDC_LAYOUT_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &setup::action1004,
     .rule = &kPrintTypeEnable},
    {.controlId = IDC_SLIP_SHEETS_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &setup::action1001,
     .rule = &kStayEnabled},
    {.controlId = IDC_SETUP_LOGO,
     .kind = kItemPainted,
     .handler = PaintedBitmapHandler,
     .kindRecord = &setup::painted1482},
    {.controlId = IDC_PAGE_PICTURE, .kind = kItemOwnHandler, .handler = PictureItemHandler, .rule = &kStayEnabled},
    {.controlId = IDC_SHEET_PICTURE, .kind = kItemOwnHandler, .handler = PictureItemHandler, .rule = &kStayEnabled},
    {.controlId = kNoControl, .optionRefCount = 9, .optionRefs = setup::refsBound, .kind = kItemOwnHandler},
    {.controlId = IDC_COLOR_MODE,
     .optionRefCount = 1,
     .optionRefs = setup::refs1079,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_COLOR_MODE_LABEL,
     .accelStringId = IDS_ACCEL_COLOR_MODE},
    {.controlId = IDC_PRINT_TYPE,
     .optionRefCount = 1,
     .optionRefs = setup::refs12001,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_PRINT_TYPE_LABEL,
     .accelStringId = IDS_ACCEL_PRINT_TYPE},
    {.controlId = IDC_SECURE_PRINT_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &setup::action12002,
     .rule = &setup::show413Is2},
    {.controlId = IDC_SAMPLE_PRINT_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &setup::action12003,
     .rule = &setup::show413Is3},
    {.controlId = IDC_DELAYED_PRINT_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &setup::action12004,
     .rule = &setup::show413Is4},
    {.controlId = IDC_EXTENDED_AREA_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &setup::action12428,
     .rule = &kStayEnabled},
    {.controlId = IDC_WEB_PAGE_BUTTON, .kind = kItemPushButton, .kindRecord = &setup::action12155},
    {.controlId = IDC_DEBUG_BUTTON, .kind = kItemPushButton, .kindRecord = &setup::action1653, .rule = &kStayEnabled},
};
// The 32 records must match the count constant, or the build stops. An item added or removed
// without updating the constant is thus caught at once. The check compares lengths only, so a
// wrong control id, a wrong optionRefCount or two swapped records still compile.
static_assert(std::size(SetupItems) == kSetupItemsCount);

// Group 1, template IDD_PAGE_COLOR.
ItemRecord ColorItems[] = {
    {.controlId = IDC_COLOR_MODE,
     .optionRefCount = 1,
     .optionRefs = color::refs1079,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_COLOR_MODE_LABEL,
     .accelStringId = IDS_ACCEL_COLOR_MODE},
    {.controlId = IDC_COLOR_OPTION_CHECK, .optionRefCount = 1, .optionRefs = color::refs1842, .kind = kItemCheckBox},
    {.controlId = IDC_IMAGE_CORRECTION,
     .optionRefCount = 1,
     .optionRefs = color::refs1961,
     .kind = kItemListBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_IMAGE_CORRECTION_LABEL,
     .accelStringId = IDS_ACCEL_IMAGE_CORRECTION},
    {.controlId = IDC_RESOLUTION_MODE,
     .optionRefCount = 1,
     .optionRefs = color::refs1080,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_RESOLUTION_MODE_LABEL,
     .accelStringId = IDS_ACCEL_RESOLUTION_MODE},
    {.controlId = IDC_CORRECTION_MODE,
     .optionRefCount = 1,
     .optionRefs = color::refs1093,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_CORRECTION_MODE_LABEL,
     .accelStringId = IDS_ACCEL_CORRECTION_MODE,
     .rule = &kColorPresetRef},
    {.controlId = IDC_CORRECTION_DETAIL,
     .optionRefCount = 3,
     .optionRefs = color::refs1224,
     .kind = kItemListBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_CORRECTION_DETAIL_LABEL,
     .accelStringId = IDS_ACCEL_CORRECTION_DETAIL,
     .rule = &kColorPresetRef},
    {.controlId = IDC_CORRECTION_STATUS,
     .optionRefCount = 3,
     .optionRefs = color::refs1086,
     .kind = kItemEdit,
     .handler = ColorAdjustEditHandler,
     .kindRecord = &color::edit1086,
     .rule = &kPrintTypeEnable},
    {.controlId = IDC_ADJUSTMENT_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &color::action1087,
     .rule = &kStayEnabled},
    {.controlId = IDC_BALANCE_BUTTON, .kind = kItemPushButton, .kindRecord = &color::action1091, .rule = &kStayEnabled},
    {.controlId = IDC_MATCHING_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &color::action1088,
     .rule = &kStayEnabled},
    {.controlId = IDC_QUALITY_BUTTON, .kind = kItemPushButton, .kindRecord = &color::action1089, .rule = &kStayEnabled},
    {.controlId = IDC_COLOR_PICTURE, .kind = kItemOwnHandler, .handler = PictureItemHandler},
    {.controlId = IDC_CORRECTION_PICTURE, .kind = kItemOwnHandler, .handler = PictureItemHandler},
};
// The table holds 13 records. The two pictures at its end have no rule, whereas the pictures on
// the setup and finishing pages carry kStayEnabled, so copying a picture record from one page to
// another changes how it is treated.
static_assert(std::size(ColorItems) == kColorItemsCount);

// Group 2, template IDD_PAGE_FINISHING.
ItemRecord FinishingItems[] = {
    {.controlId = IDC_COLLATE, .optionRefCount = 1, .optionRefs = finishing::refs1031, .kind = kItemCheckBox},
    {.controlId = IDC_BINDING_BUTTON,
     .kind = kItemPushButton,
     .kindRecord = &finishing::action1002,
     .rule = &kStayEnabled},
    {.controlId = IDC_JOB_OFFSET,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12012,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_JOB_OFFSET_LABEL,
     .accelStringId = IDS_ACCEL_JOB_OFFSET},
    {.controlId = IDC_STAPLE,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12014,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_STAPLE_LABEL,
     .accelStringId = IDS_ACCEL_STAPLE},
    {.controlId = IDC_BANNER_SHEET,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12018,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_BANNER_SHEET_LABEL,
     .accelStringId = IDS_ACCEL_BANNER_SHEET},
    {.controlId = IDC_PUNCH,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12022,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_PUNCH_LABEL,
     .accelStringId = IDS_ACCEL_PUNCH},
    {.controlId = IDC_FRONT_COVER,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12037,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_FRONT_COVER_LABEL,
     .accelStringId = IDS_ACCEL_FRONT_COVER},
    {.controlId = IDC_FRONT_COVER_TRAY,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12028,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_FRONT_COVER_TRAY_LABEL,
     .accelStringId = IDS_ACCEL_FRONT_COVER_TRAY},
    {.controlId = IDC_SLIP_SHEET_CHECK, .optionRefCount = 1, .optionRefs = finishing::refs1211, .kind = kItemCheckBox},
    {.controlId = IDC_SLIP_SHEET_TRAY,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12030,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_SLIP_SHEET_TRAY_LABEL,
     .accelStringId = IDS_ACCEL_SLIP_SHEET_TRAY},
    {.controlId = IDC_SLIP_SHEET_KIND,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12032,
     .kind = kItemComboBox,
     .kindRecord = &ChoiceListLayout,
     .labelControlId = IDC_SLIP_SHEET_KIND_LABEL,
     .accelStringId = IDS_ACCEL_SLIP_SHEET_KIND},
    {.controlId = IDC_SHEET_PICTURE, .kind = kItemOwnHandler, .handler = PictureItemHandler, .rule = &kStayEnabled},
    {.controlId = IDC_BANNER_TEXT,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12020,
     .kind = kItemEdit,
     .kindRecord = &finishing::edit12020,
     .labelControlId = IDC_BANNER_TEXT_LABEL,
     .rule = &finishing::show414Is0},
    {.controlId = IDC_OUTPUT_HINT,
     .optionRefCount = 1,
     .optionRefs = finishing::refs12034,
     .kind = kItemEdit,
     .handler = OutputHintHandler,
     .kindRecord = &finishing::edit12034,
     .rule = &kPrintTypeEnable},
    {.controlId = IDC_PAGE_PICTURE, .kind = kItemOwnHandler, .handler = PictureItemHandler, .rule = &kStayEnabled},
};
// The 15 records include the banner text, whose rule depends on the banner sheet list in the same
// table. Dropping that list would leave the rule pointing at a control that is no longer on the
// page.
static_assert(std::size(FinishingItems) == kFinishingItemsCount);

// Group 3, template IDD_PAGE_STAMP.
ItemRecord StampItems[] = {
    {.controlId = IDC_STAMP_PREVIEW, .kind = kItemPushButton, .handler = StampPreviewItemHandler},
    {.controlId = IDC_STAMP_STATUS,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16137,
     .kind = kItemValueDisplay,
     .handler = StampStatusItemHandler},
    {.controlId = IDC_STAMP_TEXT,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16106,
     .kind = kItemEdit,
     .handler = StampTextItemHandler,
     .kindRecord = &stamp::edit16106},
    {.controlId = IDC_STAMP_TEXT_LABEL, .optionRefCount = 1, .optionRefs = stamp::refs16105, .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_LIST,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16103,
     .kind = kItemListBox,
     .handler = StampListItemHandler,
     .kindRecord = &ChoiceListLayout},
    {.controlId = IDC_STAMP_ADD, .kind = kItemPushButton, .handler = AddStampItemHandler},
    {.controlId = IDC_STAMP_DELETE, .kind = kItemPushButton, .handler = DeleteStampItemHandler},
    {.controlId = IDC_STAMP_FIRST_PAGE, .optionRefCount = 1, .optionRefs = stamp::refs16125, .kind = kItemCheckBox},
    {.controlId = IDC_STAMP_SEE_THROUGH, .optionRefCount = 1, .optionRefs = stamp::refs16144, .kind = kItemCheckBox},
    {.controlId = IDC_STAMP_FRAME_NONE,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16155,
     .kind = kItemButtonPair,
     .kindRecord = &stamp::buttons16155_16156_16157,
     .accelStringId = IDS_ACCEL_FRAME_NONE},
    {.controlId = IDC_STAMP_FRAME_BOX,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16156,
     .kind = kItemButtonPair,
     .kindRecord = &stamp::buttons16155_16156_16157,
     .accelStringId = IDS_ACCEL_FRAME_BOX},
    {.controlId = IDC_STAMP_FRAME_CIRCLE,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16157,
     .kind = kItemButtonPair,
     .kindRecord = &stamp::buttons16155_16156_16157,
     .accelStringId = IDS_ACCEL_FRAME_CIRCLE},
    {.controlId = IDC_STAMP_FACE,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16128,
     .kind = kItemComboBox,
     .handler = StampFaceItemHandler,
     .kindRecord = &ChoiceListLayout},
    {.controlId = IDC_STAMP_FACE_LABEL, .optionRefCount = 1, .optionRefs = stamp::refs16127, .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_SIZE,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16130,
     .kind = kItemEdit,
     .handler = StampSizeItemHandler,
     .kindRecord = &stamp::edit16130},
    {.controlId = IDC_STAMP_SIZE_SPIN,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16130,
     .kind = kItemSpin,
     .handler = StampSizeSpinItemHandler,
     .kindRecord = &stamp::spin16131},
    {.controlId = IDC_STAMP_SIZE_LABEL, .optionRefCount = 1, .optionRefs = stamp::refs16129, .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_STYLE,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16133,
     .kind = kItemComboBox,
     .handler = StampStyleItemHandler,
     .kindRecord = &ChoiceListLayout},
    {.controlId = IDC_STAMP_STYLE_LABEL,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16132,
     .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_COLOR,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16108,
     .kind = kItemComboBox,
     .handler = StampColorItemHandler,
     .kindRecord = &ColorListLayout},
    {.controlId = IDC_STAMP_COLOR_LABEL,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16107,
     .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_CENTERED,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16117,
     .kind = kItemCheckBox,
     .handler = StampCenteredItemHandler},
    {.controlId = IDC_STAMP_FOUR_CORNERS, .optionRefCount = 1, .optionRefs = stamp::refs16158, .kind = kItemCheckBox},
    {.controlId = IDC_STAMP_X,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16119,
     .kind = kItemEdit,
     .handler = StampPositionItemHandler,
     .kindRecord = &stamp::edit16119},
    {.controlId = IDC_STAMP_X_SPIN,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16119,
     .kind = kItemSpin,
     .kindRecord = &stamp::spin16120},
    {.controlId = IDC_STAMP_X_LABEL, .optionRefCount = 1, .optionRefs = stamp::refs16118, .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_X_UNIT, .optionRefCount = 1, .optionRefs = stamp::refs16134, .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_Y,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16122,
     .kind = kItemEdit,
     .handler = StampPositionItemHandler,
     .kindRecord = &stamp::edit16122},
    {.controlId = IDC_STAMP_Y_SPIN,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16122,
     .kind = kItemSpin,
     .kindRecord = &stamp::spin16123},
    {.controlId = IDC_STAMP_Y_LABEL, .optionRefCount = 1, .optionRefs = stamp::refs16121, .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_Y_UNIT, .optionRefCount = 1, .optionRefs = stamp::refs16135, .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_ANGLE,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16112,
     .kind = kItemEdit,
     .handler = StampPositionItemHandler,
     .kindRecord = &stamp::edit16112},
    {.controlId = IDC_STAMP_ANGLE_SPIN,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16112,
     .kind = kItemSpin,
     .kindRecord = &stamp::spin16113},
    {.controlId = IDC_STAMP_ANGLE_BAR,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16111,
     .kind = kItemScrollBar,
     .kindRecord = &HorizontalBarLayout},
    {.controlId = IDC_STAMP_ANGLE_LABEL,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16139,
     .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_ANGLE_MARK_0,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16140,
     .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_ANGLE_MARK_1,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16141,
     .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_ANGLE_MARK_2,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16142,
     .kind = kItemValueDisplay},
    {.controlId = IDC_STAMP_ANGLE_MARK_3,
     .optionRefCount = 1,
     .optionRefs = stamp::refs16143,
     .kind = kItemValueDisplay},
    {.controlId = IDC_RESTORE_DEFAULTS,
     .kind = kItemPushButton,
     .handler = RestoreStampPresetsItemHandler,
     .kindRecord = &stamp::action1090},
};
// This is the longest table, with 40 records, largely because labels, units and scale marks are
// items too. The horizontal, vertical and angle edit boxes share StampPositionItemHandler, so a
// change there affects all three, while the size box and its spin have handlers of their own.
static_assert(std::size(StampItems) == kStampItemsCount);

// Group 4, template IDD_PAGE_FONTS.
ItemRecord FontItems[] = {
    {.controlId = IDC_TRUETYPE_AS_BITMAP, .optionRefCount = 1, .optionRefs = fonts::refs1038, .kind = kItemCheckBox},
    {.controlId = IDC_TRUETYPE_DOWNLOAD,
     .optionRefCount = 1,
     .optionRefs = fonts::refs1036,
     .kind = kItemButtonPair,
     .kindRecord = &fonts::buttons1036_1037},
    {.controlId = IDC_TRUETYPE_SUBSTITUTE,
     .optionRefCount = 1,
     .optionRefs = fonts::refs1037,
     .kind = kItemButtonPair,
     .kindRecord = &fonts::buttons1036_1037},
};
// Three records: the check box and both buttons of the group. The group's count of 2 is separate
// from this total and is not checked here.
static_assert(std::size(FontItems) == kFontItemsCount);

// Group 8, template IDD_PAGE_MONITOR.
ItemRecord JobMonitorItems[] = {
    {.controlId = IDC_JOB_MONITOR, .optionRefCount = 1, .optionRefs = job_monitor::refs1271, .kind = kItemCheckBox},
    {.controlId = IDC_JOB_MONITOR_LOGO,
     .kind = kItemPainted,
     .handler = PaintedBitmapHandler,
     .kindRecord = &job_monitor::painted1281},
};
// Two records, of which the logo needs no count or ref because it shows no setting.
static_assert(std::size(JobMonitorItems) == kJobMonitorItemsCount);

// Group 9, template IDD_PAGE_SAVED_SETTINGS.
ItemRecord SavedSettingItems[] = {
    {.controlId = IDC_SAVED_LIST,
     .kind = kItemListBox,
     .handler = UserSettingListItemHandler,
     .kindRecord = &RowsLayout},
    {.controlId = IDC_SAVED_ADD, .kind = kItemPushButton, .kindRecord = &saved_settings::action1401},
    {.controlId = IDC_SAVED_EDIT, .kind = kItemPushButton, .kindRecord = &saved_settings::action1402},
    {.controlId = IDC_SAVED_DELETE, .kind = kItemPushButton, .handler = DeleteUserSettingItemHandler},
    {.controlId = IDC_SAVED_APPLY, .kind = kItemPushButton, .handler = ApplyUserSettingItemHandler},
    {.controlId = IDC_SAVED_ENTRY_COMMENT, .kind = kItemEdit, .kindRecord = &saved_settings::edit1406},
};
// None of these six items has an OptionRef: the page works on the saved entries themselves,
// through UserSettingListItemHandler and the buttons, and not on single settings.
static_assert(std::size(SavedSettingItems) == kSavedSettingItemsCount);

// Group 25, template IDD_PAGE_VERSION.
ItemRecord VersionItems[] = {
    {.controlId = IDC_VERSION_TEXT, .kind = kItemValueDisplay, .handler = VersionTextHandler, .rule = &kStayEnabled},
    {.controlId = IDC_COPYRIGHT_TEXT, .kind = kItemValueDisplay, .rule = &kDriverNoticeStayEnabled},
    {.controlId = IDC_DRIVER_PICTURE,
     .kind = kItemPainted,
     .handler = PictureItemHandler,
     .kindRecord = &version::painted1217,
     .rule = &kStayEnabled},
    {.controlId = IDC_SUPPORT_LINK, .kind = kItemPushButton, .kindRecord = &version::action1840, .rule = &kStayEnabled},
};
static_assert(std::size(VersionItems) == kVersionItemsCount);

}  // namespace lumo::ui::tables
