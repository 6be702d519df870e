// The remote query service "/squery": statements with bound values, result sets of text cells.
#include "data/WSClientDetail.h"

#include <iterator>

namespace WSClient {

using namespace detail;

namespace {

// Each list is preceded by its length. One statement with two values and three names goes out as
// 1, the sql, 2, two texts, 3, three texts.
WSRequest QueryRequest(const std::vector<QueryParam>& statements) {
    WSRequest request;
    request.Int(static_cast<int>(statements.size()));
    for (const auto& s : statements) {
        request.Text(s.sql);
        request.Int(static_cast<int>(s.values.size()));
        for (const auto& v : s.values)
            request.Text(v);
        request.Int(static_cast<int>(s.names.size()));
        for (const auto& n : s.names)
            request.Text(n);
    }
    return request;
}

// The reader holds a reference to sets, so it must run while the caller's sets still exists.
DataReader SetsReader(QuerySets& sets) {
    return [&sets](WSReplyReader& in) {
        QuerySets got;
        int count = in.Count();
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> cells;
            int rows = in.Count();
            // A set without rows carries no column count; reading one would eat into the next set.
            if (rows != 0) {
                // Every cell takes at least its two count bytes, which bounds rows x columns by
                // the rest of the reply before anything is reserved.
                int columns = in.Count(2 * static_cast<std::size_t>(rows));
                std::size_t total = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
                cells.reserve(total);
                for (std::size_t k = 0; k < total; ++k)
                    cells.push_back(in.Text());
            }
            got.push_back(std::move(cells));
        }
        // Appends to what sets already holds, unlike RunStatements, which replaces it.
        sets.insert(sets.end(), std::make_move_iterator(got.begin()), std::make_move_iterator(got.end()));
    };
}

} // namespace

int detail::ReadQueryReply(std::span<const unsigned char> reply, std::string& error, QuerySets& sets) {
    return ReadReply(reply, error, ReplyText::Always, SetsReader(sets));
}

int Query(std::string& error, const std::vector<QueryParam>& statements, QuerySets& sets) {
    return Call(error, "/squery", QueryRequest(statements), ReplyText::Always, SetsReader(sets));
}

// Queries into a local, so sets changes only when the whole reply fits the statements. Callers
// rely on this to index one set per statement.
int detail::RunStatements(std::string& error, const std::vector<QueryParam>& statements, QuerySets& sets) {
    QuerySets got;
    int rc = Query(error, statements, got);
    if (rc != 1)
        return rc;
    bool whole = got.size() == statements.size();
    for (std::size_t i = 0; whole && i < got.size(); ++i) {
        std::size_t columns = statements[i].names.size();
        // The case of no names is split off because the remainder by zero is undefined. With nine
        // names 18 cells pass and 17 do not.
        whole = columns == 0 ? got[i].empty() : got[i].size() % columns == 0;
    }
    if (!whole) {
        error = kWrongData;
        return -12;
    }
    sets = std::move(got);
    return 1;
}

} // namespace WSClient
