// Message, input and question dialogs built in code for each call: sized
// from their texts, shown modally, freed on return (also on exceptions).
// Every caption comes from the caller, normally from the text table.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/basic.h"

class QDialog;

namespace qb {

// Layout constants of the built forms (logical pixels).
inline constexpr int kDialogMargin = 14;
inline constexpr int kDialogSpacing = 8;
inline constexpr int kDialogButtonHeight = 27;
inline constexpr int kDialogMinButtonWidth = 85;

// AText with one button, at least 330 wide and each line + 50.
void ShowMessageForm(std::string_view title, std::string_view text, std::string_view buttonCaption);

enum TInputDialogKind { idkEdit = 1, idkComboBox = 2, idkMemo = 4 };

// value is kNoValueMarker (controls/types.h) unless the dialog closes with
// OK; then it is the edit's or memo's text or the chosen item. Kind 2
// preselects the first item (defaultValue is not used); an empty
// cancelCaption shows no Cancel button.
void InputDialog(std::string_view title, std::string_view prompt, std::string_view okCaption,
                 std::string_view cancelCaption, std::string_view defaultValue, const TStrArray& items,
                 TInputDialogKind kind, bool passwordChar, std::string& value);
// check, when set, sees the text on OK (Enter too); false keeps the box
// open with the text as typed and the focus in the edit (check says why).
void InputDialogEdit(std::string_view title, std::string_view prompt, std::string_view okCaption,
                     std::string_view cancelCaption, std::string_view defaultValue, bool passwordChar,
                     std::string& value, const std::function<bool(const std::string&)>& check = {});
void InputDialogComboBox(std::string_view title, std::string_view prompt, std::string_view okCaption,
                         std::string_view cancelCaption, std::string_view defaultValue, const TStrArray& items,
                         std::string& value);
void InputDialogMemo(std::string_view title, std::string_view prompt, std::string_view okCaption,
                     std::string_view cancelCaption, std::string_view defaultValue, std::string& value);

inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerCancel = 2;

// The platform's question dialog with custom buttons: 6 Yes, 7 No, 2 the
// cancel button. cancelCaption kNoValueMarker shows no cancel button; Esc
// then answers No.
int ShowQuestionDialog(std::string_view title, std::string_view text, std::string_view yesCaption,
                       std::string_view noCaption, std::string_view cancelCaption);
// True only for Yes. The trailing flag of older callers (own window or the
// standard dialog) is accepted and ignored: both are the question dialog.
bool ShowYesNoDialog(std::string_view title, std::string_view text, std::string_view yesCaption,
                     std::string_view noCaption, bool ownWindow = false);
int ShowYesNoCancelDialog(std::string_view title, std::string_view text, std::string_view yesCaption,
                          std::string_view noCaption, std::string_view cancelCaption, bool ownWindow = false);

// Under limit bytes a message form with the text in double quotes; from
// limit on a memo dialog.
void ShowStringDialog(std::string_view title, std::string_view text, std::size_t limit);
void ShowString(std::string_view text);

// The forms the functions above show, built but not shown (the gallery
// pictures them). The children are named "message", "prompt", "edit",
// "combo", "memo", "ok", "cancel", "yes" and "no".
std::unique_ptr<QDialog> MakeMessageForm(std::string_view title, std::string_view text,
                                         std::string_view buttonCaption);
std::unique_ptr<QDialog> MakeInputDialog(std::string_view title, std::string_view prompt,
                                         std::string_view okCaption, std::string_view cancelCaption,
                                         std::string_view defaultValue, const TStrArray& items,
                                         TInputDialogKind kind, bool passwordChar);
std::unique_ptr<QDialog> MakeQuestionDialog(std::string_view title, std::string_view text,
                                            std::string_view yesCaption, std::string_view noCaption,
                                            std::string_view cancelCaption);

}  // namespace qb
