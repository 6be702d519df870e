// The page image view of the template maker.
#pragma once

#include "app/CGxImageView.h"

class CMbImageViewCtrl : public CGxImageView {};
