/*
 * Supplies a settings model with captions from the program's text table. The declaring wrappers
 * turn a program text number into a text ID and hand it to the base class, which keeps the ID in
 * the record so the text can be looked up again later. UpdateLanguage then walks tabs and options,
 * re-reads those texts and pushes them to the view, if there is one. Controls made after that get
 * their texts through TabControlsMade, which relies on the flag UpdateLanguage sets. SprTexts must
 * already hold the wanted language when UpdateLanguage is called.
 */
#include "framework/settings_container_spr.h"

#include <cmath>

#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {

namespace {

// Text IDs of the library texts the panel shows.
constexpr std::int32_t kTextOptions = 26;
constexpr std::int32_t kTextEdit = 30;
constexpr std::int32_t kTextActivateAll = 51;
constexpr std::int32_t kTextDeactivateAll = 52;
constexpr std::int32_t kTextRemoveAll = 53;
constexpr std::int32_t kTextRemoveSelected = 55;
constexpr std::int32_t kTextEnlargeInputField = 97;
constexpr std::int32_t kTextBestUnit = 359;
constexpr std::int32_t kTextAdd = 512;
constexpr std::int32_t kTextLeft = 603;
constexpr std::int32_t kTextRight = 604;
constexpr std::int32_t kTextCenter = 611;

// Types 6 to 9, 11 and 12. The button type, 10, lies between them, so one range would not do, and
// the test depends on the numeric order of the codes.
bool IsEditOrMemo(std::int32_t type) {
  return (type >= sccEditNoCaption && type <= sccEditTwoPartCaption) || type == sccMemoNoCaption ||
         type == sccMemo;
}

// Check boxes and radio buttons read "&" as a mnemonic mark.
std::string DoubleAmpersands(std::string_view text) { return StrReplaceAll(text, "&", "&&"); }

}  // namespace

// Shifts a program text number by kProgramTextBase, so number 5 becomes kProgramTextBase + 5. The
// sum is formed in a double, where 2147483647 plus the base cannot overflow as it would in 32
// bits. A result of -1 means "no text ID".
std::int32_t ProgTextID(const QVariant& v) {
  double n = 0;
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      n = static_cast<double>(v.toLongLong());
      break;
    case QMetaType::Float:
    case QMetaType::Double:
      // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
      // 4.
      n = std::nearbyint(v.toDouble());
      break;
    // Strings, booleans and an empty variant end here; even the string "12" is not converted.
    default:
      return -1;
  }
  n += kProgramTextBase;
  // The range is tested before the cast because converting an out-of-range double to an integer is
  // undefined. The negated form matters: each comparison with NaN is false, so NaN is refused as
  // well.
  if (!(n >= -1 && n <= 2147483647.0)) return -1;  // NaN too
  return static_cast<std::int32_t>(n);
}

// The ID indexes the whole table, library and program texts alike. -1 and IDs past the end give an
// empty text, so callers can pass an unset ID without checking it first.
std::string TSettingsContainerSprModel::CaptionText(std::int32_t textID) const {
  if (textID < 0 || static_cast<std::size_t>(textID) >= SprTexts.size()) return {};
  return SprTexts[static_cast<std::size_t>(textID)];
}

std::int32_t TSettingsContainerSprModel::AddTabProgText(
    const QVariant& caption, const std::string& iniSection, std::int32_t tabID, bool defaultActive,
    bool defaultOpen, TSettingsContainerTabType tabType,
    TSettingsContainerTabContentType contentType, int openMode, bool boldCaption, bool gap,
    bool executeAlsoIfNotActive) {
  const std::int32_t id = ProgTextID(caption);
  // Without a usable caption no tab is declared and no tab ID is used up. A later tab declared
  // with a fixed ID would then be out of sequence, since CheckTabID requires the ID to equal
  // TabCount().
  if (id < 0) return -1;
  return AddTab(id, iniSection, tabID, defaultActive, defaultOpen, tabType, contentType, openMode,
                boldCaption, gap, executeAlsoIfNotActive);
}

// Unlike AddTabProgText, the option wrappers do not stop at -1: the base receives a caption with
// neither text ID nor literal text.
std::int32_t TSettingsContainerSprModel::AddLabelProgText(std::int32_t tab, const QVariant& caption,
                                                          bool gap) {
  return AddLabel(tab, ProgTextID(caption), gap);
}

// Only the caption number is shifted. defaultTextID is passed on unchanged and later looked up
// directly, so it has to be a full text ID with kProgramTextBase already included.
std::int32_t TSettingsContainerSprModel::AddEditProgText(std::int32_t tab, const std::string& iniKey,
                                                         const std::string& defaultText,
                                                         const QVariant& caption,
                                                         std::int32_t controlID,
                                                         std::int32_t defaultTextID, bool gap) {
  return AddEdit(tab, iniKey, defaultText, ProgTextID(caption), controlID, defaultTextID, gap);
}

std::int32_t TSettingsContainerSprModel::AddCheckBoxProgText(std::int32_t tab,
                                                             const std::string& iniKey,
                                                             bool defaultValue,
                                                             const QVariant& caption,
                                                             std::int32_t controlID, bool gap) {
  return AddCheckBox(tab, iniKey, defaultValue, ProgTextID(caption), controlID, gap);
}

std::int32_t TSettingsContainerSprModel::AddRadioButtonProgText(std::int32_t tab,
                                                                std::int32_t groupID,
                                                                std::int32_t valueIndex,
                                                                const std::string& valueWord,
                                                                const QVariant& caption) {
  return AddRadioButton(tab, groupID, valueIndex, valueWord, ProgTextID(caption));
}

std::int32_t TSettingsContainerSprModel::AddOrderListBoxItemProgText(std::int32_t tab,
                                                                     std::int32_t listID,
                                                                     std::int32_t intId,
                                                                     const std::string& key,
                                                                     const QVariant& caption) {
  return AddOrderListBoxItem(tab, listID, intId, key, ProgTextID(caption));
}

std::int32_t TSettingsContainerSprModel::AddIDComboBoxItemProgText(std::int32_t comboID,
                                                                   std::int32_t intId,
                                                                   const std::string& strId,
                                                                   const QVariant& caption,
                                                                   bool refresh) {
  return AddIDComboBoxItem(comboID, intId, strId, ProgTextID(caption), refresh);
}

// Composes the texts from the record alone and changes nothing, so it also works without a panel.
// An unused control ID gives an empty result.
TSettingsOptionTexts TSettingsContainerSprModel::OptionTexts(std::int32_t controlID) const {
  TSettingsOptionTexts out;
  if (!IsControlID(controlID)) return out;
  const TSettingsContainerControl& r = Control(controlID);
  const std::string text = OptionCaption(controlID);
  // A caption "Name" becomes "Name:". An option with no caption at all gets no lone colon, but one
  // whose text ID yields an empty text still does.
  const std::string labelText = text.empty() && r.CaptionTextID < 0 ? text : text + ":";
  // Follows the order of Children, not the current order that an order list keeps in ValueList.
  auto entryCaptions = [&] {
    for (std::int32_t e : r.Children) out.Items.push_back(OptionCaption(e));
  };
  switch (r.ControlType) {
    case sccText:
    case sccLabel:
    case sccColumnLabel:
    case sccHTML:
    case sccEditRow:
      out.Caption = text;
      break;
    case sccCheckPanel:
    case sccCollapsiblePanel:
    case sccCheckBox:
    case sccRadioButton:
    case sccRadioGroupButton:
      out.Caption = DoubleAmpersands(text);
      break;
    case sccEditTwoPartCaption:
      // The places are left, middle and right; the middle stays empty. A ValueList that is too
      // short leads to ID -1 and thus an empty text, leaving only the colon on the left.
      out.Items = {CaptionText(r.ValueList.size() > 0 ? r.ValueList[0] : -1) + ":", "",
                   CaptionText(r.ValueList.size() > 1 ? r.ValueList[1] : -1)};
      break;
    case sccButton:
      out.Caption = r.SortMode == 1 ? text + "..." : text;
      break;
    case sccMemo:
      out.Caption = labelText;
      out.Hint = CaptionText(kTextEnlargeInputField);
      break;
    case sccAlignment:
      out.Caption = labelText;
      out.Items = {CaptionText(kTextLeft), CaptionText(kTextRight), CaptionText(kTextCenter)};
      break;
    case sccSizeType:
      out.Caption = labelText;
      out.Items = {CaptionText(kTextBestUnit)};
      break;
    case sccEdit:
    case sccRadioGroup:
    case sccIDComboBox:
    case sccComboBox:
    case sccNumberComboBox:
    case sccFileFormat:
    case sccCodePage:
    case sccLineBreak:
    case sccAdvancedLineBreak:
    case sccCSVParam:
    case sccDateTime:
    case sccFolderEdit:
      out.Caption = labelText;
      break;
    case sccListView:
    case sccOrderList:
    case sccTabOrderList:
      entryCaptions();
      break;
    case sccListViewButtons:
      out.Items = {CaptionText(kTextAdd) + "...", CaptionText(kTextEdit) + "...",
                   CaptionText(kTextRemoveSelected), CaptionText(kTextRemoveAll)};
      break;
    // Types that show no caption of their own return empty texts.
    default:
      break;
  }
  return out;
}

// The number is only recorded here; the texts come from whatever SprTexts holds at the moment.
void TSettingsContainerSprModel::UpdateLanguage(std::int32_t language) {
  language_ = language;
  // With no table loaded, going on would blank the captions. languageApplied_ is not set either,
  // so TabControlsMade does not push empty texts.
  if (SprTexts.empty()) return;
  SetStrCaptionOptionButtons(CaptionText(kTextOptions));
  for (std::int32_t t = 0; t < TabCount(); ++t)
    if (Tab(t).CaptionSprId != -1) SetTabCaption(t, CaptionText(Tab(t).CaptionSprId));
  // From here on TabControlsMade supplies texts to controls made later, which the loop below
  // cannot reach.
  languageApplied_ = true;
  TSettingsContainerView* view = View();
  for (std::int32_t id = 0; id < ControlCount(); ++id) {
    if (!IsControlID(id)) continue;
    // The reference points into the record vector and is used again after calls to the view, so
    // the view must not declare options during such a call.
    TSettingsContainerControl& r = MutableControl(id);
    const bool hasControl = r.Control != nullptr && view != nullptr;
    const std::int32_t type = r.ControlType;
    // Comes before the skip below because a list without a text ID of its own can still have
    // entries that need new captions.
    ShowTextsOf(id);
    if (r.CaptionTextID == -1 && r.DefaultTextID == -1) continue;
    // A default text follows the language only while the option is untouched; a text typed by the
    // user or read from a file is kept. The record changes even without a control, and only the
    // display is left out.
    if (IsEditOrMemo(type) && r.DefaultTextID >= 0 && !r.Modified) {
      r.DefaultText = r.ValueText = CaptionText(r.DefaultTextID);
      if (hasControl) {
        TBulkScope bulk(*this);  // the edit's change signal is no user change
        view->ShowValue(id);
      }
    }
    if (type == sccIDComboBoxNoLabel || type == sccIDComboBox) RefreshComboItems(id);
  }
  // Has to follow the new tab captions, from which the counted section captions are built, and to
  // run outside the bulk scope above, since it does nothing while bulk is set.
  UpdateSectionCaptions();
  if (view) view->ShowSectionMenuTexts(CaptionText(kTextActivateAll), CaptionText(kTextDeactivateAll));
}

// Does nothing for an option without a control or a model without a view.
void TSettingsContainerSprModel::ShowTextsOf(std::int32_t id) {
  const TSettingsContainerControl& r = Control(id);
  TSettingsContainerView* view = View();
  if (!r.Control || !view) return;
  const std::int32_t type = r.ControlType;
  const bool entryCaptions = type == sccOrderList || type == sccTabOrderList ||
                             type == sccListView || type == sccListViewButtons;
  // Literal captions do not depend on the language and are left alone. Lists and the button row
  // are the exception, as their entry or button texts can change although the option itself has no
  // text ID.
  if (r.CaptionTextID >= 0 || (entryCaptions && r.CaptionTextID == -1 && r.DefaultTextID == -1))
    view->ShowOptionTexts(id, OptionTexts(id));
}

// The base class writes the values first. Before the first successful UpdateLanguage there is
// nothing to add, because that call visits the existing controls itself.
void TSettingsContainerSprModel::TabControlsMade(std::int32_t tabID) {
  TSettingsContainerModel::TabControlsMade(tabID);
  if (!languageApplied_ || !ControlsBuilt()) return;
  for (std::int32_t id : ControlsOfTab(tabID)) ShowTextsOf(id);
}

void TSettingsContainerSprModel::ResetToDefaults() {
  for (std::int32_t id = 0; id < ControlCount(); ++id) {
    if (!IsControlID(id)) continue;
    TSettingsContainerControl& r = MutableControl(id);
    // UpdateLanguage leaves the default of a modified option in the earlier language, so it is
    // read again before the base class copies defaults into the values. In the reverse order the
    // reset would bring back the old text.
    if (r.DefaultTextID != -1) r.DefaultText = CaptionText(r.DefaultTextID);
  }
  TSettingsContainerModel::ResetToDefaults();
}

}  // namespace qb
