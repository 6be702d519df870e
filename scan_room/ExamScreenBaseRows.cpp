// The examinee rows of the scanning screens: their two forms and colours, an accepted page
// written into its row, an examinee's page shown with its marks, the counting match modes, and the
// images kept of an accepted page.
#include "scan_room/ExamScreenBase.h"

#include "common/CParam.h"
#include "common/CUtils.h"
#include "common/PathError.h"
#include "recognition/ResultDraw.h"
#include "scan_room/RoomScanRules.h"
#include "scan_room/RowColours.h"
#include "scan_room/ScanSetupRules.h"
#include "scan_room/SheetRefusal.h"

#include <fmt/format.h>

// The texts stand in column order, because the rest of the class reads them back by column
// constants. A scanned examinee starts with every page marked: with m_nPages at 4 the progress
// text is "1111", otherwise "0000".
int ExamScreenBase::AddExamineeRow(const KS& ks, bool scanned) {
    // A negative count would turn into a huge size in the cast below, so it is held at 0 and gives
    // an empty progress text.
    const int pages = std::max(m_nPages, 0);
    // The direct-database lists carry the examinee number in ksh alone: it is then also the number
    // the examinee is filed under.
    const std::string storage = ks.ksh2.empty() ? ks.ksh : ks.ksh2;
    std::vector<std::string> texts = {
        fmt::format("{}", ks.zwh),
        ks.ksh,
        ks.xm,
        scanned ? "已完成" : "未扫描",
        std::string(static_cast<std::size_t>(pages), scanned ? '1' : '0'),
        ks.ab,
        scanned ? ks.qkflag : "0",
        scanned ? CUtils::BuildPageResultText(ks.kgstr1248, m_pageGroups, m_nPages) : std::string(),
        scanned ? ks.kgstr1248 : std::string(),
        "",
        RoomColumnOf(ks),
        "",
        storage};
    // Extra columns go behind the storage number, so the columns before them keep their places
    // however many are added.
    for (std::string& extra : ExtraColumnsOf(ks, scanned))
        texts.push_back(std::move(extra));
    const int row = m_examineeList.InsertRow(-1, texts);
    // ColourRow reads the list itself, so the row must already be inserted; a negative row goes
    // back to the caller uncoloured.
    if (row >= 0 && scanned)
        ColourRow(row);
    return row;
}

// The colour comes from the row's own texts, so the state and absence columns must be written
// before this is called. When BackOf gives no colour, the row keeps the one it has.
void ExamScreenBase::ColourRow(int row) {
    if (const auto back = RowColours::BackOf(m_examineeList.GetItemText(row, kColState),
                                             m_examineeList.GetItemText(row, kColAbsent) == "1"))
        m_examineeList.SetRowColor(row, RowColours::kText, *back);
}

void ExamScreenBase::ShowExamineePage(int row) {
    if (row < 0 || row >= m_examineeList.GetItemCount())
        return;
    const int index = GetDlgItem(1483).GetCurSel();
    // No page chosen: there is no page to show.
    if (index < 0)
        return;
    // The combo counts from 0 and pages from 1, so index 0 asks for page "1".
    const std::string page = fmt::format("{}", index + 1);
    const std::string storage = m_examineeList.GetItemText(row, kColStorageNo);
    std::string path;
    try {
        path = CUtils::MakeImagePath(CParam::PICDIR.get(), CParam::TYPE.get(), m_user.km.testh, m_user.km.kmh,
                                     storage, page);
    } catch (const PathError&) {
        // This return comes before ReleaseImage, so a path that cannot be built leaves the loaded
        // image in place.
        return;
    }
    m_image.ReleaseImage();
    if (m_image.LoadImageFile(path) < 1) {
        // Without this, the page of the row viewed before could stay on display beside the newly
        // chosen row.
        m_image.ClearDisplay();
        return;
    }
    m_image.DisplayImage(1);
    drawResultString(&m_image, CUtils::GetTaggedSection(GetRecognitionString(storage), page), false, false);
}

std::string ExamScreenBase::BlankPageImagePath() const {
    // A width of 151 or more takes the "_200" image; 150 itself still takes "_150".
    const char* suffix = CParam::WIDTH.get() > 150 ? "_200.jpg" : "_150.jpg";
    return CParam::GetAppDir() + "/" + m_paperSize + suffix;
}

void ExamScreenBase::AdvanceModeValue() {
    // Only the two counting modes move on; in the others the value stays as it is.
    if (m_matchMode != kNumberUp && m_matchMode != kSeatUp)
        return;
    m_modeValue = RoomScanRules::AdvanceNumberText(m_modeValue);
    SetDlgItemText(1317, m_modeValue);
}
// Compares whole texts exactly, so "07" does not find "7". The topmost match wins, and -1 means
// that no row matches.
int ExamScreenBase::RowWithText(int column, const std::string& text) const {
    for (int r = 0; r < m_examineeList.GetItemCount(); ++r)
        if (m_examineeList.GetItemText(r, column) == text)
            return r;
    return -1;
}

// Needs a page number of at least 1, a range PageToOverwrite checks, and record.ksh2 already
// holding the row's storage number, as TakeIdentifiedRow sets it. The recognition text is filed
// under that number.
int ExamScreenBase::RecordAcceptedPage(OMR& record, int row) {
    const int page = CUtils::ToInt(record.page);
    std::string progress = m_examineeList.GetItemText(row, kColProgress);
    // A progress text that is too short is padded first: "1" with page 3 becomes "100", then
    // "101".
    if (progress.size() < static_cast<std::size_t>(page))
        progress.resize(static_cast<std::size_t>(page), '0');
    progress[page - 1] = '1';
    m_examineeList.SetItemText(row, kColProgress, progress);

    const int pageCount = m_user.km.dtkface;
    std::string codes;
    // The call merges this page into the answers already in the row and fills codes on the way, so
    // the codes column can only be written after it.
    m_examineeList.SetItemText(row, kColAnswers,
                               CUtils::CollectPageAnswers(m_examineeList.GetItemText(row, kColAnswers),
                                                          pageCount, record.page, record.kgstr, codes));
    m_examineeList.SetItemText(row, kColAnswerCodes, codes);

    const std::string recognition =
        CUtils::SetTaggedSection(GetRecognitionString(record.ksh2), pageCount, record.page, record.omrstr);
    // The full text lives in the map; the list column only shows whether there is one.
    SetRecognitionString(record.ksh2, recognition);
    m_examineeList.SetItemText(row, kColRecognition, recognition.empty() ? "" : "有");

    // Later pages leave these two columns alone. An empty ab on page 1 keeps the row's value,
    // while the absence flag is overwritten even when empty.
    if (record.page == "1") {
        if (!record.ab.empty())
            m_examineeList.SetItemText(row, kColAb, record.ab);
        m_examineeList.SetItemText(row, kColAbsent, record.qkflag);
    }
    // The state is derived from the updated progress, and the colour from state and absence, so
    // this order must hold.
    m_examineeList.SetItemText(row, kColState, RoomScanRules::StateOfProgress(progress));
    ColourRow(row);

    if (IsAbnormalNote(record.note))
        LogAbnormalSheet(record);
    m_frontPage.ksh = record.ksh;
    m_frontPage.ksh2 = record.ksh2;
    return 1;
}

CScanLog ExamScreenBase::NewScanLog(const std::string& room, const std::string& ksh, const std::string& kind,
                                    const std::string& page) const {
    CScanLog entry;
    entry.testh = m_user.km.testh;
    entry.kmh = m_user.km.kmh;
    entry.ssh = room;
    entry.ksh = ksh;
    entry.ty = kind;
    entry.pageno = page;
    return entry;
}

void ExamScreenBase::LogAbnormalSheet(const OMR& record) {
    CScanLog entry = NewScanLog(GetRoomNoText(), record.ksh2, record.note, record.page);
    std::string path;
    try {
        // The name is set before the folder is built, so the log entry still carries it when only
        // the folder fails.
        entry.fn = KeptCopyName(KeptCopy::Log, false, record.ksh2, record.page);
        path = KeptCopyFolder(KeptCopy::Log, record, record.ksh2) + "/" + entry.fn;
    } catch (const std::exception& e) {
        Message(e.what());
    }
    // The entry is stored before the image is written, so a failed image does not lose the log
    // record. An empty path skips the save and gives the same message.
    m_scanLogs.push_back(entry);
    if (path.empty() || m_image.SaveImageFile(path, 80) <= 0)
        Message("保存日志图片失败");
}

// The examinee number takes precedence over the seat, and an empty result means that neither was
// given. An unknown number or seat throws a std::string, which a handler for std::exception does
// not catch.
std::string ExamScreenBase::FindExamineeInList(const std::string& number, const std::string& seat) const {
    if (number.empty() && seat.empty())
        return {};
    int row;
    if (!number.empty()) {
        row = RowWithText(kColExamineeNo, number);
        if (row < 0)
            throw std::string("考生不存在当前试室,请确认考生号填涂是否正确!\n考生号是:" + number);
    } else {
        // Passing through a number drops leading zeros, so a seat read as "07" is looked up as
        // "7".
        const std::string normalised = CUtils::IntToStr(CUtils::ToInt(seat));
        row = RowWithText(kColSeat, normalised);
        if (row < 0)
            throw std::string("座位号不存在,请确认考生座位号填涂是否正确!\n考生的座位号是:" + normalised);
    }
    return m_examineeList.GetItemText(row, kColStorageNo);
}

void ExamScreenBase::SetRecognitionString(const std::string& storageNumber, const std::string& text) {
    m_recognition[storageNumber] = text;
}

int ExamScreenBase::SaveCutRegions(const std::string& room, const std::string& storageNumber,
                                   const std::string& page, int dx, int dy, std::string& message) {
    return SaveSheetImages(room, storageNumber, page, CParam::SAVEDTK.get(), CParam::SAVEDMK.get(), dx, dy,
                           message);
}

// A single sheet keeps only its roll-call image; other sheets keep the whole page and then its
// crops, each as the settings ask. A positive result means success or nothing to save; otherwise
// message is filled.
int ExamScreenBase::SaveSheetImages(const std::string& room, const std::string& storageNumber,
                                    const std::string& page, int keepWholePage, int keepRollCallCard, int dx,
                                    int dy, std::string& message) {
    const std::string root = CParam::PICDIR.get();
    const std::string type = CParam::TYPE.get();
    const int testh = m_user.km.testh;
    const std::string subject = ScanSetupRules::SubjectCode(m_subjectText);
    if (m_singleSheet != 0) {
        if (keepRollCallCard == 0)
            return 1;
        // Starting at 0 makes a PathError count as a failed save.
        int rc = 0;
        try {
            const std::string path = CUtils::MakeRollCallImagePath(root, type, testh, subject, room, 1);
            rc = m_image.SaveImageFile(path, CUtils::GetFileNameOfPath(path), 80);
        } catch (const PathError&) {
        }
        if (rc <= 0)
            message = "保存点名卡失败";
        return rc;
    }
    const int quality = CParam::JpegParam.get();
    if (keepWholePage != 0) {
        std::string path;
        int rc = 0;
        try {
            path = CUtils::MakeImagePath(root, type, testh, subject, storageNumber, page);
            rc = m_image.SaveImageFile(path, storageNumber, quality);
        } catch (const PathError& e) {
            // An empty path means that building it failed, so the exception's text takes its place
            // in the message.
            if (path.empty())
                path = e.what();
        }
        // A page without its whole image is not stored: the caller learns which file failed.
        if (rc <= 0) {
            message = "保存学生整图失败,\n路径:" + path;
            return rc;
        }
    }
    if (CParam::CLIP.get() == 0)
        return 1;
    const int pageNo = CUtils::ToInt(page);
    for (const CClips& clip : m_clips) {
        // m_clips holds the crops of the whole subject, so those of other pages are passed over.
        if (clip.pageno != pageNo)
            continue;
        std::string path;
        int rc = 0;
        try {
            path = CUtils::MakeCardImageFilePath(root, clip.FileType(type), clip.testh, clip.kmh,
                                                 storageNumber, clip.dth, clip.kno);
            // The offset is taken from both corners, which moves the region without resizing it: x
            // from 100 to 300 with dx 5 becomes 95 to 295.
            rc = m_image.SaveImageRegion(clip.x1 - dx, clip.y1 - dy, clip.x2 - dx, clip.y2 - dy, path,
                                         storageNumber, quality, clip.xlen);
        } catch (const PathError& e) {
            if (path.empty())
                path = e.what();
        }
        // The first failed crop ends the work; images written before it stay on disk.
        if (rc <= 0) {
            message = "保存裁切块出错，\n路径:" + path;
            return rc;
        }
    }
    return 1;
}
std::string ExamScreenBase::GetRecognitionString(const std::string& examineeNo) const {
    // A lookup with find adds no empty entry for an unknown examinee, as operator[] would.
    auto it = m_recognition.find(examineeNo);
    return it == m_recognition.end() ? std::string() : it->second;
}

// Fills in the storage number that the later steps file the page under, and checks it before the
// selection changes. The old selection is cleared so that this row alone is selected.
int ExamScreenBase::TakeIdentifiedRow(OMR& record, int row) {
    record.ksh2 = m_examineeList.GetItemText(row, kColStorageNo);
    SheetRefusal::CheckNumber(record.ksh2);
    for (int selected : m_examineeList.GetSelectedRows())
        m_examineeList.SelectRow(selected, false);
    m_examineeList.SelectRow(row);
    m_examineeList.EnsureVisible(row);
    return row;
}
