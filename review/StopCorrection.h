// The run-abort flag: the "终止" buttons of the review dialogs set it to 1, a scan command clears it
// when its run starts, and every loop over stored pages stops and clears it when it finds it set.
// Read and written on the UI thread only.
#pragma once

extern int g_stopCorrection;
