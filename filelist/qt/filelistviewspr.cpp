/*
 * Connects the file list widget to its dialogs, its stored settings, the text table and the
 * window's controls. The constructor installs the export, filter and columns hooks that the base
 * view calls, then puts the list on its default settings. Saving, loading, resetting and
 * translating all work on the model returned by List(), so the widget keeps no settings of its
 * own. The Bind overloads route clicks on outside actions and buttons to the view's commands.
 */
#include "filelist/qt/filelistviewspr.h"

#include <QHeaderView>

#include "controls/dialogs.h"
#include "filelist/filelistfile.h"
#include "filelist/filelistlanguage.h"
#include "filelist/qt/columnsdialog.h"
#include "filelist/qt/filefilteroptionsdialog.h"
#include "texts/text_table.h"

namespace qb {

namespace {
constexpr int kTextFileNotCreated = 154;  // "File could not be created."
}  // namespace

TFileListViewSpr::TFileListViewSpr(QWidget* parent) : TFileListView(parent) {
  TFileListModel& list = List();
  list.SetColumnCategoryCaptionFunc(ColumnCategoryCaption);
  ExportFileListHook = [this](TFileListView& view, const std::string& path) {
    TFileListFileReport report;
    const bool ok = ExportFileList(view.List(), path, &report);
    const std::string title = view.List().StrRes().StrExportFileList;
    // Tested before the result, so a cancelled export shows no message whichever value was
    // returned.
    if (report.Cancelled) return;  // the old file stays: nothing to say
    if (!ok) {
      Message(title, SprText(kTextFileNotCreated) + "\n\n" + path + "\n" + report.Error);
    } else if (report.LeftOut > 0) {
      // Such names would read back as other names; no text of the table
      // says this yet.
      Message(title, std::to_string(report.LeftOut) +
                         " entries were left out: their names hold a line break.");
    }
  };
  FilterOptionsDialogHook = [](TFileListView& view) {
    return ShowFilterOptionsDialog(view.List(), &view, view.isRightToLeft());
  };
  // Captures this because HeaderWidths belongs to this class, while the hook receives only the
  // base view.
  ColumnsDialogHook = [this](TFileListView& view) {
    qb::ShowColumnsDialog(view.List(), &view, view.isRightToLeft(), HeaderWidths());
  };
  ResetSettings();
}

std::vector<std::int32_t> TFileListViewSpr::HeaderWidths() const {
  std::vector<std::int32_t> widths;
  for (int i = 0; i < header()->count(); ++i) widths.push_back(header()->sectionSize(i));
  return widths;
}

void TFileListViewSpr::SaveSettings(TDocINI& ini, const std::string& section, bool withColumnWidths,
                                    bool onlyChanged) {
  TFileListModel& list = List();
  const std::vector<std::int32_t> widths = HeaderWidths();
  // The save call below gets the model, not the header, so the current widths must be copied into
  // it first.
  list.SetHeaderWidths(widths);
  SaveListSettings(list, ini, section, withColumnWidths, onlyChanged);
}

void TFileListViewSpr::LoadSettings(const TDocINI& ini, const std::string& section,
                                    bool defaultsIfMissing) {
  LoadListSettings(List(), ini, section, defaultsIfMissing);
}

void TFileListViewSpr::ResetSettings() { ResetListSettings(List()); }

void TFileListViewSpr::SetLanguage() {
  if (SprTexts.empty()) return;
  ApplyListLanguage(List());
  // Items whose TextID is 0 or less keep the caption they have.
  for (TFileListViewPopUpCustomItemRec& item : PopUpCustomItems)
    if (item.TextID > 0) item.Caption = SprText(item.TextID);
  SetPopUpMenuCaptions();
}

void TFileListViewSpr::Message(const std::string& title, const std::string& text) {
  if (OnMessage) OnMessage(title, text);
  else
    ShowMessageForm(title, text, List().StrRes().StrOK);
}

void TFileListViewSpr::Bind(QPointer<QAction>& slot, QAction* item, Command command) {
  // Connecting the same action a second time would run the command twice per click.
  if (slot == item) return;
  slot = item;
  // With this as context, Qt drops the connection when the list is destroyed, so a surviving
  // action cannot call into it.
  if (item) connect(item, &QAction::triggered, this, [this, command] { (this->*command)(); });
}

void TFileListViewSpr::Bind(QPointer<QAbstractButton>& slot, QAbstractButton* button,
                            Command command) {
  if (slot == button) return;
  slot = button;
  if (button) connect(button, &QAbstractButton::clicked, this, [this, command] { (this->*command)(); });
}

}  // namespace qb
