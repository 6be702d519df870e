#include "platform/ui/UiFileChooser.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QStringList>

namespace ui {

namespace {

// The file chooser's type and date columns in Chinese, whatever the system's language: Qt's own
// translation leaves the type names ("Folder") in English, and the dates follow the system locale.
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || (index.column() != 2 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == 3)
            return info.lastModified().toString("yyyy-MM-dd HH:mm");
        if (info.isDir())
            return QStringLiteral("文件夹");
        return info.suffix().isEmpty() ? QStringLiteral("文件")
                                       : info.suffix().toUpper() + QStringLiteral(" 文件");
    }
};

} // namespace

QString UiFileChooser::FilterText(const UiCommonDialogs::Filter& filter) {
    QStringList parts;
    for (const auto& [name, patterns] : filter) {
        QString p = QString::fromStdString(patterns);
        p.replace(';', ' ');
        // A description that names its patterns already ("模板文件(*.mb)") is shown as it stands.
        const QString description = QString::fromStdString(name);
        if (description.endsWith("(" + QString::fromStdString(patterns) + ")") ||
            description.endsWith("(" + p + ")"))
            parts << description;
        else
            parts << description + " (" + p + ")";
    }
    return parts.join(";;");
}

QAbstractProxyModel* UiFileChooser::MakeColumns(QObject* parent) {
    return new ChineseFileColumns(parent);
}

} // namespace ui
