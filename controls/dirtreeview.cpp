#include "controls/dirtreeview.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "core/dirfuncs.h"
#include "core/fsanswer.h"
#include "core/mounttable.h"
#include "core/utf8.h"

namespace qb {
namespace {

constexpr int kTopPathRole = Qt::UserRole + 1;
// How long a level of a local disk may take (see Fill).
constexpr std::chrono::milliseconds kLocalLevelDeadline{10000};
// The opening of a node whose sub-folders' checks are still to be shown.
constexpr int kFillRole = Qt::UserRole + 3;
// The folder's name where the caption also says that it does not respond.
constexpr int kNameRole = Qt::UserRole + 2;

QString NameOf(const QTreeWidgetItem* node) {
  const QVariant name = node->data(0, kNameRole);
  return name.isValid() ? name.toString() : node->text(0);
}

std::string SlashEnded(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

std::string LastPart(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  const std::size_t p = s.rfind('/');
  return p == std::string::npos || s.size() == 1 ? s : s.substr(p + 1);
}

// No answer counts as no folder: the tree does not walk into it.
bool IsFolder(const std::string& path) { return IsFolderWithin(path).value_or(false); }

}  // namespace

TDirTreeEnvironment TDirTreeEnvironment::FromSystem() {
  TDirTreeEnvironment env;
  env.DesktopPath = GetSpecialFolderPath(sfDesktop);
  env.ProfilePath = GetSpecialFolderPath(sfProfile);
  // From the mount table alone: asking a volume for its state (statvfs)
  // waits as long as a hung server does.
  for (const TMountEntry& m : ReadMountTable()) {
    const std::string& root = m.MountPoint;
    if (root.rfind("/media/", 0) == 0 || root.rfind("/run/media/", 0) == 0 || root.rfind("/mnt/", 0) == 0)
      if (std::find(env.Volumes.begin(), env.Volumes.end(), root) == env.Volumes.end()) env.Volumes.push_back(root);
  }
  return env;
}

TDirTreeView::TDirTreeView(QWidget* parent, std::unique_ptr<IconSource> icons)
    : QTreeWidget(parent), icons_(std::move(icons)), env_(TDirTreeEnvironment::FromSystem()) {
  setHeaderHidden(true);
  setColumnCount(1);
  setEditTriggers(NoEditTriggers);
  setSelectionMode(SingleSelection);
  setIconSize(QSize(16, 16));
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
  connect(this, &QTreeWidget::itemSelectionChanged, this, &TDirTreeView::OnSelectionChanged);
  checksTimer_.setInterval(10);
  connect(&checksTimer_, &QTimer::timeout, this, &TDirTreeView::ApplyChecks);
}

QIcon TDirTreeView::IconOf(std::int32_t index) const {
  if (index < 0) return {};
  // A level may hold hundreds of folders that share one picture.
  QIcon& icon = iconOfIndex_[index];
  if (icon.isNull()) icon = QIcon(icons_.Pixmap(index));
  return icon;
}

QTreeWidgetItem* TDirTreeView::AddNode(QTreeWidgetItem* parent, const QString& caption, bool hasChildren) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, caption);
  item->setChildIndicatorPolicy(hasChildren ? QTreeWidgetItem::ShowIndicator
                                            : QTreeWidgetItem::DontShowIndicator);
  return item;
}

void TDirTreeView::BuildRootNodes() {
  clear();
  auto top = [&](const QString& caption, const std::string& path, bool byPath) {
    QTreeWidgetItem* item = AddNode(nullptr, caption, true);
    item->setData(0, kTopPathRole, QString::fromStdString(path));
    if (showIcons_) item->setIcon(0, IconOf(byPath ? icons_.GetPathIconIndex(path) : icons_.GetFolderIconIndex(path)));
  };
  if (!env_.DesktopPath.empty()) top(QStringLiteral("Desktop"), env_.DesktopPath, true);
  if (!env_.ProfilePath.empty())
    top(QString::fromStdString(LastPart(env_.ProfilePath)), env_.ProfilePath, true);
  top(QStringLiteral("/"), "/", true);
  for (const std::string& v : env_.Volumes) top(QString::fromStdString(LastPart(v)), v, true);
}

void TDirTreeView::SetRoot(const std::string& root) {
  if (root == root_) return;
  clear();
  if (root.empty()) {
    root_.clear();
    BuildRootNodes();
    return;
  }
  root_ = QFileInfo(QString::fromStdString(root)).absoluteFilePath().toStdString();
  QTreeWidgetItem* item = AddNode(nullptr, QString::fromStdString(root), true);
  item->setData(0, kTopPathRole, QString::fromStdString(root_));
  if (showIcons_) item->setIcon(0, IconOf(icons_.GetFolderIconIndex(root_)));
}

std::string TDirTreeView::GetNodePath(const QTreeWidgetItem* node) const {
  if (!node) return {};
  if (!node->parent()) return SlashEnded(node->data(0, kTopPathRole).toString().toStdString());
  return SlashEnded(GetNodePath(node->parent())) + NameOf(node).toStdString();
}

void TDirTreeView::MarkAnswering(QTreeWidgetItem* node, bool answering) {
  const QString name = NameOf(node);
  if (answering) {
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
  // Opening it again asks again.
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

bool TDirTreeView::IsAnswering(const QTreeWidgetItem* node) const { return !node->data(0, kNameRole).isValid(); }

// The answers of a level's sub-folder checks that the tree has not shown yet.
struct TDirTreeView::LevelChecks {
  std::mutex Mutex;
  std::vector<std::pair<std::size_t, std::optional<bool>>> Answers;
  bool Done = false;
};

void TDirTreeView::StartChecks(QTreeWidgetItem* node, qint64 token, std::vector<std::string> paths) {
  auto checks = std::make_shared<LevelChecks>();
  try {
    std::thread([checks, paths = std::move(paths)]() mutable {
      AnswerEachWithin<bool>(
          std::move(paths), [](const std::string& p) { return IsMountPointThatMayGoSilent(p) || HasSubFolders(p); },
          [&checks](std::size_t i, std::optional<bool> has) {
            std::lock_guard<std::mutex> lock(checks->Mutex);
            checks->Answers.emplace_back(i, has);
          });
      std::lock_guard<std::mutex> lock(checks->Mutex);
      checks->Done = true;
    }).detach();
  } catch (const std::system_error&) {
    return;  // no thread: the expanders stay, an empty folder loses its own when opened
  }
  pending_.push_back({node, token, std::move(checks)});
  if (!checksTimer_.isActive()) checksTimer_.start();
}

void TDirTreeView::ApplyChecks() {
  const bool wasBlocked = blockSignals(true);
  for (auto level = pending_.begin(); level != pending_.end();) {
    std::vector<std::pair<std::size_t, std::optional<bool>>> answers;
    bool done = false;
    {
      std::lock_guard<std::mutex> lock(level->Checks->Mutex);
      answers.swap(level->Checks->Answers);
      done = level->Checks->Done;
    }
    // The node may be gone or opened again since: found by its opening.
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(this); *it && !node; ++it)
      if (*it == level->Node && (*it)->data(0, kFillRole).toLongLong() == level->Token) node = *it;
    if (!node) {
      level = pending_.erase(level);
      continue;
    }
    for (const auto& [i, has] : answers) {
      QTreeWidgetItem* child = i < static_cast<std::size_t>(node->childCount()) ? node->child(static_cast<int>(i)) : nullptr;
      // One opened meanwhile knows better.
      if (!child || child->data(0, kFillRole).isValid()) continue;
      child->setChildIndicatorPolicy(has.value_or(true) ? QTreeWidgetItem::ShowIndicator
                                                        : QTreeWidgetItem::DontShowIndicator);
      if (!has) MarkAnswering(child, false);
    }
    level = done ? pending_.erase(level) : std::next(level);
  }
  if (pending_.empty()) checksTimer_.stop();
  blockSignals(wasBlocked);
}

// What a level's worker has listed; an opening after its deadline may still
// find it there.
struct TDirTreeView::LevelProgress {
  std::mutex Mutex;
  bool Listed = false;
  TDirInfoRecArr Subs;
};

void TDirTreeView::Fill(QTreeWidgetItem* node) {
  const bool wasBlocked = blockSignals(true);
  qDeleteAll(node->takeChildren());
  const std::string path = GetNodePath(node);
  auto progress = std::make_shared<LevelProgress>();
  // Listing a large local folder on a busy machine takes longer than a
  // single question may, and still answers; only a mount that may go silent
  // gets the short deadline.
  const std::chrono::milliseconds deadline =
      MayGoSilentAt(path) ? kFsAnswerDeadline : kLocalLevelDeadline;
  if (FinishedWithin(path, [progress, path] {
        TDirInfoRecArr subs = GetSubFolders(path, false);
        std::lock_guard<std::mutex> lock(progress->Mutex);
        progress->Subs = std::move(subs);
        progress->Listed = true;
      }, deadline)) {
    levels_.erase(path);
  } else if (const auto earlier = levels_.find(path); earlier != levels_.end()) {
    // Still the worker of an earlier opening: what it found then stands.
    progress = earlier->second;
  } else {
    levels_[path] = progress;
  }
  TDirInfoRecArr subs;
  bool listed = false;
  {
    std::lock_guard<std::mutex> lock(progress->Mutex);
    listed = progress->Listed;
    subs = progress->Subs;
  }
  MarkAnswering(node, listed);
  if (!listed) {
    node->setExpanded(false);
    blockSignals(wasBlocked);
    return;
  }
  // The level shows at once, each sub-folder with an expander; whether it
  // has sub-folders of its own is asked behind (ApplyChecks). Each is asked
  // on its own: one that went silent (a link into a dead share) is marked
  // and holds only itself. A share mounted here is not looked into before it
  // is opened: a dead one would hold a thread while its server is silent.
  const qint64 token = ++fillTokens_;
  node->setData(0, kFillRole, token);
  std::vector<std::string> paths;
  paths.reserve(subs.size());
  for (const TDirInfoRec& r : subs) {
    QTreeWidgetItem* child = AddNode(node, QString::fromStdString(r.Name), true);
    if (showIcons_) child->setIcon(0, IconOf(icons_.GetFolderIconIndex(r.Path, r.IsLink)));
    paths.push_back(r.Path);
  }
  if (!paths.empty()) StartChecks(node, token, std::move(paths));
  if (subs.empty()) {
    // Nothing to show: the node stays closed and loses its expander.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    node->setExpanded(false);
  }
  blockSignals(wasBlocked);
}

void TDirTreeView::SetPath(const std::string& value) {
  const std::string rootPart = root_.empty() ? std::string() : SlashEnded(root_);
  std::string full = value;
  if (full.empty() || full[0] != '/') {
    full = !rootPart.empty() && IsFolder(rootPart + full)
               ? QFileInfo(QString::fromStdString(rootPart + full)).absoluteFilePath().toStdString()
               : QFileInfo(QString::fromStdString(full)).absoluteFilePath().toStdString();
  }
  if (!IsFolder(full)) return;
  std::string rel = full;
  if (!rootPart.empty()) {
    rel = QDir(QString::fromStdString(root_)).relativeFilePath(QString::fromStdString(full)).toStdString();
    if (rel == ".") rel.clear();
    if (rel.rfind("..", 0) == 0) return;  // outside the root
  }
  TStrArray parts;
  std::size_t start = 0;
  if (!rel.empty()) {
    for (;;) {
      const std::size_t p = rel.find('/', start);
      parts.push_back(rel.substr(start, p == std::string::npos ? std::string::npos : p - start));
      if (p == std::string::npos) break;
      start = p + 1;
    }
    if (parts.front().empty()) parts.front() = "/";
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  }
  // "//" inside a path is one delimiter.
  parts.erase(std::remove_if(parts.begin() + (parts.empty() ? 0 : 1), parts.end(),
                             [](const std::string& s) { return s.empty(); }),
              parts.end());

  setUpdatesEnabled(false);
  QTreeWidgetItem* parent = nullptr;
  if (!root_.empty()) {
    parent = topLevelItem(0);
    if (parent) parent->setExpanded(true);
  }
  if (parts.empty()) {
    if (QTreeWidgetItem* first = topLevelItem(0)) {
      first->setExpanded(true);
      setCurrentItem(first);
    }
    setUpdatesEnabled(true);
    return;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int n = parent ? parent->childCount() : topLevelItemCount();
    auto at = [&](int k) { return parent ? parent->child(k) : topLevelItem(k); };
    const QString want = QString::fromStdString(parts[i]);
    QTreeWidgetItem* hit = nullptr;
    for (int k = 0; k < n && !hit; ++k)
      if (NameOf(at(k)) == want) hit = at(k);
    const std::string lower = utf8::LowerCase(parts[i]);
    for (int k = 0; k < n && !hit; ++k)
      if (utf8::LowerCase(NameOf(at(k)).toStdString()) == lower) hit = at(k);
    if (!hit) break;
    hit->setExpanded(true);
    if (!IsAnswering(hit)) break;
    if (i + 1 == parts.size()) {
      if (MultiSelect())
        setCurrentItem(hit, 0, QItemSelectionModel::Select);
      else
        setCurrentItem(hit);
      scrollToItem(hit);
    }
    parent = hit;
  }
  setUpdatesEnabled(true);
}

TStrArray TDirTreeView::Paths() const {
  TStrArray out;
  for (QTreeWidgetItemIterator it(const_cast<TDirTreeView*>(this), QTreeWidgetItemIterator::Selected); *it; ++it)
    out.push_back(GetNodePath(*it));
  return out;
}

}  // namespace qb
