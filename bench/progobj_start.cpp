// The same window as bench/qt_baseline with the program object: texts,
// start-up (language, title, settings files, menus) and the window binding,
// ending once the event loop is idle after the first show.
#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QTimer>

#include "framework/orl_prog_obj.h"
#include "framework/qt/prog_obj_mainwindow.h"
#include "texts/program_texts.h"

int main(int argc, char* argv[]) {
  qb::InstallProgramTexts();
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QListView(&window));
  window.resize(800, 600);
  auto* sp = new qb::TOrlProgObj(&window);
  sp->SetProgName("Quillbox");
  sp->SetProgFileExtSettings("qbs");
  sp->SetLanguages(qb::TLanguageSet::All());
  new qb::TProgObjMainWindow(sp, &window);
  if (!sp->StartProgram() || sp->TerminateRequested()) return 0;
  if (sp->ShowMainForm()) window.show();
  QTimer::singleShot(0, &app, &QCoreApplication::quit);
  return app.exec();
}
