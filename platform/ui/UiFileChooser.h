// What the file choosers of UiCommonDialogs show beside Qt's own: the filter line as the program
// names it, and the type and date columns in Chinese whatever the system's language (Qt's own
// translation leaves the type names, "Folder", in English, and the dates follow the system locale).
#pragma once

#include "platform/ui/UiCommonDialogs.h"

#include <QString>

class QAbstractProxyModel;
class QObject;

namespace ui {

class UiFileChooser {
public:
    // "description (patterns)" per entry, joined by ";;"; a description that already ends in its
    // patterns in brackets ("模板文件(*.mb)") stands as it is.
    static QString FilterText(const UiCommonDialogs::Filter& filter);
    // The proxy over a chooser's file model that gives the type column ("文件夹", "MB 文件",
    // "文件") and the date column ("2026-12-18 09:30") in Chinese.
    static QAbstractProxyModel* MakeColumns(QObject* parent);
};

} // namespace ui
