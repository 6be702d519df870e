/*
 * Writes finished texts into status panes addressed by id, and builds those texts in static
 * functions that touch no pane. The caller joins the two halves, for example passing the result of
 * UserText to SetUserText.
 */
#include "app/CMyStatusBar.h"

#include "platform/ui/UiStatusBar.h"

#include <fmt/format.h>

void CMyStatusBar::SetUserText(const std::string& text) {
    bar_.SetPaneText(kUserPane, text);
}

void CMyStatusBar::SetModeText(const std::string& text) {
    bar_.SetPaneText(kModePane, text);
}

void CMyStatusBar::SetTitleText(const std::string& text) {
    bar_.SetPaneText(kExamPane, text);
}

void CMyStatusBar::ShowLoginTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    bar_.SetPaneText(kLoginTimePane, LoginTimeText(local));
}

std::string CMyStatusBar::LoginTimeText(const std::tm& at) {
    // std::tm counts years from 1900 and months from 0, so March 2026 arrives as 126 and 2 and
    // needs both corrections.
    return fmt::format("登录时间:{}-{}-{} {}:{}:{}", at.tm_year + 1900, at.tm_mon + 1, at.tm_mday, at.tm_hour,
                       at.tm_min, at.tm_sec);
}

std::string CMyStatusBar::ModeText(bool duplex, bool encrypted, const std::string& pictureRoot) {
    std::string text = duplex ? "[双面扫]" : "[单面扫]";
    if (encrypted)
        text += " [加密图片]";
    return text + " [" + pictureRoot + "]";
}

std::string CMyStatusBar::UserText(const std::string& userid, const std::string& name) {
    return "登录用户:" + userid + "(" + name + ")";
}

std::string CMyStatusBar::ExamText(bool haveShortName, int testh, const std::string& shortName,
                                   const std::string& kmh, const std::string& subjectName) {
    // Without the short name, the exam number and subject code are dropped too. With it, 12, "A",
    // "03" and "Maths" give "12.A, 03.Maths".
    if (!haveShortName)
        return subjectName;
    return fmt::format("{}.{}, {}.{}", testh, shortName, kmh, subjectName);
}
