/*
 * Copies a file the operator chose to the place the program loads it from. The two public
 * functions differ only in the Kind they pass, which holds the right to test, the texts and the
 * path builder; Install does the work for both. It reads the source whole before it builds the
 * target path or creates a folder, so an unreadable source changes nothing on disk. Each step that
 * fails shows one message and ends with 0.
 */
#include "app/TemplateInstall.h"

#include "common/CMessage.h"
#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"

#include <filesystem>
#include <vector>

namespace {

struct Kind {
    bool (CUser::*allowed)() const;
    const char* noRight;
    const char* createFailed;
    std::string (*makePath)(int, const std::string&, const std::string&);
};

int Install(const Kind& kind, const CUser& user, const std::string& path) {
    if (!(user.*kind.allowed)()) {
        CMessage::Show(kind.noRight);
        return 0;
    }
    std::string error;
    std::vector<char> bytes;
    CUtils::ReadWholeFile(error, path, bytes);
    if (!error.empty()) {
        CMessage::Show(error);
        return 0;
    }
    std::string target;
    try {
        target = kind.makePath(user.km.testh, user.km.kmh, user.mbname);
    } catch (const PathError& e) {
        CMessage::Show(e.what());
        return 0;
    }
    try {
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        // Goes one level at a time: the exam's folder has to exist before the subject's folder can
        // be made inside it.
        CUtils::EnsureFolder(folder.parent_path().string());
        CUtils::EnsureFolder(folder.string());
    } catch (const PathError&) {
        CMessage::Show(kind.createFailed);
        return 0;
    }
    if (CUtils::SaveBufferToFile(error, target, bytes.data(), bytes.size()) != 1) {
        CMessage::Show(kind.createFailed);
        return 0;
    }
    return 1;
}

} // namespace

int InstallTemplateFile(const CUser& user, const std::string& path) {
    static const Kind kind{&CUser::CanLoadTemplate, "您没有权限装载模板", "创建模板文件失败",
                           &CParam::MakeTemplatePath};
    return Install(kind, user, path);
}

int InstallCutDefinitionFile(const CUser& user, const std::string& path) {
    static const Kind kind{&CUser::CanLoadCutFile, "您没有权限装载裁切定义文件", "创建裁切定义文件失败",
                           &CParam::MakeClipPath};
    return Install(kind, user, path);
}
