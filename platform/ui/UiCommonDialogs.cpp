#include "platform/ui/UiCommonDialogs.h"

#include "platform/ui/UiApp.h"
#include "platform/ui/UiIds.h"
#include "platform/ui/UiTestDriver.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace ui {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString QtFilter(const UiCommonDialogs::Filter& filter) {
    QStringList parts;
    for (const auto& [name, patterns] : filter) {
        QString p = Q(patterns);
        p.replace(';', ' ');
        parts << Q(name) + " (" + p + ")";
    }
    return parts.join(";;");
}

std::string WithDefaultExt(std::string path, const std::string& ext) {
    if (ext.empty() || path.empty())
        return path;
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        path += "." + ext;
    return path;
}

} // namespace

int UiCommonDialogs::MessageBox(const std::string& text, const std::string& caption, int type,
                                QWidget* owner) {
    if (UiTestDriver::Instance().Armed())
        return UiTestDriver::Instance().AnswerMessageBox(text, caption, type);
    if (!UiApp::CheckUiThread("MessageBox"))
        return (type & 0xF) == MB_YESNO ? IDNO : IDCANCEL;
    QMessageBox box(owner);
    box.setWindowTitle(Q(caption.empty() ? std::string("提示") : caption));
    box.setText(Q(text));
    switch (type & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    default:
        box.setIcon(QMessageBox::Information);
    }
    switch (type & 0xF) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? IDOK : IDCANCEL;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return IDOK;
    }
}

std::optional<std::string> UiCommonDialogs::ChooseOpenFile(const std::string& title, const Filter& filter,
                                                           const std::string& defaultExt,
                                                           const std::string& start, QWidget* owner) {
    if (UiTestDriver::Instance().Armed())
        return UiTestDriver::Instance().AnswerFileChooser(UiTestDriver::OpenFile, title);
    if (!UiApp::CheckUiThread("ChooseOpenFile"))
        return std::nullopt;
    QString path = QFileDialog::getOpenFileName(owner, Q(title), Q(start), QtFilter(filter));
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
    QString path = QFileDialog::getSaveFileName(owner, Q(title), Q(start), QtFilter(filter));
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
    QString path = QFileDialog::getExistingDirectory(owner, Q(title), Q(start));
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

std::optional<int> UiCommonDialogs::ChooseFromList(const std::string& title,
                                                   const std::vector<std::string>& items, int current,
                                                   QWidget* owner) {
    if (UiTestDriver::Instance().Armed())
        return UiTestDriver::Instance().AnswerChoice(title, items);
    if (!UiApp::CheckUiThread("ChooseFromList") || items.empty())
        return std::nullopt;
    QStringList list;
    for (const auto& s : items)
        list << Q(s);
    bool ok = false;
    QString chosen = QInputDialog::getItem(owner, Q(title), Q(title), list,
                                           current >= 0 && current < list.size() ? current : 0, false, &ok);
    if (!ok)
        return std::nullopt;
    int index = list.indexOf(chosen);
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

} // namespace ui
