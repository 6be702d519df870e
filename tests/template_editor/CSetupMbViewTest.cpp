/*
 * Checks the template upload screen against a scripted server: which subjects and scanners it
 * offers, what it sends and which messages it shows. The helper queues the answers for both lists,
 * creates the view and hands it to a child frame. The lists are loaded while the view opens, so a
 * test sets the user's category, subject and scanner name beforehand. Pressing 1121 asks for a
 * file and uploads it, and the requests recorded by the server show what was sent.
 */
#include "TemplateEditorFixture.h"

#include "template_editor/CSetupMbView.h"

#include <QComboBox>

namespace {

class CSetupMbViewTest : public TemplateEditorTest {
protected:
    // No screen opens the upload screen: the test opens it in a child frame of its own.
    CSetupMbView* OpenUpload() {
        server->AnswerQuery("select kmh, mc, dtkface from tkm where testh=?",
                            {{"01", "语文", "2"}, {"03", "数学", "2"}, {"05", "英语", "1"}});
        server->AnswerQuery("select scanerid, xh, mc, cj from TScaner order by scanerid",
                            {{"SC00", "1", "零号机", "某厂"}, {"SC01", "2", "一号机", "某厂"}});
        auto owned = std::make_unique<CSetupMbView>(user, frame.get());
        // The pointer is taken before the move, after which the frame has the view. It is for use
        // only while that child frame stays open.
        CSetupMbView* view = owned.get();
        if (frame->OpenChild(std::move(owned), "模板上传") == nullptr)
            return nullptr;
        return view;
    }
    static std::vector<std::string> Entries(ui::UiDialog& d, int id) {
        std::vector<std::string> items;
        for (int i = 0; i < d.GetDlgItem(id).GetCount(); ++i)
            items.push_back(d.GetDlgItem(id).GetLBText(i));
        return items;
    }
};

TEST_F(CSetupMbViewTest, CategoryTenSeesEverySubjectAndScanner) {
    struct Case {
        int lb;
        std::vector<std::string> subjects, scanners;
    };
    // Category 10 gets both lists in full; category 1 gets just the entries matching the user's
    // own subject 01 and scanner SC01. In both cases the user's own entries are the ones selected.
    const Case cases[] = {
        {10, {"01.语文", "03.数学", "05.英语"}, {"零号机", "一号机"}},
        {1, {"01.语文"}, {"一号机"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lb);
        user.lb = c.lb;
        CSetupMbView* view = OpenUpload();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Entries(*view, 1012), c.subjects);
        EXPECT_EQ(Entries(*view, 1222), c.scanners);
        EXPECT_EQ(view->GetDlgItemText(1012), "01.语文");
        EXPECT_EQ(view->GetDlgItemText(1222), "一号机");
        EXPECT_FALSE(view->GetDlgItem(1012).IsWindowEnabled());
        if (c.lb == 10)
            Shoot(view->Widget(), "template-upload-177");
        // Closes this case's view, so the next one opens with its own category and freshly loaded
        // lists.
        for (ui::UiChildFrame* child : frame->Children())
            child->SendClose();
    }
}

// Outside category 10 the user's own subject and scanner are offered only as the server lists them;
// a failed subject list loads nothing more.
TEST_F(CSetupMbViewTest, OwnEntriesOnlyAsListedAndNothingAfterAFailedSubjectList) {
    // Neither code is in the server's lists, so nothing matches and both boxes stay empty.
    user.km.kmh = "09";
    user.mbname = "SC09";
    CSetupMbView* view = OpenUpload();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Entries(*view, 1012).empty());
    EXPECT_TRUE(Entries(*view, 1222).empty());
    for (ui::UiChildFrame* child : frame->Children())
        child->SendClose();

    user.km.kmh = "01";
    user.mbname = "SC01";
    server->Script("/squery", peers::MakeFailure(-3, "数据库忙"));
    driver.ExpectMessageBox(ui::IDOK, "返回代码:-3\n错误信息:数据库忙");
    // Counted here because the first view has already sent its queries; only the difference
    // belongs to the failed load.
    const std::size_t before = server->Requests("/squery").size();
    view = OpenUpload();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(server->Requests("/squery").size(), before + 1); // no scanner list asked for
    EXPECT_TRUE(Entries(*view, 1222).empty());
}

TEST_F(CSetupMbViewTest, UploadSendsTheFileBytesUnderTheScannerName) {
    CSetupMbView* view = OpenUpload();
    ASSERT_NE(view, nullptr);
    const std::string chosen = home.file("any name.mb");
    // The explicit length keeps the bytes after the embedded zero, where a plain literal would
    // end: 4 + 3 + 5 = 12. A zero, a control byte and 0xff show that the file travels as raw
    // bytes.
    const std::string bytes("<mb>\0\x01\xff</mb>", 12);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // upload reads it.
    std::ofstream(chosen, std::ios::binary) << bytes;

    // No file chosen: the press must end without a request.
    driver.ExpectOpenFile(std::nullopt);
    view->PressButton(1121);
    EXPECT_TRUE(server->Requests("/supload").empty());

    server->Script("/supload", peers::Reply().Int(1));
    driver.ExpectOpenFile(chosen);
    driver.ExpectMessageBox(ui::IDOK, "上传模板成功!");
    view->PressButton(1121);
    ASSERT_EQ(server->Requests("/supload").size(), 1u);
    // Each read takes the next field, so these checks also fix the order of the fields. The file
    // goes out as the scanner name plus ".mb", whatever the chosen file was called.
    auto in = server->Requests("/supload")[0].fields();
    EXPECT_EQ(in->Text(), "SC01");
    EXPECT_EQ(in->Int(), 2026);
    EXPECT_EQ(in->Text(), "01");
    EXPECT_EQ(in->Text(), "SC01.mb");
    const HttpBytes body = in->File();
    EXPECT_EQ(std::string(body.begin(), body.end()), bytes);

    server->Script("/supload", peers::MakeFailure(0, "无权上传"));
    driver.ExpectOpenFile(chosen);
    driver.ExpectMessageBox(ui::IDOK, "无权上传");
    view->PressButton(1121);

    // A file that can't be found is refused before sending, so the count stays at two: the
    // accepted upload and the one the server refused.
    driver.ExpectOpenFile(home.file("missing.mb"));
    driver.ExpectMessageBox(ui::IDOK, "不存在");
    view->PressButton(1121);
    EXPECT_EQ(server->Requests("/supload").size(), 2u);

    // A subject entry without "." sends an empty subject code.
    qobject_cast<QComboBox*>(view->GetDlgItem(1012).Widget())->setItemText(0, "01语文");
    server->Script("/supload", peers::Reply().Int(1));
    driver.ExpectOpenFile(chosen);
    driver.ExpectMessageBox(ui::IDOK, "上传模板成功!");
    view->PressButton(1121);
    auto last = server->Requests("/supload").back().fields();
    // Reads past the scanner name and the number to reach the subject code. The code is the text
    // before the dot: "01.语文" gives "01", "01语文" gives nothing.
    last->Text(), last->Int();
    EXPECT_EQ(last->Text(), "");
}

TEST_F(CSetupMbViewTest, DirectModeLoadsNoScannersAndSendsNothing) {
    // Direct mode without a reachable database: the subject list fails with its message and
    // nothing more is loaded; an upload is refused before anything is sent.
    CParam::usehttp = 0;
    driver.ExpectMessageBox(ui::IDOK, "返回代码:");
    CSetupMbView* view = OpenUpload();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(Entries(*view, 1222).empty());
    std::ofstream(home.file("t.mb")) << "x";
    driver.ExpectOpenFile(home.file("t.mb"));
    driver.ExpectMessageBox(ui::IDOK, "直连数据库不支持上传文件");
    view->PressButton(1121);
    EXPECT_TRUE(server->Requests("/supload").empty());
}

} // namespace
