// What the two login dialogs, the single sign-on start-up and the re-login share after the login
// call itself: the subject of the reply becomes the user's subject and its template files are
// stored as the subject's local copies; a failure is shown with its code and text.
#pragma once

#include "common/CUser.h"
#include "common/Km.h"
#include "common/Sosfile.h"

#include <string>
#include <vector>

// 1 when the files were stored (CUtils::SaveServerFiles), else its code with error set.
int StoreLoginFiles(std::string& error, CUser& user, const Km& km, std::vector<Sosfile> files);
// "登录失败\n<code>: <text>".
std::string LoginFailedText(int code, const std::string& error);
