// The double serving a demo data folder, in process and as the demo server program, answering the
// calls that a login and the start-up after it make.
#include "tests/data/http/ServerFixture.h"
#include "tests/peers/server/DemoFolder.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

// POSIX leaves the declaration of this variable to the program; it is passed on below so that the
// started server inherits the environment.
extern char** environ;

namespace {

// The query files repeat these statements after "sql: ", and the last check of the log looks for
// the first one word for word.
const char* kSystemParams = "select fitem,fvalue from tsysparam where fsysid='qy' and fsection='bm'";
// The question mark stands for the exam number, which the "when:" line of the query file is
// matched against.
const char* kExamShortName = "select jc from ttest where testh=?";

void Write(const fs::path& file, const std::string& text) {
    // An ofstream creates no folders, so the parents have to exist first. The stream is a
    // temporary that closes at the end of its statement, so the text is on disk before a folder is
    // loaded.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string Read(const fs::path& file) {
    // A file that cannot be opened gives an empty text and no error.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder as the demo run fills it: an exam with one subject, its template file, a user who
// logs in with a password or a ticket, the system parameters, a centre and the exam's short name.
class DemoServer : public ServerTest {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, which is why it needs a writable string and why
        // dir is taken after the call. Each test gets a fresh folder and can add files without
        // disturbing another.
        std::string pattern = (fs::temp_directory_path() / "tessal_demo_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Write(dir / "server.ini", "[Server]\nappname=demo\n");
        // testh and kmh lead to the subject file 2026_03.ini below. The value of "scanner" comes
        // back to the client as mbname.
        Write(dir / "users" / "SCAN01.ini", "[User]\npassword=pw1\nxm=李四\nlb=2\ntesth=2026\nkmh=03\n"
                                            "scanner=SC9\nrights=1111\nticket=T-77\n");
        Write(dir / "subjects" / "2026_03.ini",
              "[Subject]\nmc=数学\ndtkface=2\nloginflag=1\nbarcodeflag=0\n");
        Write(dir / "files" / "2026_03" / "math.mb", "<template/>");
        Write(dir / "centres" / "2026.ini", "[Centre]\nflag=1\ncentre1=c1\ncentre2=c2\ncentre3=c3\n");
        // Names and values are parted by a tab. The blanks after key-9 are there on purpose: the
        // client has to end up with "key-9" without them.
        Write(dir / "queries" / "sysparams.txt", std::string("sql: ") + kSystemParams +
                                                     "\nrow: useBmDb\t1\nrow: securityImage\t1\n"
                                                     "row: securityKey\tkey-9  \n");
        Write(dir / "queries" / "exam.txt",
              std::string("sql: ") + kExamShortName + "\nwhen: 2026\nrow: 期末\n");
    }
    void TearDown() override {
        // The server is ended while its folder still exists, and the base class cleans up last.
        // Tests that use Serve hold their server in a local variable, which is gone before this
        // runs.
        folderServer.reset();
        fs::remove_all(dir);
        ServerTest::TearDown();
    }
    // The folder loaded and served on a port of its own, with the client pointed at it.
    bool ServeFolder() {
        // demo ends with this method while the server lives on, so Install must leave the server
        // with nothing that refers back to it.
        peers::DemoFolder demo;
        if (!demo.Load(dir, error))
            return false;
        peers::ServerOptions options;
        options.appname = demo.appname();
        folderServer = std::make_unique<peers::MarkingServer>(options);
        demo.Install(*folderServer);
        // The port is asked of the running server, so the client can be pointed at it only after
        // the server is made.
        PointAt(folderServer->port());
        // The same name that SetUp writes into server.ini.
        CParam::appname = "demo";
        return true;
    }
    // Kept as a member so that the server outlives ServeFolder; TearDown ends it.
    std::unique_ptr<peers::MarkingServer> folderServer;

    int Login(const std::string& user, const std::string& password) {
        // Emptied first, so that values left by an earlier login cannot satisfy the checks after a
        // later one.
        outputs = {};
        return WSClient::LoginWithPassword(error, user, password, outputs.user, outputs.km, outputs.files,
                                           outputs.forms);
    }

    // The folder served in process, the client pointed at it.
    std::unique_ptr<peers::MarkingServer> Serve(const peers::DemoFolder& demo) {
        // The caller has to keep the returned pointer for as long as the client makes calls, since
        // dropping it ends the server. Through it a test can also look at the requests received.
        peers::ServerOptions options;
        options.appname = demo.appname();
        auto served = std::make_unique<peers::MarkingServer>(options);
        // Installed before the client learns the port, so the first call already finds its
        // answers.
        demo.Install(*served);
        PointAt(served->port());
        CParam::appname = demo.appname();
        return served;
    }

    // Held together in one struct so that a single assignment resets them all.
    struct Outputs {
        CUser user;
        Km km;
        std::vector<Sosfile> files;
        OMRFormMap forms;
    } outputs;
    fs::path dir;
};

TEST_F(DemoServer, FolderAnswersLoginAndTheStartUpCalls) {
    peers::DemoFolder demo;
    ASSERT_TRUE(demo.Load(dir, error)) << error;
    auto served = Serve(demo);

    ASSERT_EQ(Login("SCAN01", "pw1"), 1) << error;
    EXPECT_EQ(outputs.user.userid, "SCAN01");
    EXPECT_EQ(outputs.user.xm, "李四");
    EXPECT_EQ(outputs.user.rights, "1111");
    EXPECT_EQ(outputs.user.mbname, "SC9");
    EXPECT_EQ(outputs.km.testh, 2026);
    EXPECT_EQ(outputs.km.kmh, "03");
    EXPECT_EQ(outputs.km.mc, "数学");
    EXPECT_EQ(outputs.km.dtkface, 2);
    ASSERT_EQ(outputs.files.size(), 1u);
    EXPECT_EQ(outputs.files[0].fn, "math.mb");
    EXPECT_FALSE(WSClient::GetSessionId().empty());

    int useBmDb = 0, bmPort = -1, securityImage = 0;
    // The folder has rows for three of the seven parameters; the outputs for the others are passed
    // because the call needs them and are not checked.
    std::string bmHost, bmPath, bmUser, key;
    ASSERT_EQ(WSClient::GetSystemParams(error, useBmDb, bmHost, bmPath, bmPort, bmUser, securityImage, key),
              1);
    EXPECT_EQ(useBmDb, 1);
    EXPECT_EQ(securityImage, 1);
    EXPECT_EQ(key, "key-9");
    CYxxCenter centre;
    ASSERT_EQ(WSClient::GetServiceCentre(error, 2026, centre), 1) << error;
    EXPECT_EQ(centre.flag, 1);
    EXPECT_EQ(centre.centre3, "c3");
    // No file exists for 2027, and the answer is the refusal code -4.
    EXPECT_EQ(WSClient::GetServiceCentre(error, 2027, centre), -4);
    std::string jc;
    ASSERT_EQ(WSClient::GetExamShortName(error, 2026, jc), 1) << error;
    EXPECT_EQ(jc, "期末");
    EXPECT_NE(WSClient::GetExamShortName(error, 2027, jc), 1); // "when:" holds for exam 2026 only

    // Refusals, a ticket, and a changed password that holds until the server ends.
    EXPECT_EQ(Login("SCAN01", "wrong"), -1);
    EXPECT_EQ(error, "用户名或密码错误");
    EXPECT_EQ(Login("NOBODY", "pw1"), -1);
    // Joined to the users folder, this name would lead back to an existing file, and the password
    // is right; it is refused like an unknown user all the same.
    EXPECT_EQ(Login("../users/SCAN01", "pw1"), -1);
    EXPECT_EQ(WSClient::LoginWithSso(error, "T-77", outputs.user, outputs.km, outputs.files, outputs.forms),
              1);
    EXPECT_EQ(outputs.user.userid, "SCAN01");
    EXPECT_EQ(WSClient::LoginWithSso(error, "T-78", outputs.user, outputs.km, outputs.files, outputs.forms),
              -1);
    // The change with a wrong old password must have no effect, because the next one still relies
    // on pw1. Changes come after the other logins, as pw1 is refused from then on.
    EXPECT_EQ(WSClient::ChangePassword(error, "SCAN01", "wrong", "pw2"), -1);
    EXPECT_EQ(WSClient::ChangePassword(error, "SCAN01", "pw1", "pw2"), 1);
    EXPECT_EQ(Login("SCAN01", "pw1"), -1);
    EXPECT_EQ(Login("SCAN01", "pw2"), 1);
    WSClient::Logout();
    EXPECT_EQ(served->Requests("/slogout").size(), 1u);
}

// The rooms to check are handed out in their order until each is saved as checked.
TEST_F(DemoServer, FolderHandsOutRoomsToCheck) {
    // 5 stands before 3 to show that rooms follow the order of the list and not their numbers.
    Write(dir / "checks" / "2026_03.ini", "[Check]\nrooms=5,3\n");
    peers::DemoFolder demo;
    ASSERT_TRUE(demo.Load(dir, error)) << error;
    auto served = Serve(demo);
    int room = 0;
    ASSERT_EQ(WSClient::GetCheckRoom(error, "SCAN01", 2026, "03", room), 1) << error;
    EXPECT_EQ(room, 5);
    ASSERT_EQ(WSClient::GetCheckRoom(error, "SCAN01", 2026, "03", room), 1);
    EXPECT_EQ(room, 5); // handed out again until it is saved
    ASSERT_EQ(WSClient::SaveCheckRoom(error, 2026, "03", 5), 1) << error;
    ASSERT_EQ(WSClient::GetCheckRoom(error, "SCAN01", 2026, "03", room), 1);
    EXPECT_EQ(room, 3);
    ASSERT_EQ(WSClient::SaveCheckRoom(error, 2026, "03", 3), 1);
    // Set back so that the 3 of the last hand-out cannot be taken for a new room. The end of the
    // list is judged from the return code and the room together.
    room = -1;
    const int result = WSClient::GetCheckRoom(error, "SCAN01", 2026, "03", room);
    EXPECT_EQ(WSClient::CheckRoomAnswer(result, room), WSClient::RoomHandOut::Empty);
    room = -1;
    EXPECT_EQ(WSClient::CheckRoomAnswer(WSClient::GetCheckRoom(error, "SCAN01", 2026, "04", room), room),
              WSClient::RoomHandOut::Empty);
}

TEST_F(DemoServer, FolderServesTheRecognitionCheck) {
    // The columns are parted by tabs, with an empty one between the two tabs near the end. The
    // last column is the examinee number, by which the results file and the later calls find a
    // row.
    Write(dir / "checks" / "2026_03_batch.txt", "row: 001\t1\tZ1\t甲\t1\t0\t0\tA\tA,B\t\t901\n"
                                                "row: 001\t2\tZ2\t乙\t1\t0\t0\tB\tC,D\t\t902\n");
    Write(dir / "checks" / "2026_03_results.txt", "901\t{1}r1{1}\n");
    peers::DemoFolder demo;
    ASSERT_TRUE(demo.Load(dir, error)) << error;
    auto served = Serve(demo);
    std::vector<COmrCheckEntity> rows;
    std::map<std::string, std::string> texts;
    ASSERT_EQ(WSClient::GetCheckBatch(error, "SCAN01", 2026, "03", 30, rows, texts), 1) << error;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].xm, "乙");
    // 902 has no line in the results file and yet gets an entry with an empty text.
    EXPECT_EQ(texts, (std::map<std::string, std::string>{{"901", "{1}r1{1}"}, {"902", ""}}));
    rows.clear();
    ASSERT_EQ(WSClient::GetCheckBatch(error, "SCAN01", 2026, "03", 30, rows, texts), 1);
    EXPECT_TRUE(rows.empty()); // one batch per run
    int outcome = 0;
    ASSERT_EQ(WSClient::SetOmrCheckResult(error, "SCAN01", 2026, "03", "901", false, "note", outcome), 1);
    EXPECT_EQ(outcome, 1);
    double first = 0, second = 0;
    ASSERT_EQ(WSClient::UpdateOmrResult(error, "SCAN01", 2026, "03", "902", 1, "", "C,C", first, second), 1);
    // The query still finds both examinees although the batch has been handed out, and its flags
    // reflect the two calls just made.
    ASSERT_EQ(WSClient::QueryCheckExaminees(error, 2026, "03", 0, 1, -1, -1, false, false, 2400, rows), 1);
    ASSERT_EQ(rows.size(), 2u);
    // Marking 901 with a problem leaves the flag 12, and changing the answers of 902 leaves 19.
    EXPECT_EQ(rows[0].omrcheckflag, "12");
    EXPECT_EQ(rows[1].omrcheckflag, "19");
    COmrCheckTj stats;
    ASSERT_EQ(WSClient::GetCheckStatistics(error, 2026, "03", stats), 1);
    EXPECT_EQ(stats.examinees, 2);
    // Both examinees have left this group: 2 - 1 with a problem - 1 modified = 0.
    EXPECT_EQ(stats.unchecked, 0);
    EXPECT_EQ(stats.withProblem, 1);
    EXPECT_EQ(stats.modified, 1);
    std::string stored;
    ASSERT_EQ(WSClient::GetScanOmrString(error, 2026, "03", "901", stored), 1);
    EXPECT_EQ(stored, "{1}r1{1}");
    ASSERT_EQ(WSClient::SaveExamineeOmr(error, "SCAN01", 2026, "03", {}), 1);
}

TEST_F(DemoServer, FolderWithAnUnknownStatementIsRefused) {
    Write(dir / "queries" / "zz.txt", "sql: select * from secrets\nrow: 1\n");
    peers::DemoFolder demo;
    // One unknown statement refuses the whole folder, although the other query files written by
    // SetUp are accepted. The error has to name the file so that it can be found.
    EXPECT_FALSE(demo.Load(dir, error));
    EXPECT_NE(error.find("zz.txt"), std::string::npos) << error;
}

TEST_F(DemoServer, ProgramServesTheFolderOnItsPortAndLogsTheRequests) {
    // The port is chosen here because the program is told on its command line where to listen.
    const int port = peers::UnusedPort();
    // argv keeps plain pointers into these strings, so they need names and must live until the
    // program has been started.
    const std::string portText = std::to_string(port), log = (dir / "log.txt").string(),
                      folder = dir.string();
    std::vector<char*> argv = {const_cast<char*>(TESSAL_DEMO_SERVER), const_cast<char*>(folder.c_str()),
                               const_cast<char*>(portText.c_str()), const_cast<char*>(log.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself, with 0 for success. The test stops here on
    // failure, since the pid is used for the signal later.
    ASSERT_EQ(::posix_spawn(&pid, TESSAL_DEMO_SERVER, nullptr, nullptr, argv.data(), environ), 0);
    PointAt(port);
    CParam::appname = "demo";

    // The program needs a moment before it listens.
    int rc = -12;
    // Login returns -12 while nobody listens, and the same value starts the loop. Any other code
    // ends it, a refusal too. With 200 tries and pauses of 50 ms the pauses add up to 10 seconds
    // at most.
    for (int i = 0; i < 200 && rc == -12; ++i) {
        rc = Login("SCAN01", "pw1");
        if (rc == -12)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(rc, 1) << error;
    EXPECT_EQ(outputs.km.mc, "数学");
    int useBmDb = 0, bmPort = -1, securityImage = 0;
    std::string bmHost, bmPath, bmUser, key;
    // This call also makes the server run the statement that is looked for in the log below.
    EXPECT_EQ(WSClient::GetSystemParams(error, useBmDb, bmHost, bmPath, bmPort, bmUser, securityImage, key),
              1);

    // The log is read only after the process has ended, when nothing more can be written to it.
    // Waiting also collects the child, so none is left behind.
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A process that the signal itself killed would not count as exited, so the program has to
    // catch SIGTERM and end normally with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string written = Read(log);
    // The two finds also prove that the log has content; on an empty text the absence checks after
    // them would pass without meaning anything.
    EXPECT_NE(written.find("/slogin"), std::string::npos) << written;
    EXPECT_NE(written.find(std::string("sql: ") + kSystemParams), std::string::npos) << written;
    // Neither the password nor the session reaches the log.
    EXPECT_EQ(written.find("pw1"), std::string::npos) << written;
    // The search heeds case, so the application name "demo" would not set it off.
    EXPECT_EQ(written.find("DEMO"), std::string::npos) << written;
}

} // namespace

namespace {

// rooms.ini hands out the rooms of batch recognition and the stashed rooms, each once and in
// order; the saves of the room screen are taken as stored.
TEST_F(DemoServer, FolderHandsOutRoomsAndTakesTheSaves) {
    Write(dir / "rooms.ini", "[Rooms]\nbatch=3,4\nstashed=2\n");
    ASSERT_TRUE(ServeFolder());

    // Three calls are made for two rooms: the third still returns 1 and gives room 0, which marks
    // the end of the list.
    std::vector<int> batch;
    for (int i = 0; i < 3; ++i) {
        // No list holds -1, so the final 0 must have come from the reply.
        int room = -1;
        ASSERT_EQ(WSClient::BatchGetRoom(error, "SCAN01", 2026, "03", room), 1) << error;
        batch.push_back(room);
    }
    EXPECT_EQ(batch, (std::vector<int>{3, 4, 0}));
    int room = 0;
    EXPECT_EQ(WSClient::GetTempScanRoom(error, "SCAN01", 2026, "03", room), 1);
    EXPECT_EQ(room, 2);
    // A spent list of stashed rooms is told by a return code of its own, not by room 0 as in batch
    // recognition.
    EXPECT_EQ(WSClient::GetTempScanRoom(error, "SCAN01", 2026, "03", room), WSClient::kNoTempScanRoomCode);
    EXPECT_EQ(WSClient::BatchFinishRoom(error, 2026, "03", "3", 1), 1);
    EXPECT_EQ(WSClient::SaveTempScanData(error, "SCAN01", 2026, "03", "4", {KS()}, {}, {}), 1) << error;
    // An uploaded template is taken as stored.
    const unsigned char bytes[] = {'<', 'm', 'b', '>'};
    EXPECT_EQ(WSClient::UploadImage(error, "SC9", 2026, "03", "SC9.mb", bytes), 1) << error;
}

// Request kind 4 sends an examinee's stored pages in name order without names, none for an
// examinee without a folder; an examinee's images sent directly are taken as stored.
TEST_F(DemoServer, FolderServesStoredPicturesAndTakesDirectUploads) {
    // The second page is written first, so that the order of creation cannot pass for name order.
    // The folder name joins exam, subject and examinee number.
    Write(dir / "files" / "pictures" / "2026_03_K1" / "p2.jpg", "second");
    Write(dir / "files" / "pictures" / "2026_03_K1" / "p1.jpg", "first");
    ASSERT_TRUE(ServeFolder());
    std::vector<Sosfile> files;
    ASSERT_EQ(WSClient::CentreDownloadPictures(error, 2026, "03", "K1", files), 1) << error;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(std::string(files[0].content.begin(), files[0].content.end()), "first");
    EXPECT_EQ(std::string(files[1].content.begin(), files[1].content.end()), "second");
    files.clear();
    // An examinee without a folder is a success with no files, not an error.
    ASSERT_EQ(WSClient::CentreDownloadPictures(error, 2026, "03", "K2", files), 1) << error;
    EXPECT_TRUE(files.empty());
    // Unlike K2, this examinee number is refused outright and not answered with an empty list; any
    // code below 1 will do.
    EXPECT_LT(WSClient::CentreDownloadPictures(error, 2026, "03", "..", files), 1);
    Sosfile page;
    // The backslashes are doubled for the compiler only; the name that is sent has single ones and
    // carries exam, subject and folder in front of the file.
    page.fn = "2026\\03\\dtk\\K1-1.jpg";
    page.content = {'x'};
    EXPECT_EQ(WSClient::UploadExamineeImages(error, 2026, "03", "K1", {page}), 1) << error;
}

} // namespace
