// The subject's template of a scanning screen, the names of its page groups and its crop
// definitions.
#include "scan_room/ExamScreenBase.h"

#include "app/SubjectTemplate.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiIds.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"
#include "scan_room/RoomScanRules.h"

#include <optional>

void ExamScreenBase::LoadScreenTemplate() {
    std::string failure;
    // Leaving here keeps the page group names of the earlier load. A load that returns true may
    // still carry a failure text, which is shown before the work goes on.
    if (!LoadSubjectTemplate(m_user, m_template, failure))
        return;
    if (!failure.empty())
        ui::UiCommonDialogs::MessageBox(failure, "错误", ui::MB_OK, Widget());
    // Without a template the page count passed is 0, so there is no page for the callback to look
    // up through m_template.
    m_pageGroups = BuildPageGroupNames(m_template ? m_user.km.dtkface : 0,
                                       [this](int i) -> std::optional<std::vector<std::string>> {
                                           // The template's current page moves along with each
                                           // request and stays at the last one asked for.
                                           m_template->currentPage = i;
                                           const TMbPage* page = m_template->page(i);
                                           if (page == nullptr)
                                               return std::nullopt;
                                           std::vector<std::string> names;
                                           page->listQuestionGroupNames(names);
                                           return names;
                                       });
}

void ExamScreenBase::LoadCropDefinition() {
    std::string path;
    try {
        path = CParam::MakeClipPath(m_user.km.testh, m_user.km.kmh, m_user.mbname);
    } catch (const std::exception&) {
        return;
    }
    std::string error;
    std::vector<char> bytes;
    CUtils::ReadWholeFile(error, path, bytes);
    if (!error.empty())
        return;
    // Cleared only once the file has been read, so the returns above leave the earlier definitions
    // in force.
    m_clips.clear();
    const std::string text = CUtils::DecodeLegacyText(std::string_view(bytes.data(), bytes.size()));
    std::vector<std::string> lines = CUtils::SplitToList(text, "\n");
    // The text after the last line break is no line of its own.
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    for (std::string& line : lines) {
        // Splitting at "\n" leaves the "\r" of a Windows line ending, which must go before the
        // line is parsed.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        CClips clip;
        // A damaged line leaves no definitions at all rather than a part of them.
        if (!RoomScanRules::ParseCropLine(line, clip)) {
            m_clips.clear();
            return;
        }
        // Both numbers come from the signed-in user's subject, not from the line; SaveSheetImages
        // builds the crop paths with them.
        clip.testh = m_user.km.testh;
        clip.kmh = m_user.km.kmh;
        m_clips.push_back(clip);
    }
}
