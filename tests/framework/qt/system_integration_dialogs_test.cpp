/*
 * Drives the autostart and file association dialogs with simulated clicks and keys, then checks
 * what was saved and what the user was told. A modal dialog holds up the test until it closes, so
 * the input and the answers to message boxes are set up before the call or click that opens it.
 * The autostart tests work on real folders, which the fixture deletes afterwards, while the
 * association test talks to an in-memory backend.
 */
#include "framework/qt/system_integration_dialogs.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "controls/columnlabel.h"
#include "tests/framework/qt/answer_modal.h"
#include "tests/support/gui.h"
#include "tests/support/hang_guard.h"
#include "texts/text_table.h"

namespace qb {
namespace {

using test::S;

// Clicks the radio button named radio in the modal dialog, then Save.
void Choose(const char* radio) {
  // The clicks are queued first and run once the dialog's own event loop starts, so call this
  // before showing the dialog. The timer keeps the pointer, not the text, so radio must still be
  // valid by then.
  test::GuardModal("the save-format dialog");
  QTimer::singleShot(0, [=] {
    // A failed ASSERT here leaves only the lambda: the dialog stays open and the test goes on
    // waiting in it.
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    auto* r = w->findChild<QRadioButton*>(QLatin1String(radio));
    ASSERT_NE(r, nullptr) << radio;
    // Clicks near the left edge, on the indicator. A radio button ignores clicks beyond its
    // indicator and label, so the centre of a stretched one could miss.
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("save")), Qt::LeftButton);
  });
}

class SystemIntegration : public test::GuiTest {
 protected:
  void SetUp() override {
    LoadLanguage(0);
    // Makes the all-users folder count as writable whatever rights the test runs with.
    SetSystemAutostartWritableCheck([](const std::string&) { return true; });
  }
  void TearDown() override {
    SetSystemAutostartWritableCheck({});
    // With an error code, remove_all does not throw, so a folder that can't be deleted doesn't
    // abort the teardown.
    std::error_code ec;
    std::filesystem::remove_all(UserAutostartFolder(), ec);
    std::filesystem::remove_all(SystemAutostartFolder(), ec);
    SprTexts.clear();
  }
};

TEST_F(SystemIntegration, AutostartDialogSavesTheChosenModeAndReports) {
  const std::string program = "/opt/Quillbox/quillbox";
  struct Step {
    const char* radio;
    TAutostartState state;
  } steps[] = {{"normal", {amNormal, false}}, {"tray", {amTray, false}}, {"none", {amNone, false}}};
  // The steps share one stored state, so each must also replace what the previous one saved:
  // "tray" has to displace "normal", and "none" has to clear "tray".
  for (const auto& s : steps) {
    std::string message;
    Choose(s.radio);
    test::AnswerModal("ok", &message);
    ShowAutostartDialog("Quillbox", program, acNone | acNormal | acTray);
    EXPECT_EQ(message, SprText(753));
    EXPECT_EQ(GetAutostartState("Quillbox", program), s.state) << s.radio;
  }
  // Tray for all users, chosen by keyboard: the radio buttons take focus
  // and Space; Return saves.
  test::GuardModal("the autostart dialog");
  QTimer::singleShot(0, [] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    for (const char* name : {"tray", "allUsers"}) {
      auto* r = w->findChild<QRadioButton*>(QLatin1String(name));
      r->setFocus();
      QTest::keyClick(r, Qt::Key_Space);
    }
    QTest::keyClick(w, Qt::Key_Return);  // the default button
  });
  // Answers the message that follows the save. The timer above deals only with the dialog itself.
  test::AnswerModal("ok");
  ShowAutostartDialog("Quillbox", program, acNone | acNormal | acTray);
  EXPECT_EQ(GetAutostartState("Quillbox", program), (TAutostartState{amTray, true}));
  // Cancel changes nothing.
  test::AnswerModal("cancel");
  ShowAutostartDialog("Quillbox", program, acNone | acNormal | acTray);
  EXPECT_EQ(GetAutostartState("Quillbox", program), (TAutostartState{amTray, true}));
}

TEST_F(SystemIntegration, AutostartDialogOffersWhatItMay) {
  // The last argument forbids the all-users choice, so the initial {amNormal, true} comes back
  // from ChosenState as {amNormal, false}. The tray button is missing because acTray isn't among
  // the offered choices.
  TSystemIntegrationAutostartDialog d(acNone | acNormal, {amNormal, true}, false);
  EXPECT_EQ(d.findChild<QRadioButton*>(QStringLiteral("tray")), nullptr);
  auto* all = d.findChild<QRadioButton*>(QStringLiteral("allUsers"));
  EXPECT_FALSE(all->isEnabled()) << "the all-users folder is not writable";
  EXPECT_EQ(S(all->toolTip()), SystemAutostartFolder());
  EXPECT_EQ(d.ChosenState(), (TAutostartState{amNormal, false}));
}

TEST_F(SystemIntegration, AutostartFailureNamesWhatRemains) {
  // A non-empty directory sits where the tray entry's file would be, so it can't be deleted like a
  // plain file, and switching to "normal" has to report it as left over.
  std::filesystem::create_directories(UserAutostartFolder() + "/QuillboxTray.desktop/x");
  std::string message;
  Choose("normal");
  test::AnswerModal("ok", &message);
  ShowAutostartDialog("Quillbox", "/opt/q", acNone | acNormal | acTray);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // message begins with text 754.
  EXPECT_EQ(message.rfind(SprText(754), 0), 0u) << message;
  EXPECT_NE(message.find("QuillboxTray.desktop"), std::string::npos) << message;
}

TEST_F(SystemIntegration, StatusTexts) {
  const std::string head = "File Extension:\tQBS\r\nStatus: \t";
  // The paths differ only in case and still count as the same program. The extension is passed in
  // lower case and shown as QBS.
  EXPECT_EQ(FileAssociationStatusText("qbs", "/Opt/QB", "/opt/qb"), head + "\\b\\c007500 Associated");
  EXPECT_EQ(FileAssociationStatusText("qbs", "", "/opt/qb"), head + "\\b\\c9B0000 Not associated");
  EXPECT_EQ(FileAssociationStatusText("qbs", "/usr/bin/x", "/opt/qb"),
            head + "\\b\\c9B0000 Associated with another program\r\n \t/usr/bin/x");
}

// An in-memory desktop: what the dialog asked for and what it was told.
struct FakeDesktop {
  std::string program;
  int associated = 0, removed = 0;
  bool fail = false;
  // The callbacks hold a pointer to this object, so it must outlive the dialog that uses them.
  TFileAssociationBackend Backend() {
    TFileAssociationBackend b;
    b.associatedProgram = [this](const TFileAssociationRow&) { return program; };
    b.associate = [this](const TFileAssociationRow& r, const std::string&, const std::string& path,
                         std::string& reason) {
      EXPECT_EQ(r.typeName, "Settings");
      // Counts attempts, including those that then fail.
      ++associated;
      // The comma expression sets the reason first and then returns false. The stored program
      // stays as it was.
      if (fail) return reason = "xdg-mime missing", false;
      program = path;
      return true;
    };
    b.remove = [this](const TFileAssociationRow&, std::string&) {
      ++removed;
      program.clear();
      return true;
    };
    return b;
  }
};

TEST_F(SystemIntegration, AssociationsDialogAsksBeforeReplacingAnotherProgram) {
  FakeDesktop desktop{"/usr/bin/other"};
  TSystemIntegrationFileAssociationsDialog d("Quillbox", "/opt/qb", {{"qbs", "Settings", "Settings"}},
                                            desktop.Backend());
  // Shown without a nested event loop, so the test can click directly. Only the question and
  // message boxes block.
  d.show();
  auto* status = d.findChild<TColumnLabel*>(QStringLiteral("status0"));
  auto* associate = d.findChild<QPushButton*>(QStringLiteral("associate0"));
  auto* remove = d.findChild<QPushButton*>(QStringLiteral("delete0"));
  EXPECT_NE(status->Caption().find("/usr/bin/other"), std::string::npos);
  EXPECT_TRUE(associate->isEnabled());
  EXPECT_FALSE(remove->isEnabled());

  std::string question;
  test::AnswerModal("no", &question);
  QTest::mouseClick(associate, Qt::LeftButton);
  EXPECT_EQ(desktop.associated, 0) << "No changes nothing";
  EXPECT_NE(question.find("QBS-files are currently associated"), std::string::npos) << question;
  EXPECT_NE(question.find("/usr/bin/other"), std::string::npos);

  std::string message;
  // Two boxes follow this click, so two answers are queued in the order they appear: the question,
  // then the result.
  test::AnswerModal("yes");
  test::AnswerModal("ok", &message);
  QTest::mouseClick(associate, Qt::LeftButton);
  EXPECT_EQ(desktop.associated, 1);
  EXPECT_EQ(message, "The file extension QBS has been associated with this program successfully.");
  EXPECT_FALSE(associate->isEnabled());
  EXPECT_TRUE(remove->isEnabled());
  // The search is case-sensitive, so "Not associated" would not match.
  EXPECT_NE(status->Caption().find("Associated"), std::string::npos);

  test::AnswerModal("ok", &message);
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(desktop.removed, 1);
  EXPECT_EQ(message, SprText(739));
  EXPECT_TRUE(associate->isEnabled());

  // No program is associated after the removal, so no question comes first and one answer is
  // enough.
  desktop.fail = true;
  test::AnswerModal("ok", &message);
  QTest::mouseClick(associate, Qt::LeftButton);
  EXPECT_NE(message.find("could not be associated"), std::string::npos);
  EXPECT_NE(message.find("xdg-mime missing"), std::string::npos) << "the reason is shown";
}

}  // namespace
}  // namespace qb
