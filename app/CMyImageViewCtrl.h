// The page image view as the screens and dialogs declare it.
#pragma once

#include "app/CGxImageView.h"

class CMyImageViewCtrl : public CGxImageView {};
