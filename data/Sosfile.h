// The server file entry lives with the records of common/, whose file utilities store it too.
#pragma once

#include "common/Sosfile.h"
