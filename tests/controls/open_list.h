// Choosing in a combo box the way a user does: open its list, click a row.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace qb::test {

inline void ClickInOpenList(QComboBox* box, int row) {
  box->showPopup();
  QAbstractItemView* view = box->view();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window(), BudgetMs(10)));
  const QRect r = view->visualRect(view->model()->index(row, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

}  // namespace qb::test
