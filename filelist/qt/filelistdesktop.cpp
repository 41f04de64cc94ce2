#include "filelist/qt/filelistdesktop.h"

#include "filelist/filelistmodel.h"

namespace qb {

// The search refreshes at the list's slice rather than the window's 200 ms:
// each refresh is also the window's only turn of the event loop while the
// search runs, and a fifth of a second between turns shows as a stall.
TFileListViewProgressWindow::TFileListViewProgressWindow() {
  obj_.AutoRefreshGUIOnValueChange = false;
  // The list asks for a turn every kAddingSliceMs of its work, and the
  // search's findings do; a longer interval here skipped those turns and
  // held the window 50 to 70 ms at a time. Its values are redrawn five
  // times a second.
  obj_.RefreshGUIInterval = TFileListModel::kAddingSliceMs;
  obj_.RedrawInterval = 200;
}

TFileListViewProgressWindow::~TFileListViewProgressWindow() { obj_.CloseDialog(); }

void TakeSearchProgressTexts(TBaseProgressDialogObj& window, const TFileListViewSearchProgressTexts& t) {
  auto take = [](std::string& field, const std::string& text) {
    if (!text.empty()) field = text;
  };
  take(window.StrCaption, t.Caption);
  take(window.StrStatus, t.Status);
  take(window.StrCurrentFile, t.CurrentFile);
  take(window.StrCurrentFolder, t.CurrentFolder);
  take(window.StrSearchedFiles, t.SearchedFiles);
  take(window.StrSearchedFolders, t.SearchedFolders);
  take(window.StrCancel, t.Cancel);
}

void TFileListViewProgressWindow::Show(const TFileListViewSearchProgressTexts& t) {
  TakeSearchProgressTexts(obj_, t);
  obj_.ShowDialog();
}

void TFileListViewProgressWindow::SetCounts(std::int64_t searchedFiles, std::int64_t searchedFolders) {
  obj_.SetSearchedFiles(searchedFiles);
  obj_.SetSearchedFolders(searchedFolders);
}

}  // namespace qb
