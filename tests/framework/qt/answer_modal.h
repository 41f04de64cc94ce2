// Answering the dialogs that open from inside other dialogs' handlers.
#pragma once

#include <QPushButton>
#include <QString>
#include <QTest>
#include <QWidget>

#include <string>

#include "tests/support/hang_guard.h"

namespace qb::test {

// Clicks the button named button of the next modal window that has one
// (polling, since dialogs open from inside other dialogs' handlers); text
// gets that window's message (the form's "message" child or the question
// box's own text).
inline void AnswerModal(const char* button, std::string* text = nullptr) {
  const auto hasButton = [button](QWidget* w) {
    auto* b = w->findChild<QPushButton*>(QLatin1String(button));
    return b && b->isVisible();
  };
  WhenModal(std::string("the window with ") + button, [=](QWidget* w) {
    auto* b = w->findChild<QPushButton*>(QLatin1String(button));
    if (text) {
      QWidget* m = w->findChild<QWidget*>(QStringLiteral("message"));
      *text = (m ? m : w)->property("text").toString().toStdString();
    }
    QTest::mouseClick(b, Qt::LeftButton);
  }, hasButton);
}

}  // namespace qb::test
