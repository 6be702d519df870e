// The text form of a recognised page that the screens store with a sheet: the
// page's shift, every group with its borders and answer characters, the marks
// found and the template's marks and check points. The review screens rebuild a
// page from it to draw it again; the answers themselves are stored apart.
//
// Page text: key=value items joined by "~~"; a group text: key=value items joined
// by "~". Nothing is escaped.
#pragma once

#include <memory>
#include <string>

class TMbTemplate;
class TOmrGroup;
class TPaperPage;

// Codes for a text that names what no page can hold: a page index outside 0..14
// or a negative count (returned as the code of the item that carries it), and
// these for the fields inside an item.
constexpr int kResultBadMarkSlot = -390;  // "m" slot outside 0..34
constexpr int kResultBadLocSlot = -490;   // "mli" slot outside 0..34
constexpr int kResultBadCheckSlot = -590; // "chk" slot outside 0..15

// The page text. The page's template and template page give the "mli" and "chk"
// items; without them those counts are 0.
std::string toResultString(const TPaperPage* page);
void toResultString(const TPaperPage* page, std::string& text);

// Fills an empty page from a page text. The template it builds for the page goes
// to builtTemplate (page->templ points at it) and lives as long as the caller
// keeps it. Returns the position where the last item ended (0 or more), or the
// negative code of the first item that is missing, misplaced or out of range;
// what was read before stays in the page.
int fromResultString(TPaperPage* page, const std::string& text, std::unique_ptr<TMbTemplate>& builtTemplate);

// Reads the next item of a text whose items are joined by sep. end and start are
// both -(sep length) before the first call; after the last item key and value
// come back empty.
void nextResultItem(const std::string& text, const std::string& sep, int& end, int& start, std::string& key,
                    std::string& value);

// The group text: header, row borders, column borders, answer characters.
std::string groupToText(const TOmrGroup& group);
// Refills a group from its text; the end position, or a negative code.
int groupFromText(TOmrGroup& group, const std::string& text);
