// One recognition field definition of a subject (a row of the server's form table), received with
// the login and kept for the whole run in a multimap from form name to rows.
#pragma once

#include <map>
#include <string>

class OMRForm {
public:
    OMRForm() = default;
    virtual ~OMRForm() = default;
    OMRForm(const OMRForm&) = default;
    OMRForm& operator=(const OMRForm&) = default;

    // Fields in the order the login reply carries them. Every reader fills all 24.
    int testh = 0;
    std::string kmh;
    std::string formname;
    std::string fieldname;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int ty = 0;
    int exclude = 0;
    int readorder = 0;
    int markshape = 0;
    int marktype = 0;
    int markhold = 0;
    int unmarkhold = 0;
    int confidence = 0;
    std::string unmarkvalue;
    int rc = 0, cc = 0;
    std::string valuestr;
    int image_x = 0, image_y = 0, image_width = 0, image_height = 0;
};

// Form name to its field rows; rows of one form keep the order in which they were read.
using OMRFormMap = std::multimap<std::string, OMRForm>;
