/*
 * Takes over a login reply: the subject is set on the user before the files are stored, so it
 * stays changed even when storing fails.
 */
#include "app/LoginSupport.h"

#include "common/CUtils.h"

#include <fmt/format.h>

int StoreLoginFiles(std::string& error, CUser& user, const Km& km, std::vector<Sosfile> files) {
    user.km = km;
    return CUtils::SaveServerFiles(error, km.testh, km.kmh, std::move(files));
}

std::string LoginFailedText(int code, const std::string& error) {
    return fmt::format("登录失败\n{}: {}", code, error);
}
