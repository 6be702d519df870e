/*
 * Each method hands the one shared cursor to a CHttpUtils read and turns a false return into an
 * exception, so callers must ask for fields in the order they were sent.
 */
#include "data/WSReplyReader.h"

std::string WSReplyReader::Text() {
    std::string text;
    if (!CHttpUtils::ReadStringField(text, cursor_))
        throw WSReplyTruncated();
    return text;
}

int WSReplyReader::Int() {
    int value = 0;
    if (!CHttpUtils::ReadIntField(value, cursor_))
        throw WSReplyTruncated();
    return value;
}

bool WSReplyReader::Flag() {
    bool value = false;
    if (!CHttpUtils::ReadBoolField(value, cursor_))
        throw WSReplyTruncated();
    return value;
}

double WSReplyReader::Real() {
    double value = 0;
    if (!CHttpUtils::ReadDoubleField(value, cursor_))
        throw WSReplyTruncated();
    return value;
}

HttpBytes WSReplyReader::File() {
    HttpCursor start = cursor_;
    int count = Int();
    HttpBytes bytes;
    if (count < 0 || !CHttpUtils::ReadBytes(bytes, static_cast<std::size_t>(count), cursor_)) {
        // Int has already moved past the count, so step back to the start of the whole field.
        cursor_ = start;
        throw WSReplyTruncated();
    }
    return bytes;
}

// With minBytes 2 and 7 bytes left, a count of 3 passes and 4 throws; dividing avoids an overflow
// in count * minBytes.
int WSReplyReader::Count(std::size_t minBytes) {
    HttpCursor start = cursor_;
    int count = Int();
    // Checked before anything is reserved for the items, so a huge count in a short reply
    // cannot make the reader allocate for it.
    if (count < 0 || (minBytes > 0 && static_cast<std::size_t>(count) > cursor_.remaining() / minBytes)) {
        cursor_ = start;
        throw WSReplyTruncated();
    }
    return count;
}
