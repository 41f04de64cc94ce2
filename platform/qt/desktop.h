// Handing files to the desktop: the default program and the file manager's
// properties sheet. GUI thread only.
#pragma once

#include <functional>
#include <string>

namespace qb {

// Asks the desktop to open a file or folder with its default program
// (QDesktopServices, which passes the path as one argument, never through a
// shell). True when the desktop accepted the request; false for an empty or
// missing path (asked on a worker while the loop turns; the wait shows, and
// its Cancel gives false), without a QGuiApplication, and when the desktop
// has no way to open it. The launcher runs detached: a program that fails later is not
// seen here.
bool OpenFileWithDefaultProgram(const std::string& path);

// Hands an existing file or folder to the desktop's opener (xdg-open, found
// on PATH, the path as its one argument, never a shell) and returns at once.
// onFailure runs once, on the GUI thread, when the opener cannot be started
// (missing, not executable) or ends with a non-zero exit or a crash, or the
// path is missing (asked on a worker, told as an event); at once for an
// empty path or without a QGuiApplication. An opener that
// keeps running (a viewer it started) is success and is never waited for;
// it outlives the program.
void OpenFileWatched(const std::string& path, std::function<void()> onFailure);
// How many openers started by OpenFileWatched still run.
std::size_t RunningOpenerCount();

// Asks the desktop to open a web address with its default handler
// (QDesktopServices, never a shell). True when the request was accepted;
// false for an empty or unparsable address and without a QGuiApplication.
bool OpenURL(const std::string& address);

// Shows the properties of ShellPropertiesPath(path) (see ShellExecuteProperties).
void ShowFileProperties(const std::string& path);

// Asks the file manager for its properties sheet of path through the
// freedesktop D-Bus call FileManager1.ShowItemProperties, without waiting
// for an answer (Nautilus, Dolphin, Nemo and Thunar offer it; where no file
// manager does, nothing happens). True when the call was sent.
bool ShellExecuteProperties(const std::string& path);

}  // namespace qb
