/*
 * Posts a request to a servlet and turns the reply into a result code, an error text and data.
 * Call turns away a request that does not fit and hands the rest to CallBody, which passes a
 * delivered reply on to ReadReply. A failed post, an oversized text and a truncated reply all end
 * in -12.
 */
#include "common/CParam.h"
#include "data/WSClientDetail.h"

namespace WSClient::detail {

int CallBody(std::string& error, const std::string& servlet, std::span<const unsigned char> body,
             ReplyText text, const DataReader& readData, const std::string& version) {
    HttpBytes reply;
    if (CHttpUtils::PostBytes("", error, CParam::servername, CParam::port, CParam::appname.get() + servlet,
                              body, reply, version) != 1)
        return -12;
    return ReadReply(reply, error, text, readData);
}

int Call(std::string& error, const std::string& servlet, const WSRequest& request, ReplyText text,
         const DataReader& readData, const std::string& version) {
    if (!request.fits()) {
        error = kTextTooLong;
        return -12;
    }
    return CallBody(error, servlet, request.bytes(), text, readData, version);
}

int ReadReply(std::span<const unsigned char> reply, std::string& error, ReplyText text,
              const DataReader& readData) {
    WSReplyReader in(reply);
    try {
        int code = in.Int();
        // On code 1 without ReplyText::Always no text is read: error stays untouched and the data
        // starts right after the code.
        if (code != 1 || text == ReplyText::Always) {
            error = in.Text();
            if (code != 1)
                return code;
        }
        if (readData)
            readData(in);
        return 1;
    } catch (const WSReplyTruncated&) {
        error = kIncompleteReply;
        return -12;
    }
}

} // namespace WSClient::detail
