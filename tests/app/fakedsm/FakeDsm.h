// A scripted manager library for the scanner layer's tests: one source whose
// behaviour the test sets (late pages, a refused count, a failing image request, a
// close request) and which counts the calls it gets.
#pragma once

struct FakeDsmScript {
    // Behaviour.
    int pages = 1;                // pages the source has
    int lateMs = -1;              // after the first page: none pending until this many ms later
    int countCheckStatus = 0;     // the transfer count as sent is answered with "check status"
    int ownCount = 5;             // the count the source reports as its own
    int failImageInfo = 0;        // the image information cannot be read
    int closeRequestAtEnable = 0; // the source asks to be closed instead of offering pages
    // What happened.
    int imageInfoCalls = 0;
    int endTransferCalls = 0;
    int resets = 0;
    int closes = 0;
    int countSet = 0; // the transfer count the source took
    int delivered = 0;
};

// The script of the loaded library, exported by name.
extern "C" FakeDsmScript* FakeDsm_Script();
