// A stand-in for the marking system's servlet server, for tests. It listens on 127.0.0.1 on a
// free port, answers every servlet from a script, runs "/squery" only for the statements it knows
// (the statement texts of KnownStatements) and records every request for assertions.
//
//   peers::MarkingServer server;                       // started, port server.port()
//   server.Script("/slogout", peers::Reply().Int(1));  // the same answer every time
//   server.Script("/slogin", [](const peers::Request& r) { ... return reply; });
//   server.AnswerQuery(statement, {{"cell", "cell"}, ...});
//   ... calls under test, with [SERVER] pointed at server.port() ...
//   server.Requests("/slogin")[0].fields().Text();
//
// A servlet without a script answers status 404. Requests whose target does not begin with
// "/" + appname are answered 404 too, and recorded with an empty servlet path.
#pragma once

#include "tests/peers/server/WireFields.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace peers {

// One request as the double received it.
struct Request {
    std::string target;    // the request target as sent, e.g. "/mark/squery;jsessionid=ABC"
    std::string servlet;   // the servlet path after the application name, e.g. "/squery"
    std::string sessionId; // the text after ";jsessionid=", empty when there is none
    std::multimap<std::string, std::string> headers; // names in lower case
    HttpBytes body;

    // The first value of a header (name in any case), empty when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // A fresh reader over the body.
    std::unique_ptr<FieldReader> fields() const { return std::make_unique<FieldReader>(body); }
};

// One statement of a "/squery" request.
struct Statement {
    std::string sql;
    std::vector<std::string> values;
    std::vector<std::string> names;
};

using QueryRows = std::vector<std::vector<std::string>>;

struct ServerOptions {
    std::string appname = "mark";
    // The port on 127.0.0.1; 0 takes a free one.
    int port = 0;
    // When set, one line per request is appended to this file: time, servlet, body size, reply
    // status, and for "/squery" the statements. Bodies and session ids are not written.
    std::string requestLog;
    // With both set the double speaks https with this certificate and key (PEM files).
    std::string certFile;
    std::string keyFile;
};

class MarkingServer {
public:
    using Handler = std::function<Reply(const Request&)>;
    using QueryHandler = std::function<QueryRows(const Statement&)>;

    MarkingServer();
    explicit MarkingServer(ServerOptions options);
    ~MarkingServer(); // stops listening and waits for the server thread
    MarkingServer(const MarkingServer&) = delete;
    MarkingServer& operator=(const MarkingServer&) = delete;

    int port() const;
    const std::string& appname() const;

    // Every later request to servlet (e.g. "/slogin") is answered by handler / with reply.
    void Script(const std::string& servlet, Handler handler);
    void Script(const std::string& servlet, Reply reply);
    // Answers in turn, one per request; after the last one the last answer repeats.
    void ScriptSequence(const std::string& servlet, std::vector<Reply> replies);

    // The rows a known statement returns (the default is no rows). Throws std::invalid_argument
    // for a statement text the double does not know.
    void AnswerQuery(const std::string& sql, QueryRows rows);
    void AnswerQuery(const std::string& sql, QueryHandler handler);
    // Makes every "/squery" answer with this result code and text instead.
    void FailQueries(int code, const std::string& text);

    std::vector<Request> Requests() const;
    std::vector<Request> Requests(const std::string& servlet) const;
    // Statements of every "/squery" request received, in order.
    std::vector<Statement> Statements() const;
    void ClearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Parses a "/squery" request body; throws TruncatedRequest for a cut one.
std::vector<Statement> ParseQueryRequest(const HttpBytes& body);
// The "/squery" reply with result 1 for the given result sets (each a list of rows).
Reply MakeQueryReply(const std::vector<QueryRows>& sets, const std::string& text = "");

// A TCP port on 127.0.0.1 that nothing listens on (just released by the system).
int UnusedPort();

// A listener on 127.0.0.1 that takes connections (the system completes them) and never answers.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Writes a self-signed certificate for the address 127.0.0.1 (and no host name), with its key, into dir as
// "cert.pem" and "key.pem". Throws std::runtime_error on failure.
void MakeTestCertificate(const std::string& dir);

} // namespace peers
