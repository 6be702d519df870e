/*
 * Builds canned replies for the room, check and teacher servlets and takes recorded requests apart
 * again. Replies are chains of positional fields, with a list sent as its count and then its
 * entries. ParseSaveRequest picks a layout by servlet path and reads the body front to back
 * through one FieldReader, so a wrong field count in LayoutOf shifts everything read after it.
 */
#include "tests/peers/server/ServletScripts.h"

#include <stdexcept>

namespace peers {

Reply MakeRoomReply(int room, const std::string& text) {
    return Reply().Int(1).Text(text).Int(room);
}

namespace {

struct SaveLayout {
    int headFields;
    int countField; // the head field that carries the row count, or -1
    int rowFields;
};

SaveLayout LayoutOf(const std::string& servlet) {
    if (servlet == "/scansave")
        return {9, 7, 6};
    if (servlet == "/rescansave")
        return {5, -1, 7};
    if (servlet == "/TmpScanSave")
        return {4, -1, 11};
    throw std::invalid_argument("not a save servlet: " + servlet);
}

} // namespace

SaveRequest ParseSaveRequest(const Request& request) {
    SaveLayout layout = LayoutOf(request.servlet);
    auto in = request.fields();
    SaveRequest save;
    for (int i = 0; i < layout.headFields; ++i)
        save.head.push_back(in->Text());
    int rows = in->Int();
    // Compared as text with the list's own count: for "/scansave" a head[7] of "3" matches a count
    // of 3, while "03" is refused. A countField of -1 skips the test.
    if (layout.countField >= 0 && save.head[layout.countField] != std::to_string(rows))
        throw std::invalid_argument("the row count of the head differs from the list's");
    for (int r = 0; r < rows; ++r) {
        std::vector<std::string> row;
        for (int f = 0; f < layout.rowFields; ++f)
            row.push_back(in->Text());
        save.rows.push_back(std::move(row));
    }
    for (int l = 0, n = in->Int(); l < n; ++l) {
        std::array<std::string, 6> entry;
        for (auto& field : entry)
            field = in->Text();
        save.logs.push_back(std::move(entry));
    }
    for (int e = 0, n = in->Int(); e < n; ++e) {
        // The key is read in its own statement because C++ leaves the evaluation order of two
        // arguments open; two reads in one call could swap key and value.
        std::string key = in->Text();
        save.results.emplace_back(std::move(key), in->Text());
    }
    if (!in->AtEnd())
        throw std::invalid_argument("bytes after the result list");
    return save;
}

// Reads from the caller's current position and stops after the last file, so fields before and
// after the list are left to the caller.
std::vector<std::pair<std::string, HttpBytes>> ReadNamedFiles(FieldReader& in) {
    std::vector<std::pair<std::string, HttpBytes>> files;
    for (int i = 0, n = in.Int(); i < n; ++i) {
        std::string name = in.Text();
        files.emplace_back(std::move(name), in.File());
    }
    return files;
}

Reply MakeCheckRowsReply(const std::vector<COmrCheckEntity>& rows, const std::vector<std::string>& texts) {
    Reply r;
    r.Int(1).Text("").Int(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const COmrCheckEntity& e = rows[i];
        r.Text(e.ssh)
            .Text(e.zwh)
            .Text(e.zkzh)
            .Text(e.xm)
            .Text(e.scanflag)
            .Text(e.omrcheckflag)
            .Text(e.qkflag);
        r.Text(e.abcard).Text(e.kganswer).Text(e.omrchecknote).Text(e.ksh);
        // at() throws std::out_of_range when texts is not empty but shorter than rows; surplus
        // texts are ignored.
        if (!texts.empty())
            r.Text(texts.at(i));
    }
    return r;
}

Reply MakeCheckStatsReply(const COmrCheckTj& s) {
    return Reply()
        .Int(1)
        .Text("")
        .Int(1)
        .Int(s.examinees)
        .Int(s.scanned)
        .Int(s.unchecked)
        .Int(s.checking)
        .Int(s.noProblem)
        .Int(s.withProblem)
        .Int(s.modified);
}

// After the question set come four lists with 3, 3, 4 and 5 fields per entry; an empty list still
// sends its count of 0.
Reply MakeTeacherInfoReply(const TeacherInfo& info) {
    const TT& t = info.questionSet;
    Reply r;
    r.Int(1).Text("").Int(t.sxh).Int(t.xxh).Text(t.kmh).Int(t.njh).Int(t.bjh).Text(t.tth);
    r.Int(static_cast<int>(info.subjects.size()));
    for (const auto& s : info.subjects)
        r.Text(s[0]).Text(s[1]).Text(s[2]);
    r.Int(static_cast<int>(info.terms.size()));
    for (const XQ& x : info.terms)
        r.Int(x.int1).Text(x.text1).Text(x.text2);
    r.Int(static_cast<int>(info.grades.size()));
    for (const NJ& g : info.grades)
        r.Int(g.int1).Int(g.int3).Text(g.text1).Text(g.text2);
    r.Int(static_cast<int>(info.classes.size()));
    for (const BJ& c : info.classes)
        r.Int(c.int1).Int(c.int3).Int(c.int4).Text(c.text1).Text(c.text2);
    return r;
}

} // namespace peers
