// Ready-made replies and request readers of the double for the room state, result save, upload,
// homework and check servlets.
//
//   server.Script("/sgetcheckss", peers::MakeRoomReply(7));
//   server.Script("/scheckomr", peers::MakeCheckRowsReply({row1, row2}));
//   auto save = peers::ParseSaveRequest(server.Requests("/scansave").at(0));
//   save.rows[0][0];  save.results;
#pragma once

#include "common/BJ.h"
#include "common/Km.h"
#include "common/NJ.h"
#include "common/TT.h"
#include "common/XQ.h"
#include "data/COmrCheckEntity.h"
#include "data/COmrCheckTj.h"
#include "tests/peers/server/MarkingServer.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace peers {

// Result 1 with a text and the room number of "/sbatchgetss", "/sgettmpscanss", "/sgetcheckss".
Reply MakeRoomReply(int room, const std::string& text = "");

// One save request ("/scansave", "/rescansave", "/TmpScanSave") taken apart. Integer fields are
// kept as their texts, as they travelled.
struct SaveRequest {
    std::vector<std::string> head;                            // the fields before the examinee list
    std::vector<std::vector<std::string>> rows;               // each row's fields in wire order
    std::vector<std::array<std::string, 6>> logs;             // ksh, pageno, ty, note, fn, overfn
    std::vector<std::pair<std::string, std::string>> results; // examinee number, result string
};
// Throws TruncatedRequest for a body that ends early, std::invalid_argument for another servlet
// or for bytes left after the result list.
SaveRequest ParseSaveRequest(const Request& request);

// A named-file list as "/suploadksdtk" and "/uploadzyk" send it: a count, then name and file.
std::vector<std::pair<std::string, HttpBytes>> ReadNamedFiles(FieldReader& in);

// "/scheckomr" rows in the wire order of "queryks"; with texts (one per row) the rows of
// "getcheck", each followed by its text.
Reply MakeCheckRowsReply(const std::vector<COmrCheckEntity>& rows,
                         const std::vector<std::string>& texts = {});
// "/scheckomr" "checktj": the count 1 and the seven numbers.
Reply MakeCheckStatsReply(const COmrCheckTj& stats);

// What "/sgetteacherinfo" hands back.
struct TeacherInfo {
    TT questionSet;                                   // sxh, xxh, kmh, njh, bjh and tth travel
    std::vector<std::array<std::string, 3>> subjects; // kmh, then two texts
    std::vector<XQ> terms;
    std::vector<NJ> grades;  // int1, int3, text1, text2 travel
    std::vector<BJ> classes; // int1, int3, int4, text1, text2 travel
};
Reply MakeTeacherInfoReply(const TeacherInfo& info);

} // namespace peers
