/*
 * Offers each character to TypeChar first and inserts it unchanged only when TypeChar declines it.
 */
#include "app/CMyEdit.h"

void CMyEdit::OnChar(unsigned ch) {
    if (TypeChar(ch))
        return;
    insert(QString(QChar(static_cast<char16_t>(ch))));
}
