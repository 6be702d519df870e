/*
 * Builds the file names for stored images and their copies, and gives the current time as text.
 * Image names go through Checked once they are fully assembled, so one check covers the parts, the
 * separators and the extension together. The homework path builders then join such a name to a
 * folder that CParam's directory functions create on the way. TYPE supplies the image extension
 * and is read at each call.
 */
#include "common/CParam.h"

#include "common/CUtils.h"
#include "common/DayClock.h"

#include <fmt/format.h>

#include <ctime>

namespace {

std::string Checked(std::string name) {
    CUtils::CheckPathComponent(name, "文件名");
    return name;
}

// kind-number-a-b-c-[tag-]stamp+TYPE; the stamp is unique within the run.
std::string CopyName(const char* kind, int number, const std::string& a, const std::string& b,
                     const std::string& c, const char* tag) {
    // The tag brings its own trailing hyphen, so an empty one leaves no double hyphen: the text
    // before the stamp is "over-3-a-b-c-new-" or "log-3-a-b-c-". Nothing is put between the stamp
    // and TYPE, so a dot has to come from TYPE.
    return Checked(fmt::format("{}-{}-{}-{}-{}-{}{}{}", kind, number, a, b, c, tag, GetUniqueDayMillis(),
                               CParam::TYPE.get()));
}

} // namespace

std::string CParam::GetNowText() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own struct, so threads asking for the time together do not
    // share a buffer.
    localtime_r(&t, &local);
    return FormatTimeText(local);
}

// The stamp is the first argument but the last part of the name: stamp 500, first 12 and second 3
// give "12_3_500" plus TYPE. A nonzero noExt leaves the extension off.
std::string CParam::MakeRoomImageName(int stamp, int first, int second, int noExt) {
    return Checked(fmt::format("{}_{}_{}{}", first, second, stamp, noExt ? std::string() : TYPE.get()));
}

std::string CParam::MakeOverNewName(int number, const std::string& a, const std::string& b,
                                    const std::string& c) {
    return CopyName("over", number, a, b, c, "new-");
}

std::string CParam::MakeOverOldName(int number, const std::string& a, const std::string& b,
                                    const std::string& c) {
    return CopyName("over", number, a, b, c, "old-");
}

std::string CParam::MakeLogName(int number, const std::string& a, const std::string& b,
                                const std::string& c) {
    return CopyName("log", number, a, b, c, "");
}

// The exam-site screen names its copies as the exam-room screen does.
std::string CParam::MakeSiteOverNewName(int number, const std::string& a, const std::string& b,
                                        const std::string& c) {
    return MakeOverNewName(number, a, b, c);
}

std::string CParam::MakeSiteOverOldName(int number, const std::string& a, const std::string& b,
                                        const std::string& c) {
    return MakeOverOldName(number, a, b, c);
}

std::string CParam::MakeSiteLogName(int number, const std::string& a, const std::string& b,
                                    const std::string& c) {
    return MakeLogName(number, a, b, c);
}

std::string CParam::MakeCardFileName(const std::string& key, const std::string& text) {
    return Checked(key + "_" + text + TYPE.get());
}

std::string CParam::MakeCropFileName(const std::string& key, const std::string& text, int number) {
    return Checked(fmt::format("{}_{}_{}{}", key, text, number, TYPE.get()));
}

std::string CParam::MakeHomeworkCardPath(const std::string& kmh, int term, int unused, int school, int grade,
                                         int cls, const std::string& set, const std::string& key,
                                         const std::string& text) {
    // The name is built before the folder call, so a key or text that fails the check leaves no
    // new folder behind.
    std::string name = MakeCardFileName(key, text);
    return GetHomeworkCardDir(kmh, term, unused, school, grade, cls, set, key) + "/" + name;
}

std::string CParam::MakeHomeworkCropPath(const std::string& kmh, int term, int unused, int school, int grade,
                                         int cls, const std::string& set, const std::string& key,
                                         const std::string& text, int number) {
    std::string name = MakeCropFileName(key, text, number);
    return GetHomeworkCropDir(kmh, term, unused, school, grade, cls, set, key) + "/" + name;
}

// ksh goes in as given, without the zero padding GetMapSubDir uses for the folder, and no
// extension is added: "12345" gives "map_12345".
std::string CParam::MakeMapFileName(const std::string& ksh) {
    CUtils::CheckPathComponent(ksh, "考生号");
    return "map_" + ksh;
}

std::string CParam::AddTemplateExt(const std::string& name) {
    return name + ".mb";
}

std::string CParam::AddClipExt(const std::string& name) {
    return name + ".cq";
}
