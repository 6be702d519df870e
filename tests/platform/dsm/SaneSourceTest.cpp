// SANE's test device behind the manager, configured through a private SANE folder.
#include <cstring>

#include "tests/platform/dsm/DsmHarness.h"
#include "tests/platform/dsm/SaneCallProbe.h"

using namespace dsmtest;

namespace {

// Opens the manager and the test device's source (the default: the only scanner).
void openTestDevice(Manager& dsm) {
    dsm.open();
    TW_IDENTITY chosen{};
    ASSERT_EQ(dsm.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen), TWRC_SUCCESS);
    ASSERT_STREQ(chosen.ProductName, "test:0");
    ASSERT_EQ(dsm.openSource("test:0"), TWRC_SUCCESS) << dsm.condition();
    EXPECT_NE(dsm.source.Id, 0u);
}

} // namespace

TEST(SaneSource, GreyPagesAt200DpiUpToTheTransferCount) {
    Scratch scratch;
    Manager dsm;
    openTestDevice(dsm);
    ASSERT_EQ(dsm.setCap(ICAP_PIXELTYPE, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(dsm.setCap(ICAP_XRESOLUTION, 200), TWRC_SUCCESS);
    ASSERT_EQ(dsm.setCap(ICAP_YRESOLUTION, 200), TWRC_SUCCESS);
    ASSERT_EQ(dsm.setCap(CAP_DUPLEXENABLED, 0), TWRC_SUCCESS);
    ASSERT_EQ(dsm.setCap(CAP_XFERCOUNT, 3, TWTY_INT16), TWRC_SUCCESS);
    ASSERT_EQ(dsm.enable(), TWRC_SUCCESS);

    // The source announces its pages through the application's queue.
    ASSERT_EQ(dsm.posted.size(), 1u);
    TW_EVENT event{&dsm.posted[0], 0};
    ASSERT_EQ(dsm.call(&dsm.source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_XFERREADY);
    int foreign = 0;
    TW_EVENT other{&foreign, 0};
    EXPECT_EQ(dsm.call(&dsm.source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &other), TWRC_NOTDSEVENT);

    std::vector<Manager::Page> pages;
    EXPECT_EQ(dsm.transferAll(pages), TWRC_SUCCESS);
    ASSERT_EQ(pages.size(), 3u);
    // After the last page the source asks to be closed.
    ASSERT_EQ(dsm.posted.size(), 2u);
    EXPECT_EQ(dsm.posted[1].Message, MSG_CLOSEDSREQ);
    // 80 mm by 100 mm, the device's default area.
    for (const Manager::Page& page : pages) {
        const BITMAPINFOHEADER h = page.header();
        EXPECT_EQ(page.info.XResolution.Whole, 200);
        EXPECT_EQ(page.info.PixelType, TWPT_GRAY);
        EXPECT_EQ(h.biWidth, page.info.ImageWidth);
        EXPECT_EQ(h.biHeight, page.info.ImageLength);
        EXPECT_NEAR(h.biWidth, 80 / 25.4 * 200, 2);
        EXPECT_NEAR(h.biHeight, 100 / 25.4 * 200, 2);
        EXPECT_EQ(h.biBitCount, 8);
        EXPECT_EQ(h.biClrUsed, 256u);
        EXPECT_EQ(h.biXPelsPerMeter, 7874);
        EXPECT_EQ(page.dib.size(), 40 + 1024 + dibStride(h.biWidth, 8) * h.biHeight);
    }
    // No page after the count.
    TW_IMAGEINFO info{};
    EXPECT_EQ(dsm.call(&dsm.source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
}

TEST(SaneSource, FeederRunsUntilEmptyWithoutACount) {
    Scratch scratch;
    Manager dsm;
    openTestDevice(dsm);
    ASSERT_EQ(dsm.setCap(ICAP_XRESOLUTION, 20), TWRC_SUCCESS);
    ASSERT_EQ(dsm.setCap(CAP_XFERCOUNT, -1, TWTY_INT16), TWRC_SUCCESS);
    ASSERT_EQ(dsm.enable(), TWRC_SUCCESS);
    std::vector<Manager::Page> pages;
    EXPECT_EQ(dsm.transferAll(pages), TWRC_SUCCESS);
    // The test device's feeder holds ten sheets.
    EXPECT_EQ(pages.size(), 10u);
}

TEST(SaneSource, CapabilitiesTheDeviceLacksAreRefused) {
    Scratch scratch;
    Manager dsm;
    openTestDevice(dsm);
    struct Case {
        TW_UINT16 cap;
        int value;
        TW_UINT16 condition;
    } cases[] = {
        {ICAP_FILTER, TWFT_RED, TWCC_BADCAP}, // no drop-out option
        {ICAP_FILTER, TWFT_NONE, TWCC_BADCAP},
        {CAP_DUPLEXENABLED, 1, TWCC_BADVALUE},    // a feeder, but no duplex
        {ICAP_PIXELTYPE, TWPT_BW, TWCC_BADVALUE}, // grey and colour modes only
        {ICAP_XRESOLUTION, 5000, TWCC_BADVALUE},  // beyond the range
        {CAP_XFERCOUNT, 0, TWCC_BADVALUE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dsm.setCap(c.cap, c.value), TWRC_FAILURE) << c.cap << " " << c.value;
        EXPECT_EQ(dsm.condition(&dsm.source), c.condition) << c.cap << " " << c.value;
    }
    // A refusal leaves the source usable: colour pages still come.
    ASSERT_EQ(dsm.setCap(ICAP_PIXELTYPE, TWPT_RGB), TWRC_SUCCESS);
    ASSERT_EQ(dsm.setCap(ICAP_XRESOLUTION, 20), TWRC_SUCCESS);
    ASSERT_EQ(dsm.setCap(CAP_XFERCOUNT, 1, TWTY_INT16), TWRC_SUCCESS);
    ASSERT_EQ(dsm.enable(), TWRC_SUCCESS);
    std::vector<Manager::Page> pages;
    EXPECT_EQ(dsm.transferAll(pages), TWRC_SUCCESS);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].header().biBitCount, 24);
    EXPECT_EQ(pages[0].header().biClrUsed, 0u);
}

// Two screens, one scanning with the device and one opening the chooser: SANE is never asked for
// its devices while the device is in use. A scan started while the chooser's listing runs waits
// for it to end; a chooser opened while a scan runs offers the devices known and lists nothing.
TEST(SaneSource, AListingNeverRunsBesideAScanOfAnotherScreen) {
    Scratch scratch;
    Manager scanning;
    openTestDevice(scanning);
    ASSERT_EQ(scanning.setCap(ICAP_XRESOLUTION, 20), TWRC_SUCCESS);
    ASSERT_EQ(scanning.setCap(CAP_XFERCOUNT, 2, TWTY_INT16), TWRC_SUCCESS);
    Manager choosing;
    choosing.open();
    saneprobe::overlaps = 0;
    saneprobe::listingDelayMs = 300;
    std::vector<Manager::Page> pages;
    choosing.duringChoice = [&] {
        ASSERT_EQ(scanning.enable(), TWRC_SUCCESS);
        EXPECT_EQ(scanning.transferAll(pages), TWRC_SUCCESS);
    };
    TW_IDENTITY identity{};
    EXPECT_EQ(choosing.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(saneprobe::overlaps, 0);
    EXPECT_EQ(choosing.offered, (std::vector<std::string>{"test:0", "图片文件夹"}));

    // The scan is still on (its source enabled): the next chooser lists nothing.
    const int listings = saneprobe::listings;
    choosing.duringChoice = nullptr;
    EXPECT_EQ(choosing.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_EQ(saneprobe::listings, listings);
    EXPECT_EQ(choosing.firstDone, 1);
    EXPECT_EQ(choosing.firstOffered, (std::vector<std::string>{"test:0", "图片文件夹"}));

    // Closing the device while a chooser lists waits for the listing too.
    TW_USERINTERFACE ui{};
    ASSERT_EQ(scanning.call(&scanning.source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui),
              TWRC_SUCCESS);
    choosing.duringChoice = [&] {
        EXPECT_EQ(scanning.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &scanning.source),
                  TWRC_SUCCESS);
    };
    EXPECT_EQ(choosing.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_CANCEL);
    EXPECT_GT(saneprobe::listings, listings);
    EXPECT_EQ(saneprobe::overlaps, 0);
    saneprobe::listingDelayMs = 0;
}
