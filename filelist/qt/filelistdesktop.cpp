#include "filelist/qt/filelistdesktop.h"

namespace qb {

TFileListViewProgressWindow::TFileListViewProgressWindow() { obj_.AutoRefreshGUIOnValueChange = false; }

void TFileListViewProgressWindow::Show(const TFileListViewSearchProgressTexts& t) {
  auto take = [](std::string& field, const std::string& text) {
    if (!text.empty()) field = text;
  };
  take(obj_.StrCaption, t.Caption);
  take(obj_.StrStatus, t.Status);
  take(obj_.StrCurrentFile, t.CurrentFile);
  take(obj_.StrCurrentFolder, t.CurrentFolder);
  take(obj_.StrSearchedFiles, t.SearchedFiles);
  take(obj_.StrSearchedFolders, t.SearchedFolders);
  take(obj_.StrCancel, t.Cancel);
  obj_.ShowDialog();
}

void TFileListViewProgressWindow::SetCounts(std::int64_t searchedFiles, std::int64_t searchedFolders) {
  obj_.SetSearchedFiles(searchedFiles);
  obj_.SetSearchedFolders(searchedFolders);
}

}  // namespace qb
