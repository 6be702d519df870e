// The recognition check service "/scheckomr" (one servlet, the operation named by its first
// field), the answer key servlets and the batch recognition panel's save.
#include "data/WSClientDetail.h"

namespace WSClient {

using namespace detail;

namespace {

constexpr const char* kCheck = "/scheckomr";

// The rows of "queryks" and "getcheck" come in wire order, which differs from the record's order.
COmrCheckEntity ReadCheckRow(WSReplyReader& in) {
    // Each read consumes the next field of the reply, so the order of these statements is the row
    // format itself. All fields are texts, so swapping two lines would still compile and run but
    // exchange their values.
    COmrCheckEntity e;
    e.ssh = in.Text();
    e.zwh = in.Text();
    e.zkzh = in.Text();
    e.xm = in.Text();
    e.scanflag = in.Text();
    e.omrcheckflag = in.Text();
    e.qkflag = in.Text();
    e.abcard = in.Text();
    e.kganswer = in.Text();
    e.omrchecknote = in.Text();
    e.ksh = in.Text();
    return e;
}

// Eleven texts at two bytes each give 22 bytes as the lower bound of a row, handed to Count when
// the number of rows is read. It has to change together with the fields in ReadCheckRow.
constexpr std::size_t kCheckRowMinBytes = 11 * 2;

// Writes the operation name before the request is handed out, so whatever a caller appends comes
// after it.
WSRequest CheckOp(const char* name) {
    WSRequest request;
    request.Text(name);
    return request;
}

} // namespace

int QueryCheckExaminees(std::string& error, int testh, const std::string& kmh, int room, int scanned,
                        int checkState, int absent, bool withBlanks, bool multipleInSingle, int maximum,
                        std::vector<COmrCheckEntity>& rows) {
    WSRequest request = CheckOp("queryks");
    request.Int(testh).Text(kmh).Int(room).Int(scanned).Int(checkState).Int(absent);
    // These two flags travel as the texts "1" and "0", unlike the integer filters before them.
    request.Text(withBlanks ? "1" : "0").Text(multipleInSingle ? "1" : "0").Int(maximum);
    return Call(error, kCheck, request, ReplyText::Always, [&rows](WSReplyReader& in) {
        // Rows are collected here first and appended to the caller's list after the last one was
        // read. If the reply breaks off at the third of five rows, the exception discards the
        // first two as well and rows is unchanged.
        std::vector<COmrCheckEntity> got;
        for (int i = 0, n = in.Count(kCheckRowMinBytes); i < n; ++i)
            got.push_back(ReadCheckRow(in));
        rows.insert(rows.end(), got.begin(), got.end());
    });
}

int GetCheckBatch(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                  int batchSize, std::vector<COmrCheckEntity>& rows,
                  std::map<std::string, std::string>& texts) {
    WSRequest request = CheckOp("getcheck");
    request.Text(userid).Int(testh).Text(kmh).Int(batchSize);
    return Call(error, kCheck, request, ReplyText::Always, [&](WSReplyReader& in) {
        std::vector<std::pair<COmrCheckEntity, std::string>> got;
        // Each row here carries one more text than ReadCheckRow takes, so the lower bound rises by
        // 2 to 24 bytes.
        for (int i = 0, n = in.Count(kCheckRowMinBytes + 2); i < n; ++i) {
            // The row is read in a statement of its own because C++ does not fix the order in
            // which function arguments are evaluated. With both reads inside the emplace_back
            // call, the extra text could be taken from the reply before the row.
            COmrCheckEntity e = ReadCheckRow(in);
            got.emplace_back(std::move(e), in.Text());
        }
        // Runs only after the whole batch was read. The text is filed first because it needs
        // row.ksh, which is no longer dependable once the row is moved. A repeated ksh still adds
        // its row to rows, so rows can be longer than texts.
        for (auto& [row, text] : got) {
            texts.emplace(row.ksh, std::move(text)); // a repeated ksh keeps its first text
            rows.push_back(std::move(row));
        }
    });
}

int SetOmrCheckResult(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                      const std::string& ksh, bool withoutProblem, const std::string& note, int& outcome) {
    WSRequest request = CheckOp("checkomr");
    request.Text(userid).Int(testh).Text(kmh).Text(ksh).Text(withoutProblem ? "1" : "0").Text(note);
    // There are two results to test: the return value tells whether the request went through,
    // outcome whether the mark was stored. On any return other than 1, outcome keeps what the
    // caller had in it.
    return Call(error, kCheck, request, ReplyText::Always,
                [&outcome](WSReplyReader& in) { outcome = in.Int(); });
}

int UpdateOmrResult(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                    const std::string& ksh, int absent, const std::string& card, const std::string& answers,
                    double& first, double& second) {
    WSRequest request = CheckOp("updateomr");
    request.Text(userid).Int(testh).Text(kmh).Text(ksh).Int(absent).Text(card).Text(answers);
    return Call(error, kCheck, request, ReplyText::Always, [&](WSReplyReader& in) {
        // Both numbers are read before either is assigned, so a reply that ends after the first
        // one changes neither output.
        double a = in.Real();
        double b = in.Real();
        first = a;
        second = b;
    });
}

std::string CheckCardText(int entry) {
    switch (entry) {
    case 0:
        return "A";
    case 1:
        return "B";
    case 2:
        return "AB";
    default:
        return "";
    }
}

int GetCheckStatistics(std::string& error, int testh, const std::string& kmh, COmrCheckTj& stats) {
    WSRequest request = CheckOp("checktj");
    request.Int(testh).Text(kmh);
    return Call(error, kCheck, request, ReplyText::Always, [&stats](WSReplyReader& in) {
        // Leaving the reader early still makes the call return 1, so the return value does not
        // tell a caller whether stats was filled. With a count above 1 only the first set of
        // numbers is read.
        if (in.Int() <= 0)
            return;
        // The seven numbers are taken in reply order into a local and copied out together, so
        // stats never mixes old and new counts.
        COmrCheckTj t;
        t.examinees = in.Int();
        t.scanned = in.Int();
        t.unchecked = in.Int();
        t.checking = in.Int();
        t.noProblem = in.Int();
        t.withProblem = in.Int();
        t.modified = in.Int();
        stats = t;
    });
}

int SaveObjectiveAnswers(std::string& error, int testh, const std::string& kmh, const std::string& card,
                         const std::string& answers) {
    return Call(error, "/ssavekgda", WSRequest().Int(testh).Text(kmh).Text(card).Text(answers),
                ReplyText::Always, nullptr);
}

int CalcObjectiveScores(std::string& error, std::string& score, int testh, const std::string& kmh,
                        const std::string& card, const std::string& answers) {
    // Sends the same four fields as SaveObjectiveAnswers, but this reply has a further text after
    // the message. It is handed on as text, without conversion to a number.
    return Call(error, "/scalckgval", WSRequest().Int(testh).Text(kmh).Text(card).Text(answers),
                ReplyText::Always, [&score](WSReplyReader& in) { score = in.Text(); });
}

int SaveExamineeOmr(std::string& error, const std::string& userid, int testh, const std::string& kmh,
                    const std::vector<KS>& rows) {
    WSRequest request;
    // The row count precedes the rows, and each row adds eight texts in a fixed order. Three rows
    // make 4 + 3 * 8 = 28 fields; an empty list sends the count 0 alone.
    request.Text(userid).Int(testh).Text(kmh).Int(static_cast<int>(rows.size()));
    // ksh2 is the examinee's own number; ksh may show the ticket number instead.
    for (const KS& k : rows)
        request.Text(k.ksh2)
            .Text(k.scanstatus)
            .Text(k.qkflag)
            .Text(k.ab)
            .Text(k.msg)
            .Text(k.kgstr)
            .Text(k.kgstr1248)
            .Text(k.omrstr);
    // The batch goes out as one request: if it does not fit because of a text that is too long,
    // Call returns -12 before anything is posted, and none of the rows is sent.
    return Call(error, "/scansaveksomr", request, ReplyText::Always, nullptr);
}

} // namespace WSClient
