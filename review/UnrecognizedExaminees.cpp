/*
 * Lists the examinees that still have pages to complete, from the grid alone or from a server list
 * matched against the grid. Both lists share one row type, and the progress text of a picked row
 * gives the page to suggest.
 */
#include "review/UnrecognizedExaminees.h"

#include "review/CReviewOwner.h"

std::vector<ExamineeRow> GridUnrecognizedRows(const CReviewOwner& owner) {
    using C = CReviewOwner;
    std::vector<ExamineeRow> rows;
    for (int r = 0; r < owner.GetGridRowCount(); ++r) {
        if (owner.GetGridText(r, C::kState) == C::kComplete)
            continue;
        rows.push_back({owner.GetGridText(r, C::kSeat), owner.GetGridText(r, C::kExamineeNo),
                        owner.GetGridText(r, C::kName), owner.GetGridText(r, C::kProgress)});
    }
    return rows;
}

std::vector<ExamineeRow> ServerUnrecognizedRows(const CReviewOwner& owner, const std::vector<KS>& examinees) {
    using C = CReviewOwner;
    std::vector<ExamineeRow> rows;
    for (const KS& ks : examinees) {
        // An examinee absent from the grid keeps "0", which FirstUnrecognizedPage turns into page
        // "1".
        std::string progress = "0";
        bool complete = false;
        for (int r = 0; r < owner.GetGridRowCount(); ++r) {
            if (owner.GetGridText(r, C::kExamineeNo) != ks.ksh)
                continue;
            complete = owner.GetGridText(r, C::kState) == C::kComplete;
            progress = owner.GetGridText(r, C::kProgress);
            // The first grid row with this number decides; later rows with the same number are not
            // looked at.
            break;
        }
        if (!complete)
            rows.push_back({std::to_string(ks.zwh), ks.ksh, ks.xm, progress});
    }
    return rows;
}

std::string FirstUnrecognizedPage(const std::string& progress) {
    // Each character stands for one page: "1101" has its first '0' at index 2, giving "3".
    std::size_t at = progress.find('0');
    return at == std::string::npos ? std::string() : std::to_string(at + 1);
}
