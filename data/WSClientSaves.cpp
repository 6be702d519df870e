// The result saves: final save, re-scan save, exam-site batch save and stash of a room.
#include "common/CParam.h"
#include "data/WSClientDetail.h"

namespace WSClient {

using namespace detail;

namespace {

enum class RowLayout { Save, Rescan, Stash };

void WriteRows(WSRequest& request, RowLayout layout, const std::vector<KS>& rows) {
    request.Int(static_cast<int>(rows.size()));
    for (const KS& k : rows) {
        switch (layout) {
        case RowLayout::Save:
            request.Text(k.ksh).Int(k.zwh).Text(k.kgstr1248).Text(k.qkflag).Text(k.ab).Text(k.msg);
            break;
        case RowLayout::Rescan:
            request.Int(k.bh).Text(k.ksh).Int(k.zwh).Text(k.kgstr1248).Text(k.ab).Text(k.msg).Text(k.qkflag);
            break;
        case RowLayout::Stash:
            request.Int(k.zwh).Text(k.ksh).Text(k.xm).Text(k.ab).Text(k.kgstr).Text(k.qkflag);
            request.Text(k.scanstatus).Text(k.scanschedule).Text(k.kgstr1248).Text(k.msg).Int(k.bh);
            break;
        }
    }
}

// The anomaly entries and the result strings close every save. An entry's testh, kmh and ssh stay
// home: the server takes them from the request head.
void WriteLogsAndResults(WSRequest& request, const std::vector<CScanLog>& logs, const ResultMap& results) {
    request.Int(static_cast<int>(logs.size()));
    for (const CScanLog& l : logs)
        request.Text(l.ksh).Text(l.pageno).Text(l.ty).Text(l.note).Text(l.fn).Text(l.overfn);
    request.Int(static_cast<int>(results.size()));
    for (const auto& [ksh, omrstr] : results)
        request.Text(ksh).Text(omrstr);
}

// ctrlstr, user id, second user field, testh, kmh: the head of both "/rescansave" forms.
WSRequest RescanHead(const CUser& user, const std::string& secondUser) {
    WSRequest request;
    request.Text(CParam::ctrlstr.get())
        .Text(user.userid)
        .Text(secondUser)
        .Int(user.km.testh)
        .Text(user.km.kmh);
    return request;
}

} // namespace

int SaveScanBatch(std::string& error, const CUser& user, int presentCount, const std::string& roomNo,
                  const std::vector<KS>& examinees, const std::vector<CScanLog>& logs,
                  const ResultMap& results) {
    WSRequest request;
    request.Text(CParam::ctrlstr.get())
        .Text(user.userid)
        .Text(user.userid)
        .Int(user.km.testh)
        .Text(user.km.kmh);
    request.Text(roomNo).Int(presentCount).Int(static_cast<int>(examinees.size()));
    // Categories 2 and 4 may overwrite stored results; the re-scan category 3 may not.
    request.Text(user.lb == 2 || user.lb == 4 ? "1" : "0");
    WriteRows(request, RowLayout::Save, examinees);
    WriteLogsAndResults(request, logs, results);
    return Call(error, "/scansave", request, ReplyText::Always, nullptr);
}

int SaveRescan(std::string& error, const CUser& user, const std::string& /*roomNo*/,
               const std::vector<KS>& examinees, const std::vector<CScanLog>& logs,
               const ResultMap& results) {
    WSRequest request = RescanHead(user, user.userid);
    WriteRows(request, RowLayout::Rescan, examinees);
    WriteLogsAndResults(request, logs, results);
    return Call(error, "/rescansave", request, ReplyText::Always, nullptr);
}

int SaveSiteScan(std::string& error, int& extra, const CUser& user, const std::vector<KS>& examinees,
                 const std::vector<CScanLog>& logs, const ResultMap& results) {
    // The marker in place of the second user field tells the server this is an exam-site batch.
    WSRequest request = RescanHead(user, "kcscansave");
    WriteRows(request, RowLayout::Rescan, examinees);
    WriteLogsAndResults(request, logs, results);
    return Call(error, "/rescansave", request, ReplyText::Always,
                [&extra](WSReplyReader& in) { extra = in.Int(); });
}

int SaveTempScanData(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                     const std::string& roomNo, const std::vector<KS>& examinees,
                     const std::vector<CScanLog>& logs, const ResultMap& results) {
    WSRequest request;
    request.Text(userid).Int(testh).Text(kmh).Text(roomNo);
    WriteRows(request, RowLayout::Stash, examinees);
    WriteLogsAndResults(request, logs, results);
    return Call(error, "/TmpScanSave", request, ReplyText::Always, nullptr);
}

} // namespace WSClient
