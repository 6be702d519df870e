// The centre service "/syxxcenter": one servlet, the operation named by its first field.
#include "data/WSClientDetail.h"

namespace WSClient {

using namespace detail;

namespace {

constexpr const char* kCentre = "/syxxcenter";

} // namespace

int GetServiceCentre(std::string& error, int testh, CYxxCenter& centre) {
    return Call(error, kCentre, WSRequest().Int(0).Int(testh), ReplyText::Always, [&](WSReplyReader& in) {
        // The six fields go into a local that is moved out last. A reply cut short throws inside
        // the reader, so centre then keeps its old contents and the call returns -12.
        CYxxCenter c;
        c.flag = in.Flag() ? 1 : 0;
        c.centre1 = in.Text();
        c.centre2 = in.Text();
        c.centre3 = in.Text();
        c.centre4 = in.Text();
        c.centre5 = in.Text();
        centre = std::move(c);
    });
}

int CentreBeginUpload(std::string& error, int testh, const std::string& kmh) {
    // The reply carries no data after its text, hence the null reader. The text is stored in error
    // on success too, so a non-empty error does not mean failure.
    return Call(error, kCentre, WSRequest().Int(1).Int(testh).Text(kmh), ReplyText::Always, nullptr);
}

int CentreUploadFile(std::string& error, int testh, const std::string& kmh, const std::string& token,
                     const Sosfile& file) {
    return Call(error, kCentre,
                WSRequest().Int(3).Int(testh).Text(kmh).Text(token).Text(file.fn).File(file.content),
                ReplyText::Always, nullptr);
}

int CentreDownloadPictures(std::string& error, int testh, const std::string& kmh, const std::string& ksh,
                           std::vector<Sosfile>& files) {
    return Call(error, kCentre, WSRequest().Int(4).Int(testh).Text(kmh).Text(ksh), ReplyText::Always,
                FilesReader(false, files));
}

int CentreSaveScanData(std::string& error, int testh, const std::string& kmh, int siteNo,
                       const std::string& batchNo, const std::vector<std::string>& imageNames,
                       std::string& token) {
    WSRequest request;
    // The count goes ahead of the names: with two names the request holds 21, testh, kmh, siteNo,
    // batchNo, 2 and then both names. An empty list sends 0 and nothing after it.
    request.Int(21).Int(testh).Text(kmh).Int(siteNo).Text(batchNo).Int(static_cast<int>(imageNames.size()));
    for (const auto& name : imageNames)
        request.Text(name);
    // token is assigned only on result 1 and after its text was read whole.
    return Call(error, kCentre, request, ReplyText::Always, [&](WSReplyReader& in) { token = in.Text(); });
}

} // namespace WSClient
