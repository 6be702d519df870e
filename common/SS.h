// An exam room.
#pragma once

#include <string>

class SS {
public:
    SS() = default;
    virtual ~SS() = default;
    SS(const SS&) = default;
    SS& operator=(const SS&) = default;

    int testh = 0;        // exam number
    std::string kmh;      // subject code
    int kch = 0;          // exam site number
    int ssh = 0;          // room number
    int xxh = 0;          // school number
    int sjnum0 = 0;       // paper count of the room
    int isscaned = 0;     // 1 when the room has been scanned
    std::string xxmc;     // school name
    std::string ssmc;     // room name
    std::string sswz;     // room location
    std::string scantime; // scan time, or the save time of a temporarily saved room
    int status = 0;       // batch-scan status
    int lockflag = 0;     // batch-scan lock flag
    int tmpStatus = 0;    // status of the room's temporary save
    std::string extra;    // not filled by the data layer
};
