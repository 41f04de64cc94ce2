// The widgets of the action-list editor and new-action dialog: the list
// view behind the row routines, the type chooser (a combo box or radio
// buttons, filtered by category) and the configuration of one action
// (parameters, letter options and scopes of the chosen type).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "framework/actionlist.h"
#include "framework/actionlist_rows.h"

class QLabel;
class QVBoxLayout;

namespace qb {

class TAdvancedEdit;
class TAdvancedMemo;
class TCheckBoxML;
class TIDComboBox;
class TRadioButtonML;
class TVirtualListView;

// The row routines on a list view (string cells 0-4, data = type index).
class TActionListViewRows : public TActionRows {
 public:
  explicit TActionListViewRows(TVirtualListView* view) : view_(view) {}
  int RowCount() const override;
  std::int32_t RowID(int row) const override;
  std::int32_t RowData(int row) const override;
  TStrArray RowCells(int row) const override;
  void SetRowCells(int row, const TStrArray& cells) override;
  void SetRowData(int row, std::int32_t data) override;
  bool RowSelected(int row) const override;
  void AppendRow(std::int32_t id, std::int32_t data, const TStrArray& cells) override;
  void ClearRows() override;
  void BeginRowUpdate() override;
  void EndRowUpdate() override;
  void RepaintRows() override;

 private:
  TVirtualListView* view_;
};

// A bold caption label (the panels' headings).
QLabel* MakeBoldLabel(const QString& text, QWidget* parent);
// The popup item of a letter option: the text's "<X>" replaced by
// "-c (case)", "-r (regex)", "-a (match all)" or "-w (repeat)".
std::string ActionOptionItemText(int textID, int option);

// Five columns: Action, Scope, Parameter 1, Parameter 2, Options.
void AddActionListColumns(TVirtualListView* view, const std::vector<int>& widths);
void CaptionActionListColumns(TVirtualListView* view);

// "Category - Caption (Key)"; the category part only without a filter.
std::string ActionTypeChooserCaption(const TActionListRec& model, int typeIndex, int categoryFilter);

class TActionTypeChooser : public QWidget {
 public:
  explicit TActionTypeChooser(QWidget* parent = nullptr, int leftSpacing = 0, int rightSpacing = 0);
  std::function<void(int typeIndex)> OnChange;  // user choices only
  void SetModel(const TActionListRec* model, int category);
  int SelectedAction() const { return selected_; }
  void SetSelectedAction(int typeIndex);
  void RefreshTypeCaptions(int language = 0);
  int Mode() const { return mode_; }  // 0 not built, 1 combo, 2 radio buttons
  TIDComboBox* Combo() const { return combo_; }
  std::vector<TRadioButtonML*> RadioButtons() const;

 private:
  const TActionListRec* model_ = nullptr;
  int category_ = 0;
  int mode_ = 0;
  int selected_ = -1;
  int left_, right_;
  QVBoxLayout* layout_;
  TIDComboBox* combo_ = nullptr;
  std::vector<QPointer<TRadioButtonML>> radios_;
};

class TActionConfig : public QWidget {
 public:
  explicit TActionConfig(QWidget* parent = nullptr, int leftSpacing = 0, int rightSpacing = 0);
  // The required-fields message; by default a message form (tests replace it).
  std::function<void(const std::string& title, const std::string& text)> ShowError;

  void SetModel(const TActionListRec* model, int category, int typeIndex);
  int ActionType() const { return type_; }
  void SetActionType(int typeIndex);
  void SetAction(int typeIndex, const std::string& scope, const std::string& param1,
                 const std::string& param2, const std::string& options);
  bool GetAction(bool showError, int& typeIndex, std::string& scope, std::string& param1,
                 std::string& param2, std::string& options);
  bool GetActionRow(int& typeIndex, TStrArray& cells);
  bool GetActionText(std::string& text);
  void ApplyTypeCaptions(int language = 0);

  // Children, for the tests and the gallery.
  struct ParamPanel {
    QWidget* Panel;
    QLabel* Label;
    TAdvancedMemo* Memo;
    TAdvancedEdit* Edit;
    TIDComboBox* Choice;
  };
  struct ScopePanel {
    QWidget* Panel;
    QLabel* Label;
    TAdvancedEdit* Edit;
    TCheckBoxML* All;
    TCheckBoxML* Selected;
  };
  ParamPanel Param(int n) const { return params_[n - 1]; }
  ScopePanel Scope(int n) const { return scopes_[n - 1]; }
  TCheckBoxML* OptionBox(int optionType) const { return optionBoxes_[optionType]; }
  QWidget* ParamsGroup() const { return paramsGroup_; }
  QWidget* OptionsPanel() const { return optionsPanel_; }
  QWidget* ScopesGroup() const { return scopesGroup_; }

 private:
  const TActionListRec* model_ = nullptr;
  int category_ = 0;
  int type_ = -1;
  QVBoxLayout* layout_;
  QWidget* paramsGroup_;
  QWidget* optionsPanel_;
  QLabel* optionsLabel_;
  QWidget* scopesGroup_;
  ParamPanel params_[2];
  ScopePanel scopes_[2];
  TCheckBoxML* optionBoxes_[4];
  const TActionListActionTypeRecord* Type() const;
  void ApplyChoiceRule(int param);
  void FillScope(int n, const std::string& text);
  std::string ReadScope(int n) const;
  std::string ReadParam(int n) const;
  void UpdateVisibility();
};

void AppendActionRow(TActionConfig& config, TActionRows& rows);
void PutActionRow(TActionConfig& config, TActionRows& rows, std::int32_t rowID);
void AppendActionTextLine(TActionConfig& config, TAdvancedMemo* memo);

}  // namespace qb
