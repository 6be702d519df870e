/*
 * Turns the user's exam, subject and template name into a path and reads the template there,
 * giving up the old one only once the file is known to exist.
 */
#include "app/SubjectTemplate.h"

#include "common/CParam.h"
#include "recognition/TMbTemplate.h"
#include "recognition/TemplateXml.h"

#include <fmt/format.h>

#include <filesystem>

bool LoadSubjectTemplate(const CUser& user, std::unique_ptr<TMbTemplate>& loaded, std::string& failure) {
    failure.clear();
    std::string path;
    try {
        path = CParam::MakeTemplatePath(user.km.testh, user.km.kmh, user.mbname);
    } catch (const std::exception&) {
        // A path that cannot be built counts as no file, with failure left empty.
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return false;
    loaded.reset();
    try {
        loaded = loadTemplateFile(path);
    } catch (const std::string& text) {
        failure = fmt::format("读取文件失败:{}", text);
    }
    return true;
}
