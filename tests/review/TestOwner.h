// A scanning screen for the review dialogs: its checks answer from tables (a value missing from a
// table passes), its grid is a list of rows, and it remembers the turned-page flag.
#pragma once

#include "review/CReviewOwner.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The tables and values are public and are read at each call, so a test can change them at any
// time after construction. Only the kind of screen is fixed by the constructor.
class TestOwner : public CReviewOwner {
public:
    using GridRow = std::array<std::string, 5>;

    explicit TestOwner(bool room = true) : room_(room) {
        user.rights = "1111111111";
        user.km.testh = 9;
        user.km.kmh = "01";
        user.kmh = "01";
    }

    bool IsRoomScreen() const override { return room_; }
    std::string ValidateRoomNo(const std::string& room) const override {
        // Counts calls whether or not the room passes, so a test can prove that no room check took
        // place. The counter is mutable because the check is const.
        ++roomChecks;
        return Answer(rooms, room);
    }
    std::string ValidatePageNo(const std::string& page) const override { return Answer(pages, page); }
    std::string ValidateExaminee(const std::string& examineeNo, const std::string& seat) const override {
        // The key is the exact pair: an entry for {"K9", ""} does not match K9 together with a
        // seat.
        auto it = examinees.find({examineeNo, seat});
        return it == examinees.end() ? std::string() : it->second;
    }
    int GetGridRowCount() const override { return static_cast<int>(grid.size()); }
    // A row or column outside the grid throws std::out_of_range instead of giving an empty text.
    std::string GetGridText(int row, int column) const override { return grid.at(row).at(column); }
    std::string GetRoomNoText() const override { return roomNo; }
    int GetSelectedSiteNo() const override { return siteNo; }
    int GetTurnedPage() const override { return turned; }
    void SetTurnedPage(int t) override { turned = t; }
    const CUser& GetUser() const override { return user; }

    std::map<std::string, std::string> rooms, pages;
    std::map<std::pair<std::string, std::string>, std::string> examinees;
    std::vector<GridRow> grid;
    std::string roomNo = "12";
    int siteNo = kNoSite;
    int turned = -1;
    CUser user;
    mutable int roomChecks = 0;

private:
    // An empty result means the value is accepted; a text is the message of the refusal.
    static std::string Answer(const std::map<std::string, std::string>& table, const std::string& value) {
        auto it = table.find(value);
        return it == table.end() ? std::string() : it->second;
    }
    bool room_;
};
