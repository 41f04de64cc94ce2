// A folder tree that reads a level only when it is opened, and reads it
// again on every opening, so changes on disk show. Without a Root its top
// nodes are the desktop folder, the home folder, "/" and mounted volumes;
// with one, that folder alone.
// The window never waits on the file system: a level is listed on a worker
// and shown when the answer comes (a "…" child meanwhile), a link is asked
// on its own whether it leads to a folder, and whether each sub-folder has
// sub-folders of its own is asked behind. Whatever has not answered after
// FsSilentAfter() is marked as not responding, and shown as it is once a
// late answer comes.
#pragma once

#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/sysicons.h"
#include "core/basic.h"

namespace qb {

struct TFolderLevel;

// The places the default top nodes show; tests put their own.
struct TDirTreeEnvironment {
  std::string DesktopPath;  // empty: no "Desktop" node
  std::string ProfilePath;  // empty: no profile node
  std::vector<std::string> Volumes;  // mount points besides "/"
  // The desktop, home and the mounted removable and extra volumes
  // (/media, /run/media, /mnt) of this machine.
  static TDirTreeEnvironment FromSystem();
};

// Runs on the worker before each level is listed: tests and the gallery
// hold a level there, as a share whose server is slow or silent does. Set
// it while no level is being listed.
extern std::function<void(const std::string& folder)> DirTreeListingHook;

class TDirTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TDirTreeView(QWidget* parent = nullptr, std::unique_ptr<IconSource> icons = nullptr);
  ~TDirTreeView() override;

  void SetEnvironment(const TDirTreeEnvironment& env) { env_ = env; }
  // Fills the default top nodes (when Root is empty).
  void BuildRootNodes();

  const std::string& Root() const { return root_; }
  void SetRoot(const std::string& root);
  bool ShowFileIcons() const { return showIcons_; }
  void SetShowFileIcons(bool show) { showIcons_ = show; }
  bool MultiSelect() const { return selectionMode() == ExtendedSelection; }
  void SetMultiSelect(bool multi) { setSelectionMode(multi ? ExtendedSelection : SingleSelection); }

  // The selected folder: a top node's path ends with "/", a deeper one's
  // does not.
  std::string Path() const { return GetNodePath(currentItem() && currentItem()->isSelected() ? currentItem() : nullptr); }
  // Opens the levels down to a folder and selects it, matching each part
  // exactly, else without regard to case; a path the levels do not lead to
  // selects nothing. The levels are listed as they come: the walk goes on
  // with each answer. A relative path is taken below the root (without one,
  // from the working folder). In single selection a new walk replaces one
  // under way; a click or key in the tree ends them. quiet: the selection
  // it makes is not announced (OnSelectionChanged).
  void SetPath(const std::string& path, bool quiet = false);
  void CancelWalks() { walks_.clear(); }
  // Whether a walk waits for a level's answer.
  bool WalksPending() const { return !walks_.empty(); }
  // The selected folders in tree order.
  TStrArray Paths() const;
  std::string GetNodePath(const QTreeWidgetItem* node) const;

  TSysIconsImageList& Icons() { return icons_; }
  // Said beside a folder that has not answered for FsSilentAfter() (a mount
  // whose server is silent); taken back when the answer comes.
  std::string NotRespondingText = "does not respond";
  // False while the node's folder is marked as not responding.
  bool IsAnswering(const QTreeWidgetItem* node) const;
  // True while the tree still waits for an answer that has not yet gone
  // silent: an opened level's listing, its links, its sub-folders' checks,
  // or a path's walk.
  bool ChecksPending() const;
  // Whether the node is the "…" child shown while its parent is listed.
  static bool IsPlaceholder(const QTreeWidgetItem* node);

 signals:
  void OnSelectionChanged();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  struct Level;
  struct LevelChecks;
  struct Walk {
    std::vector<std::string> Parts;
    std::size_t Next = 0;
    QTreeWidgetItem* At = nullptr;  // null: the top nodes
    bool Quiet = false;
    bool Dropped = false;  // its node went
  };

  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, bool hasChildren);
  void ClearAll();
  void Fill(QTreeWidgetItem* node);
  // Drops what waits on nodes inside node (node itself too when withNode),
  // before they are deleted.
  void ForgetBelow(QTreeWidgetItem* node, bool withNode);
  void Listed(qint64 token, TFolderLevel listing);
  void LinkAnswered(qint64 token, std::size_t link, bool folder, bool hasSubFolders);
  void StartChecks(Level& level, std::size_t from);
  void Tick();
  void InsertSlice(Level& level, std::chrono::steady_clock::time_point until);
  void InsertLinks(Level& level);
  bool Settled(const Level& level) const;
  void FinishLevel(Level& level);
  void MarkAnswering(QTreeWidgetItem* node, bool answering);
  void ContinueWalks();
  bool Step(Walk& walk);
  void Select(QTreeWidgetItem* node, bool quiet);
  Level* LevelOf(const QTreeWidgetItem* node);
  void Wake();
  QIcon IconOf(std::int32_t index) const;
  QIcon FolderIcon(const std::string& path, bool isLink);

  TSysIconsImageList icons_;
  mutable std::map<std::int32_t, QIcon> iconOfIndex_;
  TDirTreeEnvironment env_;
  std::string root_;
  bool showIcons_ = true;
  // The opened levels by their opening's token.
  std::map<qint64, std::unique_ptr<Level>> levels_;
  std::vector<Walk> walks_;
  std::vector<Walk>* walking_ = nullptr;  // the walks ContinueWalks steps now
  bool linkIconKnown_ = false;
  bool topIconsDone_ = false;
  QTimer tick_;
  qint64 fillTokens_ = 0;
  bool quiet_ = false;
};

}  // namespace qb
