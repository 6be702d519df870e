// The two-column result list of the review dialogs ("识别区域", "识别结果") over a CEditListCtrl:
// its columns, its rows, and joining them back with the operator told where a row does not fit.
#pragma once

#include "review/PageRows.h"

#include <string>
#include <vector>

class CEditListCtrl;

void InitResultList(CEditListCtrl& list);
void SetResultRows(CEditListCtrl& list, const std::vector<PageRow>& rows);
std::vector<PageRow> GetResultRows(const CEditListCtrl& list);
// Joins the rows into text. A row that does not fit is reported with a message box, and the list gets
// the focus with the editor open on that row's answers; false then, and text is left alone.
bool JoinResultRows(CEditListCtrl& list, std::string& text);
