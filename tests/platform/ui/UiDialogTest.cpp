/*
 * Runs dialogs, message boxes, choosers and single controls without a person, and checks what they
 * return, show and report. Answers are queued on the one shared UiTestDriver before the call that
 * needs them. A dialog's answer is a callback that runs inside DoModal, works the controls and
 * normally ends by pressing a button, so the checks after DoModal see the finished state. Where an
 * error is the expected result, Capture() comes first and the test then counts the entries of
 * Failures() and looks into their texts.
 */
#include "UiTestFixture.h"

#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "platform/ui/UiDialog.h"
#include "platform/ui/UiFileChooser.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiWnd.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

using namespace ui;

namespace {

// The test dialog with members bound the way the screens bind theirs.
class SampleDlg : public UiDialog {
public:
    SampleDlg() : UiDialog(9101) {}
    std::string name = "初始";
    int copies = 3;
    double ratio = 0.5;
    // Kept as an int to match the check box state: 1 is checked, 0 is unchecked.
    int duplex = 1;
    // A zero-based list index, so 1 stands for "B卡".
    int kind = 1;
    int side = 0;
    int initCalls = 0;
    std::vector<int> commands;

protected:
    // The base class call comes last, so the list entries, the key mapping and the button handler
    // exist by then. Index 1 of kind could not be selected in a list that is still empty.
    bool OnInitDialog() override {
        ++initCalls;
        for (const char* s : {"A卡", "B卡", "C卡"})
            GetDlgItem(1005).AddString(s);
        MapKey(VK_F2, 1010);
        OnButton(1010, [this] { commands.push_back(1010); });
        return UiDialog::OnInitDialog();
    }
    // The same calls serve both directions: members fill the controls when the dialog opens, and
    // IDOK brings the control values back. The limits given here also appear in the messages for
    // bad input.
    void DoDataExchange(UiDataExchange& dx) override {
        dx.Text(1001, name, 8);
        dx.Int(1002, copies, 1, 99);
        dx.Real(1003, ratio, 0.0, 1.0);
        dx.Check(1004, duplex);
        dx.ComboIndex(1005, kind);
        // Names only the first button of the group; side is the offset from it. 0 means 1006 is
        // checked, and checking 1007 gives 1.
        dx.Radio(1006, side);
    }
};

TEST_F(UiTest, ModalDialogExchangesValuesBothWays) {
    SampleDlg dlg;
    UiTestDriver::Instance().ExpectDialog(9101, [](UiDialog& d) {
        // Members reached the controls before the test saw the dialog.
        EXPECT_EQ(d.GetDlgItemText(1001), "初始");
        EXPECT_EQ(d.GetDlgItemText(1002), "3");
        EXPECT_EQ(d.GetDlgItem(1004).GetCheck(), 1);
        EXPECT_EQ(d.GetDlgItem(1005).GetCurSel(), 1);
        EXPECT_EQ(d.GetDlgItem(1006).GetCheck(), 1);
        d.SetDlgItemText(1001, "试室一");
        d.SetDlgItemText(1002, " 42 ");
        // Blanks around a number are accepted: " 42 " is read back as 42.
        d.SetDlgItemText(1003, "0.25");
        d.GetDlgItem(1004).SetCheck(0);
        d.GetDlgItem(1005).SetCurSel(2);
        d.GetDlgItem(1007).SetCheck(1);
        d.PressButton(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Opening and closing with IDOK runs the initialisation a single time, so the list is not
    // filled twice.
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(dlg.name, "试室一");
    EXPECT_EQ(dlg.copies, 42);
    EXPECT_DOUBLE_EQ(dlg.ratio, 0.25);
    EXPECT_EQ(dlg.duplex, 0);
    EXPECT_EQ(dlg.kind, 2);
    EXPECT_EQ(dlg.side, 1);
}

// A value that fails its check on IDOK shows one message, leaves the dialog running and does not
// reach the member. The cases cover text that is no number, a value above the limit, an empty
// field and a comma used as the decimal point.
TEST_F(UiTest, BadValueKeepsTheDialogOpenWithAMessage) {
    struct Case {
        int id;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {1002, "abc", "请输入一个介于 1 和 99 之间的整数。"},
        {1002, "100", "请输入一个介于 1 和 99 之间的整数。"},
        {1002, "", "请输入一个介于 1 和 99 之间的整数。"},
        {1003, "1.5", "请输入一个介于 0 和 1 之间的数字。"},
        {1003, "0,5", "请输入一个介于 0 和 1 之间的数字。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh dialog for each case, so the members start at 3 and 0.5 again.
        SampleDlg dlg;
        auto& driver = UiTestDriver::Instance();
        driver.ExpectDialog(9101, [&](UiDialog& d) {
            d.SetDlgItemText(c.id, c.text);
            // Must be queued before the press, because the box opens and is answered while
            // PressButton is still running.
            UiTestDriver::Instance().ExpectMessageBox(IDOK, c.message);
            d.PressButton(IDOK);
            EXPECT_TRUE(d.IsModalRunning());
            // The failed IDOK did not end the modal loop, so the answer has to close the dialog
            // itself.
            d.PressButton(IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.copies, 3);
        EXPECT_DOUBLE_EQ(dlg.ratio, 0.5);
        // Exactly one text per case. The driver is shared by the whole loop, so the texts taken in
        // one round must not turn up in the next.
        EXPECT_EQ(driver.TakeShownTexts(), std::vector<std::string>{c.message});
    }
}

TEST_F(UiTest, KeyHookTurnsKeysIntoCommandsAndSwallows) {
    SampleDlg dlg;
    UiTestDriver::Instance().ExpectDialog(9101, [&](UiDialog& d) {
        QWidget* edit = d.GetDlgItem(1001).Widget();
        // A key typed into a child reaches the hook once, not once per parent it passes.
        QTest::keyClick(edit, Qt::Key_F2);
        EXPECT_EQ(dlg.commands, std::vector<int>{1010});
        // Works for one key only: the next F2 leaves the count at 1, and the one after it raises
        // the count to 2.
        d.SwallowNextKey();
        QTest::keyClick(edit, Qt::Key_F2);
        EXPECT_EQ(dlg.commands.size(), 1u);
        QTest::keyClick(edit, Qt::Key_F2);
        EXPECT_EQ(dlg.commands.size(), 2u);
        // A posted command runs after the current event, not at once.
        d.PostCommand(1010);
        EXPECT_EQ(dlg.commands.size(), 2u);
        UiApp::PumpMessages();
        EXPECT_EQ(dlg.commands.size(), 3u);
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(UiTest, UpperCaseEditCapitalisesTypedLetters) {
    SampleDlg dlg;
    UiTestDriver::Instance().ExpectDialog(9101, [](UiDialog& d) {
        QWidget* edit = d.GetDlgItem(1009).Widget();
        QTest::keyClicks(edit, "ab1C");
        EXPECT_EQ(d.GetDlgItemText(1009), "AB1C");
        // 0 to -1 selects the whole text, so the next typed letter replaces "AB1C" instead of
        // being added to it.
        d.GetDlgItem(1009).SetSel(0, -1);
        QTest::keyClicks(edit, "b");
        EXPECT_EQ(d.GetDlgItemText(1009), "B");
        // Changing the letter's case must leave the caret behind it, or the following letters
        // would land in the wrong place.
        EXPECT_EQ(static_cast<QLineEdit*>(edit)->cursorPosition(), 1);
        d.PressButton(IDCANCEL);
    });
    dlg.DoModal();
}

// Without a fitting answer a box returns IDNO, a dialog IDCANCEL and a folder chooser nothing, so
// the caller carries on and the failure carries the text that was shown.
TEST_F(UiTest, UnexpectedBoxesAndDialogsFailWithTheirText) {
    Capture();
    EXPECT_EQ(UiCommonDialogs::MessageBox("确实要退出系统吗?", "退出", MB_YESNO), IDNO);
    SampleDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // An answer of the wrong kind: the folder chooser does not use it up, and the failure names
    // both the chooser's title and the waiting message box.
    UiTestDriver::Instance().ExpectMessageBox(IDYES);
    EXPECT_EQ(UiCommonDialogs::ChooseFolder("选择图片根目录"), std::nullopt);
    auto failures = Failures();
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_NE(failures[0].find("确实要退出系统吗?"), std::string::npos);
    EXPECT_NE(failures[1].find("测试对话框"), std::string::npos);
    EXPECT_NE(failures[2].find("选择图片根目录"), std::string::npos);
    EXPECT_NE(failures[2].find("message box"), std::string::npos);
    UiTestDriver::Instance().VerifyAndReset(); // the queued box stays unused
    // The three earlier failures are still counted; the unused answer adds the fourth.
    EXPECT_EQ(Failures().size(), 4u);
}

TEST_F(UiTest, DialogLeftOpenByItsAnswerFails) {
    Capture();
    SampleDlg dlg;
    // The callback returns without pressing a button. DoModal then ends with IDCANCEL and a
    // failure instead of waiting forever.
    UiTestDriver::Instance().ExpectDialog(9101, [](UiDialog&) {});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(Failures().size(), 1u);
    EXPECT_NE(Failures()[0].find("left open"), std::string::npos);
}

// One answer is queued for each chooser, in the order of the calls below. std::nullopt plays the
// person who cancels, and the choice is a zero-based index, here "test:0".
TEST_F(UiTest, ChoosersTakeQueuedAnswers) {
    auto& driver = UiTestDriver::Instance();
    driver.ExpectOpenFile(std::string("/tmp/a.mb"));
    driver.ExpectSaveFile(std::nullopt);
    driver.ExpectFolder(std::string("/tmp"));
    driver.ExpectChoice(1, "扫描仪");
    EXPECT_EQ(UiCommonDialogs::ChooseOpenFile("载入模板", {{"模板文件(*.mb)", "*.mb"}}, "mb"), "/tmp/a.mb");
    EXPECT_EQ(UiCommonDialogs::ChooseSaveFile("导出", {}), std::nullopt);
    EXPECT_EQ(UiCommonDialogs::ChooseFolder("目录"), "/tmp");
    EXPECT_EQ(UiCommonDialogs::ChooseFromList("选择扫描仪", {"folder", "test:0"}), 1);
    EXPECT_EQ(driver.Pending(), 0u);
}

// An edit shows a text it is given from its start, as the answer strings of the review dialogs
// must; a drop-down list shows its layout text while none of its entries is chosen.
TEST_F(UiTest, EditsShowTextFromItsStartAndListsTheirTextWhenNothingIsChosen) {
    // Parent of the controls built below, which Qt deletes together with it.
    QWidget form;
    UiControlSpec editSpec;
    editSpec.kind = "edit";
    editSpec.w = 40;
    editSpec.h = 12;
    auto* edit = qobject_cast<QLineEdit*>(UiLayout::BuildControl(editSpec, &form));
    ASSERT_NE(edit, nullptr);
    // Far longer than the narrow edit can show. QLineEdit puts the cursor at the end of a newly
    // set text, which would scroll its start out of sight.
    UiWnd(edit).SetWindowText("S#1-40=" + std::string(80, 'A') + "|M#41-45=BCD");
    EXPECT_EQ(edit->cursorPosition(), 0);

    UiControlSpec comboSpec = editSpec;
    comboSpec.kind = "combo";
    comboSpec.text = "0. 图像";
    auto* combo = qobject_cast<QComboBox*>(UiLayout::BuildControl(comboSpec, &form));
    ASSERT_NE(combo, nullptr);
    UiWnd(combo).AddString("1. 实心矩形");
    UiWnd(combo).SetCurSel(-1);
    EXPECT_EQ(combo->placeholderText().toStdString(), "0. 图像");
    EXPECT_EQ(combo->currentIndex(), -1);
    // The placeholder belongs to the plain drop-down list only; an editable one gets none from the
    // layout text.
    comboSpec.style = {"editable"};
    combo = qobject_cast<QComboBox*>(UiLayout::BuildControl(comboSpec, &form));
    EXPECT_TRUE(combo->placeholderText().isEmpty());
}

// The file chooser's filter line names each pattern list once, and its type and date columns are
// Chinese whatever the system's language.
TEST_F(UiTest, FileChooserShowsItsFilterOnceAndChineseColumns) {
    // The pattern is added in brackets only when the name does not already contain it. "图片(*.jpg)"
    // with "*.tif" therefore shows both, since the bracket names another pattern.
    EXPECT_EQ(UiFileChooser::FilterText({{"模板文件(*.mb)", "*.mb"}}).toStdString(), "模板文件(*.mb)");
    EXPECT_EQ(UiFileChooser::FilterText({{"Excel文件", "*.xls"}, {"文本文件(*.txt;*.csv)", "*.txt;*.csv"}})
                  .toStdString(),
              "Excel文件 (*.xls);;文本文件(*.txt;*.csv)");
    EXPECT_EQ(UiFileChooser::FilterText({{"图片(*.jpg)", "*.tif"}}).toStdString(), "图片(*.jpg) (*.tif)");

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessal-chooser-columns";
    // Leftovers of an interrupted run would upset the count of three entries awaited below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "a.mb") << "x";
    std::ofstream(folder / "plain") << "x";
    QFileSystemModel files;
    std::unique_ptr<QAbstractProxyModel> columns(UiFileChooser::MakeColumns(nullptr));
    columns->setSourceModel(&files);
    const QModelIndex root = files.setRootPath(QString::fromStdString(folder.string()));
    // QFileSystemModel reads a folder in the background, so the rows are not there right after
    // setRootPath.
    ASSERT_TRUE(QTest::qWaitFor([&] { return files.rowCount(root) == 3; }));
    std::map<std::string, std::string> types;
    for (int row = 0; row < 3; ++row) {
        // The row is found in the source model and mapped to the proxy, because the type in column
        // 2 and the date in column 3 are to be read as the proxy shows them. The map makes the
        // order of the rows irrelevant.
        const QModelIndex name = columns->mapFromSource(files.index(row, 0, root));
        types[name.data().toString().toStdString()] = name.siblingAtColumn(2).data().toString().toStdString();
        // Only the form of the date is checked, as the files were created during the run.
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$")
                        .match(name.siblingAtColumn(3).data().toString())
                        .hasMatch());
    }
    // The type comes from the extension in capitals; a file without one is just "文件".
    EXPECT_EQ(types, (std::map<std::string, std::string>{
                         {"a.mb", "MB 文件"}, {"plain", "文件"}, {"sub", "文件夹"}}));
    std::filesystem::remove_all(folder);
}

// The boxes speak Chinese on their buttons and carry the icon of their kind.
TEST_F(UiTest, MessageBoxesHaveChineseButtonsAndTheIconOfTheirKind) {
    struct Case {
        int type;
        std::vector<std::pair<QMessageBox::StandardButton, const char*>> buttons;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {MB_YESNO, {{QMessageBox::Yes, "是(&Y)"}, {QMessageBox::No, "否(&N)"}}, QMessageBox::Question},
        {MB_YESNO | MB_ICONWARNING, {{QMessageBox::Yes, "是(&Y)"}}, QMessageBox::Warning},
        {MB_OKCANCEL, {{QMessageBox::Ok, "确定"}, {QMessageBox::Cancel, "取消"}}, QMessageBox::Question},
        {MB_OK, {{QMessageBox::Ok, "确定"}}, QMessageBox::Information},
        {MB_OK | MB_ICONERROR, {{QMessageBox::Ok, "确定"}}, QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        // Builds the box without showing it, so no answer is queued. The empty title becomes "提示".
        auto box = UiCommonDialogs::MakeMessageBox("确实要退出系统吗?", {}, c.type);
        EXPECT_EQ(box->windowTitle().toStdString(), "提示");
        EXPECT_EQ(box->icon(), c.icon) << c.type;
        // The warning case lists only its Yes button, so its count of 2 is given here; for the
        // others the list is complete.
        EXPECT_EQ(box->buttons().size(),
                  c.type == (MB_YESNO | MB_ICONWARNING) ? 2 : qsizetype(c.buttons.size()));
        for (auto [which, text] : c.buttons) {
            ASSERT_NE(box->button(which), nullptr) << c.type;
            EXPECT_EQ(box->button(which)->text().toStdString(), text) << c.type;
        }
    }
}

// A list still growing: the driver's answer counts in the complete list.
TEST_F(UiTest, AGrowingChooserIsAnsweredOnTheCompleteList) {
    int asked = 0;
    // Call 1 brings nothing, call 2 a new list of two, and call 3 nothing but the word that the
    // list is complete.
    UiCommonDialogs::MoreItems more = [&asked](bool& complete) -> std::optional<std::vector<std::string>> {
        complete = ++asked >= 3;
        if (asked == 2)
            return std::vector<std::string>{"test:0", "图片文件夹"};
        return std::nullopt;
    };
    UiTestDriver::Instance().ExpectChoice(1, "扫描仪"); // outside the first list of one
    // Index 1 is "图片文件夹" in the complete list, although the same entry stood at 0 in the first
    // one.
    EXPECT_EQ(UiCommonDialogs::ChooseFromList("选择扫描仪", {"图片文件夹"}, 0, nullptr, more), 1);
    // The list is asked for until it is complete and not once more.
    EXPECT_EQ(asked, 3);
}

// A dialog without a layout returns -1. Pressing a disabled button and pressing an unknown one
// each add a failure, which makes three, and neither runs a command nor keeps IDCANCEL from
// working.
TEST_F(UiTest, MissingLayoutOrButtonIsReported) {
    Capture();
    UiDialog missing(424242);
    EXPECT_EQ(missing.DoModal(), -1);
    SampleDlg dlg;
    UiTestDriver::Instance().ExpectDialog(9101, [](UiDialog& d) {
        d.GetDlgItem(1010).EnableWindow(false);
        d.PressButton(1010);
        d.PressButton(4711);
        d.PressButton(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(dlg.commands.empty());
    ASSERT_EQ(Failures().size(), 3u);
    EXPECT_NE(Failures()[0].find("424242"), std::string::npos);
}

TEST_F(UiTest, WindowRendersToPng) {
    SampleDlg dlg;
    const auto png = std::filesystem::temp_directory_path() / "ui_sample_dialog.png";
    // A picture from an earlier run would let the checks below pass even if nothing was written.
    std::filesystem::remove(png);
    UiTestDriver::Instance().ExpectDialog(9101, [&](UiDialog& d) {
        d.GetDlgItem(1008).SetPos(60);
        d.GetDlgItem(1001).SetTextColor(UiRgb(255, 0, 0));
        // Saved inside the callback, while the dialog is open and has its widget; the file is read
        // back after DoModal.
        EXPECT_TRUE(UiWnd(d.Widget()).SaveWindowPng(png.string()));
        d.PressButton(IDCANCEL);
    });
    dlg.DoModal();
    QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 330);
}

} // namespace
