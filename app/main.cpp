#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/bench_paint_mark.h"
#include "app/prog.h"
#include "app/version.h"
#include "filelist/foldersearch.h"
#include "filelist/reading/filelistreaderthreads.h"
#include "framework/qt/program_style.h"
#include "framework/orl_prog_obj.h"
#include "platform/allocator.h"
#include "platform/scheduling.h"
#include "platform/qt/loopstallwatch.h"
#include "texts/program_texts.h"

namespace {
// Bench only (bench/app_start_vs_qt): once the turn of the first paint
// (when Ready) has ended, the window on the screen, says when by the
// monotonic clock and the process's CPU time so far, and ends the program;
// what the exit costs is not the start's.
class BenchFirstPaintQuit : public QObject {
 public:
  std::function<bool()> Ready = [] { return true; };

 private:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_ && Ready()) {
      done_ = true;
      QTimer::singleShot(0, qApp, [] {
        qb::SayPainted();
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }
  bool done_ = false;
};
}  // namespace

// Units first (the program's texts hook in before the first language load),
// then the application, the main window (its creation runs the start-up)
// and the message loop.
int main(int argc, char* argv[]) {
  qb::FreeSmallBlocksPromptly();
  // The window's thread and the toolkit's threads the application starts:
  // picked again soon after each wait on a busy core.
  qb::AskShortSchedulerSlice();
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Quillbox %s\n", qb::QuillboxVersionText().c_str());
      return 0;
    }
  qb::InstallProgramTexts();
  QApplication app(argc, argv);
  qb::PassShortSchedulerSliceNoFurther();
  // A debugging aid, off unless QB_STALL_STACKS names a file: the GUI
  // thread's long waits with their stacks.
  const auto stallLog = qb::LoopStallLogFromEnvironment();
  QApplication::setApplicationName("Quillbox");
  // Before the first window: the menu bar asks the style for its arrow.
  QApplication::setStyle(new qb::TProgramStyle);
  // The desktop entry's name: window managers find the icon through it.
  QGuiApplication::setDesktopFileName("halvcrest-quillbox");
  QGuiApplication::setWindowIcon(qb::ProgramIcon());
  int code = 0;
  {
    QElapsedTimer startup;
    startup.start();
    qb::Tprog prog;
    const long long startupMs = startup.elapsed();
    // A start-up that ended the process's work (another instance took the
    // paths, or a batch run) shows nothing and runs no loop.
    if (prog.SP->TerminateRequested()) return 0;
    if (prog.SP->ShowMainForm()) prog.show();
    BenchFirstPaintQuit benchQuit;
    // Or at the first paint once the preview shows the start's whole list.
    if (qEnvironmentVariableIsSet("QB_BENCH_PREVIEW_SHOWN"))
      benchQuit.Ready = [&prog] {
        return prog.PreviewBuilds > 0 && !prog.PreviewPending() &&
               prog.PreviewRows == prog.List().GetItemCount();
      };
    if (qEnvironmentVariableIsSet("QB_BENCH_FIRST_PAINT")) {
      std::fprintf(stderr, "startup %lld ms\n", startupMs);  // the command line's paths included
      app.installEventFilter(&benchQuit);
    }
    code = app.exec();
  }
  // The window is gone, its settings saved. A reader thread or a folder
  // search's walk still held in the kernel (a hung network or FUSE mount)
  // was left behind by the list: the process ends now, without the exit's
  // destructors it could race.
  if (qb::TFileListReaderThreads::Abandoned() > 0 || qb::TFolderSearchWorker::LeftBehind() > 0) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
