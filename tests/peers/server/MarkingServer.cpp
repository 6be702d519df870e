#include "tests/peers/server/MarkingServer.h"

#include "tests/peers/server/KnownStatements.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace peers {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

} // namespace

// Handle stores the names in lower case, so the lookup ignores case. A missing header and an empty
// one both give an empty string; hasHeader tells them apart.
std::string Request::header(const std::string& name) const {
    auto it = headers.find(Lower(name));
    return it == headers.end() ? std::string() : it->second;
}

bool Request::hasHeader(const std::string& name) const {
    return headers.count(Lower(name)) > 0;
}

// One statement with two values and no names is read as 1, sql, 2, value, value, 0. A body cut
// short ends in TruncatedRequest, so no partial list is returned.
std::vector<Statement> ParseQueryRequest(const HttpBytes& body) {
    FieldReader in(body);
    std::vector<Statement> statements;
    int count = in.Int();
    for (int i = 0; i < count; ++i) {
        Statement s;
        s.sql = in.Text();
        int values = in.Int();
        for (int k = 0; k < values; ++k)
            s.values.push_back(in.Text());
        int names = in.Int();
        for (int k = 0; k < names; ++k)
            s.names.push_back(in.Text());
        statements.push_back(std::move(s));
    }
    return statements;
}

// Rows of a set must have equal length, because the column count comes from the first one. Two
// rows of three cells become 2, 3 and six texts; an empty set is a lone 0 without a column count.
Reply MakeQueryReply(const std::vector<QueryRows>& sets, const std::string& text) {
    Reply r;
    r.Int(1).Text(text).Int(static_cast<int>(sets.size()));
    for (const auto& rows : sets) {
        r.Int(static_cast<int>(rows.size()));
        if (rows.empty())
            continue;
        r.Int(static_cast<int>(rows.front().size()));
        for (const auto& row : rows)
            for (const auto& cell : row)
                r.Text(cell);
    }
    return r;
}

struct MarkingServer::Impl {
    ServerOptions options;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> ended{false};

    // Guards the members from requests to failText. The log has its own mutex, so writing to disk
    // does not hold up other requests.
    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::map<std::string, std::vector<Handler>> scripts; // a sequence; the last one repeats
    std::map<std::string, std::size_t> served;
    std::map<std::string, QueryHandler> queries;
    bool failQueries = false;
    int failCode = 0;
    std::string failText;
    std::mutex logMutex;
    std::ofstream log;

    void Log(const Request& req, const std::string& path, int status) {
        if (!log.is_open())
            return;
        std::string line;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        char stamp[32] = "";
        if (localtime_r(&now, &local) != nullptr)
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        line = std::string(stamp) + " " + (req.servlet.empty() ? path + " (not ours)" : req.servlet) +
               " bytes=" + std::to_string(req.body.size()) + " status=" + std::to_string(status);
        if (req.servlet == "/squery") {
            // Parsing finishes before any text is appended, so a body cut short adds the note
            // alone.
            try {
                for (const auto& s : ParseQueryRequest(req.body))
                    line += "\n    sql: " + s.sql;
            } catch (const TruncatedRequest&) {
                line += "\n    (statements cut short)";
            }
        }
        std::lock_guard lock(logMutex);
        log << line << '\n' << std::flush;
    }

    Reply Query(const Request& req) {
        std::vector<Statement> statements;
        try {
            statements = ParseQueryRequest(req.body);
        } catch (const TruncatedRequest&) {
            return Reply().Int(-9).Text("查询请求不完整");
        }
        std::vector<QueryHandler> handlers;
        {
            // The whole batch is checked before any handler runs, so one unknown statement rejects
            // it all. A failure set by FailQueries comes before that check.
            std::lock_guard lock(mutex);
            if (failQueries)
                return Reply().Int(failCode).Text(failText);
            for (const auto& s : statements) {
                if (!IsKnownStatement(s.sql))
                    return Reply().Int(-9).Text("未知语句: " + s.sql);
                auto it = queries.find(s.sql);
                // An empty handler marks a known statement without an answer. It yields a set of
                // no rows, which keeps the sets in step with the statements.
                handlers.push_back(it == queries.end() ? QueryHandler() : it->second);
            }
        }
        std::vector<QueryRows> sets;
        for (std::size_t i = 0; i < statements.size(); ++i)
            sets.push_back(handlers[i] ? handlers[i](statements[i]) : QueryRows{});
        return MakeQueryReply(sets);
    }

    Reply Answer(const Request& req) {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            auto it = scripts.find(req.servlet);
            if (it != scripts.end() && !it->second.empty()) {
                std::size_t& n = served[req.servlet];
                // The count keeps rising while the index stops at the last entry: with two
                // replies, the third request has n = 2 and takes min(2, 1) = 1.
                handler = it->second[std::min(n, it->second.size() - 1)];
                ++n;
            }
        }
        // Runs without the mutex, because a handler may block, as those of HeldReplies do, and
        // would otherwise stall the other requests.
        if (handler)
            return handler(req);
        if (req.servlet == "/squery")
            return Query(req);
        return Reply::Status(404);
    }

    void Handle(const httplib::Request& in, httplib::Response& out) {
        Request req;
        req.target = in.target;
        req.body.assign(in.body.begin(), in.body.end());
        for (const auto& [name, value] : in.headers)
            req.headers.emplace(Lower(name), value);
        std::string path = in.target;
        // With appname "app", the target "/app/squery;jsessionid=AB12" gives the session AB12 and
        // the servlet "/squery".
        const std::string marker = ";jsessionid=";
        if (auto p = path.find(marker); p != std::string::npos) {
            req.sessionId = path.substr(p + marker.size());
            path.resize(p);
        }
        const std::string prefix = options.appname.empty() ? "" : "/" + options.appname;
        // The slash after the prefix keeps "/app2/squery" from passing as "app". The length is
        // tested first so that the index stays in range.
        bool ours = path.compare(0, prefix.size(), prefix) == 0 && path.size() > prefix.size() &&
                    path[prefix.size()] == '/';
        if (ours)
            req.servlet = path.substr(prefix.size());
        {
            // Recorded before it is answered, so a test can see a request that a handler still
            // holds. Requests outside the application are kept too, with an empty servlet.
            std::lock_guard lock(mutex);
            requests.push_back(req);
        }
        Reply reply = ours ? Answer(req) : Reply::Status(404);
        Log(req, path, reply.status);
        out.status = reply.status;
        out.set_content(std::string(reply.body.begin(), reply.body.end()), "application/octet-stream");
    }
};

MarkingServer::MarkingServer() : MarkingServer(ServerOptions{}) {}

MarkingServer::MarkingServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    if (!impl_->options.requestLog.empty()) {
        impl_->log.open(impl_->options.requestLog, std::ios::app);
        if (!impl_->log)
            throw std::runtime_error("the double cannot write its request log " + impl_->options.requestLog);
    }
    if (!impl_->options.certFile.empty())
        impl_->server = std::make_unique<httplib::SSLServer>(impl_->options.certFile.c_str(),
                                                             impl_->options.keyFile.c_str());
    else
        impl_->server = std::make_unique<httplib::Server>();
    auto& srv = *impl_->server;
    if (!srv.is_valid())
        throw std::runtime_error("the double could not set up its server");
    // Other methods than POST do not reach Handle, so they are neither recorded nor logged.
    srv.Post(".*", [this](const httplib::Request& in, httplib::Response& out) { impl_->Handle(in, out); });
    // The port is bound before the thread starts, so port() is final once the constructor returns
    // and a failed bind throws with no thread to join.
    if (impl_->options.port > 0)
        impl_->port = srv.bind_to_port("127.0.0.1", impl_->options.port) ? impl_->options.port : -1;
    else
        impl_->port = srv.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0)
        throw std::runtime_error("the double could not bind a port on 127.0.0.1");
    impl_->thread = std::thread([this, &srv] {
        srv.listen_after_bind();
        // Ends the constructor's waiting loop if listening returns before the server was seen
        // running; the loop would otherwise spin forever.
        impl_->ended = true;
    });
    // stop() does nothing before the loop runs, so the destructor must not come earlier.
    while (!srv.is_running() && !impl_->ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The join also waits for handlers in progress, so held requests must be released before this
// runs.
MarkingServer::~MarkingServer() {
    impl_->server->stop();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

int MarkingServer::port() const {
    return impl_->port;
}
const std::string& MarkingServer::appname() const {
    return impl_->options.appname;
}

// Replaces an earlier script or sequence and starts counting afresh. A request already being
// answered keeps the handler it copied.
void MarkingServer::Script(const std::string& servlet, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->scripts[servlet] = {std::move(handler)};
    impl_->served[servlet] = 0;
}

void MarkingServer::Script(const std::string& servlet, Reply reply) {
    Script(servlet, [reply](const Request&) { return reply; });
}

// An empty list leaves the servlet unscripted, so Answer falls through to Query or 404.
void MarkingServer::ScriptSequence(const std::string& servlet, std::vector<Reply> replies) {
    std::vector<Handler> handlers;
    for (auto& r : replies)
        handlers.push_back([r](const Request&) { return r; });
    std::lock_guard lock(impl_->mutex);
    impl_->scripts[servlet] = std::move(handlers);
    impl_->served[servlet] = 0;
}

void MarkingServer::AnswerQuery(const std::string& sql, QueryRows rows) {
    AnswerQuery(sql, [rows](const Statement&) { return rows; });
}

void MarkingServer::AnswerQuery(const std::string& sql, QueryHandler handler) {
    // Throws while the test is being set up, since Query would refuse such a text before looking
    // for its handler.
    if (!IsKnownStatement(sql))
        throw std::invalid_argument("the double does not know this statement: " + sql);
    std::lock_guard lock(impl_->mutex);
    impl_->queries[sql] = std::move(handler);
}

// The failure stays on, as no method here clears it. A handler scripted for "/squery" still goes
// first.
void MarkingServer::FailQueries(int code, const std::string& text) {
    std::lock_guard lock(impl_->mutex);
    impl_->failQueries = true;
    impl_->failCode = code;
    impl_->failText = text;
}

std::vector<Request> MarkingServer::Requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::vector<Request> MarkingServer::Requests(const std::string& servlet) const {
    std::vector<Request> out;
    // The loop walks a temporary copy, so moving out of it leaves the recorded requests whole.
    for (auto& r : Requests())
        if (r.servlet == servlet)
            out.push_back(std::move(r));
    return out;
}

// Includes statements that were refused. A recorded body cut short makes this throw
// TruncatedRequest.
std::vector<Statement> MarkingServer::Statements() const {
    std::vector<Statement> out;
    for (const auto& r : Requests("/squery")) {
        auto part = ParseQueryRequest(r.body);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Scripts, their positions and the query answers stay as they are.
void MarkingServer::ClearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

namespace {

// Port 0 lets the system choose a free port, which getsockname then reads back. On success the
// caller owns fd and must close it.
int BindLoopback(int& fd) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        fd = -1;
        throw std::runtime_error("cannot bind a loopback port");
    }
    return ntohs(addr.sin_port);
}

} // namespace

// The socket is closed again, so nothing reserves the number after the return.
int UnusedPort() {
    int fd = -1;
    int port = BindLoopback(fd);
    ::close(fd);
    return port;
}

// Listens but does not accept: the system completes the connection, and the client then waits for
// a reply that never comes.
SilentListener::SilentListener() {
    port_ = BindLoopback(fd_);
    // A destructor does not run when its constructor throws, so the socket is closed here.
    if (::listen(fd_, 16) != 0) {
        ::close(fd_);
        throw std::runtime_error("cannot listen");
    }
}

SilentListener::~SilentListener() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace peers
