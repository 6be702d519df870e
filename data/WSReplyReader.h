// Reads a servlet reply field by field for the calls of WSClient. A field that does not lie
// wholly inside the reply throws WSReplyTruncated; the calls read into locals and store into
// their out-parameters only after the last field, so a cut reply changes none of them.
#pragma once

#include "data/CHttpUtils.h"

#include <span>
#include <stdexcept>
#include <string>

struct WSReplyTruncated : std::runtime_error {
    WSReplyTruncated() : std::runtime_error("reply ends inside a field") {}
};

class WSReplyReader {
public:
    explicit WSReplyReader(std::span<const unsigned char> reply) : cursor_(reply) {}
    std::string Text();
    int Int();
    bool Flag();
    // A real number sent as its text, read as atof reads it.
    double Real();
    // A file field: the byte count, then exactly that many bytes.
    HttpBytes File();
    // A count of items that follow; a negative count, or one that more items than the rest of
    // the reply could hold (each takes at least minBytes), is a malformed reply.
    int Count(std::size_t minBytes = 2);

private:
    HttpCursor cursor_;
};
