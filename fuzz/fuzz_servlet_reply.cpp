// Feeds arbitrary bytes to the servlet reply readers: whatever a server sends, reading must stay
// inside the reply and never crash, hang or allocate without bound.
#include "data/WSClientDetail.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const unsigned char> reply(data, size);
    std::string error;

    std::string session;
    CUser user;
    Km km;
    std::vector<Sosfile> files;
    OMRFormMap forms;
    WSClient::detail::ReadLoginReply(reply, error, session, user, km, files, forms);

    WSClient::QuerySets sets;
    WSClient::detail::ReadQueryReply(reply, error, sets);

    std::vector<Sosfile> named, nameless;
    WSClient::detail::ReadFilesReply(reply, error, true, named);
    WSClient::detail::ReadFilesReply(reply, error, false, nameless);

    HttpCursor cursor(reply);
    std::string text;
    while (CHttpUtils::ReadStringField(text, cursor)) {
    }
    return 0;
}
