/*
 * Fits the common point dialog to check points, whose search reach is written as constants on
 * saving.
 */
#include "template_editor/CMbJcdDlg.h"

#include "recognition/TMbLocateImg.h"
#include "template_editor/TemplateEditRules.h"

CMbJcdDlg::CMbJcdDlg(CMbView& view) : CMbPointDlg(IDD, 1391, TMbLocateImg::kCheckPointKind, view) {}

bool CMbJcdDlg::OnInitDialog() {
    // Set before the base call, which selects a row and can pass this rate on to
    // EmptyCheckSlotRate through ShowEmptySlot.
    m_rate = 45;
    return CMbPointDlg::OnInitDialog();
}

void CMbJcdDlg::ShowPoint(const TMbLocateImg& point) {
    m_name = point.name;
    m_rate = point.minRate;
    m_typeIndex = TemplateEditRules::ShapeIndexOfMark(point.type);
}

void CMbJcdDlg::ShowEmptySlot(int slot) {
    m_name = TMbLocateImg::markNameOf(slot, TMbLocateImg::kCheckPointKind);
    m_typeIndex = 0;
    m_rate = TemplateEditRules::EmptyCheckSlotRate(slot, m_rate);
}

void CMbJcdDlg::SetSearch(TMbLocateImg& point) const {
    point.reachX = 10;
    point.reachY = 50;
}
