/*
 * Converts between an answer definition and a form of edit boxes. A definition is a list of groups
 * joined by "|", such as "S#1-5:ABCDA|M#6-7:1,2,9". On opening, the keys in m_keys are ordered and
 * given slots, and m_definitionIn fills the boxes whose labels match; both must be set before
 * that. On OK each labelled slot is checked and written back as a group. The label carries the
 * state of a slot: empty means unused, and the text after its first word is the question range.
 */
#include "review/CKgdaDlg.h"

#include "common/CUtils.h"
#include "platform/ui/UiCommonDialogs.h"
#include "platform/ui/UiDataExchange.h"
#include "review/ReviewPrompts.h"

#include <fmt/format.h>

namespace {

// These words are put in front of the range to make a label and cut off again by their byte length
// in OnOK, so both steps must use the same constant.
constexpr const char* kSingleName = "单选";
constexpr const char* kMultiName = "多选";
// An upper bound that question numbers stay below. It ends the search in OrderGroupKeys and caps
// the list in DecodeMultiAnswers.
constexpr int kNoNumber = 10000;

// Answers are counted in characters, so a stray CJK character counts once.
int CountChars(const std::string& text) {
    int n = 0;
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx; leaving them out
    // counts characters. "A单" has 4 bytes and gives 2.
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The text between the type code and ":", and the answers after ":".
std::string RangeOf(const std::string& group) {
    // "S#1-5:ABCDA" gives "1-5", and a group without a colon gives all that follows the type code.
    // A colon within the first two bytes gives an empty range; without that test, colon - 2 would
    // wrap around.
    std::size_t colon = group.find(':');
    if (group.size() < 2 || colon < 2)
        return {};
    return group.substr(2, colon == std::string::npos ? std::string::npos : colon - 2);
}

// The label without its two leading characters (单选 or 多选).
std::string LabelRange(const std::string& label, const char* name) {
    // The minimum keeps substr from throwing on a label shorter than the name.
    return label.substr(std::min(label.size(), std::string(name).size()));
}

} // namespace

// The pairs are {label, edit}. The ids have no regular step, so the tables here are the only link
// from a slot to its controls, and a missing row would leave a pair of zeros.
const std::array<std::array<int, 2>, CKgdaDlg::kSingleSlots> CKgdaDlg::kSingleIds = {{
    {1187, 1161}, {1188, 1166}, {1189, 1167}, {1190, 1168}, {1191, 1183}, {1192, 1170},
    {1254, 1248}, {1255, 1249}, {1256, 1250}, {1257, 1251}, {1258, 1252}, {1259, 1253},
    {1269, 1265}, {1270, 1266}, {1271, 1267}, {1272, 1268}, {1283, 1276}, {1277, 1278},
    {1279, 1280}, {1281, 1282}, {1291, 1284}, {1285, 1286}, {1287, 1288}, {1289, 1290},
}};
const std::array<std::array<int, 2>, CKgdaDlg::kMultiSlots> CKgdaDlg::kMultiIds = {{
    {1193, 1194},
    {1195, 1184},
    {1196, 1185},
    {1201, 1202},
    {1263, 1260},
    {1262, 1261},
    {1273, 1264},
    {1275, 1274},
    {1294, 1292},
    {1295, 1293},
    {1297, 1296},
    {1299, 1298},
}};

CKgdaDlg::CKgdaDlg(QWidget* parent) : ui::UiDialog(IDD, parent) {}

std::vector<std::string> CKgdaDlg::ReadItems(const std::string& text) {
    std::vector<std::string> items = CUtils::SplitItems(text, ',');
    std::size_t used = 0;
    // Adds up the items with one separator each to see whether the split reached the end. "AB,CD"
    // split in two gives 3 + 3 = 6, which is the length plus 1. "AB,,C" with only "AB" returned
    // gives 3 against 6, so the empty item is appended.
    for (const std::string& item : items)
        used += item.size() + 1;
    // The list ends at its first empty item, which still counts.
    if (text.empty() || used < text.size() + 1)
        items.emplace_back();
    return items;
}

int CKgdaDlg::CountQuestions(const std::string& group) {
    std::size_t hash = group.find('#');
    // Without "#" the number is taken to start at the second byte. ToInt receives the whole
    // remainder, such as "1-5:ABCDA", so the count relies on it stopping at the first character
    // that is not a digit.
    std::size_t from = hash == std::string::npos ? 1 : hash + 1;
    int first = from < group.size() ? CUtils::ToInt(std::string_view(group).substr(from)) : 0;
    std::size_t dash = group.find('-');
    if (dash == std::string::npos)
        return 1;
    int last = CUtils::ToInt(std::string_view(group).substr(dash + 1));
    // Not clamped: "5-1" gives -3, which matches no answer count and makes DecodeMultiAnswers
    // return an empty text.
    return last - first + 1;
}

std::string CKgdaDlg::AnswerCountMessage(const std::string& group) {
    std::size_t colon = group.find(':');
    std::string answers = colon == std::string::npos ? std::string() : group.substr(colon + 1);
    int questions = CountQuestions(group);
    // Single-choice answers are counted by character and those of any other group by list item:
    // "S#1-3:AB" has 2 answers for 3 questions and gets a message.
    if (group.find("S#") != std::string::npos) {
        int count = CountChars(answers);
        if (count == questions)
            return {};
        return fmt::format("单选{}的题目数与答案数不一致,\n题目数为:{},\n答案数为:{}", RangeOf(group),
                           questions, count);
    }
    // Without a colon there are no answers at all. With a colon and nothing after it, ReadItems
    // still returns an empty item, and that counts.
    int count = colon == std::string::npos ? 0 : static_cast<int>(ReadItems(answers).size());
    if (count == questions)
        return {};
    return fmt::format("多选{}的题目数与答案数不一致,\n题目数为:{},\n答案数为:{}", RangeOf(group), questions,
                       count);
}

int CKgdaDlg::CheckAnswerCounts(const std::string& group) {
    std::string message = AnswerCountMessage(group);
    if (message.empty())
        return 1;
    ShowMessage(message);
    return 0;
}

std::string CKgdaDlg::EncodeMultiAnswers(const std::string& letters) {
    std::vector<std::string> codes;
    int base = 0;
    for (const std::string& item : ReadItems(letters)) {
        // Characters other than A to F, including lower-case letters and blanks, add no number.
        for (char c : item)
            if (c >= 'A' && c <= 'F')
                codes.push_back(std::to_string(base + (c - 'A') + 1));
        // Moves on for a blank question too, so later questions keep their numbers: "AB, ,A"
        // becomes "1,2,13".
        base += 6;
    }
    std::string out;
    for (std::size_t i = 0; i < codes.size(); ++i)
        out += (i ? "," : "") + codes[i];
    return out;
}

std::string CKgdaDlg::DecodeMultiAnswers(const std::string& codes, int n) {
    if (n < 1)
        return {};
    // Question numbers stay below 10000 on a sheet; a larger count comes from a broken text.
    std::vector<std::string> answers(static_cast<std::size_t>(std::min(n, kNoNumber)));
    // Undoes EncodeMultiAnswers: code 9 gives q = 8 / 6 = 1 and option 8 - 6 = 2, which is C of
    // the second question. Letters are appended in the order of the codes, so "2,1" reads as "BA".
    for (const std::string& item : ReadItems(codes)) {
        if (item.empty() || item == " " || item == "Z")
            continue;
        int c = CUtils::ToInt(item);
        long long q = (static_cast<long long>(c) - 1) / 6;
        long long option = (static_cast<long long>(c) - 1) - 6 * q;
        // Numbers past the last question are dropped: with n = 2, code 13 gives q = 2 and is
        // ignored.
        if (q < 0 || q >= static_cast<long long>(answers.size()))
            continue;
        // Division truncates toward zero, so code 0 gives q = 0 and option -1, and adds a "Z" to
        // the first question.
        if (option >= 0 && option <= 5)
            answers[q] += static_cast<char>('A' + option);
        else if (option < 0)
            answers[0] += "Z";
    }
    std::string out;
    // A question without letters is written as a blank and not as nothing, because ReadItems would
    // end the list at an empty item. "1,2,13" for 3 questions gives "AB, ,A".
    for (std::size_t i = 0; i < answers.size(); ++i)
        out += (i ? "," : "") + (answers[i].empty() ? std::string(" ") : answers[i]);
    return out;
}

// Each pass takes the key with the smallest first number above the last one taken, so the result
// has as many entries as keys. For S#6-10, S#1-5 and M#6-8 it is S#1-5, S#6-10 and an empty text,
// since 6 is already used. Among equal numbers the earlier key wins.
std::vector<std::string> CKgdaDlg::OrderGroupKeys(const std::vector<std::string>& keys) {
    auto firstNumber = [](const std::string& key) {
        return key.size() > 2 ? CUtils::ToInt(std::string_view(key).substr(2)) : 0;
    };
    std::vector<std::string> ordered;
    int bound = 0;
    for (std::size_t pass = 0; pass < keys.size(); ++pass) {
        int best = kNoNumber;
        const std::string* taken = nullptr;
        for (const std::string& key : keys) {
            int n = firstNumber(key);
            if (n > bound && n < kNoNumber && n < best) {
                best = n;
                taken = &key;
            }
        }
        // Nothing is left above the bound. Raising it to the limit makes the remaining passes add
        // empty texts as well.
        if (taken == nullptr) {
            ordered.emplace_back();
            bound = kNoNumber;
        } else {
            ordered.push_back(*taken);
            bound = best;
        }
    }
    return ordered;
}

bool CKgdaDlg::OnInitDialog() {
    ui::UiDialog::OnInitDialog(); // every label and box starts empty
    std::size_t single = 0, multi = 0;
    // Single and multiple groups have separate slot counters but share one ordering. Empty keys
    // match neither type and take no slot, and groups beyond the last slot are left out.
    for (const std::string& key : OrderGroupKeys(m_keys)) {
        if (key.find("S#") != std::string::npos) {
            if (single < kSingleSlots)
                m_singleLabel[single++] = kSingleName + key.substr(2);
        } else if (key.find("M#") != std::string::npos) {
            if (multi < kMultiSlots)
                m_multiLabel[multi++] = kMultiName + key.substr(2);
        }
    }
    // Only the edit box is hidden; the label of an unused slot has no text to show.
    for (int i = 0; i < kSingleSlots; ++i)
        if (m_singleLabel[i].empty())
            GetDlgItem(kSingleIds[i][1]).ShowWindow(false);
    for (int i = 0; i < kMultiSlots; ++i)
        if (m_multiLabel[i].empty())
            GetDlgItem(kMultiIds[i][1]).ShowWindow(false);
    // Comes after the labels, which it searches to find the box of each group, and before
    // UpdateData(false), which puts the texts on screen.
    FillFromDefinition(m_definitionIn);
    GetDlgItem(IDC_HINT).SetTextColor(ui::UiRgb(255, 0, 0));
    UpdateData(false);
    return true;
}

void CKgdaDlg::FillFromDefinition(const std::string& definition) {
    std::string rest = definition;
    while (!rest.empty() && rest != "|") {
        std::size_t bar = rest.find('|');
        // A bar at the very start also ends the splitting: the remainder is taken as one last
        // group, so the loop finishes.
        bool last = bar == std::string::npos || bar == 0;
        std::string group = last ? rest : rest.substr(0, bar);
        rest = last ? std::string() : rest.substr(bar + 1);

        std::size_t colon = group.find(':');
        std::string range = RangeOf(group);
        std::string answers = colon == std::string::npos ? std::string() : group.substr(colon + 1);
        // An unused slot has an empty label and cannot match. An empty range would be found at
        // position 0 of any label, so it is ruled out, and a real match lies after the leading
        // word.
        auto holds = [&range](const std::string& label) {
            std::size_t at = label.find(range);
            return !range.empty() && at != std::string::npos && at > 0;
        };
        bool placed = false;
        for (int i = 0; i < kSingleSlots && !placed; ++i) {
            if (holds(m_singleLabel[i])) {
                m_singleText[i] = answers;
                placed = true;
            }
        }
        for (int i = 0; i < kMultiSlots && !placed; ++i) {
            if (holds(m_multiLabel[i])) {
                // The question count comes from the group's own range, so unanswered questions at
                // the end show up as blanks too.
                m_multiText[i] = DecodeMultiAnswers(answers, CountQuestions(group));
                placed = true;
            }
        }
    }
}

void CKgdaDlg::DoDataExchange(ui::UiDataExchange& dx) {
    for (int i = 0; i < kSingleSlots; ++i) {
        dx.Text(kSingleIds[i][0], m_singleLabel[i]);
        dx.Text(kSingleIds[i][1], m_singleText[i]);
    }
    for (int i = 0; i < kMultiSlots; ++i) {
        dx.Text(kMultiIds[i][0], m_multiLabel[i]);
        dx.Text(kMultiIds[i][1], m_multiText[i]);
    }
}

// The definition and the result code are stored only after all groups have passed. The first group
// that fails leaves the dialog open with the focus in its box.
void CKgdaDlg::OnOK() {
    if (!UpdateData(true))
        return;
    std::string result;
    for (int i = 0; i < kSingleSlots; ++i) {
        if (m_singleLabel[i].empty())
            continue;
        std::string group = "S#" + LabelRange(m_singleLabel[i], kSingleName) + ":" + m_singleText[i];
        if (!CheckAnswerCounts(group)) {
            FocusEdit(*this, kSingleIds[i][1]);
            return;
        }
        result += (i == 0 ? "" : "|") + group;
    }
    for (int i = 0; i < kMultiSlots; ++i) {
        if (m_multiLabel[i].empty())
            continue;
        std::string range = LabelRange(m_multiLabel[i], kMultiName);
        // The check is made on the typed letters, where items are questions. After encoding, items
        // are options: "AB,C" is 2 questions but becomes the 3 numbers "1,2,9".
        if (!CheckAnswerCounts("M#" + range + ":" + m_multiText[i])) {
            FocusEdit(*this, kMultiIds[i][1]);
            return;
        }
        result += "|M#" + range + ":" + EncodeMultiAnswers(m_multiText[i]);
    }
    // Multiple-choice groups bring their own bar, so without a single-choice group before them the
    // text starts with one.
    if (!result.empty() && result[0] == '|')
        result.erase(0, 1);
    m_definitionOut = result;
    m_result = 1;
    EndDialog(ui::IDOK);
}

// m_definitionOut is left as it was, so the caller should look at m_result before using the
// answers.
void CKgdaDlg::OnCancel() {
    m_result = 2;
    EndDialog(ui::IDCANCEL);
}
