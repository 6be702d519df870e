/*
 * The ground layer for the ODBC classes: text conversion between UTF-8 and UTF-16, the process
 * environment, error reporting and handle ownership. A Link takes its connection handle from the
 * environment, and a StatementHandle takes its own from a connected Link. Each StatementHandle
 * shares its Link, so the connection handle outlives the statements made from it.
 */
#include "platform/odbc/OdbcApi.h"

#include "platform/odbc/OdbcError.h"

namespace odbc::detail {

std::u16string Widen(const std::string& utf8) {
    std::u16string out;
    // The byte count is enough room: no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = s[i];
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        // The lead byte gives the sequence length and the top bits of the code point. E4 BD A0
        // starts with 4, then takes six bits from each following byte: 0x13D, then 0x4F60.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, cp = c & 0x07;
        } else {
            len = 0;
        }
        // The length is tested first so that a sequence cut off at the end is never read past the
        // string.
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = 0xFFFD; // a broken sequence becomes one replacement character
            // Only the lead byte is skipped, so a valid character right after a broken one is
            // still decoded.
            len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into the surrogates D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Narrow(const SQLWCHAR* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step consumes the
            // second half. A surrogate without its partner becomes U+FFFD below.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

SQLHENV Environment() {
    // One environment for the process; the driver manager makes it thread-safe.
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            return SQLHENV(SQL_NULL_HENV);
        // The version has to be set before a connection handle can be allocated from the
        // environment.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    // A failed first attempt is remembered in the static, so later calls throw as well without
    // trying again.
    if (env == SQL_NULL_HENV)
        throw OdbcError("ODBC: the driver manager could not be initialised");
    return env;
}

// Never returns normally. Diagnostic records are read from 1 upwards until none is left, each
// adding a line such as "[08001] text" to the message; the first one also supplies the state and
// native code of the exception. A null handle leaves just the given text.
void Raise(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& what) {
    std::string message = what;
    std::string firstState;
    long firstCode = 0;
    if (handle != SQL_NULL_HANDLE) {
        for (SQLSMALLINT rec = 1;; ++rec) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLWCHAR text[1024];
            SQLSMALLINT len = 0;
            SQLRETURN r = SQLGetDiagRecW(handleType, handle, rec, state, &native, text,
                                         static_cast<SQLSMALLINT>(std::size(text)), &len);
            if (!SQL_SUCCEEDED(r))
                break;
            std::string st = Narrow(state, 5);
            if (rec == 1) {
                firstState = st;
                firstCode = native;
            }
            // For a cut-off message len holds the full length, so it is limited to the 1023
            // characters that fit before the terminator.
            std::size_t n = std::min<std::size_t>(len, std::size(text) - 1);
            message += "\n[" + st + "] " + Narrow(text, n);
        }
    }
    throw OdbcError(message, firstState, firstCode);
}

Link::Link() {
    // On failure there is no connection handle to ask, so the diagnostics come from the
    // environment.
    Check(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &dbc), SQL_HANDLE_ENV, Environment(),
          "ODBC: no connection handle");
}

Link::~Link() {
    // The order is fixed: end the transaction, disconnect, then free the handle, since ODBC does
    // not free a connected one.
    if (connected) {
        if (inTransaction)
            SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        SQLDisconnect(dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
}

// The session number is recorded so that a later close and reopen of the same Link can be noticed.
StatementHandle::StatementHandle(std::shared_ptr<Link> link)
    : m_link(std::move(link)), m_session(m_link->session) {
    if (!m_link->connected)
        throw OdbcError("ODBC: the connection is closed");
    Check(SQLAllocHandle(SQL_HANDLE_STMT, m_link->dbc, &m_stmt), SQL_HANDLE_DBC, m_link->dbc,
          "ODBC: no statement handle");
}

StatementHandle::~StatementHandle() {
    // SQLDisconnect frees the connection's statements itself, so a handle from an ended session
    // must not be freed again. m_link is released only after this body, which keeps the connection
    // handle valid here.
    if (Alive())
        SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
}

} // namespace odbc::detail
