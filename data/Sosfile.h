// The server file entry lives in common/, whose file utilities install the files of a login reply.
#pragma once

#include "common/Sosfile.h"
