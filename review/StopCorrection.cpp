/*
 * Defines the shared abort flag, which starts out clear.
 */
#include "review/StopCorrection.h"

int g_stopCorrection = 0;
