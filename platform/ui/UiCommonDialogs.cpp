/*
 * Asks the user something in a modal window (a message, a file or folder, an entry of a list) and
 * returns the answer as a plain value. The asking calls share one order: an armed test driver
 * answers first and no window is made, then a call off the UI thread gets the cancelling answer,
 * and only then is a Qt dialog built and run. A cancelled chooser gives an empty optional.
 */
#include "platform/ui/UiCommonDialogs.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiFileChooser.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestDriver.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Adds ext, given without its dot, only when the file name itself has no dot. With "pdf",
// "/scans/v1.2/page" becomes "/scans/v1.2/page.pdf", because its last dot lies before the last
// slash, while "/scans/page.txt" stays as it is.
std::string WithDefaultExt(std::string path, const std::string& ext) {
    if (ext.empty() || path.empty())
        return path;
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        path += "." + ext;
    return path;
}

// Qt's own file chooser (the same on every desktop), with the Chinese columns of UiFileChooser.
QString RunFileDialog(QFileDialog::AcceptMode accept, QFileDialog::FileMode mode, const std::string& title,
                      const std::string& start, const QString& filter, QWidget* owner) {
    QFileDialog dialog(owner, Q(title), Q(start), filter);
    // Must come before the proxy model, which works only on Qt's own dialog and not on a native
    // one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(UiFileChooser::MakeColumns(&dialog));
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    // An empty string stands for a cancelled dialog; the callers turn it into an empty optional.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

int UiCommonDialogs::MessageBox(const std::string& text, const std::string& caption, int type,
                                QWidget* owner) {
    if (UiTestDriver::Instance().Armed())
        return UiTestDriver::Instance().AnswerMessageBox(text, caption, type);
    if (!UiApp::CheckUiThread("MessageBox"))
        return (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    auto box = MakeMessageBox(text, caption, type, owner);
    const int pressed = box->exec();
    switch (type & 0xF) {
    case MB_YESNO:
        // Anything but Yes counts as No, including a box closed without a button.
        return pressed == QMessageBox::Yes ? IDYES : IDNO;
    case MB_OKCANCEL:
        return pressed == QMessageBox::Ok ? IDOK : IDCANCEL;
    default:
        // A box with only OK gives IDOK however it was closed.
        return IDOK;
    }
}

// Builds the box without showing it. The caller owns it through the pointer, but owner is its Qt
// parent and deletes its children, so the box must be gone before owner is.
std::unique_ptr<QMessageBox> UiCommonDialogs::MakeMessageBox(const std::string& text,
                                                             const std::string& caption, int type,
                                                             QWidget* owner) {
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(Q(caption.empty() ? std::string("提示") : caption));
    box->setText(Q(text));
    const int buttons = type & 0xF;
    switch (type & 0xF0) {
    case MB_ICONERROR:
        box->setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box->setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box->setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        // When type names no icon, a box that offers a choice gets the question mark and a plain
        // OK box the information sign.
        box->setIcon(buttons == MB_YESNO || buttons == MB_OKCANCEL ? QMessageBox::Question
                                                                   : QMessageBox::Information);
    }
    switch (buttons) {
    case MB_YESNO:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_OKCANCEL:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    default:
        box->setStandardButtons(QMessageBox::Ok);
    }
    // The naming follows setStandardButtons because it can only relabel buttons that already exist
    // in the row.
    if (auto* row = box->findChild<QDialogButtonBox*>())
        NameStandardButtons(*row);
    return box;
}

void UiCommonDialogs::NameStandardButtons(QDialogButtonBox& buttons) {
    static const std::pair<QDialogButtonBox::StandardButton, const char*> names[] = {
        {QDialogButtonBox::Yes, "是(&Y)"},      {QDialogButtonBox::No, "否(&N)"},
        {QDialogButtonBox::Ok, "确定"},         {QDialogButtonBox::Cancel, "取消"},
        {QDialogButtonBox::Close, "关闭"},      {QDialogButtonBox::Open, "打开(&O)"},
        {QDialogButtonBox::Save, "保存(&S)"},   {QDialogButtonBox::Retry, "重试(&R)"},
        {QDialogButtonBox::Ignore, "忽略(&I)"}, {QDialogButtonBox::Abort, "中止(&A)"},
    };
    // Buttons the row does not have come back null and are skipped, so one list of names serves
    // every dialog. The "&" marks the letter that presses the button together with Alt.
    for (auto [which, name] : names)
        if (QPushButton* button = buttons.button(which))
            button->setText(QString::fromUtf8(name));
}

std::optional<std::string> UiCommonDialogs::ChooseOpenFile(const std::string& title, const Filter& filter,
                                                           const std::string& defaultExt,
                                                           const std::string& start, QWidget* owner) {
    // The driver's answer is returned as it is, without the default extension.
    if (UiTestDriver::Instance().Armed())
        return UiTestDriver::Instance().AnswerFileChooser(UiTestDriver::OpenFile, title);
    if (!UiApp::CheckUiThread("ChooseOpenFile"))
        return std::nullopt;
    QString path = RunFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, title, start,
                                 UiFileChooser::FilterText(filter), owner);
    if (path.isEmpty())
        return std::nullopt;
    return WithDefaultExt(path.toStdString(), defaultExt);
}

std::optional<std::string> UiCommonDialogs::ChooseSaveFile(const std::string& title, const Filter& filter,
                                                           const std::string& defaultExt,
                                                           const std::string& start, QWidget* owner) {
    if (UiTestDriver::Instance().Armed())
        return UiTestDriver::Instance().AnswerFileChooser(UiTestDriver::SaveFile, title);
    if (!UiApp::CheckUiThread("ChooseSaveFile"))
        return std::nullopt;
    // AnyFile lets the user type the name of a file that does not exist yet.
    QString path = RunFileDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, title, start,
                                 UiFileChooser::FilterText(filter), owner);
    if (path.isEmpty())
        return std::nullopt;
    return WithDefaultExt(path.toStdString(), defaultExt);
}

std::optional<std::string> UiCommonDialogs::ChooseFolder(const std::string& title, const std::string& start,
                                                         QWidget* owner) {
    if (UiTestDriver::Instance().Armed())
        return UiTestDriver::Instance().AnswerFileChooser(UiTestDriver::Folder, title);
    if (!UiApp::CheckUiThread("ChooseFolder"))
        return std::nullopt;
    QString path = RunFileDialog(QFileDialog::AcceptOpen, QFileDialog::Directory, title, start, {}, owner);
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

// The row returned from the dialog counts in the list last shown. When more has replaced the
// entries, the caller must look the row up in that newest list and not in items.
std::optional<int> UiCommonDialogs::ChooseFromList(const std::string& title,
                                                   const std::vector<std::string>& items, int current,
                                                   QWidget* owner, MoreItems more) {
    if (UiTestDriver::Instance().Armed()) {
        // The answer is one of the complete list, as a person waits for the scanner they want.
        std::vector<std::string> shown = items;
        // Without more the list is complete from the start and the loop is skipped. Otherwise it
        // asks for up to 60 seconds, dispatching events between calls, and then goes on with what
        // it has.
        bool complete = !more;
        QElapsedTimer clock;
        clock.start();
        while (!complete && clock.elapsed() < 60000) {
            // A list from more replaces the whole previous one, and complete is set through the
            // argument, so one call can do both.
            if (auto grown = more(complete))
                shown = std::move(*grown);
            if (!complete)
                UiApp::PumpFor(10);
        }
        return UiTestDriver::Instance().AnswerChoice(title, shown);
    }
    // An empty list is a cancel at once, unless more can still bring entries.
    if (!UiApp::CheckUiThread("ChooseFromList") || (items.empty() && !more))
        return std::nullopt;

    QDialog dialog(owner);
    dialog.setWindowTitle(Q(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setMinimumSize(360, 160);
    auto* searching = new QLabel(QStringLiteral("正在查找扫描仪…"), &dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    NameStandardButtons(*buttons);
    layout->addWidget(list);
    layout->addWidget(searching);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double click on an entry answers like OK.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    const auto fill = [list, buttons](const std::vector<std::string>& entries, int row) {
        list->clear();
        for (const auto& entry : entries)
            list->addItem(Q(entry));
        // A row outside the list falls back to the first: current 5 among 3 entries marks row 0.
        if (list->count() > 0)
            list->setCurrentRow(row >= 0 && row < list->count() ? row : 0);
        // OK stays grey while there is nothing to choose.
        buttons->button(QDialogButtonBox::Ok)->setEnabled(list->count() > 0);
    };
    fill(items, current);
    // Mirrors the list widget row for row, so that a row can index it; the two must change
    // together.
    std::vector<std::string> shown = items;
    QTimer poll;
    if (more) {
        // Capturing the locals by reference works because the timer fires only while exec below
        // runs the event loop.
        QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
            bool complete = false;
            if (auto grown = more(complete)) {
                // The entry the person has marked stays marked.
                const std::string marked =
                    list->currentRow() >= 0 ? shown[static_cast<size_t>(list->currentRow())] : std::string();
                shown = std::move(*grown);
                // With B marked in A, B and a new list A, C, B, the mark moves from row 1 to row
                // 2. Of equal texts the first is taken, and an entry that has gone leaves row 0
                // marked.
                const auto at = std::find(shown.begin(), shown.end(), marked);
                fill(shown, at == shown.end() ? 0 : static_cast<int>(at - shown.begin()));
            }
            // Tested apart from the new list, since the last call may report the end without
            // bringing entries.
            if (complete) {
                poll.stop();
                searching->hide();
            }
        });
        poll.start(100);
    } else {
        searching->hide();
    }
    // The current row is -1 when no entry is marked, which counts as a cancel.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return std::nullopt;
    return list->currentRow();
}

} // namespace ui
