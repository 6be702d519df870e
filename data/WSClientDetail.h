// Shared machinery of the WSClient calls; not for callers outside data/.
#pragma once

#include "common/CUtils.h"
#include "data/WSClient.h"
#include "data/WSReplyReader.h"
#include "data/WSRequest.h"

#include <functional>
#include <span>
#include <string>

namespace WSClient::detail {

inline constexpr const char* kIncompleteReply = "服务器返回的数据不完整";
inline constexpr const char* kTextTooLong = "发送的文本太长,一个字段不能超过65535字节";
inline constexpr const char* kWrongData = "返回数据不正确!";

// Whether the text after the result code is read whatever the code (most calls), or only as the
// server's error text when the code is not 1 (the login).
enum class ReplyText { Always, OnFailure };
// Reads the data that follows a result of 1 into locals and stores them at its end.
using DataReader = std::function<void(WSReplyReader&)>;

// Posts the request to appname + servlet with the held session id and reads the reply.
int Call(std::string& error, const std::string& servlet, const WSRequest& request, ReplyText text,
         const DataReader& readData, const std::string& version = "");
// The same for a body that is already built.
int CallBody(std::string& error, const std::string& servlet, std::span<const unsigned char> body,
             ReplyText text, const DataReader& readData, const std::string& version = "");
// Reads a whole reply: result code, text, data.
int ReadReply(std::span<const unsigned char> reply, std::string& error, ReplyText text,
              const DataReader& readData);

// Reads a file list (a count, then per file its name when named, and a file field) and appends it.
DataReader FilesReader(bool named, std::vector<Sosfile>& files);

// The readers of the larger replies, usable on bytes alone.
int ReadLoginReply(std::span<const unsigned char> reply, std::string& error, std::string& sessionId,
                   CUser& user, Km& km, std::vector<Sosfile>& files, OMRFormMap& forms);
int ReadQueryReply(std::span<const unsigned char> reply, std::string& error, QuerySets& sets);
int ReadFilesReply(std::span<const unsigned char> reply, std::string& error, bool named,
                   std::vector<Sosfile>& files);

// Runs the statements of a typed query: the server's code unchanged, or -12 with "返回数据不正确!"
// when the sets do not match the statements (their number, or a cell count that is not a whole
// number of rows of the statement's columns).
int RunStatements(std::string& error, const std::vector<QueryParam>& statements, QuerySets& sets);

using Cells = std::vector<std::string>;
// A cell read as an integer (atoi: 0 when it holds no number), and an integer as a value text.
inline int ToInt(const std::string& cell) {
    return CUtils::ToInt(cell);
}
inline std::string Str(int value) {
    return CUtils::IntToStr(value);
}

// Calls f with a pointer to the first cell of each row.
template <typename F> void ForEachRow(const std::vector<std::string>& cells, std::size_t columns, F&& f) {
    for (std::size_t i = 0; columns > 0 && i + columns <= cells.size(); i += columns)
        f(&cells[i]);
}

} // namespace WSClient::detail
