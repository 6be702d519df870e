// Thrown by the builders of the working folder tree and its file names when a text cannot become a path
// component (empty, a separator, "..", a control character) or a folder cannot be created. Nothing has
// been written or created for the refused level when it is thrown; what() is the message for the operator.
#pragma once

#include <stdexcept>
#include <string>

class PathError : public std::runtime_error {
public:
    explicit PathError(const std::string& message) : std::runtime_error(message) {}
};
