#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

// The main window is not built yet: the program says so and exits.
int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Quillbox %s\n", QB_VERSION);
      return 0;
    }
  QApplication app(argc, argv);
  QMessageBox::information(nullptr, "Quillbox",
                           "Quillbox " QB_VERSION "\n\nThe main window is not built yet. "
                           "This build holds the core library and its tests.");
  return 0;
}
