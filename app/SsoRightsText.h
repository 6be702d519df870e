// What a single sign-on login's rights text decides at start-up. The server may append the start
// parameters to the rights: "rights:mode" or "rights:{qx=..;mk=..;sxh=..;kchs=..}" (CUser splits
// them). A mode given there, as the text after ":" or as "mk", becomes the login mode and the
// start mode; without one the start mode stays as it was. The rights left in the user grant
// right n only where character n is "1", so an empty rights text grants none.
#pragma once

#include "common/CUser.h"

#include <string>

void ApplySsoRightsText(CUser& user, std::string& startMode);
