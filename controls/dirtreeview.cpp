/*
 * Shows folders as a tree whose levels are listed on workers, so that a folder that does not
 * answer holds up its own node and not the window. Expanding a node leads to Fill, which puts in a
 * placeholder and records a Level under a fresh token; Listed takes the answer, and the timer's
 * Tick inserts the rest in slices, marks silent folders and applies the sub-folder checks. SetPath
 * turns a path into a walk that waits in walks_ and goes on as levels settle. Answers look up
 * their level by token, so one that comes too late finds nothing. Workers share only LevelChecks
 * with the window's thread, under its mutex.
 */
#include "controls/dirtreeview.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/dirfuncs.h"
#include "core/fsanswer.h"
#include "core/mounttable.h"
#include "core/utf8.h"

namespace qb {
namespace {

using Clock = std::chrono::steady_clock;

// The folder of a top node, whose caption need not be its path, as with "Desktop". Deeper nodes
// get their path from the names above them.
constexpr int kTopPathRole = Qt::UserRole + 1;
// The folder's name where the caption also says that it does not respond.
constexpr int kNameRole = Qt::UserRole + 2;
// The token of the node's last opening (its Level).
constexpr int kFillRole = Qt::UserRole + 3;
// Set on the "…" child of a node whose listing is out.
constexpr int kPlaceholderRole = Qt::UserRole + 4;
// What the tree does in one go on the window's thread before the event loop
// turns again: a level of 20,000 folders is inserted in slices.
constexpr std::chrono::milliseconds kSlice{8};
// The value of Busy while no folder is being asked.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Use this instead of the caption wherever a name is compared or put into a path: a silent
// folder's caption carries a note after the name.
QString NameOf(const QTreeWidgetItem* node) {
  const QVariant name = node->data(0, kNameRole);
  return name.isValid() ? name.toString() : node->text(0);
}

// An empty text becomes "/".
std::string SlashEnded(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// "/media/usb/" gives "usb", and "/" stays "/".
std::string LastPart(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  const std::size_t p = s.rfind('/');
  return p == std::string::npos || s.size() == 1 ? s : s.substr(p + 1);
}

// The order of a level: without regard to case, then as it is (as
// ListFolderLevel sorts).
bool NameBefore(const std::string& a, const std::string& b) {
  const std::string la = utf8::LowerCase(a), lb = utf8::LowerCase(b);
  // "apple" comes before "Banana" although capitals sort first by bytes; names that differ only in
  // case, such as "A" and "a", fall back to the bytes, so the order is total. The search in
  // InsertLinks depends on it.
  return la != lb ? la < lb : a < b;
}

// What a link leads to, asked on its own worker.
struct LinkAnswer {
  bool Folder = false;
  bool HasSubFolders = false;
};

// Blocks for as long as the file system does, so it belongs on a worker. HasSubFolders may be true
// merely because the target was not looked into; the node then offers to open, and FinishLevel
// takes the expander away if nothing is there.
LinkAnswer AskLink(const std::string& path) {
  LinkAnswer a;
  a.Folder = IsFolderPath(path);
  // A share the link leads to is not looked into before it is opened.
  if (a.Folder) a.HasSubFolders = IsMountPointThatMayGoSilent(ResolveLocalLinks(path)) || HasSubFolders(path);
  return a;
}

}  // namespace

// Copied into each listing job by Fill and called on the worker just before the folder is listed,
// so a hook that waits delays that listing alone.
std::function<void(const std::string& folder)> DirTreeListingHook;

// Whether each sub-folder of a level has sub-folders of its own, asked in
// order on one worker; a worker held in a call is left there and another
// goes on after it (Tick).
struct TDirTreeView::LevelChecks {
  explicit LevelChecks(std::vector<std::string> paths) : Paths(std::move(paths)) {}
  // Fixed at construction, so workers read it without the mutex. The fields below are guarded by
  // it.
  const std::vector<std::string> Paths;
  std::mutex Mutex;
  // Pairs of an index into Paths and the answer, left here until Tick collects them.
  std::vector<std::pair<std::size_t, bool>> Answers;
  std::size_t Busy = kNone;  // asked since BusySince
  Clock::time_point BusySince;
  // Names the worker in charge. Tick raises it when it gives up on a stuck worker, which sees the
  // change once its call returns, and stops.
  unsigned Generation = 0;
  // Set when the last path was answered or given up; until then ChecksPending keeps the timer
  // running.
  bool Done = false;

  // The mutex is held for the bookkeeping and not during the file-system call, so Tick can read
  // Busy and BusySince while a call hangs. If the worker hangs at index 2, a second one starts at
  // 3 under the next generation; the first, once free, still hands in its answer for 2 and leaves.
  // The shared pointer keeps the state alive when the level has gone meanwhile.
  static void Run(const std::shared_ptr<LevelChecks>& st, std::size_t from, unsigned generation) {
    for (std::size_t i = from; i < st->Paths.size(); ++i) {
      {
        std::lock_guard<std::mutex> lock(st->Mutex);
        if (st->Generation != generation) return;
        st->Busy = i;
        st->BusySince = Clock::now();
      }
      const std::string& p = st->Paths[i];
      const bool has = IsMountPointThatMayGoSilent(p) || HasSubFolders(p);
      std::lock_guard<std::mutex> lock(st->Mutex);
      st->Answers.emplace_back(i, has);  // a late answer too
      if (st->Generation != generation) return;
      st->Busy = kNone;
    }
    std::lock_guard<std::mutex> lock(st->Mutex);
    if (st->Generation == generation) st->Done = true;
  }
};

// An opened node: its listing, the links in it and its sub-folders' checks.
struct TDirTreeView::Level {
  // Owned by the tree. The level has to be erased before this node is deleted.
  QTreeWidgetItem* Node = nullptr;
  std::string Path;
  qint64 Token = 0;
  Clock::time_point Asked;
  bool Listed = false;  // the listing's answer came
  bool Silent = false;  // marked as not responding while it is out
  TDirInfoRecArr Folders;
  std::size_t Inserted = 0;  // of Folders, in order
  // Runs parallel to Folders and to the paths of Checks as far as Inserted, so the index of an
  // answer finds its node.
  std::vector<QTreeWidgetItem*> FolderItems;
  struct Link {
    TDirInfoRec Rec;
    bool Answered = false;
    bool Folder = false, HasSubFolders = false;  // once Answered
    // Null until the link is shown, and for good when it does not lead to a folder.
    QTreeWidgetItem* Item = nullptr;
  };
  std::vector<Link> Links;
  std::shared_ptr<LevelChecks> Checks;
  // Answers taken over from Checks whose nodes are still to be updated.
  std::vector<std::pair<std::size_t, bool>> ToApply;
  // Says nothing of the links, which Settled adds.
  bool AllIn() const { return Listed && Inserted == Folders.size(); }
};

// Reads the system's folders and mounts without building any node.
TDirTreeEnvironment TDirTreeEnvironment::FromSystem() {
  TDirTreeEnvironment env;
  env.DesktopPath = GetSpecialFolderPath(sfDesktop);
  env.ProfilePath = GetSpecialFolderPath(sfProfile);
  // From the mount table alone: asking a volume for its state (statvfs)
  // waits as long as a hung server does.
  for (const TMountEntry& m : ReadMountTable()) {
    const std::string& root = m.MountPoint;
    // rfind from position 0 tests only the start: "/mnt/data" is taken, "/mnt" itself is not. The
    // find keeps a mount point that is listed twice from getting two nodes.
    if (root.rfind("/media/", 0) == 0 || root.rfind("/run/media/", 0) == 0 || root.rfind("/mnt/", 0) == 0)
      if (std::find(env.Volumes.begin(), env.Volumes.end(), root) == env.Volumes.end()) env.Volumes.push_back(root);
  }
  return env;
}

// Leaves the tree empty; the top nodes come with BuildRootNodes or SetRoot. The timer is only set
// up here and starts with Wake.
TDirTreeView::TDirTreeView(QWidget* parent, std::unique_ptr<IconSource> icons)
    : QTreeWidget(parent), icons_(std::move(icons)), env_(TDirTreeEnvironment::FromSystem()) {
  setHeaderHidden(true);
  setColumnCount(1);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(SingleSelection);
  setIconSize(QSize(16, 16));
  setUniformRowHeights(true);
  // Nodes opened by code arrive here as well, which Step relies on.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) emit OnSelectionChanged();
  });
  tick_.setInterval(10);
  connect(&tick_, &QTimer::timeout, this, &TDirTreeView::Tick);
}

TDirTreeView::~TDirTreeView() = default;

// A negative index gives an empty icon. A picture that came out empty is not kept as final but
// asked for again at the next call.
QIcon TDirTreeView::IconOf(std::int32_t index) const {
  if (index < 0) return {};
  // A level may hold thousands of folders that share one picture.
  QIcon& icon = iconOfIndex_[index];
  if (icon.isNull()) icon = QIcon(icons_.Pixmap(index));
  return icon;
}

QIcon TDirTreeView::FolderIcon(const std::string& path, bool isLink) {
  // The first folder (and link) asked gives the picture of all: one on a
  // share is not asked for it, the plain picture of a local one stands in.
  if (isLink ? icons_.FolderIconIndex >= 0 && linkIconKnown_ : icons_.FolderIconIndex >= 0)
    return IconOf(icons_.GetFolderIconIndex(path, isLink));
  // The index may still be negative here, which leaves the icon empty. For a link whose own
  // picture is not known yet, it may already be the plain folder's.
  if (MayGoSilentAt(path)) return IconOf(icons_.FolderIconIndex);
  const std::int32_t index = icons_.GetFolderIconIndex(path, isLink);
  if (isLink && index >= 0) linkIconKnown_ = true;
  return IconOf(index);
}

// The expander follows hasChildren and not the number of children, as those come only when the
// node is opened.
QTreeWidgetItem* TDirTreeView::AddNode(QTreeWidgetItem* parent, const QString& caption, bool hasChildren) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, caption);
  item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicator);
  return item;
}

// Levels and walks point to items, so they go before the items do. Answers still on their way then
// find no token and are dropped.
void TDirTreeView::ClearAll() {
  levels_.clear();
  walks_.clear();
  if (walking_) walking_->clear();
  clear();
}

// Nothing is listed here; each top node offers to open, and its folder is asked only then.
void TDirTreeView::BuildRootNodes() {
  ClearAll();
  auto top = [&](const QString& caption, const std::string& path) {
    QTreeWidgetItem* item = AddNode(nullptr, caption, true);
    item->setData(0, kTopPathRole, QString::fromStdString(path));
    if (!showIcons_) return;
    // A share's own picture would be asked of the share.
    if (MayGoSilentAt(path))
      item->setIcon(0, IconOf(icons_.FolderIconIndex));
    else
      item->setIcon(0, IconOf(icons_.GetPathIconIndex(path)));
  };
  if (!env_.DesktopPath.empty()) top(QStringLiteral("Desktop"), env_.DesktopPath);
  if (!env_.ProfilePath.empty()) top(QString::fromStdString(LastPart(env_.ProfilePath)), env_.ProfilePath);
  top(QStringLiteral("/"), "/");
  for (const std::string& v : env_.Volumes) top(QString::fromStdString(LastPart(v)), v);
}

void TDirTreeView::SetRoot(const std::string& root) {
  if (root == root_) return;
  ClearAll();
  if (root.empty()) {
    root_.clear();
    BuildRootNodes();
    return;
  }
  // The node keeps the text as given for its caption and the full path in its role: with "/srv" as
  // current folder, "docs" shows as "docs" and stands for "/srv/docs". SetPath uses that caption
  // as the first part of a walk.
  root_ = QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromStdString(root))).toStdString();
  QTreeWidgetItem* item = AddNode(nullptr, QString::fromStdString(root), true);
  item->setData(0, kTopPathRole, QString::fromStdString(root_));
  if (showIcons_) item->setIcon(0, FolderIcon(root_, false));
}

// Climbs to the top node and joins the names on the way back: "/" gives "/", "home" below it
// "/home", and "user" below that "/home/user". Only top nodes end in a slash. Null gives an empty
// path.
std::string TDirTreeView::GetNodePath(const QTreeWidgetItem* node) const {
  if (!node) return {};
  if (!node->parent()) return SlashEnded(node->data(0, kTopPathRole).toString().toStdString());
  return SlashEnded(GetNodePath(node->parent())) + NameOf(node).toStdString();
}

bool TDirTreeView::IsPlaceholder(const QTreeWidgetItem* node) {
  return node && node->data(0, kPlaceholderRole).isValid();
}

// The presence of kNameRole is itself the mark. Marking keeps the plain name there and extends the
// caption; marking again does not add a second note, since NameOf returns the kept name. Clearing
// an unmarked node does nothing.
void TDirTreeView::MarkAnswering(QTreeWidgetItem* node, bool answering) {
  const QString name = NameOf(node);
  if (answering) {
    if (IsAnswering(node)) return;
    node->setData(0, kNameRole, QVariant());
    node->setText(0, name);
    node->setData(0, Qt::ForegroundRole, QVariant());
    node->setToolTip(0, QString());
    return;
  }
  node->setData(0, kNameRole, name);
  const QString note = QString::fromStdString(NotRespondingText);
  node->setText(0, name + QStringLiteral(" (") + note + QLatin1Char(')'));
  node->setToolTip(0, note);
  node->setData(0, Qt::ForegroundRole, palette().brush(QPalette::Disabled, QPalette::Text));
  // Opening it again shows what it holds once it answers.
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

bool TDirTreeView::IsAnswering(const QTreeWidgetItem* node) const { return !node->data(0, kNameRole).isValid(); }

// Null for a node that was not opened or whose level was dropped. The comparison of nodes makes
// sure that the token found belongs to this very item.
TDirTreeView::Level* TDirTreeView::LevelOf(const QTreeWidgetItem* node) {
  if (!node) return nullptr;
  const QVariant token = node->data(0, kFillRole);
  if (!token.isValid()) return nullptr;
  const auto it = levels_.find(token.toLongLong());
  return it == levels_.end() || it->second->Node != node ? nullptr : it->second.get();
}

// Has to run before items are deleted, as levels and walks point to them. withNode is false when
// only the content of the node goes, and true when the node goes too.
void TDirTreeView::ForgetBelow(QTreeWidgetItem* node, bool withNode) {
  const auto inside = [&](const QTreeWidgetItem* item) {
    if (!item) return false;
    if (item == node) return withNode;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
      if (p == node) return true;
    return false;
  };
  for (auto it = levels_.begin(); it != levels_.end();)
    it = inside(it->second->Node) ? levels_.erase(it) : std::next(it);
  // Walks are marked and not removed, because ContinueWalks may be going through the list at this
  // moment; the next Step ends them.
  for (std::vector<Walk>* walks : {&walks_, walking_})
    if (walks)
      for (Walk& w : *walks)
        if (inside(w.At)) w.Dropped = true;
}

// May be called at any time; Tick stops the timer again when nothing is left to do.
void TDirTreeView::Wake() {
  if (!tick_.isActive()) tick_.start();
}

// Opening a node again lists it anew unless its first listing is still out. The old level and
// everything that points below the node are dropped before the children are deleted.
void TDirTreeView::Fill(QTreeWidgetItem* node) {
  if (IsPlaceholder(node)) return;
  if (const Level* out = LevelOf(node); out && !out->Listed) return;  // its answer fills it
  // Deleting a selected child would otherwise be reported as a change of selection by the user.
  const bool wasBlocked = blockSignals(true);
  if (const QVariant old = node->data(0, kFillRole); old.isValid()) levels_.erase(old.toLongLong());
  ForgetBelow(node, false);
  qDeleteAll(node->takeChildren());
  // Has no item flags, so it cannot be selected and does not turn up in Paths.
  auto* placeholder = new QTreeWidgetItem(node);
  placeholder->setText(0, QStringLiteral("\u2026"));
  placeholder->setData(0, kPlaceholderRole, true);
  placeholder->setFlags(Qt::NoItemFlags);
  placeholder->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
  // Tokens are not used twice. If a node opened under 5 is opened again under 6, a link's answer
  // for 5 finds no level and is dropped.
  const qint64 token = ++fillTokens_;
  node->setData(0, kFillRole, token);
  auto level = std::make_unique<Level>();
  level->Node = node;
  level->Path = GetNodePath(node);
  level->Token = token;
  level->Asked = Clock::now();
  const std::string path = level->Path;
  levels_[token] = std::move(level);
  // The answer carries the token instead of a pointer, because the level may be gone when it
  // comes. The job holds only copies, so it needs nothing of the tree.
  AskFs<TFolderLevel>(
      path, this,
      [path, hook = DirTreeListingHook] {
        if (hook) hook(path);
        return ListFolderLevel(path);
      },
      [this, token](TFolderLevel listing) { Listed(token, std::move(listing)); });
  blockSignals(wasBlocked);
  Wake();
}

// Starts the sub-folder checks and the link questions before any node is inserted, since their
// answers can wait. The first slice goes in at once, so a short level is complete without waiting
// for the timer.
void TDirTreeView::Listed(qint64 token, TFolderLevel listing) {
  const auto it = levels_.find(token);
  if (it == levels_.end()) return;
  Level& level = *it->second;
  level.Listed = true;
  if (level.Silent) {
    level.Silent = false;
    MarkAnswering(level.Node, true);
  }
  level.Folders = std::move(listing.Folders);
  level.FolderItems.reserve(level.Folders.size());
  if (!level.Folders.empty()) {
    // Taken in the order of Folders: answer i of the checks belongs to Folders[i] and
    // FolderItems[i].
    std::vector<std::string> paths;
    paths.reserve(level.Folders.size());
    for (const TDirInfoRec& r : level.Folders) paths.push_back(r.Path);
    level.Checks = std::make_shared<LevelChecks>(std::move(paths));
    StartChecks(level, 0);
  }
  // Each link is asked on its own: one into a silent share holds only
  // itself.
  for (std::size_t i = 0; i < listing.Links.size(); ++i) {
    // Links is empty before this loop and filled in the same order, so i stays the link's index
    // for LinkAnswered.
    level.Links.push_back({std::move(listing.Links[i])});
    const std::string path = level.Links.back().Rec.Path;
    AskFs<LinkAnswer>(
        path, this, [path] { return AskLink(path); },
        [this, token, i](LinkAnswer a) { LinkAnswered(token, i, a.Folder, a.HasSubFolders); });
  }
  InsertSlice(level, Clock::now() + kSlice);
  FinishLevel(level);
  Wake();
  ContinueWalks();
}

void TDirTreeView::StartChecks(Level& level, std::size_t from) {
  std::shared_ptr<LevelChecks> st = level.Checks;
  unsigned generation = 0;
  {
    std::lock_guard<std::mutex> lock(st->Mutex);
    // No worker will run to set Done in this case, and without it ChecksPending would keep the
    // timer going.
    if (from >= st->Paths.size()) {
      st->Done = true;
      return;
    }
    generation = st->Generation;
  }
  // Not counted against the level's own path: a sub-folder that does not
  // answer is marked by itself.
  AskFs<bool>(
      std::string(), this,
      [st, from, generation] {
        LevelChecks::Run(st, from, generation);
        return true;
      },
      [this](bool) { Wake(); });
}

// Works in batches of 256, so 1000 folders go in as three full batches and one of 232. The loop
// tests the clock only after a batch, so each call makes progress even when the time is used up.
// An empty listing returns at the top, and its placeholder is left to InsertLinks or FinishLevel.
void TDirTreeView::InsertSlice(Level& level, Clock::time_point until) {
  if (!level.Listed || level.Inserted == level.Folders.size()) return;
  QTreeWidgetItem* node = level.Node;
  const bool wasBlocked = blockSignals(true);
  if (level.Inserted == 0) {
    for (int i = node->childCount() - 1; i >= 0; --i)
      if (IsPlaceholder(node->child(i))) delete node->takeChild(i);
  }
  constexpr std::size_t kBatch = 256;
  do {
    QList<QTreeWidgetItem*> batch;
    const std::size_t end = std::min(level.Folders.size(), level.Inserted + kBatch);
    batch.reserve(static_cast<qsizetype>(end - level.Inserted));
    for (std::size_t i = level.Inserted; i < end; ++i) {
      const TDirInfoRec& r = level.Folders[i];
      auto* item = new QTreeWidgetItem;
      item->setText(0, QString::fromStdString(r.Name));
      // Offers to open until its check says otherwise.
      item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      if (showIcons_) item->setIcon(0, FolderIcon(r.Path, false));
      batch.push_back(item);
      level.FolderItems.push_back(item);
    }
    // One insertion for the whole batch spares the view an update for each row.
    node->addChildren(batch);
    level.Inserted = end;
  } while (level.Inserted < level.Folders.size() && Clock::now() < until);
  if (showIcons_ && !topIconsDone_ && icons_.FolderIconIndex >= 0) {
    // The volumes on shares waited for a picture of a local folder.
    topIconsDone_ = true;
    for (int i = 0; i < topLevelItemCount(); ++i)
      if (topLevelItem(i)->icon(0).isNull()) topLevelItem(i)->setIcon(0, IconOf(icons_.FolderIconIndex));
  }
  // Links wait for the last folder, because their place is searched in the complete sorted level.
  if (level.Inserted == level.Folders.size()) InsertLinks(level);
  blockSignals(wasBlocked);
}

// Shows the links that lead to folders and those that have not answered within the limit; others
// are left for a later call. A link with an item is skipped, so repeated calls add nothing twice.
// Callers block the signals.
void TDirTreeView::InsertLinks(Level& level) {
  if (!level.AllIn()) return;
  const auto now = Clock::now();
  for (Level::Link& link : level.Links) {
    if (link.Item) continue;
    const bool folder = link.Answered && link.Folder;
    const bool silent = !link.Answered && now - level.Asked >= FsSilentAfter();
    if (!folder && !silent) continue;
    QTreeWidgetItem* node = level.Node;
    for (int i = node->childCount() - 1; i >= 0; --i)
      if (IsPlaceholder(node->child(i))) delete node->takeChild(i);
    // Its place in the sorted level.
    int lo = 0, hi = node->childCount();
    // Halves the range until lo is the first child that does not sort before the link. For "lib"
    // among "bin", "etc" and "usr", mid 1 ("etc") moves lo to 2, mid 2 ("usr") moves hi to 2, and
    // the link goes in before "usr".
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (NameBefore(NameOf(node->child(mid)).toStdString(), link.Rec.Name))
        lo = mid + 1;
      else
        hi = mid;
    }
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(link.Rec.Name));
    // Only a definite answer without sub-folders hides the expander; a silent link can still be
    // opened.
    item->setChildIndicatorPolicy(folder && !link.HasSubFolders ? QTreeWidgetItem::DontShowIndicator
                                                                         : QTreeWidgetItem::ShowIndicator);
    // A silent link's own picture would be asked through it.
    if (showIcons_) item->setIcon(0, folder ? FolderIcon(link.Rec.Path, true) : IconOf(icons_.FolderIconIndex));
    node->insertChild(lo, item);
    if (silent) MarkAnswering(item, false);
    link.Item = item;
  }
}

// An answer that comes before the folders are all in is just recorded, and InsertSlice shows the
// link at the end. For a link already shown as silent, the node is either removed or turned into a
// normal one.
void TDirTreeView::LinkAnswered(qint64 token, std::size_t index, bool folder, bool hasSubFolders) {
  const auto it = levels_.find(token);
  if (it == levels_.end() || index >= it->second->Links.size()) return;
  Level& level = *it->second;
  Level::Link& link = level.Links[index];
  link.Answered = true;
  link.Folder = folder;
  link.HasSubFolders = hasSubFolders;
  const bool wasBlocked = blockSignals(true);
  if (link.Item) {
    // A late answer for a link shown as silent.
    if (!folder) {
      // The user may have opened the silent node, so a level or a walk can point to it or below
      // it.
      ForgetBelow(link.Item, true);
      delete link.Item;
      link.Item = nullptr;
    } else {
      MarkAnswering(link.Item, true);
      if (showIcons_) link.Item->setIcon(0, FolderIcon(link.Rec.Path, true));
      // A node that was opened has a listing of its own, which decides on the expander.
      if (!link.Item->data(0, kFillRole).isValid())
        link.Item->setChildIndicatorPolicy(hasSubFolders ? QTreeWidgetItem::ShowIndicator
                                                                : QTreeWidgetItem::DontShowIndicator);
    }
  } else {
    InsertLinks(level);
  }
  blockSignals(wasBlocked);
  FinishLevel(level);
  ContinueWalks();
}

// A level is settled when its folders are in and each link has answered or is shown as silent. A
// link that hangs thus delays a walk only up to the silence limit.
bool TDirTreeView::Settled(const Level& level) const {
  if (!level.AllIn()) return false;
  for (const Level::Link& link : level.Links)
    if (!link.Answered && !link.Item) return false;
  return true;
}

// Does nothing before the level has settled, so it can be called after each event that might
// complete it.
void TDirTreeView::FinishLevel(Level& level) {
  if (!Settled(level)) return;
  QTreeWidgetItem* node = level.Node;
  bool any = false;
  for (int i = node->childCount() - 1; i >= 0; --i) {
    if (IsPlaceholder(node->child(i)))
      delete node->takeChild(i);
    else
      any = true;
  }
  if (!any) {
    // Nothing to show: the node closes and loses its expander.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    const bool wasBlocked = blockSignals(true);
    node->setExpanded(false);
    blockSignals(wasBlocked);
  }
}

// Gives each level its turn: marks a listing that is overdue, inserts the next slice, shows
// overdue links, and collects and applies the checks. The levels share one time limit, but each
// unfinished one still gets at least one batch.
void TDirTreeView::Tick() {
  const auto now = Clock::now();
  const auto until = now + kSlice;
  const auto silentAfter = FsSilentAfter();
  for (auto& [token, owned] : levels_) {
    Level& level = *owned;
    if (!level.Listed) {
      if (!level.Silent && now - level.Asked >= silentAfter) {
        // A status: the late answer still fills it.
        level.Silent = true;
        MarkAnswering(level.Node, false);
      }
      continue;
    }
    InsertSlice(level, until);
    if (level.AllIn()) {
      const bool wasBlocked = blockSignals(true);
      InsertLinks(level);  // those silent by now
      blockSignals(wasBlocked);
      FinishLevel(level);
    }
    if (level.Checks) {
      std::lock_guard<std::mutex> lock(level.Checks->Mutex);
      LevelChecks& st = *level.Checks;
      for (const auto& a : st.Answers) level.ToApply.push_back(a);
      st.Answers.clear();
      if (st.Busy != kNone && now - st.BusySince >= silentAfter) {
        // The worker sits in a call that does not come back: that folder is
        // marked, a new worker goes on with the rest.
        const std::size_t stuck = st.Busy;
        // A folder that was opened is left alone, as its own listing shows whether it answers.
        if (stuck < level.FolderItems.size() && !level.FolderItems[stuck]->data(0, kFillRole).isValid())
          MarkAnswering(level.FolderItems[stuck], false);
        // From here on the old worker is no longer in charge; its answer is still taken if it
        // comes.
        ++st.Generation;
        st.Busy = kNone;
        // Of 10 paths with index 4 stuck, the next worker starts at 5. Of 5 paths, 4 was the last,
        // so the checks end here.
        if (stuck + 1 >= st.Paths.size()) {
          st.Done = true;
        } else {
          const unsigned generation = st.Generation;
          std::shared_ptr<LevelChecks> shared = level.Checks;
          AskFs<bool>(
              std::string(), this,
              [shared, from = stuck + 1, generation] {
                LevelChecks::Run(shared, from, generation);
                return true;
              },
              [this](bool) { Wake(); });
        }
      }
    }
    if (!level.ToApply.empty()) {
      const bool wasBlocked = blockSignals(true);
      std::size_t done = 0;
      for (; done < level.ToApply.size(); ++done) {
        const auto [i, has] = level.ToApply[done];
        // This answer and those after it stay in ToApply for a later tick, when InsertSlice has
        // reached them.
        if (i >= level.Inserted) break;  // its node is not in yet
        QTreeWidgetItem* child = level.FolderItems[i];
        // One opened meanwhile knows better.
        if (!child->data(0, kFillRole).isValid()) {
          child->setChildIndicatorPolicy(has ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicator);
          // Clears the mark of a folder whose check was given up earlier and has now come in.
          MarkAnswering(child, true);
        }
        // The clock is read only after each 64th answer. The one at done has been applied already,
        // so it is counted before the break; otherwise the erase below would leave it in the list.
        if ((done & 63) == 63 && Clock::now() >= until) {
          ++done;
          break;
        }
      }
      level.ToApply.erase(level.ToApply.begin(), level.ToApply.begin() + static_cast<std::ptrdiff_t>(done));
      blockSignals(wasBlocked);
    }
  }
  // Kept out of the loop above, because walks open nodes, and Fill changes levels_.
  ContinueWalks();
  if (!ChecksPending()) tick_.stop();
}

// Tells whether the timer still has work. A listing already marked as silent does not count: only
// its answer can change anything, and Listed wakes the timer then.
bool TDirTreeView::ChecksPending() const {
  const auto now = Clock::now();
  for (const auto& [token, owned] : levels_) {
    const Level& level = *owned;
    if (!level.Listed) {
      if (!level.Silent) return true;
      continue;
    }
    if (!Settled(level) || !level.ToApply.empty()) return true;
    if (level.Checks) {
      std::lock_guard<std::mutex> lock(level.Checks->Mutex);
      if (!level.Checks->Done || !level.Checks->Answers.empty()) return true;
    }
  }
  (void)now;
  return false;
}

// quiet_ needs to hold only during the call, as the change of selection is reported from within
// it; the earlier value is put back. With multiple selection the node joins those selected,
// otherwise it replaces them.
void TDirTreeView::Select(QTreeWidgetItem* node, bool quiet) {
  const bool was = quiet_;
  quiet_ = quiet;
  if (MultiSelect())
    setCurrentItem(node, 0, QItemSelectionModel::Select);
  else
    setCurrentItem(node);
  scrollToItem(node);
  quiet_ = was;
}

// Returns true when the walk is over, be it at its goal, for lack of a match or because it was
// dropped, and false when it has to wait for a level. For the parts "/", "home" and "user" it
// opens "/", waits for that level, opens "home", waits again, and then opens and selects "user". A
// null At stands for the top nodes.
bool TDirTreeView::Step(Walk& walk) {
  for (;;) {
    if (walk.Dropped) return true;
    if (walk.At) {
      const Level* level = LevelOf(walk.At);
      if (!level) return true;
      if (!Settled(*level)) return false;  // goes on with its answer
    }
    const int n = walk.At ? walk.At->childCount() : topLevelItemCount();
    auto at = [&](int k) { return walk.At ? walk.At->child(k) : topLevelItem(k); };
    const QString want = QString::fromStdString(walk.Parts[walk.Next]);
    QTreeWidgetItem* hit = nullptr;
    for (int k = 0; k < n && !hit; ++k)
      if (!IsPlaceholder(at(k)) && NameOf(at(k)) == want) hit = at(k);
    // Names are compared without regard to case only when no exact match exists, so "Docs" is not
    // mistaken for a "docs" beside it.
    const std::string lower = utf8::LowerCase(walk.Parts[walk.Next]);
    for (int k = 0; k < n && !hit; ++k)
      if (!IsPlaceholder(at(k)) && utf8::LowerCase(NameOf(at(k)).toStdString()) == lower) hit = at(k);
    // Opening a closed node runs Fill through itemExpanded, so signals must not be blocked during
    // a walk: without Fill the next round would find no level and give up.
    if (!hit) return true;
    // Listed (again) as the walk goes through.
    hit->setExpanded(true);
    // Filling the node again may have removed items this walk stood on.
    if (walk.Dropped) return true;
    if (walk.Next + 1 == walk.Parts.size()) {
      Select(hit, walk.Quiet);
      return true;
    }
    walk.At = hit;
    ++walk.Next;
  }
}

// The walks move to a local list while they are stepped, and walking_ lets ForgetBelow reach them
// there. It also turns a nested call away; a walk added during a step lands in walks_ and waits
// for the next call.
void TDirTreeView::ContinueWalks() {
  if (walks_.empty() || walking_) return;
  std::vector<Walk> todo;
  todo.swap(walks_);
  walking_ = &todo;
  for (Walk& w : todo)
    if (!Step(w)) walks_.push_back(w);
  walking_ = nullptr;
}

// Splits the path into the captions to follow. Without a root "/home/user" gives "/", "home" and
// "user"; under the root "/srv/docs", "/srv/docs/a" gives the root node's caption and "a". A
// relative path counts from the root, or from the current folder when there is none. Slashes at
// the end and ".." are resolved in the text alone.
void TDirTreeView::SetPath(const std::string& value, bool quiet) {
  const std::string rootPart = root_.empty() ? std::string() : SlashEnded(root_);
  // By the text alone: whether it is a folder the levels tell as they come.
  QString full = QString::fromStdString(value);
  if (!full.startsWith(QLatin1Char('/')))
    full = rootPart.empty() ? QDir::current().absoluteFilePath(full)
                            : QString::fromStdString(rootPart) + full;
  full = QDir::cleanPath(full);
  std::string rel = full.toStdString();
  if (!rootPart.empty()) {
    const std::string rootNoSlash = root_ == "/" ? std::string() : root_;
    if (rel == root_ || rel == rootNoSlash) {
      rel.clear();
    } else if (rel.rfind(rootPart, 0) == 0) {
      rel = rel.substr(rootPart.size());
    } else {
      return;  // outside the root
    }
  }
  Walk walk;
  walk.Quiet = quiet;
  if (!root_.empty()) {
    walk.Parts.push_back(topLevelItem(0) ? NameOf(topLevelItem(0)).toStdString() : std::string());
  }
  std::size_t start = 0;
  if (!rel.empty()) {
    if (rel[0] == '/') {
      // The slash is a part of its own because it is the caption of a top node.
      walk.Parts.push_back("/");
      start = 1;
    }
    while (start < rel.size()) {
      const std::size_t p = rel.find('/', start);
      const std::string part = rel.substr(start, p == std::string::npos ? std::string::npos : p - start);
      if (!part.empty()) walk.Parts.push_back(part);
      if (p == std::string::npos) break;
      start = p + 1;
    }
  }
  if (walk.Parts.empty()) return;
  // With single selection the newest path replaces a walk still under way; otherwise the walks run
  // side by side.
  if (!MultiSelect()) walks_.clear();
  walks_.push_back(std::move(walk));
  // Levels that are already listed are walked through at once, without painting the steps between.
  // The rest follows as answers come in.
  setUpdatesEnabled(false);
  ContinueWalks();
  setUpdatesEnabled(true);
  Wake();
}

void TDirTreeView::mousePressEvent(QMouseEvent* e) {
  // The user's own choice ends the walks to a typed path.
  CancelWalks();
  QTreeWidget::mousePressEvent(e);
}

void TDirTreeView::keyPressEvent(QKeyEvent* e) {
  // Keys move the selection too, so they end the walks just as a click does.
  CancelWalks();
  QTreeWidget::keyPressEvent(e);
}

// Follows the order of the tree from top to bottom, not the order in which the nodes were
// selected. The cast is needed because the iterator takes a non-const tree; nothing is changed
// through it.
TStrArray TDirTreeView::Paths() const {
  TStrArray out;
  for (QTreeWidgetItemIterator it(const_cast<TDirTreeView*>(this), QTreeWidgetItemIterator::Selected); *it; ++it)
    out.push_back(GetNodePath(*it));
  return out;
}

}  // namespace qb
