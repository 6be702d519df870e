// The examinee list's own commands on the site screen: emptying it or dropping rows, listing the
// absent, unscanned or scanned examinees of every room of the site, and downloading an examinee's
// page images from the server. The commands the room screen also has are the screen base's.
#include "scan_site/CScanKcView.h"

#include "common/CParam.h"
#include "data/WSClient.h"
#include "platform/ui/UiIds.h"
#include "review/ReviewServer.h"
#include "scan_room/RowColours.h"

#include <fmt/format.h>

void CScanKcView::OnDeleteAllExaminees() {
    if (Ask("确实要删除表格所有考生吗?") == ui::IDYES)
        m_examineeList.DeleteAllItems();
}

void CScanKcView::OnDeleteUnscannedExaminees() {
    if (Ask("确实要删除未扫描的考生吗?") != ui::IDYES)
        return;
    // A row with any page missing goes, partly scanned ones included.
    for (int row = m_examineeList.GetItemCount() - 1; row >= 0; --row)
        if (m_examineeList.GetItemText(row, kColProgress).find('0') != std::string::npos)
            m_examineeList.DeleteItem(row);
}

void CScanKcView::OnDeleteSelectedExaminee() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask(fmt::format("确实要从表格移除考生:{} 吗?", m_examineeList.GetItemText(row, kColExamineeNo))) ==
        ui::IDYES)
        m_examineeList.DeleteItem(row);
}

void CScanKcView::ListSiteExaminees(const std::string& mode) {
    m_twoSided = CParam::SCANTYPE.get();
    if (m_examineeList.GetItemCount() > 0 && Ask("当前数据还没保存,确实要请掉当前的数据吗？?") != ui::IDYES)
        return;
    UpdateData(true);
    const int site = SelectedSite();
    if (site == CReviewOwner::kNoSite) {
        Message("请选择考场");
        return;
    }
    m_examineeList.DeleteAllItems();
    for (int r = 0; r < m_statisticsList.GetItemCount(); ++r)
        m_statisticsList.SetItemText(r, 3, "0");
    m_scanLogs.clear();
    m_recognition.clear();

    const WSClient::ExamineeFilter filter = mode == "qk"          ? WSClient::ExamineeFilter::Absent
                                            : mode == "notscaned" ? WSClient::ExamineeFilter::NotScanned
                                                                  : WSClient::ExamineeFilter::Scanned;
    std::string error;
    std::vector<KS> examinees;
    // Room "0": every room of the site. The listing always asks the server.
    if (WSClient::GetExamineeList(error, m_user.km.testh, m_user.km.kmh, site, "0", filter, "", examinees) !=
        1) {
        Message(error);
        return;
    }
    // Column 10 shows each examinee's own room; the stored strings are not fetched.
    LoadListedRows(examinees, true);
}

void CScanKcView::OnDownloadExamineeImages() {
    const int row = SelectedExamineeRow();
    if (row < 0)
        return;
    if (Ask("确实要从服务器下载考生:" + m_examineeList.GetItemText(row, kColExamineeNo) +
            "的图片到本地吗?") != ui::IDYES)
        return;
    // Page k of the list is written as page k of the storage number, whatever the server names it.
    const DownloadedPictures got = DownloadStoredPictures(
        m_user, m_examineeList.GetItemText(row, kColStorageNo), PictureDownload{"保存图片失败:", true});
    if (!got.complete)
        return;
    Message("下载成功");
    ShowExamineePage(row);
}
