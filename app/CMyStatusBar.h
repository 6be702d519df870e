// The main frame's status panes, left to right: messages, exam (153), mode (152), user (150),
// login time (149) and the maker's name (151). The texts are made by plain functions so that
// they can be checked without a window.
#pragma once

#include <ctime>
#include <string>

namespace ui {
class UiStatusBar;
}

class CMyStatusBar {
public:
    static constexpr int kExamPane = 153;
    static constexpr int kModePane = 152;
    static constexpr int kUserPane = 150;
    static constexpr int kLoginTimePane = 149;
    static constexpr int kMakerPane = 151;

    explicit CMyStatusBar(ui::UiStatusBar& bar) : bar_(bar) {}

    void SetUserText(const std::string& text);
    void SetModeText(const std::string& text);
    void SetTitleText(const std::string& text);
    // The time of this call: the moment the operator logged in.
    void ShowLoginTime();

    // "登录时间:2026-3-7 9:5:2": no zero padding.
    static std::string LoginTimeText(const std::tm& at);
    // "[双面扫]" or "[单面扫]", then " [加密图片]" when images are encrypted, then " [<picture root>]".
    static std::string ModeText(bool duplex, bool encrypted, const std::string& pictureRoot);
    // "登录用户:<id>(<name>)".
    static std::string UserText(const std::string& userid, const std::string& name);
    // "<exam>.<short name>, <subject code>.<subject name>" when the exam's short name is known,
    // else the subject name alone.
    static std::string ExamText(bool haveShortName, int testh, const std::string& shortName,
                                const std::string& kmh, const std::string& subjectName);

private:
    ui::UiStatusBar& bar_;
};
