/*
 * Applies the user's rights first, then copies param.mk to the start mode unless it is empty.
 */
#include "app/SsoRightsText.h"

void ApplySsoRightsText(CUser& user, std::string& startMode) {
    user.ApplySsoRights();
    if (!user.param.mk.empty())
        startMode = user.param.mk;
}
