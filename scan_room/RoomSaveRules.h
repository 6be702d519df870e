// Decisions of the exam-room screen's saves, stash and room loading that need no widget: which
// rows go to the server and with what fields, which servlet a save takes, when a room counts as
// complete, and the refusals of a roll-call card.
#pragma once

#include "common/KS.h"

#include <string>
#include <vector>

namespace RoomSaveRules {

// The thirteen texts of one examinee row, in column order.
using RowTexts = std::vector<std::string>;

// The subject key of the subject combo text: the part before its first "."; empty without ".".
std::string SubjectKeyOf(const std::string& subjectText);

// An answer code string that holds no answer: empty or one blank.
bool NoAnswerCodes(const std::string& codes);

// The message of a save that the server or the database refused: its code and returned text.
std::string RefusedText(int code, const std::string& text);

// A row that a save sends: seat, number (column 12, or column 1 with shownNumber), AB card, absent
// mark, message, room, codes and progress. With absentRule an absent row's single-blank codes are
// sent empty.
KS SaveRow(const RowTexts& row, bool absentRule, bool shownNumber = false);
// Scan kind 9 sends only rows that were scanned: progress beginning with "1", or codes that are
// neither empty nor one or two blanks.
bool SentUnderKind9(const RowTexts& row);
int PresentCount(const std::vector<KS>& rows);
// A row as a stash keeps it: every column as shown, number as shown in ksh. withStorage (the walk's
// stash) also carries the storage number in ksh2 and its recognition string in omrstr.
KS StashRow(const RowTexts& row, bool withStorage = false, const std::string& recognition = {});

// Whether a room save takes "/rescansave" instead of "/scansave". F4 takes it for scan kinds 5 and
// 9 and in big-room or demonstration mode; the save without dialogs for scan kind 9 only.
bool F4SavesAsRescan(int lb, bool bigRoomOrDemo);
bool SaveResultsAsRescan(int lb);

// Every present examinee scanned to the end (and answered, when the paper has objective groups),
// and at least one present.
bool IsRoomComplete(const std::vector<RowTexts>& rows, bool hasObjectiveGroups);

// The refusal of a roll-call card's room: scanned rooms only for the rescan kinds 2 and 4,
// unscanned ones not for them; empty when the room may be taken.
std::string RoomStateRefusal(int isscaned, int lb);
// The refusal of a card's subject number against the operator's subject text; empty when it fits.
std::string CardSubjectRefusal(const std::string& subjectText, const std::string& cardSubject);

} // namespace RoomSaveRules
