// The answer-sheet template of the operator's subject, as the scanning screens load it from the
// program folder (exam, subject and the user's template name).
#pragma once

#include "common/CUser.h"

#include <memory>
#include <string>

class TMbTemplate;

// False when there is no template file: loaded is left as it is. Otherwise loaded is replaced by
// the file's template, or emptied when the file cannot be read, with failure set to the text to
// show ("读取文件失败:" and the reader's reason).
bool LoadSubjectTemplate(const CUser& user, std::unique_ptr<TMbTemplate>& loaded, std::string& failure);
