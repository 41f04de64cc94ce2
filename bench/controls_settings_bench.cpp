// Building the settings panel's controls for a real-size tree (90 tabs, 300
// options: check boxes, ID combo boxes, number boxes and edits, each with
// its caption label where it has one) against a plain Qt form with the same
// number of check boxes, combo boxes and edits in a QFormLayout, built and
// laid out offscreen in alternating rounds. Target: within 2x.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLineEdit>
#include <QScrollArea>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/qt/settings_container_panel.h"

namespace {

constexpr int kTabs = 90;
constexpr int kOptionsPerTab = 300 / kTabs + 1;  // 4: check box, combo, number, edit by turns
constexpr int kComboItems = 8;

// Which kind option i of the tree is; the plain form uses the same sequence.
int Kind(int i) { return i % 4; }

void Declare(qb::TSettingsContainerModel& m) {
  int option = 0;
  for (int t = 0; t < kTabs; ++t) {
    m.AddTab("Tab " + std::to_string(t), "tab" + std::to_string(t), -1, t % 3 == 0, true);
    for (int k = 0; k < kOptionsPerTab && option < 300; ++k, ++option) {
      const std::string key = "o" + std::to_string(option);
      const std::string caption = "Option number " + std::to_string(option);
      switch (Kind(option)) {
        case 0:
          m.AddCheckBox(t, key, option % 2 == 0, caption);
          break;
        case 1: {
          const std::int32_t id = m.AddIDComboBox(t, key, 0, "i0", caption);
          for (int i = 0; i < kComboItems; ++i)
            m.AddIDComboBoxItem(id, i, "i" + std::to_string(i), "Item " + std::to_string(i));
          break;
        }
        case 2:
          m.AddNumberComboBox(t, key, 10, 0, 20, 1, caption);
          break;
        default:
          m.AddEdit(t, key, "text " + std::to_string(option), caption);
          break;
      }
    }
  }
}

double BuildPanel() {
  QElapsedTimer timer;
  timer.start();
  {
    qb::TSettingsContainer panel;
    Declare(panel.Model());
    panel.BuildControls();
    panel.UpdateLanguage(0);
    panel.resize(300, 800);
    panel.show();
    QApplication::processEvents();
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double BuildForm() {
  QElapsedTimer timer;
  timer.start();
  {
    QScrollArea area;
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    for (int option = 0; option < 300; ++option) {
      const QString caption = QStringLiteral("Option number %1").arg(option);
      if (option % kOptionsPerTab == 0) {
        auto* tab = new QCheckBox(QStringLiteral("Tab %1").arg(option / kOptionsPerTab));
        form->addRow(tab);
      }
      switch (Kind(option)) {
        case 0:
          form->addRow(new QCheckBox(caption));
          break;
        case 1: {
          auto* box = new QComboBox;
          for (int i = 0; i < kComboItems; ++i) box->addItem(QStringLiteral("Item %1").arg(i));
          form->addRow(caption, box);
          break;
        }
        case 2: {
          auto* box = new QComboBox;
          for (int i = 0; i <= 20; ++i) box->addItem(QString::number(i));
          box->setCurrentIndex(10);
          form->addRow(caption, box);
          break;
        }
        default:
          form->addRow(caption, new QLineEdit(QStringLiteral("text %1").arg(option)));
          break;
      }
    }
    area.setWidget(content);
    area.setWidgetResizable(true);
    area.resize(300, 800);
    area.show();
    QApplication::processEvents();
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  BuildPanel();  // fonts and styles loaded once before timing
  BuildForm();
  std::vector<double> form, panel;
  for (int round = 0; round < 7; ++round) {
    form.push_back(BuildForm());
    panel.push_back(BuildPanel());
  }
  const double f = Median(form), p = Median(panel);
  std::printf("building %d tabs with 300 options and showing them (median of 7)\n", kTabs);
  std::printf("  QFormLayout form     %9.1f ms\n", f);
  std::printf("  TSettingsContainer   %9.1f ms\n", p);
  std::printf("  ratio                %9.2fx (target: within 2x)\n", p / f);
  return 0;
}
