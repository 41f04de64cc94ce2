/*
 * Lets the user pick files to open or a target to save to, with the file system asked on workers.
 * SetFolder starts a listing whose names, then sizes and dates, then link targets reach the model
 * in separate deliveries on the GUI thread; a generation number drops those meant for a folder
 * already left. Accepting resolves the typed text to paths, has a worker find out what they are,
 * and then enters a folder, complains, or stores the selection and closes. The free functions at
 * the end wrap this in modal calls.
 */
#include "controls/filedialog.h"
#include "core/dirfuncs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>

#include "controls/dialogs.h"
#include "controls/sysicons.h"
#include "core/fsanswer.h"
#include "core/qtstrings.h"
#include "core/utf8.h"
#include "texts/program_texts.h"
#include "texts/text_table.h"

namespace qb {

namespace {

using Clock = std::chrono::steady_clock;

// The text IDs may not be loaded (a test without the program's texts).
std::string TextOr(int id, const char* fallback) {
  // An id past the end of the loaded table is not looked up, and an empty text counts as missing,
  // so both give the fallback.
  const std::string t = id < static_cast<int>(SprTexts.size()) ? SprText(id) : std::string();
  return t.empty() ? std::string(fallback) : t;
}
QString QTextOr(int id, const char* fallback) { return ToQString(TextOr(id, fallback)); }

// Links asked at once: each may sit in a call that does not come back, so
// one that stays silent gives its place to the next.
constexpr int kLinksInFlight = 8;
// Sizes and dates come in runs: one event per entry would cost more than
// the answer on a local disk.
constexpr std::size_t kStatRun = 256;
// The other limit on a run: on a slow disk the entries answered so far go out after this time even
// if the run is short. It is tested when a stat returns, so a call that hangs delays the run it
// would have joined.
constexpr std::chrono::milliseconds kStatRunEvery{100};

// "/" and "a" give "/a", "/x" and "a" give "/x/a"; an empty folder leaves the name as it is.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The path by its letters: "//", "." and ".." taken out, no trailing "/"
// but for "/". No file system is asked.
std::string CleanPath(const std::string& path) {
  if (path.empty()) return path;
  return QDir::cleanPath(ToQString(path)).toStdString();
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives an empty string, which
// callers must handle.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A size or date in Latin letters reads left to right in a mirrored list
// too ("47.1 kB", not "kB 47.1").
QString LeftToRight(const QString& text) {
  // The two characters open and close a left-to-right embedding, so the direction holds for this
  // text and not for what follows it.
  return QChar(0x202A) + text + QChar(0x202C);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- The entries of the folder shown ------------------------------------------------

// What a listing gives: names with the entry types getdents reports.
struct TRawEntry {
  std::string Name;
  // Some file systems do not report a type; such an entry starts as a file and is put right by its
  // lstat answer.
  unsigned char Type = DT_UNKNOWN;
};
// Serves both the lstat runs and the link targets. Index is the entry's position in the listing,
// not its row in the view. When Ok is false the other values are just their defaults.
struct TStatAnswer {
  std::size_t Index = 0;
  bool Ok = false;
  mode_t Mode = 0;
  std::int64_t Size = 0;
  std::int64_t MTime = 0;
};

// Held by the dialog and by the worker together, so the worker can still read Stop after the
// dialog is gone. It is tested between stat calls, not while the names are being read.
struct TFileListing {
  std::atomic<bool> Stop{false};
};

// all_ keeps the entries in listing order and rows_ holds the indexes of those shown, filtered and
// sorted. Sorting touches rows_ alone, so an index carried by a late answer still finds its entry.
// Members are touched on the GUI thread only; the worker hands over functions to be run there.
class TFileEntryModel : public QAbstractTableModel {
 public:
  enum class Kind : std::uint8_t { kFile, kFolder };
  struct Entry {
    // The bytes as the file system gave them. Paths are built from these and not from Name,
    // because a name that does not decode cleanly would not lead back to the same file.
    std::string Raw;
    QString Name;
    Kind What = Kind::kFile;
    bool Link = false;
    bool LinkAnswered = false;
    bool LinkSilent = false;    // asked longer than FsSilentAfter()
    bool LinkCounted = false;   // holds a place among the links in flight
    Clock::time_point LinkAskedAt;
    bool Stated = false;
    std::int64_t Size = -1;
    std::int64_t MTime = 0;
  };

  explicit TFileEntryModel(QObject* parent) : QAbstractTableModel(parent) {
    // Each start() sets the 30 ms running again, so a burst of answers that move rows ends in one
    // sort instead of one per answer.
    relayout_.setSingleShot(true);
    relayout_.setInterval(30);
    QObject::connect(&relayout_, &QTimer::timeout, this, [this] { Relayout(); });
    linkWatch_.setInterval(200);
    QObject::connect(&linkWatch_, &QTimer::timeout, this, [this] { WatchLinks(); });
  }

  // Called when the names of the listing came, or it failed (error: errno).
  std::function<void(int error)> OnListed;
  // Called after the rows were laid out anew.
  std::function<void()> OnRelayout;
  QString NotRespondingMark = QStringLiteral(" (does not respond)");

  // Starts over with another folder. The old rows go at once, before the first answer, so no row
  // of the previous folder can be activated under the new path.
  void List(const std::string& folder, std::shared_ptr<TFileListing> listing) {
    beginResetModel();
    all_.clear();
    rows_.clear();
    endResetModel();
    linkQueue_.clear();
    // Calls for the previous folder's links may still be out. Their answers carry the old
    // generation and are dropped before they reach these counts, so starting from zero is right.
    linksInFlight_ = 0;
    linksOut_ = 0;
    linkWatch_.stop();
    ++generation_;
    // Raised before the worker is posted, so Pending() is true from the moment List returns.
    namesOut_ = statsOut_ = true;
    folder_ = folder;
    const std::uint64_t generation = generation_;
    const std::function<bool()> alive = fsanswer_detail::AliveCheck(this);
    // The deliveries run on the GUI thread, where alive() is asked first:
    // the model is there when they touch it.
    const auto deliver = [alive, generation, model = this](std::function<void(TFileEntryModel&)> apply) {
      fsanswer_detail::Deliver([alive, generation, model, apply = std::move(apply)] {
        if (alive() && model->generation_ == generation) apply(*model);
      });
    };
    PostToWorkerPool([folder, listing, deliver] { ListOnWorker(folder, *listing, deliver); });
  }

  void SetFilter(const QStringList& patterns) {
    filter_.clear();
    for (const QString& p : patterns) {
      if (p == QLatin1String("*")) {
        // An empty filter lets everything through, so one "*" makes the patterns beside it
        // pointless and drops them.
        filter_.clear();
        break;
      }
      // The converted pattern is anchored at both ends: "*.txt" takes "A.TXT" but not "a.txt.bak".
      filter_.push_back(QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                           QRegularExpression::CaseInsensitiveOption));
    }
    Relayout();
  }

  // Links that were marked silent still count in linksOut_, so a link into a dead share keeps this
  // true until it answers.
  bool Pending() const { return namesOut_ || statsOut_ || linksOut_ > 0; }
  bool NamesOut() const { return namesOut_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The row is not checked here, callers must keep it below RowCount(). The reference goes stale
  // when List or TakeNames rebuilds all_.
  const Entry& At(int row) const { return all_[rows_[static_cast<std::size_t>(row)]]; }
  bool IsFolderRow(int row) const { return At(row).What == Kind::kFolder; }
  // Compares the decoded names exactly, case included, and gives -1 when the name is absent or
  // filtered out.
  int RowOf(const QString& name) const {
    for (std::size_t r = 0; r < rows_.size(); ++r)
      if (all_[rows_[r]].Name == name) return static_cast<int>(r);
    return -1;
  }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : RowCount(); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= RowCount()) return {};
    const Entry& e = At(index.row());
    // The mark goes away by itself with a late answer, since LinkAnswered overrides LinkSilent.
    const bool silent = e.Link && e.LinkSilent && !e.LinkAnswered;
    switch (role) {
      case Qt::DisplayRole:
        if (index.column() == 0) return silent ? e.Name + NotRespondingMark : e.Name;
        if (index.column() == 1) {
          // Size stays blank for folders, for entries whose stat failed, and for links whose
          // target has not answered.
          if (e.What == Kind::kFolder || !e.Stated || e.Size < 0) return {};
          // Units step by 1024 with one decimal: 48230 bytes are 48230 / 1024 = 47.1, shown as
          // "47.1 kB" in an English locale.
          return LeftToRight(QLocale().formattedDataSize(e.Size, 1, QLocale::DataSizeTraditionalFormat));
        }
        if (index.column() == 2 && e.Stated)
          return LeftToRight(QLocale().toString(QDateTime::fromSecsSinceEpoch(e.MTime), QLocale::ShortFormat));
        return {};
      case Qt::DecorationRole:
        if (index.column() != 0) return {};
        return IconOf(e);
      case Qt::ForegroundRole:
        if (silent) return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
      case Qt::TextAlignmentRole:
        if (index.column() == 1) return QVariant::fromValue(Qt::AlignTrailing | Qt::AlignVCenter);
        return {};
      default: return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
      case 0: return QTextOr(235, "Name");
      case 1: return QTextOr(238, "Size");
      case 2: return QTextOr(324, "Modified");
      default: return {};
    }
  }

 private:
  using Deliverer = std::function<void(std::function<void(TFileEntryModel&)>)>;

  // The listing, then each entry's lstat, on a worker: the names show as
  // soon as getdents gave them; a stat that does not come back holds only
  // the sizes after it.
  static void ListOnWorker(const std::string& folder, const TFileListing& listing,
                           const Deliverer& deliver) {
    // Shared with the delivery on the GUI thread. Nothing writes to it once the names are read, so
    // both threads may read it at the same time without a lock.
    auto raw = std::make_shared<std::vector<TRawEntry>>();
    int error = 0;
    DIR* dir = nullptr;
    {
      const fsanswer_detail::TCallKey key = fsanswer_detail::BeginCall(folder);
      dir = ::opendir(folder.c_str());
      if (!dir) {
        error = errno;
      } else {
        errno = 0;
        while (const dirent* e = ::readdir(dir)) {
          // Hidden entries stay out, as in the desktop's dialogs; a typed
          // name reaches them.
          if (e->d_name[0] == '.') continue;
          // The name is copied at once because the next readdir may overwrite the entry it
          // returned.
          raw->push_back({e->d_name, e->d_type});
        }
      }
      fsanswer_detail::EndCall(key);
    }
    // Copied there: this worker goes on reading the names.
    deliver([raw, error](TFileEntryModel& m) { m.TakeNames(*raw, error); });
    // No statistics are delivered after a failed opendir; TakeNames lowers statsOut_ itself when
    // it is given an error.
    if (!dir) return;
    std::vector<TStatAnswer> run;
    Clock::time_point sent = Clock::now();
    // Once stopped, the loop ends after the call under way. The closing delivery below is still
    // sent and then dropped by its generation.
    for (std::size_t i = 0; i < raw->size() && !listing.Stop.load(); ++i) {
      TStatAnswer a;
      a.Index = i;
      struct stat st {};
      const fsanswer_detail::TCallKey key = fsanswer_detail::BeginCall(folder);
      // Links are not followed here: one into a dead share would hold up every entry after it.
      // Their targets are asked separately by PumpLinks.
      a.Ok = ::fstatat(::dirfd(dir), (*raw)[i].Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
      fsanswer_detail::EndCall(key);
      if (a.Ok) {
        a.Mode = st.st_mode;
        a.Size = static_cast<std::int64_t>(st.st_size);
        a.MTime = static_cast<std::int64_t>(st.st_mtime);
      }
      run.push_back(a);
      // With 600 entries on a fast disk the runs are 256, 256 and, after the loop, the remaining
      // 88.
      if (run.size() >= kStatRun || Clock::now() - sent >= kStatRunEvery) {
        deliver([r = std::move(run)](TFileEntryModel& m) { m.TakeStats(r, false); });
        // A vector that was moved from is in an unspecified state; clearing makes it surely empty
        // for the next run.
        run.clear();
        sent = Clock::now();
      }
    }
    ::closedir(dir);
    // Sent even when the run is empty, because the true passed here is what ends statsOut_.
    deliver([r = std::move(run)](TFileEntryModel& m) { m.TakeStats(r, true); });
  }

  // Builds the entries in the order of the raw list, which is what makes the worker's indexes
  // valid for all_. The rows are laid out before OnListed, so the dialog's callback finds them in
  // place.
  void TakeNames(const std::vector<TRawEntry>& raw, int error) {
    namesOut_ = false;
    if (error != 0) statsOut_ = false;
    all_.clear();
    all_.reserve(raw.size());
    for (const TRawEntry& r : raw) {
      Entry e;
      e.Name = QFile::decodeName(QByteArray::fromStdString(r.Name));
      e.Raw = r.Name;
      // Links and entries of unknown type stand as files for now. A link that turns out to lead to
      // a folder moves up among the folders when its answer comes.
      e.What = r.Type == DT_DIR ? Kind::kFolder : Kind::kFile;
      all_.push_back(std::move(e));
      // Queued after the push because QueueLink marks the entry through its index in all_.
      if (r.Type == DT_LNK) QueueLink(all_.size() - 1);
    }
    Relayout();
    PumpLinks();
    if (OnListed) OnListed(error);
  }

  void TakeStats(const std::vector<TStatAnswer>& run, bool last) {
    bool moved = false;
    for (const TStatAnswer& a : run) {
      if (a.Index >= all_.size()) continue;
      Entry& e = all_[a.Index];
      // A file that vanished after the names were read keeps its row, with size and date blank.
      if (!a.Ok) continue;
      if (S_ISLNK(a.Mode)) {
        // Sizes and dates of a link are its target's, asked with it.
        if (!e.Link) {
          // Reached when the listing gave no type for the entry. The test of e.Link keeps a link
          // that TakeNames already queued from being asked twice.
          QueueLink(a.Index);
          moved = true;
        }
        continue;
      }
      e.Stated = true;
      e.Size = a.Size;
      e.MTime = a.MTime;
      const Kind what = S_ISDIR(a.Mode) ? Kind::kFolder : Kind::kFile;
      // A changed kind alters both the place in the order and whether the filter applies, so
      // redrawing the row would not be enough.
      if (what != e.What) {
        e.What = what;
        moved = true;
      }
    }
    if (last) statsOut_ = false;
    // The layout redraws everything anyway; without one, just the size and date columns are
    // announced as changed.
    if (moved) relayout_.start();
    else if (!rows_.empty()) emit dataChanged(index(0, 1), index(RowCount() - 1, 2));
    PumpLinks();
  }

  // Each queued link adds one to linksOut_, and TakeLink takes it off again on the first answer.
  void QueueLink(std::size_t index) {
    all_[index].Link = true;
    linkQueue_.push_back(index);
    ++linksOut_;
  }

  // Each link's target asked on its own: one into a dead share marks only
  // itself.
  void PumpLinks() {
    // Called after anything that queues a link or frees a place, so the queue keeps moving without
    // a loop of its own. With 20 links, 8 are asked now and 12 wait for an answer or for the watch
    // to give up on one.
    while (linksInFlight_ < kLinksInFlight && !linkQueue_.empty()) {
      const std::size_t index = linkQueue_.front();
      linkQueue_.pop_front();
      Entry& e = all_[index];
      e.LinkCounted = true;
      e.LinkAskedAt = Clock::now();
      ++linksInFlight_;
      // The question gets copies of the path and index and does not touch the model, since List
      // may replace all_ while the call is out.
      const std::string path = JoinPath(folder_, e.Raw);
      const std::uint64_t generation = generation_;
      AskFs<TStatAnswer>(
          path, this,
          [path, index] {
            TStatAnswer a;
            a.Index = index;
            struct stat st {};
            a.Ok = ::stat(path.c_str(), &st) == 0;
            if (a.Ok) {
              a.Mode = st.st_mode;
              a.Size = static_cast<std::int64_t>(st.st_size);
              a.MTime = static_cast<std::int64_t>(st.st_mtime);
            }
            return a;
          },
          [this, generation](TStatAnswer a) {
            // An index from an earlier folder could point at an unrelated entry of the current
            // one, hence the comparison before TakeLink.
            if (generation == generation_) TakeLink(a);
          });
    }
    if (linksOut_ > 0 && !linkWatch_.isActive()) linkWatch_.start();
  }

  void TakeLink(const TStatAnswer& a) {
    if (a.Index >= all_.size()) return;
    Entry& e = all_[a.Index];
    if (e.LinkAnswered) return;
    e.LinkAnswered = true;
    --linksOut_;
    // A link marked as silent has already given up its place in WatchLinks. Lowering the count
    // again would let more than kLinksInFlight links out at once.
    if (e.LinkCounted) {
      e.LinkCounted = false;
      --linksInFlight_;
    }
    // A dangling link shows as a file: choosing it says it is not found.
    if (a.Ok) {
      e.Stated = true;
      e.Size = a.Size;
      e.MTime = a.MTime;
    }
    const Kind what = a.Ok && S_ISDIR(a.Mode) ? Kind::kFolder : Kind::kFile;
    if (what != e.What || e.LinkSilent) {
      e.What = what;
      relayout_.start();
    } else if (!rows_.empty()) {
      emit dataChanged(index(0, 0), index(RowCount() - 1, 2));
    }
    PumpLinks();
  }

  // Runs every 200 ms while links are unanswered, so a mark can come up to about that much later
  // than FsSilentAfter(). Links still waiting in the queue are not counted yet and so are not
  // marked.
  void WatchLinks() {
    if (linksOut_ == 0) {
      linkWatch_.stop();
      return;
    }
    bool marked = false;
    const Clock::time_point now = Clock::now();
    for (Entry& e : all_) {
      if (!e.LinkCounted || now - e.LinkAskedAt < FsSilentAfter()) continue;
      // Taking the link out of the count frees its place and also keeps the next tick from marking
      // it again. The call itself goes on, and TakeLink accepts its answer whenever it comes.
      e.LinkCounted = false;
      e.LinkSilent = true;
      --linksInFlight_;
      marked = true;
    }
    if (!marked) return;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(RowCount() - 1, 2));
    PumpLinks();
  }

  // Folders pass whatever the filter is, so the user can still move about. A link to a folder is
  // judged as a file until it answers: under "*.txt" a link named "docs" appears only then.
  bool Matches(const Entry& e) const {
    if (e.What == Kind::kFolder || filter_.empty()) return true;
    for (const QRegularExpression& re : filter_)
      if (re.match(e.Name).hasMatch()) return true;
    return false;
  }

  // Folders first, then the files the filter lets through, each by name.
  void Relayout() {
    // This layout covers whatever change the timer was started for.
    relayout_.stop();
    beginResetModel();
    rows_.clear();
    for (std::size_t i = 0; i < all_.size(); ++i)
      if (Matches(all_[i])) rows_.push_back(i);
    // Names equal but for case are ordered by their bytes, "README" before "readme", so the order
    // is the same on each layout and does not depend on the listing's order.
    std::sort(rows_.begin(), rows_.end(), [this](std::size_t a, std::size_t b) {
      const Entry& x = all_[a];
      const Entry& y = all_[b];
      if (x.What != y.What) return x.What == Kind::kFolder;
      const int c = x.Name.compare(y.Name, Qt::CaseInsensitive);
      if (c != 0) return c < 0;
      return x.Raw < y.Raw;
    });
    endResetModel();
    // The reset took the view's current row and selection away; the dialog uses this call to set a
    // current row again.
    if (OnRelayout) OnRelayout();
  }

  // The icons are kept in static variables for the life of the program and shared by all models,
  // without a lock, so this must stay on the GUI thread.
  static QIcon IconOf(const Entry& e) {
    static const QFileIconProvider provider;
    if (e.What == Kind::kFolder) {
      static const QIcon folder = provider.icon(QAbstractFileIconProvider::Folder);
      return folder;
    }
    // By the extension alone: the desktop's type guess would read the file.
    static QHash<QString, QIcon> byExtension;
    // "a.tar.gz" gives "gz"; a name without a dot, or with its one dot in front, has no extension
    // and gets the plain file icon.
    const int dot = e.Name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > 0 ? e.Name.mid(dot + 1).toLower() : QString();
    auto it = byExtension.find(ext);
    if (it == byExtension.end()) {
      static DesktopIconSource source;
      QIcon icon = ext.isEmpty() ? provider.icon(QAbstractFileIconProvider::File) : source.ExtensionIcon(ext.toStdString());
      it = byExtension.insert(ext, icon);
    }
    return *it;
  }

  std::vector<Entry> all_;
  std::vector<std::size_t> rows_;
  std::vector<QRegularExpression> filter_;
  std::string folder_;
  std::uint64_t generation_ = 0;
  bool namesOut_ = false, statsOut_ = false;
  // linksOut_ counts links without an answer, whether queued, asked or silent. linksInFlight_
  // counts just those holding one of the kLinksInFlight places.
  int linksOut_ = 0;
  int linksInFlight_ = 0;
  std::deque<std::size_t> linkQueue_;
  QTimer relayout_, linkWatch_;
};

// ---- The dialog -------------------------------------------------------------------------

namespace {

// What a typed name turned out to be, asked on a worker.
struct TTypedAnswer {
  // Exists has a meaning for kFile in save mode and Files for kFile in the open modes; otherwise
  // they keep their defaults.
  enum What { kFolder, kFile, kMissing, kNoFolder } Is = kMissing;
  std::string Path;     // the folder to enter, the file, what is missing
  bool Exists = false;  // save: the target is there
  std::vector<std::string> Files;  // open: every file named
};

// The names of a typed text: "a" "b" is two names, anything else one.
TStrArray TypedNames(const QString& text, bool many) {
  // Without a leading quote the whole text is one name, spaces included. Empty quotes are skipped,
  // so a text of just "" gives an empty list, which CheckTyped ignores.
  const QString t = text.trimmed();
  if (!many || !t.startsWith(QLatin1Char('"'))) return {t.toStdString()};
  TStrArray names;
  static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
  for (auto it = quoted.globalMatch(t); it.hasNext();) {
    const QString name = it.next().captured(1);
    if (!name.isEmpty()) names.push_back(name.toStdString());
  }
  return names;
}

}  // namespace

TFileDialog::TFileDialog(TFileDialogMode mode, QWidget* parent) : QDialog(parent), mode_(mode) {
  setObjectName(QStringLiteral("fileDialog"));
  // The program mirrors its windows itself and keeps the application's
  // direction as it started: the dialog reads as the window it serves.
  const QWidget* from = parent ? parent->window() : QApplication::activeWindow();
  setLayoutDirection(from ? from->layoutDirection() : QGuiApplication::layoutDirection());
  Build();
}

// Tells the worker to stop but does not wait for it, since it may sit in a call that does not
// return. What it still delivers is dropped by the alive check.
TFileDialog::~TFileDialog() {
  if (listing_) listing_->Stop = true;
}

// The order matters in places: the view's selection model exists only after setModel, and the
// model's callbacks use the timers and the status label, so all of these are made before a folder
// is listed.
void TFileDialog::Build() {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
  grid->setHorizontalSpacing(kDialogSpacing);
  grid->setVerticalSpacing(kDialogSpacing);

  lookInLabel_ = new QLabel(QTextOr(kTextLookInLabel, "Look in:"));
  lookInLabel_->setObjectName(QStringLiteral("lookInLabel"));
  lookIn_ = new QLineEdit;
  lookIn_->setObjectName(QStringLiteral("lookInEdit"));
  lookInLabel_->setBuddy(lookIn_);
  up_ = new QToolButton;
  up_->setObjectName(QStringLiteral("upButton"));
  up_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  up_->setToolTip(QTextOr(kTextUpOneLevel, "Up one level"));
  up_->setAccessibleName(up_->toolTip());
  up_->setAutoRaise(true);
  auto* top = new QHBoxLayout;
  top->setSpacing(kDialogSpacing);
  top->addWidget(lookIn_, 1);
  top->addWidget(up_);
  grid->addWidget(lookInLabel_, 0, 0);
  grid->addLayout(top, 0, 1, 1, 2);

  model_ = new TFileEntryModel(this);
  model_->NotRespondingMark = QStringLiteral(" (") + QTextOr(kTextNotResponding, "does not respond") + QLatin1Char(')');
  view_ = new QTreeView;
  view_->setObjectName(QStringLiteral("fileList"));
  view_->setModel(model_);
  view_->setRootIsDecorated(false);
  view_->setItemsExpandable(false);
  view_->setUniformRowHeights(true);
  view_->setAllColumnsShowFocus(true);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(mode_ == TFileDialogMode::kOpenFiles ? QAbstractItemView::ExtendedSelection
                                                               : QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setTextElideMode(Qt::ElideMiddle);
  QHeaderView* header = view_->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setSectionResizeMode(1, QHeaderView::Interactive);
  header->setSectionResizeMode(2, QHeaderView::Interactive);
  const QFontMetrics fm = view_->fontMetrics();
  header->resizeSection(1, std::max(fm.horizontalAdvance(QStringLiteral("999.9 MB")),
                                    fm.horizontalAdvance(QTextOr(238, "Size"))) + 24);
  const QString sampleDate =
      QLocale().toString(QDateTime(QDate(2024, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
  header->resizeSection(2, std::max(fm.horizontalAdvance(sampleDate), fm.horizontalAdvance(QTextOr(324, "Modified"))) + 24);
  grid->addWidget(view_, 1, 0, 1, 3);
  grid->setRowStretch(1, 1);

  // A child of the viewport, outside any layout, so it lies over the empty list. PlaceStatus has
  // to position it whenever the text or the viewport's size changes.
  status_ = new QLabel(view_->viewport());
  status_->setObjectName(QStringLiteral("listStatus"));
  status_->setAlignment(Qt::AlignCenter);
  status_->setWordWrap(true);
  // Folder names go into this text; as plain text, a name containing "<b>" shows as written.
  status_->setTextFormat(Qt::PlainText);
  status_->setForegroundRole(QPalette::PlaceholderText);
  status_->hide();

  fileNameLabel_ = new QLabel(QTextOr(kTextFileNameLabel, "File name:"));
  fileNameLabel_->setObjectName(QStringLiteral("fileNameLabel"));
  fileName_ = new QLineEdit;
  fileName_->setObjectName(QStringLiteral("fileNameEdit"));
  fileNameLabel_->setBuddy(fileName_);
  fileTypeLabel_ = new QLabel(QTextOr(kTextFileTypeLabel, "File type:"));
  fileTypeLabel_->setObjectName(QStringLiteral("fileTypeLabel"));
  fileType_ = new QComboBox;
  fileType_->setObjectName(QStringLiteral("fileTypeCombo"));
  fileType_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  fileTypeLabel_->setBuddy(fileType_);
  ok_ = new QPushButton(mode_ == TFileDialogMode::kSave ? QTextOr(200, "Save") : QTextOr(220, "Open"));
  ok_->setObjectName(QStringLiteral("fileDialogAccept"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(QTextOr(196, "Cancel"));
  cancel_->setObjectName(QStringLiteral("fileDialogCancel"));
  const int buttonWidth = std::max({kDialogMinButtonWidth, ok_->sizeHint().width(), cancel_->sizeHint().width()});
  ok_->setMinimumWidth(buttonWidth);
  cancel_->setMinimumWidth(buttonWidth);
  grid->addWidget(fileNameLabel_, 2, 0);
  grid->addWidget(fileName_, 2, 1);
  grid->addWidget(ok_, 2, 2);
  grid->addWidget(fileTypeLabel_, 3, 0);
  grid->addWidget(fileType_, 3, 1);
  grid->addWidget(cancel_, 3, 2);
  grid->setColumnStretch(1, 1);

  // SetFolder starts both timers with each listing and OnListed stops them, so a quick folder
  // shows neither message. The waiting text comes from the first and the not-responding text from
  // the second.
  waitShown_ = new QTimer(this);
  waitShown_->setSingleShot(true);
  silentShown_ = new QTimer(this);
  silentShown_->setSingleShot(true);
  connect(waitShown_, &QTimer::timeout, this, [this] {
    if (!model_->NamesOut()) return;
    std::string waiting = TextOr(kTextWaitingFor, "Waiting for <F>…");
    const std::size_t at = waiting.find("<F>");
    if (at != std::string::npos) waiting.replace(at, 3, folder_);
    ShowStatus(ToQString(waiting));
  });
  connect(silentShown_, &QTimer::timeout, this, [this] {
    if (!model_->NamesOut()) return;
    ShowStatus(ToQString(folder_ + ": " + TextOr(kTextNotResponding, "does not respond")));
  });
  model_->OnListed = [this](int error) {
    // The names, or the failure, are in: from here the status line is either empty or tells the
    // error.
    waitShown_->stop();
    silentShown_->stop();
    if (error == 0) {
      ShowStatus({});
    } else if (error == ENOENT || error == ENOTDIR) {
      ShowStatus(ToQString(folder_ + "\n" + TextOr(177, "Directory not found.")));
    } else {
      ShowStatus(ToQString(folder_ + "\n") + QString::fromLocal8Bit(std::strerror(error)));
    }
  };
  model_->OnRelayout = [this] {
    // The folder just left is where the user stands after Up.
    if (!view_->currentIndex().isValid() && model_->RowCount() > 0) {
      // RowOf gives -1 when there is no such folder in the list, which the max turns into the
      // first row.
      const int row = std::max(0, model_->RowOf(view_->property("cameFrom").toString()));
      // The row becomes current without being selected. Selecting it would run SelectionToName and
      // could overwrite the name the user typed.
      view_->selectionModel()->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
    }
  };

  connect(up_, &QToolButton::clicked, this, [this] { GoUp(); });
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionToName(); });
  connect(fileType_, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
  // The filters catch Enter and Backspace in these widgets, double clicks on the rows and the
  // viewport's resizing; see eventFilter.
  lookIn_->installEventFilter(this);
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
  fileName_->setFocus();
  resize(640, 420);
}

void TFileDialog::SetNameFilters(const QString& filters) {
  filterPatterns_.clear();
  // Without the blocker, filling the box would run ApplyFilter while the patterns are incomplete.
  // One call at the end does it with the whole list.
  const QSignalBlocker block(fileType_);
  fileType_->clear();
  // Takes the last pair of parentheses, which must end the text: "Text (*.txt *.md)" gives the
  // patterns "*.txt" and "*.md".
  static const QRegularExpression masks(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
  for (const QString& f : filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch m = masks.match(f);
    // An entry without parentheses is itself read as the patterns, so a bare "*.txt" works too.
    QStringList patterns = (m.hasMatch() ? m.captured(2) : f).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    fileType_->addItem(f.trimmed());
    filterPatterns_.push_back(patterns);
  }
  ApplyFilter();
}

QStringList TFileDialog::NameFilters() const {
  QStringList out;
  for (int i = 0; i < fileType_->count(); ++i) out << fileType_->itemText(i);
  return out;
}

void TFileDialog::SelectNameFilter(int index) { fileType_->setCurrentIndex(index); }
int TFileDialog::SelectedNameFilter() const { return fileType_->currentIndex(); }

// Shows another folder without waiting for it. An empty one means the working folder, and a
// relative one is taken below the folder shown, or below the working folder when none is shown
// yet.
void TFileDialog::SetFolder(const std::string& folder) {
  std::string f = folder.empty() ? QDir::currentPath().toStdString() : folder;
  if (f.front() != '/') f = JoinPath(folder_.empty() ? QDir::currentPath().toStdString() : folder_, f);
  f = CleanPath(f);
  // Each listing has its own flag: the old worker is told to stop, while the new one starts with
  // Stop false.
  if (listing_) listing_->Stop = true;
  listing_ = std::make_shared<TFileListing>();
  view_->setProperty("cameFrom", QVariant());
  folder_ = f;
  lookIn_->setText(QFile::decodeName(QByteArray::fromStdString(f)));
  up_->setEnabled(f != "/");
  ShowStatus({});
  model_->List(f, listing_);
  waitShown_->start(kFsShowWaitAfter);
  silentShown_->start(FsSilentAfter());
}

void TFileDialog::SetFileName(const std::string& name) { fileName_->setText(ToQString(name)); }

bool TFileDialog::Listing() const { return model_->Pending(); }

void TFileDialog::GoUp() {
  if (folder_ == "/" || folder_.empty()) return;
  const QString from = ToQString(NameOf(folder_));
  SetFolder(ParentOf(folder_));
  // Set after SetFolder because that clears the property. The new rows cannot come before this
  // line, as they are delivered on this same thread later.
  view_->setProperty("cameFrom", from);
}

void TFileDialog::EnterLookIn() {
  const std::string typed = lookIn_->text().trimmed().toStdString();
  if (typed.empty()) return;
  SetFolder(Resolve(typed));
  view_->setFocus();
}

// Does what Enter or a double click on a row means: a folder is entered, a file accepted. Rows out
// of range are ignored, which covers the -1 of an invalid index.
void TFileDialog::Activate(int row) {
  if (row < 0 || row >= model_->RowCount()) return;
  const auto& e = model_->At(row);
  if (model_->IsFolderRow(row)) {
    // SetFolder clears the entries and leaves e dangling, so the path is built first and nothing
    // reads e afterwards.
    SetFolder(JoinPath(folder_, e.Raw));
    return;
  }
  // SelectionToName has already put all the selected names into the field; writing this row's name
  // there would lose the others.
  if (mode_ == TFileDialogMode::kOpenFiles && view_->selectionModel()->selectedRows().size() > 1) {
    accept();
    return;
  }
  fileName_->setText(e.Name);
  accept();
}

void TFileDialog::SelectionToName() {
  QStringList names;
  for (const QModelIndex& i : view_->selectionModel()->selectedRows())
    if (!model_->IsFolderRow(i.row())) names << model_->At(i.row()).Name;
  // With nothing but folders selected, a name already typed stays as it is.
  if (names.isEmpty()) return;
  if (names.size() == 1) {
    fileName_->setText(names.front());
    return;
  }
  for (QString& n : names) n = QLatin1Char('"') + n + QLatin1Char('"');
  fileName_->setText(names.join(QLatin1Char(' ')));
}

void TFileDialog::ApplyFilter() {
  const int i = fileType_->currentIndex();
  model_->SetFilter(i >= 0 && i < static_cast<int>(filterPatterns_.size()) ? filterPatterns_[i] : QStringList());
  if (mode_ != TFileDialogMode::kSave) return;
  // The name typed so far takes the new type's extension, as the desktop's
  // dialogs do.
  const std::string suffix = FilterSuffix();
  QString name = fileName_->text();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  // Leaves alone a name without a dot or with its dot in front, and one whose last dot belongs to
  // a folder, as in "v1.2/report". Otherwise "report.txt" becomes "report.md" under "*.md".
  if (suffix.empty() || dot <= 0 || name.indexOf(QLatin1Char('/'), dot) >= 0) return;
  fileName_->setText(name.left(dot + 1) + ToQString(suffix));
}

// Gives a suffix only when the type names exactly one plain extension: "*.txt" gives "txt", while
// "*", "*.t?t", "*.tar.gz" or two patterns give an empty string.
std::string TFileDialog::FilterSuffix() const {
  const int i = fileType_->currentIndex();
  if (i < 0 || i >= static_cast<int>(filterPatterns_.size()) || filterPatterns_[i].size() != 1) return {};
  const QString p = filterPatterns_[i].front();
  static const QRegularExpression plain(QStringLiteral("^\\*\\.([^*?\\[\\].]+)$"));
  const QRegularExpressionMatch m = plain.match(p);
  return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

// Turns a typed name into a path by its letters alone. "~/x" is taken from the home folder and "x"
// from the folder shown; "~x" is an ordinary name in that folder. An empty name gives the folder
// itself.
std::string TFileDialog::Resolve(const std::string& name) const {
  if (name.empty()) return folder_;
  if (name.front() == '/') return CleanPath(name);
  if (name == "~" || name.rfind("~/", 0) == 0) return CleanPath(QDir::homePath().toStdString() + name.substr(1));
  return CleanPath(JoinPath(folder_, name));
}

void TFileDialog::ShowStatus(const QString& text) {
  status_->setText(text);
  status_->setVisible(!text.isEmpty());
  PlaceStatus();
}

void TFileDialog::PlaceStatus() {
  const QRect r = view_->viewport()->rect().adjusted(8, 8, -8, -8);
  // A viewport 400 wide leaves the label 384 after the 8 on either side. Its height follows the
  // wrapped text but stops at the space there is.
  status_->setGeometry(r.left(), r.top(), r.width(), std::min(r.height(), status_->heightForWidth(r.width()) + 16));
}

bool TFileDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::Resize) PlaceStatus();
  if (watched == view_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QModelIndex at = view_->indexAt(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && at.isValid()) {
      Activate(at.row());
      return true;
    }
  }
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == lookIn_ && enter) {
    EnterLookIn();
    // Enter must not go on to the dialog, where it would press the default button and accept the
    // file name instead.
    return true;
  }
  if (watched == view_) {
    if (enter) {
      Activate(view_->currentIndex().row());
      return true;
    }
    if (key->key() == Qt::Key_Backspace) {
      GoUp();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFileDialog::Complain(const std::string& text, const std::string& path) {
  ShowMessageForm(windowTitle().toStdString(), path + "\n\n" + text, TextOr(188, "OK"));
}

// Does not close the dialog itself: QDialog::accept is called at the end of CheckTyped, once the
// typed names have been checked.
void TFileDialog::accept() {
  // A second OK while the first check still waits for its answer is ignored.
  if (checking_) return;
  const QString text = fileName_->text();
  if (text.trimmed().isEmpty()) {
    // Nothing typed: OK on a folder of the list enters it.
    const QModelIndex current = view_->currentIndex();
    // Being current is not enough, because a row is made current after each layout without the
    // user choosing it.
    if (current.isValid() && view_->selectionModel()->isSelected(current) && model_->IsFolderRow(current.row()))
      Activate(current.row());
    return;
  }
  CheckTyped(text);
}

void TFileDialog::CheckTyped(const QString& text) {
  const TStrArray names = TypedNames(text, mode_ == TFileDialogMode::kOpenFiles);
  if (names.empty()) return;
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back(Resolve(n));
  // Save: a name without a dot takes the type's extension.
  std::string target;
  if (mode_ == TFileDialogMode::kSave) {
    target = paths.front();
    const std::string suffix = FilterSuffix().empty() ? defaultSuffix_ : FilterSuffix();
    // Taken from the typed name, so a dot in a folder's name does not count: "v1.2/report" still
    // gets its suffix. A text ending in "/" has no name and gets none.
    const std::string name = NameOf(names.front());
    if (!suffix.empty() && !name.empty() && name.find('.') == std::string::npos) target += "." + suffix;
  }
  const TFileDialogMode mode = mode_;
  const std::string first = paths.front();
  checking_ = true;
  // The dialog may be deleted while the answer is awaited, so no member is touched afterwards
  // until this pointer has been tested.
  QPointer<TFileDialog> self(this);
  // The user waits on this answer: the window shows it waits and offers
  // Cancel, which leaves the dialog as it was.
  const std::optional<TTypedAnswer> answer = AwaitFs<TTypedAnswer>(first, [paths, target, mode] {
    TTypedAnswer a;
    // The name as typed is tried as a folder before any suffix counts: in save mode, typing "docs"
    // enters an existing folder "docs" rather than saving "docs.txt".
    if (paths.size() == 1 && IsFolderPath(paths.front())) {
      a.Is = TTypedAnswer::kFolder;
      a.Path = paths.front();
      return a;
    }
    if (mode == TFileDialogMode::kSave) {
      // The name with its suffix may be a folder as well; it is entered too, since it cannot be
      // written as a file.
      if (target != paths.front() && IsFolderPath(target)) {
        a.Is = TTypedAnswer::kFolder;
        a.Path = target;
        return a;
      }
      const std::string folder = ParentOf(target);
      if (!IsFolderPath(folder.empty() ? "." : folder)) {
        a.Is = TTypedAnswer::kNoFolder;
        a.Path = folder;
        return a;
      }
      struct stat st {};
      a.Is = TTypedAnswer::kFile;
      a.Path = target;
      // lstat looks at the link itself, so a link whose target is missing still counts as existing
      // and leads to the overwrite question.
      a.Exists = ::lstat(target.c_str(), &st) == 0;
      return a;
    }
    // With several names it is all or nothing: the first that is missing or is a folder is
    // reported, and none is opened.
    for (const std::string& p : paths) {
      struct stat st {};
      if (::stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        a.Is = TTypedAnswer::kMissing;
        a.Path = p;
        return a;
      }
    }
    a.Is = TTypedAnswer::kFile;
    a.Files = paths;
    return a;
  });
  if (!self) return;
  checking_ = false;
  // Not answered (the user cancelled the wait), or the dialog went meanwhile.
  if (!answer || !isVisible()) return;
  switch (answer->Is) {
    case TTypedAnswer::kFolder:
      // The field is emptied so that the next OK does not take the folder's name for a file in it.
      fileName_->clear();
      SetFolder(answer->Path);
      return;
    case TTypedAnswer::kMissing: Complain(TextOr(155, "File not found."), answer->Path); return;
    case TTypedAnswer::kNoFolder: Complain(TextOr(177, "Directory not found."), answer->Path); return;
    case TTypedAnswer::kFile: break;
  }
  if (mode_ == TFileDialogMode::kSave) {
    // Without a ConfirmOverwrite function an existing file is accepted unasked. A refusal leaves
    // the dialog open with the name still in place.
    if (answer->Exists && ConfirmOverwrite && !ConfirmOverwrite(answer->Path)) return;
    // The question may have run its own event loop, during which the dialog can go.
    if (!self) return;
    selected_ = {answer->Path};
    targetExisted_ = answer->Exists;
  } else {
    selected_ = answer->Files;
  }
  QDialog::accept();
}

// ---- Convenience ------------------------------------------------------------------------

namespace {

// The filter is set before the folder, so the first rows to appear are already filtered.
std::unique_ptr<TFileDialog> Make(TFileDialogMode mode, QWidget* parent, const std::string& title,
                                  const std::string& folder, const QString& filters) {
  auto dlg = std::make_unique<TFileDialog>(mode, parent);
  dlg->setWindowTitle(ToQString(title));
  dlg->SetNameFilters(filters);
  dlg->SetFolder(folder);
  return dlg;
}

}  // namespace

// Blocks until the dialog closes; an empty string means the user cancelled.
std::string GetOpenFileName(QWidget* parent, const std::string& title, const std::string& folder,
                            const QString& filters) {
  auto dlg = Make(TFileDialogMode::kOpenFile, parent, title, folder, filters);
  if (dlg->exec() != QDialog::Accepted || dlg->SelectedFiles().empty()) return {};
  return dlg->SelectedFiles().front();
}

TStrArray GetOpenFileNames(QWidget* parent, const std::string& title, const std::string& folder,
                           const QString& filters) {
  auto dlg = Make(TFileDialogMode::kOpenFiles, parent, title, folder, filters);
  if (dlg->exec() != QDialog::Accepted) return {};
  return dlg->SelectedFiles();
}

std::string GetSaveFileName(QWidget* parent, const std::string& title, const std::string& start,
                            const QString& filters, const std::string& defaultSuffix) {
  const std::size_t slash = start.rfind('/');
  // "/docs/a.txt" splits into "/docs" and "a.txt", and "/a.txt" into "/" and "a.txt". A bare
  // "a.txt" leaves the folder empty, which SetFolder takes as the working folder.
  const std::string folder = slash == std::string::npos ? std::string() : start.substr(0, slash == 0 ? 1 : slash);
  const std::string name = slash == std::string::npos ? start : start.substr(slash + 1);
  auto dlg = Make(TFileDialogMode::kSave, parent, title, folder, filters);
  dlg->SetDefaultSuffix(defaultSuffix);
  // Set after Make has applied the first filter, which in save mode would otherwise change the
  // extension of the suggested name.
  dlg->SetFileName(name);
  dlg->ConfirmOverwrite = AskOverwrite;
  if (dlg->exec() != QDialog::Accepted || dlg->SelectedFiles().empty()) return {};
  return dlg->SelectedFiles().front();
}

bool AskOverwrite(const std::string& path) {
  return ShowYesNoDialog(TextOr(2, "Confirmation"),
                         TextOr(160, "This file already exists:") + "\n\n" + path + "\n\n" +
                             TextOr(162, "Should the file be overwritten?"),
                         TextOr(189, "Yes"), TextOr(190, "No"));
}

}  // namespace qb
