// A folder tree that reads a level only when it is opened, and reads it
// again on every opening, so changes on disk show. Without a Root its top
// nodes are the desktop folder, the home folder, "/" and mounted volumes;
// with one, that folder alone.
#pragma once

#include <QTimer>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/sysicons.h"
#include "core/basic.h"

namespace qb {

// The places the default top nodes show; tests put their own.
struct TDirTreeEnvironment {
  std::string DesktopPath;  // empty: no "Desktop" node
  std::string ProfilePath;  // empty: no profile node
  std::vector<std::string> Volumes;  // mount points besides "/"
  // The desktop, home and the mounted removable and extra volumes
  // (/media, /run/media, /mnt) of this machine.
  static TDirTreeEnvironment FromSystem();
};

class TDirTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TDirTreeView(QWidget* parent = nullptr, std::unique_ptr<IconSource> icons = nullptr);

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
  // Opens the levels down to an existing folder and selects it, matching
  // each part exactly, else without regard to case; anything else is
  // ignored.
  void SetPath(const std::string& path);
  // The selected folders in tree order.
  TStrArray Paths() const;
  std::string GetNodePath(const QTreeWidgetItem* node) const;

  TSysIconsImageList& Icons() { return icons_; }
  // Said beside a folder that did not answer in time (a mount whose server
  // is silent); the folder is asked again when it is opened again.
  std::string NotRespondingText = "does not respond";
  // False while the node's folder is marked as not responding.
  bool IsAnswering(const QTreeWidgetItem* node) const;
  // True while opened levels still wait for their sub-folders' checks
  // (whether each has sub-folders of its own, or does not respond).
  bool ChecksPending() const { return !pending_.empty(); }

 signals:
  void OnSelectionChanged();

 private:
  QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, bool hasChildren);
  void Fill(QTreeWidgetItem* node);
  void MarkAnswering(QTreeWidgetItem* node, bool answering);
  struct LevelProgress;
  struct LevelChecks;
  void StartChecks(QTreeWidgetItem* node, qint64 token, std::vector<std::string> paths);
  void ApplyChecks();
  QIcon IconOf(std::int32_t index) const;

  TSysIconsImageList icons_;
  mutable std::map<std::int32_t, QIcon> iconOfIndex_;
  TDirTreeEnvironment env_;
  std::string root_;
  bool showIcons_ = true;
  // The levels whose worker has not come back, by path.
  std::map<std::string, std::shared_ptr<LevelProgress>> levels_;
  struct PendingLevel {
    QTreeWidgetItem* Node;  // compared only: it may be gone
    qint64 Token;
    std::shared_ptr<LevelChecks> Checks;
  };
  std::vector<PendingLevel> pending_;
  QTimer checksTimer_;
  qint64 fillTokens_ = 0;
};

}  // namespace qb
