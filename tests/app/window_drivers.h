// What the main window's tests do to the window as a user would: drop paths
// on it, and answer its dialogs from a script that records every call.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPrinter>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/prog.h"
#include "controls/idcombobox.h"
#include "controls/imagecheckbox.h"
#include "framework/qt/settings_container_panel.h"
#include "tests/support/gui.h"

namespace qb::test {

// Enter and drop of the paths as file URLs, the way a file manager drags them.
inline void Drop(Tprog& w, const std::vector<std::string>& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const auto& p : paths) urls << QUrl::fromLocalFile(Q(p));
  mime->setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &drop);
  delete mime;
}

// The memo shows lines; the exports end them with CR LF.
inline std::string Lines(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// The format box driven by keys, as a user moves through its list.
inline void ChooseFormat(Tprog& w, std::int32_t format) {
  TComboBoxSpr* box = w.cb_storageformat;
  box->setFocus();
  const int target = box->IndexOfIntId(format);
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; i < target; ++i) QTest::keyClick(box, Qt::Key_Down);
  ASSERT_EQ(w.StorageFormat, format);
}

// The user opens the column's section of the columns panel by its arrow,
// when closed, and ticks the column's box.
inline void TickColumn(Tprog& w, int tabID) {
  const std::int32_t section = w.SC->Model().Tab(tabID).SectionID;
  if (!w.SC->Model().Tab(section).TabOpen) {
    auto* arrow = w.SC->findChild<TImageCheckBox*>(QStringLiteral("bt_tab%1").arg(section));
    ASSERT_NE(arrow, nullptr) << "bt_tab" << section;
    QTest::mouseClick(arrow, Qt::LeftButton);
    ASSERT_TRUE(w.SC->Model().Tab(section).TabOpen) << section;
  }
  auto* box = w.SC->findChild<QCheckBox*>(QStringLiteral("cb_tab%1").arg(tabID));
  ASSERT_NE(box, nullptr) << "cb_tab" << tabID;
  ASSERT_FALSE(box->isChecked()) << "cb_tab" << tabID;
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
  ASSERT_TRUE(box->isChecked()) << "cb_tab" << tabID;
}

struct Recorder {
  struct SaveCall {
    std::string Proposed, Extension, Dir;
    bool AskOverwrite;
  };
  std::vector<SaveCall> Saves;
  std::vector<std::string> Errors, Warnings, Questions, Opened;
  std::string Answer;   // the path the save dialog returns
  std::string PdfPath;  // the print dialog prints to this PDF; "" cancels
  int PrintDialogs = 0;
  bool Yes = false;
  bool Opens = true;  // whether a program opens what is asked

  void Install(Tprog& w) {
    w.Dialogs.SaveFile = [this](const std::string& p, const std::string& e, const std::string& d,
                                bool ask) {
      Saves.push_back({p, e, d, ask});
      return Answer;
    };
    w.Dialogs.ShowError = [this](const std::string& t) { Errors.push_back(t); };
    w.Dialogs.ShowWarning = [this](const std::string& t) { Warnings.push_back(t); };
    w.Dialogs.AskYesNo = [this](const std::string& t) {
      Questions.push_back(t);
      return Yes;
    };
    w.Dialogs.PrintSetup = [this](QPrinter& printer) {
      ++PrintDialogs;
      if (PdfPath.empty()) return false;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(Q(PdfPath));
      return true;
    };
    w.Dialogs.OpenDocument = [this](const std::string& p, const std::function<void()>& failed) {
      Opened.push_back(p);
      if (!Opens) failed();
    };
  }
};

}  // namespace qb::test
