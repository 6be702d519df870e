// The subject's template of a scanning screen and the names of its page groups.
#include "scan_room/ExamScreenBase.h"

#include "app/SubjectTemplate.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiIds.h"
#include "recognition/TMbPage.h"
#include "recognition/TMbTemplate.h"

#include <optional>

void ExamScreenBase::LoadScreenTemplate() {
    std::string failure;
    if (!LoadSubjectTemplate(m_user, m_template, failure))
        return;
    if (!failure.empty())
        ui::UiCommonDialogs::MessageBox(failure, "错误", ui::MB_OK, Widget());
    m_pageGroups = BuildPageGroupNames(m_template ? m_user.km.dtkface : 0,
                                       [this](int i) -> std::optional<std::vector<std::string>> {
                                           m_template->currentPage = i;
                                           const TMbPage* page = m_template->page(i);
                                           if (page == nullptr)
                                               return std::nullopt;
                                           std::vector<std::string> names;
                                           page->listQuestionGroupNames(names);
                                           return names;
                                       });
}
