// Hand entry of a sheet's objective answers: one labelled edit box per single-choice group (up to 24)
// and per multiple-choice group (up to 12), turned into an answer definition on OK. Single-choice
// answers are one letter per question; multiple-choice answers are typed as letters, questions
// separated by "," (AB,CD), and stored as option numbers (6 per question: A of question i is 6i+1).
#pragma once

#include "platform/ui/UiDialog.h"

#include <array>
#include <string>
#include <vector>

class CKgdaDlg : public ui::UiDialog {
public:
    static constexpr int IDD = 155;
    static constexpr int kSingleSlots = 24;
    static constexpr int kMultiSlots = 12;
    // Label and edit ids of the slots, in slot order (the on-screen order).
    static const std::array<std::array<int, 2>, kSingleSlots> kSingleIds;
    static const std::array<std::array<int, 2>, kMultiSlots> kMultiIds;
    enum { IDC_HINT = 1092 };

    explicit CKgdaDlg(QWidget* parent = nullptr);

    std::string GetAnswers() const { return m_definitionOut; }

    // last - first + 1 of a group such as "S#1-5:ABCDA"; 1 without "-".
    static int CountQuestions(const std::string& group);
    // 1 when the group's answers fit its question count; otherwise shows the message and gives 0.
    static int CheckAnswerCounts(const std::string& group);
    // The message CheckAnswerCounts shows; empty when the count fits.
    static std::string AnswerCountMessage(const std::string& group);
    // Letters per question ("AB,C") to option numbers ("1,2,9").
    static std::string EncodeMultiAnswers(const std::string& letters);
    // Option numbers to letters for n questions; a question without letters is one blank.
    static std::string DecodeMultiAnswers(const std::string& codes, int n);
    // The keys in the order they get slots: by first question number, each number once; a key that
    // cannot be placed becomes an empty text.
    static std::vector<std::string> OrderGroupKeys(const std::vector<std::string>& keys);
    // Items of a "," list up to and including the first empty one.
    static std::vector<std::string> ReadItems(const std::string& text);

    std::vector<std::string> m_keys; // input: group keys of the sheet
    std::string m_definitionIn;      // input: current answer definition
    int m_result = 0;                // 1 after OK, 2 after Cancel
    std::string m_definitionOut;
    std::array<std::string, kSingleSlots> m_singleLabel, m_singleText;
    std::array<std::string, kMultiSlots> m_multiLabel, m_multiText;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::UiDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillFromDefinition(const std::string& definition);
};
