// Installing a template file or a cut-definition file that the operator chose on disk as the
// subject's local copy, program folder/<exam>/<subject>/<scanner id>.mb or .cq, until the next
// login brings the server's files again.
//
// Only a user with right 2 may install. The scanner id of the login reply names the file, so it
// must pass the path-component check; a bad one is refused with the checker's message. The new
// file is written beside the old one and renamed over it, so a failed write keeps the old file;
// the subject's folder is created when it is missing. Every refusal and failure reaches the
// operator through CMessage and leaves nothing written.
#pragma once

#include "common/CUser.h"

#include <string>

// 1 when the file is installed (the caller then reloads it in the open screens), 0 otherwise.
int InstallTemplateFile(const CUser& user, const std::string& path);
int InstallCutDefinitionFile(const CUser& user, const std::string& path);
