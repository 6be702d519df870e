// The statement texts the double's "/squery" runs: exactly the texts the workstation may send,
// written out here on their own so that a changed character in the client shows up as an
// unknown statement.
#pragma once

#include <string>
#include <vector>

namespace peers {

bool IsKnownStatement(const std::string& sql);
// Every fixed statement text (the composed families are matched by IsKnownStatement alone).
const std::vector<std::string>& FixedStatements();

// The composed statements, built from their pieces as the client must build them.
namespace known {
enum class ExamineeFilter { None, Scanned, Unscanned, AbsentScanned, NameLike, Absent };
std::string ExamineeList(bool withSite, bool withRoom, ExamineeFilter filter);
std::string FindExaminee(bool withRoom, bool bySeat, bool withSite);
std::string CheckedExaminees(bool withFlag);
std::string UserRooms(bool scannedOnly);
enum class SiteCode { None, Exact, Hundred };
std::string Sites(SiteCode code, int listCount);
} // namespace known

} // namespace peers
