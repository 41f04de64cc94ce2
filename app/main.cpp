#include <QApplication>

#include <cstdio>
#include <cstring>

#include "app/prog.h"
#include "framework/orl_prog_obj.h"
#include "texts/program_texts.h"

// Units first (the program's texts hook in before the first language load),
// then the application, the main window (its creation runs the start-up)
// and the message loop.
int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Quillbox %s\n", QB_VERSION);
      return 0;
    }
  qb::InstallProgramTexts();
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillbox");
  qb::Tprog prog;
  // A start-up that ended the process's work (another instance took the
  // paths, or a batch run) shows nothing and runs no loop.
  if (prog.SP->TerminateRequested()) return 0;
  if (prog.SP->ShowMainForm()) prog.show();
  return app.exec();
}
