/*
 * Moves a positioning point's search reach between the dialog's length and width fields and the
 * point, on top of the name, type and rate that the base dialog handles.
 */
#include "template_editor/CMbDwdDlg.h"

#include "platform/ui/UiDataExchange.h"
#include "recognition/TMbLocateImg.h"
#include "template_editor/TemplateEditRules.h"

CMbDwdDlg::CMbDwdDlg(CMbView& view) : CMbPointDlg(IDD, 1382, 0, view) {}

void CMbDwdDlg::DoDataExchange(ui::UiDataExchange& dx) {
    CMbPointDlg::DoDataExchange(dx);
    dx.Int(1020, m_length);
    dx.Int(1021, m_width);
}

void CMbDwdDlg::ShowPoint(const TMbLocateImg& point) {
    m_typeIndex = TemplateEditRules::ShapeIndexOfMark(point.type);
    m_name = point.name;
    m_length = point.reachX;
    m_width = point.reachY;
    m_rate = point.minRate;
}

void CMbDwdDlg::ShowEmptySlot(int slot) {
    m_typeIndex = 0;
    m_name = TMbLocateImg::markNameOf(slot, 0);
    // The length, width and rate left from the row shown before go in as input, and the result
    // replaces them.
    const auto search = TemplateEditRules::EmptyPositioningSlot(slot, {m_length, m_width, m_rate});
    m_length = search.length;
    m_width = search.width;
    m_rate = search.rate;
}

void CMbDwdDlg::SetSearch(TMbLocateImg& point) const {
    point.reachX = m_length;
    point.reachY = m_width;
}
