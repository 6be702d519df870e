/*
 * Checks the plain record types in memory, with no files or settings involved: the values a fresh
 * record starts with, that copies are independent, and how CUser answers questions about rights. A
 * user's rights are one text in which the position of a character stands for the number of a
 * right; HasRight reads it and the named accessors must agree with it. ApplySsoRights rewrites
 * that same text in place and fills param, so it has to run before rights are asked for when the
 * text is in the combined form.
 */
#include "common/CUser.h"
#include "common/KS.h"
#include "common/Km.h"
#include "common/OMR_ZY.h"
#include "common/QueryParam.h"
#include "common/SS.h"
#include "common/XS_ZYK.h"
#include "common/ZY_ST.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Code that fills only part of a record relies on these values; a changed default shows up here
// first.
TEST(Records, Defaults) {
    OMR omr;
    EXPECT_EQ(omr.qkflag, "0");
    EXPECT_EQ(omr.ab, "A");
    EXPECT_TRUE(omr.page.empty() && omr.ksh.empty() && omr.msg.empty() && omr.omrstr.empty());
    EXPECT_EQ(omr.status, 0);

    OMR_ZY zy;
    EXPECT_EQ(zy.face, "1");
    // A page that has not been put on a card numbers its questions from 1.
    EXPECT_EQ(zy.startNo, 1);
    // Items know their own position from construction on, before a value is set.
    for (int i = 0; i < OMR_ZY::kItemCount; ++i)
        EXPECT_EQ(zy.items[i].index, i);

    KS ks;
    EXPECT_EQ(ks.zwh, 0);
    EXPECT_EQ(ks.bh, 0);
    Km km;
    EXPECT_EQ(km.testh, 0);
    EXPECT_EQ(km.dtkface, 0);
    EXPECT_EQ(km.barcodeFlag, 0);
    CUser user;
    EXPECT_EQ(user.lb, 0);
    EXPECT_EQ(user.center.flag, 0);
}

TEST(Records, NoteMarksAbnormalSheets) {
    // Two notes count as normal: the empty one and the fixed text that says the sheet is not
    // abnormal. The other note, about a folded corner, marks the sheet.
    const std::pair<const char*, bool> cases[] = {{"", false}, {"不是异常卷", false}, {"折角", true}};
    for (auto [note, abnormal] : cases) {
        OMR omr;
        omr.note = note;
        EXPECT_EQ(omr.IsAbnormal(), abnormal) << note;
    }
}

TEST(Records, CopiesAreDeepAndDestructionIsVirtual) {
    XS_ZYK card;
    OMR_ZY page;
    page.zypno = "2";
    page.items[10].value = "7";
    page.ksh = "001";
    card.pages.push_back(page);
    XS_ZYK copy = card;
    // The original is changed after the copy was made, so storage shared between the two would
    // show up in copy.
    card.pages[0].items[10].value = "changed";
    EXPECT_EQ(copy.pages[0].items[10].value, "7");
    EXPECT_EQ(copy.pages[0].ksh, "001");

    // Destroying an OMR_ZY through a pointer to OMR is defined only if the destructor of OMR is
    // virtual.
    std::unique_ptr<OMR> base = std::make_unique<OMR_ZY>(page); // freed through the base
    EXPECT_EQ(base->ksh, "001");

    QueryParam q("select a from t where b = ?", {"1"}, {"a"});
    QueryParam q2 = q;
    EXPECT_EQ(q2.sql, q.sql);
    EXPECT_EQ(q2.values, q.values);
    EXPECT_EQ(q2.names, q.names);
}

TEST(CUser, Rights) {
    // Pairs each accessor with the number of the right it must depend on. Several share right 2,
    // so granting that one opens uploading and loading alike.
    struct Accessor {
        bool (CUser::*fn)() const;
        int right;
    } accessors[] = {
        {&CUser::CanUploadConfig, 1},    {&CUser::CanUploadDeskewImage, 2},
        {&CUser::CanUploadTemplate, 2},  {&CUser::CanUploadCutFile, 2},
        {&CUser::CanLoadTemplate, 2},    {&CUser::CanLoadCutFile, 2},
        {&CUser::CanUploadCardImage, 3}, {&CUser::CanBatchScanRooms, 4},
        {&CUser::CanScanAnswerKey, 5},   {&CUser::CanBatchRecognize, 6},
        {&CUser::CanUnlockRoom, 7},      {&CUser::CanRunRoomFunctions, 8},
        {&CUser::CanModifyResults, 9},   {&CUser::CanCheck, 10},
    };
    // Character n of the text, counted from 1, grants right n when it is '1': "0100000111" has
    // ones at 2, 8, 9 and 10. Positions past the end of a short text grant nothing.
    struct Case {
        const char* rights;
        std::vector<int> granted;
    } cases[] = {
        {"", {}},  // an empty text grants nothing
        {" ", {}}, // nor does a blank one
        {"   ", {}},
        {"0100000111", {2, 8, 9, 10}},
        {"1", {1}},
        {"01", {2}}, // too short for right 3
        {"1111111111", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        CUser user;
        user.rights = c.rights;
        // 0 and 11 lie just outside the ten rights; both must be answered with false and not read
        // outside the text.
        for (int n = 0; n <= 11; ++n) {
            bool expected = std::find(c.granted.begin(), c.granted.end(), n) != c.granted.end();
            EXPECT_EQ(user.HasRight(n), expected) << "'" << c.rights << "' right " << n;
        }
        for (const Accessor& a : accessors) {
            bool expected = std::find(c.granted.begin(), c.granted.end(), a.right) != c.granted.end();
            // The parentheses around user.*a.fn are needed because a call binds more tightly than
            // the member pointer operator.
            EXPECT_EQ((user.*a.fn)(), expected) << "'" << c.rights << "' accessor of right " << a.right;
        }
    }
}

TEST(CUser, RescanRole) {
    // The range includes both ends, so 2, 3 and 4 qualify, and 1 and 5 are the nearest values that
    // do not.
    for (int lb = 0; lb <= 10; ++lb) {
        CUser user;
        user.lb = lb;
        EXPECT_EQ(user.IsRescanRole(), lb >= 2 && lb <= 4) << lb;
    }
}

TEST(CUser, SingleSignOnRightsText) {
    // A text without a colon, or with nothing before it, stays as it is. Otherwise the left part
    // goes to rights and qx, and the right part to mk, unless it is a braced list. In the list qx
    // replaces the left part, so "01" becomes "1111", and the entries "bad" and "=x", lacking a
    // value or a key, are skipped.
    struct Case {
        const char* text;
        const char* rights;
        const char* qx;
        const char* mk;
        const char* sxh;
        const char* kchs;
    } cases[] = {
        {"0100000111", "0100000111", "", "", "", ""},
        {":scan", ":scan", "", "", "", ""},
        {"0100000111:scan", "0100000111", "0100000111", "scan", "", ""},
        {"01:{qx=1111;mk=zy;sxh=44;kchs=1,2;bad;=x}", "1111", "1111", "zy", "44", "1,2"},
        {"01:", "01", "01", "", "", ""},
    };
    for (const Case& c : cases) {
        CUser user;
        user.rights = c.text;
        // Works on the rights text already in the user, so the assignment has to come first.
        user.ApplySsoRights();
        EXPECT_EQ(user.rights, c.rights) << c.text;
        EXPECT_EQ(user.param.qx, c.qx) << c.text;
        EXPECT_EQ(user.param.mk, c.mk) << c.text;
        EXPECT_EQ(user.param.sxh, c.sxh) << c.text;
        EXPECT_EQ(user.param.kchs, c.kchs) << c.text;
    }
}

} // namespace
