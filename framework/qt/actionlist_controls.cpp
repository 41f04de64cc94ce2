/*
 * Builds the widgets in which an action is chosen, filled in and written back as a list row or a
 * line of text. The chooser offers the model's types, filtered by category, and reports the chosen
 * index; the configuration widget shows the fields that type calls for and reads them back. Both
 * keep a pointer to the model, not a copy, so the model must outlive their use of it and be set
 * before a type can be selected. Row and text output both pass through the same validation in
 * GetAction. Captions are taken from the shared text table when they are set, so a language change
 * needs the refresh methods.
 */
#include "framework/qt/actionlist_controls.h"
#include "core/qtstrings.h"

#include <QLabel>
#include <QVBoxLayout>

#include "controls/advancedmemo.h"
#include "controls/buttonsedits.h"
#include "controls/controlhelpers.h"
#include "controls/dialogs.h"
#include "controls/idcombobox.h"
#include "controls/virtuallistview.h"
#include "texts/text_table.h"

namespace qb {

namespace {

// The fallback covers IDs outside the table, such as negative ones or any ID while no texts are
// loaded. An entry that exists but is empty is returned empty.
std::string TextOr(int id, const std::string& fallback) {
  if (id < 0 || id >= static_cast<int>(SprTexts.size())) return fallback;
  return SprTexts[static_cast<std::size_t>(id)];
}

QVBoxLayout* Column(QWidget* w, int spacing = 3) {
  auto* lay = new QVBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(spacing);
  return lay;
}

}  // namespace

QLabel* MakeBoldLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// Options 0 to 2 index the fixed replacements, so the number must not be negative; higher ones
// give the repeat text. Lower-casing goes through QString so that letters beyond ASCII in a
// translation change too.
std::string ActionOptionItemText(int textID, int option) {
  static const char* const replacements[3] = {"-c (case)", "-r (regex)", "-a (match all)"};
  const std::string x = option < 3 ? replacements[option]
                                   : "-w (" + ToQString(TextOr(33, "Repeat")).toLower().toStdString() + ")";
  return StrReplaceAll(TextOr(textID, ""), "<X>", x);
}

// ---- The list view behind the row routines -------------------------------------------

int TActionListViewRows::RowCount() const { return view_->GetItemCount(); }
std::int32_t TActionListViewRows::RowID(int row) const { return view_->Data().Item(row).ID; }
std::int32_t TActionListViewRows::RowData(int row) const { return view_->Data().Item(row).Data; }
TStrArray TActionListViewRows::RowCells(int row) const { return view_->Data().Item(row).StrCells; }
void TActionListViewRows::SetRowCells(int row, const TStrArray& cells) {
  TStrArray c = cells;
  // Fits the copy to the view's cell count, but at least to the five cells of an action: a view
  // with seven string cells gets two empty ones added.
  c.resize(static_cast<std::size_t>(std::max(view_->Data().StrCellCount(), 5)));
  view_->Data().Item(row).StrCells = c;
}
void TActionListViewRows::SetRowData(int row, std::int32_t data) { view_->Data().Item(row).Data = data; }
bool TActionListViewRows::RowSelected(int row) const { return view_->IsRowSelected(row); }
void TActionListViewRows::AppendRow(std::int32_t id, std::int32_t data, const TStrArray& cells) {
  view_->AddItemEx(id, data, cells, {});
}
void TActionListViewRows::ClearRows() { view_->ClearItems(); }
void TActionListViewRows::BeginRowUpdate() { view_->BeginUpdate(); }
void TActionListViewRows::EndRowUpdate() {
  view_->EndUpdate();
  view_->RowsChanged();
}
// Cells written through SetRowCells go straight into the view's data, so the change signal is
// emitted here by hand.
void TActionListViewRows::RepaintRows() {
  view_->RowsChanged();
  emit view_->OnChange();
}

// The columns start without captions and get them from CaptionActionListColumns, which can be
// called again after a language change. Columns without a given width get 120: with two widths,
// columns 2 to 4 do.
void AddActionListColumns(TVirtualListView* view, const std::vector<int>& widths) {
  for (int i = 0; i < 5; ++i) {
    view->AddColumn(vlvColCustomStr, i, "", i < static_cast<int>(widths.size()) ? widths[i] : 120);
  }
  CaptionActionListColumns(view);
}

void CaptionActionListColumns(TVirtualListView* view) {
  const std::string captions[5] = {TextOr(677, "Action"), TextOr(702, "Scope"),
                                   TextOr(698, "Parameter") + " 1", TextOr(698, "Parameter") + " 2",
                                   TextOr(26, "Options")};
  for (int i = 0; i < 5; ++i) view->SetColumnCaption(vlvColCustomStr, i, captions[i]);
}

// ---- Type chooser ----------------------------------------------------------------

std::string ActionTypeChooserCaption(const TActionListRec& model, int typeIndex, int categoryFilter) {
  if (!model.ValidType(typeIndex)) return {};
  const auto& t = model.Types[static_cast<std::size_t>(typeIndex)];
  std::string s;
  // Category 0 gets no prefix: the chooser lists its types under every filter.
  if (categoryFilter < 1 && t.CategoryIndex > 0 &&
      t.CategoryIndex < static_cast<int>(model.Categories.size())) {
    s = TextOr(model.Categories[static_cast<std::size_t>(t.CategoryIndex)].CaptionTextID, "") + " - ";
  }
  return s + TextOr(t.CaptionTextID, "") + " (" + t.Key + ")";
}

TActionTypeChooser::TActionTypeChooser(QWidget* parent, int leftSpacing, int rightSpacing)
    : QWidget(parent), left_(leftSpacing), right_(rightSpacing), layout_(Column(this)) {
  layout_->setContentsMargins(left_, 0, right_, 3);
}

std::vector<TRadioButtonML*> TActionTypeChooser::RadioButtons() const {
  std::vector<TRadioButtonML*> out;
  for (const auto& r : radios_) {
    // A QPointer turns null when its button is destroyed, so such entries are skipped.
    if (r) out.push_back(r);
  }
  return out;
}

void TActionTypeChooser::SetModel(const TActionListRec* model, int category) {
  model_ = model;
  category_ = category;
  if (model == nullptr) return;
  // Radio buttons need a real category whose ChooserMode is not 1. Without a filter, or with a
  // category out of range, the types go into a combo box.
  const bool radio = category > 0 && category < static_cast<int>(model->Categories.size()) &&
                     model->Categories[static_cast<std::size_t>(category)].ChooserMode != 1;
  mode_ = radio ? 2 : 1;
  selected_ = -1;
  if (!radio) {
    combo_ = new TIDComboBox(this);
    combo_->setObjectName("typeCombo");
    layout_->addWidget(combo_);
    connect(combo_, &TIDComboBox::OnChange, this, [this] {
      selected_ = combo_->SelectedIntId();
      if (OnChange) OnChange(selected_);
    });
  }
  for (int i = 0; i < model->GetTypeCount(); ++i) {
    const int cat = model->Types[static_cast<std::size_t>(i)].CategoryIndex;
    // With category 2, the types of categories 0 and 2 are listed; a category below 1 lets every
    // type through.
    if (!(cat == 0 || category < 1 || cat == category)) continue;
    const std::string caption = ActionTypeChooserCaption(*model, i, category);
    if (radio) {
      auto* r = new TRadioButtonML(this);
      r->SetCaption(caption);
      r->setObjectName(QString("type%1").arg(i));
      // The filter leaves gaps, so a button's position says nothing about its type. The model
      // index is kept on the button for SetSelectedAction and RefreshTypeCaptions.
      r->setProperty("typeIndex", i);
      layout_->addWidget(r);
      radios_.emplace_back(r);
      // Qt does not emit clicked on setChecked, so a selection made by code does not reach
      // OnChange this way.
      connect(r, &QAbstractButton::clicked, this, [this, i] {
        selected_ = i;
        if (OnChange) OnChange(i);
      });
      // The first listed type is preselected without calling OnChange; the owner reads it through
      // SelectedAction.
      if (selected_ < 0) {
        SetCheckedWithoutEvents(r, true);
        selected_ = i;
      }
    } else {
      combo_->AddItem(caption, model->Types[static_cast<std::size_t>(i)].Key, i);
      if (selected_ < 0) {
        combo_->SetSelectedIntId(i);
        selected_ = i;
      }
    }
  }
}

void TActionTypeChooser::SetSelectedAction(int typeIndex) {
  if (typeIndex == selected_) return;
  selected_ = typeIndex;
  if (mode_ == 1 && combo_) {
    combo_->SetSelectedIntId(typeIndex);
  } else {
    for (TRadioButtonML* r : RadioButtons()) {
      if (r->property("typeIndex").toInt() == typeIndex) SetCheckedWithoutEvents(r, true);
    }
  }
}

// Relabels the existing entries by their stored type indices, so neither the order nor the
// selection is rebuilt.
void TActionTypeChooser::RefreshTypeCaptions(int /*language*/) {
  if (model_ == nullptr) return;
  if (mode_ == 1 && combo_) {
    for (int i = 0; i < combo_->count(); ++i) {
      combo_->SetItemText(i, ActionTypeChooserCaption(*model_, combo_->GetItemIntId(i), category_));
    }
  } else {
    for (TRadioButtonML* r : RadioButtons()) {
      r->SetCaption(ActionTypeChooserCaption(*model_, r->property("typeIndex").toInt(), category_));
    }
  }
}

// ---- Configuration -----------------------------------------------------------------

TActionConfig::TActionConfig(QWidget* parent, int leftSpacing, int rightSpacing)
    : QWidget(parent), layout_(Column(this, 8)) {
  layout_->setContentsMargins(leftSpacing, 0, rightSpacing, 0);
  ShowError = [](const std::string& title, const std::string& text) {
    ShowMessageForm(title, text, "OK");
  };
  paramsGroup_ = new QWidget(this);
  auto* pl = Column(paramsGroup_, 8);
  const char* paramNames[2] = {"Param 1", "Param 2"};
  for (int n = 0; n < 2; ++n) {
    // Each panel gets all three input controls at once. SetActionType then merely shows the
    // fitting one, so a change of type creates no widgets.
    auto& p = params_[n];
    p.Panel = new QWidget(paramsGroup_);
    auto* l = Column(p.Panel);
    p.Label = MakeBoldLabel(paramNames[n], p.Panel);
    p.Memo = new TAdvancedMemo(p.Panel);
    p.Memo->setMinimumHeight(80);
    p.Edit = new TAdvancedEdit(p.Panel);
    p.Choice = new TIDComboBox(p.Panel);
    const QString suffix = QString::number(n + 1);
    p.Memo->setObjectName("memo" + suffix);
    p.Edit->setObjectName("edit" + suffix);
    p.Choice->setObjectName("choice" + suffix);
    // The pointers have different classes, so the list's element type must be spelled out.
    for (QWidget* w : std::initializer_list<QWidget*>{p.Label, p.Memo, p.Edit, p.Choice}) l->addWidget(w);
    pl->addWidget(p.Panel);
    // ApplyChoiceRule counts parameters from 1, the array from 0.
    connect(p.Choice, &TIDComboBox::OnChange, this, [this, n] { ApplyChoiceRule(n + 1); });
  }
  ApplyMonospaceFont(params_[0].Label, {params_[0].Memo, params_[1].Memo});

  optionsPanel_ = new QWidget(this);
  auto* ol = Column(optionsPanel_);
  optionsLabel_ = MakeBoldLabel("Options", optionsPanel_);
  ol->addWidget(optionsLabel_);
  const char* boxNames[4] = {"cb_case", "cb_regex", "cb_matchall", "cb_repeat"};
  // The position in optionBoxes_ is the option type number that is later cast to
  // TActionListOptionType and passed to OptionLetter. It must stay as it is, whatever the display
  // order below.
  for (int i = 0; i < 4; ++i) {
    optionBoxes_[i] = new TCheckBoxML(optionsPanel_);
    optionBoxes_[i]->SetCaption(boxNames[i]);
    optionBoxes_[i]->setObjectName(boxNames[i]);
  }
  // Match case, regular expression, repeat, total text must match.
  for (int i : {0, 1, 3, 2}) ol->addWidget(optionBoxes_[i]);

  scopesGroup_ = new QWidget(this);
  auto* sl = Column(scopesGroup_, 8);
  for (int n = 0; n < 2; ++n) {
    auto& s = scopes_[n];
    const QString suffix = QString::number(n + 1);
    s.Panel = new QWidget(scopesGroup_);
    auto* l = Column(s.Panel);
    s.Label = MakeBoldLabel(n == 0 ? "Scope 1" : "Scope 2", s.Panel);
    s.Edit = new TAdvancedEdit(s.Panel);
    s.Edit->setObjectName("scopeEdit" + suffix);
    s.All = new TCheckBoxML(s.Panel);
    s.All->SetCaption(("cb_scope_all" + suffix).toStdString());
    s.All->setObjectName("scopeAll" + suffix);
    s.Selected = new TCheckBoxML(s.Panel);
    s.Selected->SetCaption(("cb_scope_selected" + suffix).toStdString());
    s.Selected->setObjectName("scopeSelected" + suffix);
    for (QWidget* w : std::initializer_list<QWidget*>{s.Label, s.Edit, s.All, s.Selected}) l->addWidget(w);
    sl->addWidget(s.Panel);
    // The two boxes of a scope exclude each other.
    connect(s.All, &QAbstractButton::toggled, this, [s](bool on) {
      if (on) s.Selected->setChecked(false);
    });
    // Both handlers copy the struct of pointers, so they must be connected after its members are
    // set. Unchecking the other box fires its handler with false, which does nothing, so the two
    // do not chase each other.
    connect(s.Selected, &QAbstractButton::toggled, this, [s](bool on) {
      if (on) s.All->setChecked(false);
    });
  }
  layout_->addWidget(paramsGroup_);
  layout_->addWidget(optionsPanel_);
  layout_->addWidget(scopesGroup_);
  for (QWidget* w : {paramsGroup_, optionsPanel_, scopesGroup_}) w->hide();
}

// Null without a model or with an invalid index. The result points into the model's own list, so
// it must not be kept across changes to that list.
const TActionListActionTypeRecord* TActionConfig::Type() const {
  return model_ && model_->ValidType(type_) ? &model_->Types[static_cast<std::size_t>(type_)] : nullptr;
}

void TActionConfig::SetModel(const TActionListRec* model, int category, int typeIndex) {
  // Stored first, because SetActionType checks the index against the model.
  model_ = model;
  category_ = category;
  SetActionType(typeIndex);
}

void TActionConfig::SetActionType(int typeIndex) {
  // Selecting the current type again keeps what the user has entered. An invalid index leaves the
  // former type in place, which SetAction detects by comparing type_.
  if (typeIndex == type_ || model_ == nullptr || !model_->ValidType(typeIndex)) return;
  type_ = typeIndex;
  const auto& t = *Type();
  // Holds back painting until the panels are rebuilt; the last line of the method must switch it
  // on again.
  setUpdatesEnabled(false);
  for (auto& p : params_) {
    p.Edit->clear();
    p.Memo->clear();
    p.Choice->ClearItems();
  }
  for (auto& s : scopes_) {
    s.Edit->clear();
    s.All->setChecked(false);
    s.Selected->setChecked(false);
  }
  // Scopes.
  const int kind = t.ScopeKind;
  // Kinds 1 and 2 take one scope, 3 and 4 take two, and other kinds take none from the user.
  const int panels = (kind == 1 || kind == 2) ? 1 : (kind == 3 || kind == 4) ? 2 : 0;
  for (int n = 0; n < 2; ++n) {
    auto& s = scopes_[n];
    s.Panel->setVisible(n < panels);
    s.All->setVisible(HasAlOpt(t.Options, n == 0 ? alOptTypeScopeAll1 : alOptTypeScopeAll2));
    s.Selected->setVisible(HasAlOpt(t.Options, n == 0 ? alOptTypeScopeSelected1 : alOptTypeScopeSelected2));
  }
  scopesGroup_->setVisible(panels > 0);
  // Parameters.
  for (int n = 0; n < 2; ++n) {
    auto& p = params_[n];
    const int pk = n == 0 ? t.Param1Kind : t.Param2Kind;
    p.Panel->setVisible(pk != 0);
    // Kinds 1, 3, 4 and 5 use the line edit, 2 the memo and 6 the choice box; 0 hides the whole
    // panel.
    p.Edit->setVisible(pk == 1 || pk == 3 || pk == 4 || pk == 5);
    // Set for each type, since the edit is reused and would otherwise keep the digits-only rule of
    // an earlier one.
    p.Edit->SetAllowedCharacters(pk == 3 ? acOnlyDigits : acAllowAll);
    p.Memo->setVisible(pk == 2);
    p.Choice->setVisible(pk == 6);
    if (pk == 6) {
      p.Choice->BeginUpdate();
      for (std::size_t c = 0; c < t.Choices.size(); ++c) {
        const auto& ch = t.Choices[c];
        // The choices of both parameters share one list, so those of the other parameter are
        // passed over. The value becomes the item's string ID, which ReadParam returns.
        if (ch.ParamNo != n + 1) continue;
        const std::string text = ch.CaptionTextID < 0
                                     ? ch.DisplayText
                                     : TextOr(ch.CaptionTextID, "") + " (" + ch.Value + ")";
        p.Choice->AddItem(text, ch.Value, static_cast<int>(c));
      }
      p.Choice->EndUpdate();
      p.Choice->SelectFirstItem();
    }
  }
  paramsGroup_->setVisible(t.Param1Kind != 0 || t.Param2Kind != 0);
  // Letter options.
  const bool letters = TActionListRec::CountTypeOptions(t.Options, true, true) > 0;
  optionsPanel_->setVisible(letters);
  for (int i = 0; i < 4; ++i) {
    optionBoxes_[i]->setChecked(false);
    optionBoxes_[i]->setVisible(HasAlOpt(t.Options, static_cast<TActionListOptionType>(i)));
  }
  // Order of the groups.
  for (QWidget* w : {paramsGroup_, optionsPanel_, scopesGroup_}) layout_->removeWidget(w);
  // The groups were taken out of the layout above because addWidget appends: the order of these
  // calls is the order on screen.
  if (t.LayoutOrder == 1) {
    for (QWidget* w : {scopesGroup_, paramsGroup_, optionsPanel_}) layout_->addWidget(w);
  } else {
    for (QWidget* w : {paramsGroup_, optionsPanel_, scopesGroup_}) layout_->addWidget(w);
  }
  // Must come before the choice rules, which may replace the second parameter's label; the other
  // way round that label would be overwritten.
  ApplyTypeCaptions();
  for (int n = 1; n <= 2; ++n) {
    if ((n == 1 ? t.Param1Kind : t.Param2Kind) == 6) ApplyChoiceRule(n);
  }
  UpdateVisibility();
  setUpdatesEnabled(true);
}

void TActionConfig::UpdateVisibility() {
  // isHidden asks for a widget's own flag. isVisible is also false while a parent is hidden, so
  // once hidden this widget could not show itself again.
  setVisible(!paramsGroup_->isHidden() || !optionsPanel_->isHidden() || !scopesGroup_->isHidden());
}

// Adapts the panels to the selected choice: 1 leaves the first parameter alone, 2 adds the second
// and 3 also the letter options. Panels the type itself does not use stay hidden, and other values
// change nothing.
void TActionConfig::ApplyChoiceRule(int param) {
  const auto* t = Type();
  if (t == nullptr) return;
  std::int32_t label = -1, visible = 0;
  if (!model_->GetChoiceLayout(type_, params_[param - 1].Choice->SelectedStrId(), label, visible)) return;
  const bool letters = TActionListRec::CountTypeOptions(t->Options, true, true) > 0;
  switch (visible) {
    case 1:
      params_[0].Panel->setVisible(true);
      params_[1].Panel->setVisible(false);
      optionsPanel_->setVisible(false);
      break;
    case 2:
      params_[0].Panel->setVisible(true);
      params_[1].Panel->setVisible(t->Param2Kind != 0);
      optionsPanel_->setVisible(false);
      break;
    case 3:
      params_[0].Panel->setVisible(true);
      params_[1].Panel->setVisible(t->Param2Kind != 0);
      optionsPanel_->setVisible(letters);
      break;
    default: break;
  }
  if (label != -1 && (visible == 2 || visible == 3)) params_[1].Label->setText(ToQString(TextOr(label, "") + ":"));
}

// A negative text ID leaves the present caption untouched. The option letters are appended outside
// the translated texts, so they read the same in every language.
void TActionConfig::ApplyTypeCaptions(int /*language*/) {
  const auto* t = Type();
  if (t == nullptr) return;
  auto setLabel = [](QLabel* l, int id) {
    if (id >= 0) l->setText(ToQString(TextOr(id, "") + ":"));
  };
  setLabel(params_[0].Label, t->Param1LabelTextID);
  setLabel(params_[1].Label, t->Param2LabelTextID);
  setLabel(scopes_[0].Label, t->Scope1LabelTextID);
  setLabel(scopes_[1].Label, t->Scope2LabelTextID);
  auto setBox = [](TCheckBoxML* b, int id) {
    if (id >= 0) b->SetCaption(TextOr(id, ""));
  };
  setBox(scopes_[0].All, t->Scope1AllTextID);
  setBox(scopes_[0].Selected, t->Scope1SelectedTextID);
  setBox(scopes_[1].All, t->Scope2AllTextID);
  setBox(scopes_[1].Selected, t->Scope2SelectedTextID);
  optionsLabel_->setText(ToQString(TextOr(26, "Options")));
  optionBoxes_[0]->SetCaption(TextOr(104, "Match Case") + " (-c)");
  optionBoxes_[1]->SetCaption(TextOr(107, "Interpret as Regular Expression") + " (-r)");
  optionBoxes_[2]->SetCaption(TextOr(110, "Total Text must match") + " (-a)");
  optionBoxes_[3]->SetCaption(TextOr(33, "Repeat") + " (-w)");
}

// The exact words "SELECTED" and "ALL" go to the check boxes and leave the edit empty; other text,
// including other spellings such as "all", goes into the edit.
void TActionConfig::FillScope(int n, const std::string& text) {
  auto& s = scopes_[n - 1];
  const bool sel = text == "SELECTED";
  const bool all = text == "ALL";
  s.All->setChecked(all);
  s.Selected->setChecked(sel);
  s.Edit->SetText(sel || all ? std::string() : text);
}

void TActionConfig::SetAction(int typeIndex, const std::string& scope, const std::string& param1,
                              const std::string& param2, const std::string& options) {
  SetActionType(typeIndex);
  const auto* t = Type();
  // After a rejected index the former type is still active, and its fields must not be filled with
  // values meant for another.
  if (t == nullptr || type_ != typeIndex) return;
  if (t->ScopeKind == 1 || t->ScopeKind == 2) {
    FillScope(1, scope);
  } else if (t->ScopeKind == 3 || t->ScopeKind == 4) {
    const std::string normal = NormalizeTwoScopes(scope);
    const std::size_t colon = normal.find(':');
    FillScope(1, normal.substr(0, colon));
    // Without a colon, find returns npos and npos + 1 wraps to 0, so both scopes receive the whole
    // text.
    FillScope(2, normal.substr(colon + 1));
  }
  for (int n = 0; n < 2; ++n) {
    auto& p = params_[n];
    const int pk = n == 0 ? t->Param1Kind : t->Param2Kind;
    const std::string& v = n == 0 ? param1 : param2;
    p.Edit->clear();
    p.Memo->clear();
    if (pk == 1 || pk == 3 || pk == 4 || pk == 5) p.Edit->SetText(v);
    // The memo shows the decoded text; GetActionRow escapes it again on the way back to a row.
    if (pk == 2) p.Memo->SetText(ActionListDecodeField(v));
    if (pk == 6) {
      p.Choice->SetSelectedStrId(v);
      // Called directly so that the panels match the new value without depending on a change event
      // from the box.
      ApplyChoiceRule(n + 1);
    }
  }
  for (int i = 0; i < 4; ++i) {
    // Letters may stand in any order in the text. A hidden box can be checked here too, but
    // GetAction skips options the type does not have.
    optionBoxes_[i]->setChecked(options.find(TActionListRec::OptionLetter(i)) != std::string::npos);
  }
}

// A checked box takes precedence over the edit's text. An empty result means that the scope was
// not filled in.
std::string TActionConfig::ReadScope(int n) const {
  const auto& s = scopes_[n - 1];
  if (s.All->isChecked()) return "ALL";
  if (s.Selected->isChecked()) return "SELECTED";
  return s.Edit->Text();
}

// The type must be valid, as it is not checked again here. Memo text is returned unescaped.
std::string TActionConfig::ReadParam(int n) const {
  const auto* t = Type();
  const auto& p = params_[n - 1];
  switch (n == 1 ? t->Param1Kind : t->Param2Kind) {
    case 1:
    case 3:
    case 4:
    case 5: return p.Edit->Text();
    case 2: return p.Memo->Text();
    case 6: return p.Choice->SelectedStrId();
    default: return {};
  }
}

// The outputs are cleared first and then filled as far as possible, even when the result is false.
// Without a valid type it returns false and shows no message.
bool TActionConfig::GetAction(bool showError, int& typeIndex, std::string& scope, std::string& param1,
                              std::string& param2, std::string& options) {
  typeIndex = type_;
  scope.clear();
  param1.clear();
  param2.clear();
  options.clear();
  const auto* t = Type();
  if (t == nullptr) return false;
  bool valid = true;
  switch (t->ScopeKind) {
    case 0: scope = ActionScopeCaption(*model_, type_); break;
    case 1:
    case 2:
      scope = ReadScope(1);
      valid = !scope.empty();
      break;
    case 3:
    case 4: {
      const std::string a = ReadScope(1), b = ReadScope(2);
      // Both halves are tested before joining, because the joined text holds a colon and would
      // never be empty.
      valid = !a.empty() && !b.empty();
      scope = CompactTwoScopes(a + ":" + b);
      break;
    }
    default: scope = TextOr(kActionListCommentTextID, "Comment"); break;
  }
  param1 = ReadParam(1);
  param2 = ReadParam(2);
  for (int i = 0; i < 4; ++i) {
    if (HasAlOpt(t->Options, static_cast<TActionListOptionType>(i)) && optionBoxes_[i]->isChecked()) {
      options += TActionListRec::OptionLetter(i);
    }
  }
  // Checked options share one dash: match case and regular expression together give "-cr".
  if (!options.empty()) options = "-" + options;
  if (t->Param1Kind != 0 && param1.empty() && !HasAlOpt(t->Options, alOptTypeParam1CanBeEmptyString)) {
    valid = false;
  }
  // An empty second parameter is also accepted when the first is a choice whose value does not use
  // it, since the user may then not see the field.
  if (t->Param2Kind != 0 && param2.empty() && !HasAlOpt(t->Options, alOptTypeParam2CanBeEmptyString) &&
      !(t->Param1Kind == 6 && !model_->ChoiceUsesParam2(type_, param1))) {
    valid = false;
  }
  if (!valid && showError && ShowError) ShowError(TextOr(7, "Error"), TextOr(101, "Please fill out all required fields."));
  return valid;
}

// The cells follow the column order: key, scope, two parameters, options. Memo parameters alone
// are escaped here, matching the decoding in SetAction.
bool TActionConfig::GetActionRow(int& typeIndex, TStrArray& cells) {
  std::string scope, p1, p2, options;
  if (!GetAction(true, typeIndex, scope, p1, p2, options)) return false;
  const auto* t = Type();
  if (t->Param1Kind == 2) p1 = ActionListEscapeField(p1);
  if (t->Param2Kind == 2) p2 = ActionListEscapeField(p2);
  cells = {t->Key, scope, p1, p2, options};
  return true;
}

bool TActionConfig::GetActionText(std::string& text) {
  text.clear();
  int typeIndex = -1;
  std::string scope, p1, p2, options;
  if (!GetAction(true, typeIndex, scope, p1, p2, options)) return false;
  // A type without a key succeeds with empty text, so callers must test the text as well as the
  // result.
  if (Type()->Key.empty()) return true;
  // The text form is read with its escapes decoded: every field is escaped.
  text = model_->EscapedLineText(type_, Trim(scope), p1, p2, Trim(options));
  return true;
}

void AppendActionRow(TActionConfig& config, TActionRows& rows) { PutActionRow(config, rows, -1); }

// If the input is incomplete, GetActionRow has already shown the message and the rows stay
// untouched.
void PutActionRow(TActionConfig& config, TActionRows& rows, std::int32_t rowID) {
  int typeIndex = -1;
  TStrArray cells;
  if (!config.GetActionRow(typeIndex, cells)) return;
  PutActionRowCells(rows, rowID, typeIndex, cells);
}

void AppendActionTextLine(TActionConfig& config, TAdvancedMemo* memo) {
  std::string line;
  if (!config.GetActionText(line) || line.empty()) return;
  std::string text = memo->Text();
  // Adds a line break when the last line is still open: "abc" becomes "abc", a break, the new line
  // and a closing break. Text that already ends in a break gets no blank line.
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  memo->SetText(text + line + "\r\n");
}

}  // namespace qb
