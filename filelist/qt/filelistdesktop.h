// The file list's icons and folder-search progress window, bound to the
// controls that show them.
#pragma once

#include <memory>

#include "controls/progressdialogs.h"
#include "controls/sysicons.h"
#include "filelist/filelistports.h"

namespace qb {

class TFileListViewSysIcons : public TFileListViewIconSource {
 public:
  explicit TFileListViewSysIcons(TSysIconsImageList& list) : list_(list) {}
  std::int32_t FileIconIndex(const std::string& path, const std::string& extension) override {
    return list_.GetFileIconIndex(path, extension);
  }
  std::int32_t FolderIconIndex(const std::string& path) override { return list_.GetFolderIconIndex(path); }

 private:
  TSysIconsImageList& list_;
};

// Gives a search window the list's texts; a text left empty keeps the
// window's own.
void TakeSearchProgressTexts(TBaseProgressDialogObj& window, const TFileListViewSearchProgressTexts& texts);

// The search window: the list's texts, refreshed when the search asks.
class TFileListViewProgressWindow : public TFileListViewSearchProgress {
 public:
  TFileListViewProgressWindow();
  // The list lets go of the window when the search ends, before its
  // closing work: the window leaves the screen here.
  ~TFileListViewProgressWindow() override;
  void Show(const TFileListViewSearchProgressTexts& texts) override;
  void SetCurrentFile(const std::string& path) override { obj_.SetCurrentFile(path); }
  void SetCurrentFolder(const std::string& path) override { obj_.SetCurrentFolder(path); }
  void SetCounts(std::int64_t searchedFiles, std::int64_t searchedFolders) override;
  void RefreshGUI() override { obj_.RefreshGUI(); }
  bool SleepGUI(int mostMs) override {
    obj_.SleepGUI(mostMs);
    return true;
  }
  bool Canceled() const override { return obj_.Canceled; }
  TFileSearchProgressObj& Object() { return obj_; }

 private:
  TFileSearchProgressObj obj_;
};

}  // namespace qb
