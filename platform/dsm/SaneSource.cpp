/*
 * Drives a scanner through the SANE C API: capability codes become reads and writes of device
 * options, and frames read from the device become 8-bit page images. Options are looked up by name
 * at every use, because setting one can change which others are active. On a feeder, hasMorePages
 * already starts the next sheet and leaves the outcome in started_ and pendingStatus_; readPage
 * takes it from there, and stop clears both. Failures are recorded through fail with a TWAIN
 * condition code.
 */
#include "platform/dsm/SaneSource.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool has(const std::string& text, const char* part) {
    return lower(text).find(part) != std::string::npos;
}

bool isFeeder(const std::string& v) {
    return has(v, "adf") || has(v, "feeder") || has(v, "automatic");
}
bool isDuplex(const std::string& v) {
    return has(v, "duplex");
}
// "ADF Front" fits, while "ADF Duplex" and "ADF Back" do not, so one-sided feeding reads the front
// of the sheet.
bool isSimplexFeeder(const std::string& v) {
    return isFeeder(v) && !isDuplex(v) && !has(v, "back");
}
// The mode tests compare the whole name, not a part of it, so a mode such as "Color Lineart"
// counts neither as lineart nor as colour.
bool isLineart(const std::string& v) {
    const std::string l = lower(v);
    return l == "lineart" || l == "binary" || l == "black & white" || l == "monochrome" || l == "bw";
}
bool isGray(const std::string& v) {
    const std::string l = lower(v);
    return l == "gray" || l == "grey" || l == "grayscale" || l == "greyscale";
}
bool isColor(const std::string& v) {
    const std::string l = lower(v);
    return l == "color" || l == "colour" || l == "24bit color";
}
bool isNoFilter(const std::string& v) {
    const std::string l = lower(v);
    return l == "none" || l == "default" || l == "off" || l == "no";
}
bool isRed(const std::string& v) {
    return has(v, "red");
}
bool isGreen(const std::string& v) {
    return has(v, "green");
}
bool isBlue(const std::string& v) {
    return has(v, "blue");
}

// Names under which backends offer a colour drop-out.
const char* const kFilterOptions[] = {"dropoutcolor", "dropout",     "dropout-color",
                                      "color-filter", "colorfilter", "filter"};

TW_UINT16 conditionOf(SANE_Status status) {
    switch (status) {
    case SANE_STATUS_NO_DOCS:
        return TWCC_NOMEDIA;
    case SANE_STATUS_JAMMED:
        return TWCC_PAPERJAM;
    case SANE_STATUS_NO_MEM:
        return TWCC_LOWMEMORY;
    case SANE_STATUS_INVAL:
        return TWCC_BADVALUE;
    case SANE_STATUS_UNSUPPORTED:
        return TWCC_BADCAP;
    default:
        return TWCC_OPERATIONERROR;
    }
}

} // namespace

std::vector<SaneSource::Device> SaneSource::devices() {
    std::vector<Device> found;
    const SANE_Device** list = nullptr;
    // SANE_FALSE asks for network devices as well as local ones.
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return found;
    // The list ends with a null pointer and belongs to SANE, which may reuse it at the next call,
    // so the strings are copied.
    for (const SANE_Device** d = list; *d; ++d) {
        Device device;
        device.name = (*d)->name ? (*d)->name : "";
        device.vendor = (*d)->vendor ? (*d)->vendor : "";
        device.model = (*d)->model ? (*d)->model : "";
        if (!device.name.empty())
            found.push_back(std::move(device));
    }
    return found;
}

std::unique_ptr<SaneSource> SaneSource::open(const TW_IDENTITY& identity, const std::string& device,
                                             TW_UINT16& condition) {
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(device.c_str(), &handle);
    if (status != SANE_STATUS_GOOD || !handle) {
        // For sane_open an invalid argument means an unknown device name, hence TWCC_NODS here
        // instead of the TWCC_BADVALUE that conditionOf gives for options.
        condition = status == SANE_STATUS_INVAL ? TWCC_NODS : conditionOf(status);
        return nullptr;
    }
    std::unique_ptr<SaneSource> source(new SaneSource(identity, handle));
    // Answer sheets come through the feeder: take it where the device has one.
    if (!source->feeding())
        source->choose(SANE_NAME_SCAN_SOURCE, isSimplexFeeder);
    // The feeder is a preference: the result of choose is ignored, so a flatbed opens successfully
    // too.
    condition = TWCC_SUCCESS;
    return source;
}

SaneSource::SaneSource(const TW_IDENTITY& identity, SANE_Handle handle)
    : DsmSource(identity), handle_(handle) {}

// The object owns the handle. Cancelling first ends an acquisition still running before the handle
// is closed.
SaneSource::~SaneSource() {
    sane_cancel(handle_);
    sane_close(handle_);
}

// Option 0 holds the option count, so the search starts at 1 and ends at the first index without a
// descriptor. An inactive or read-only option counts as absent, so the answer can change after
// another option is set.
int SaneSource::findOption(const char* name) const {
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, i);
        if (!d)
            return -1;
        if (d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap) &&
            SANE_OPTION_IS_SETTABLE(d->cap))
            return i;
    }
}

// Empty when the option is no string or has no list of values; choose then ends in TWCC_BADVALUE.
std::vector<std::string> SaneSource::choices(int option) const {
    std::vector<std::string> values;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, option);
    if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
            values.emplace_back(*s);
    return values;
}

std::string SaneSource::stringValue(int option) const {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, option);
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0)
        return {};
    // The extra zero byte terminates the text even if the device fills its whole declared size.
    std::vector<char> buffer(static_cast<std::size_t>(d->size) + 1, '\0');
    if (sane_control_option(handle_, option, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return {};
    return buffer.data();
}

bool SaneSource::setString(int option, const std::string& value) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, option);
    // The declared size includes the terminating zero: an option of size 8 takes at most 7
    // characters.
    if (!d || d->type != SANE_TYPE_STRING || static_cast<std::size_t>(d->size) <= value.size())
        return false;
    // The buffer has the full declared size, because SANE gets no length with the call and may
    // read all of it.
    std::vector<char> buffer(static_cast<std::size_t>(d->size), '\0');
    std::memcpy(buffer.data(), value.data(), value.size());
    return sane_control_option(handle_, option, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) ==
           SANE_STATUS_GOOD;
}

bool SaneSource::numberValue(int option, double& value) const {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, option);
    if (!d || d->size < static_cast<SANE_Int>(sizeof(SANE_Word)))
        return false;
    SANE_Word word = 0;
    // A numeric option may be an array of words. One of another size is refused, since the device
    // would write past the single word given here.
    if (d->size != sizeof(SANE_Word) ||
        sane_control_option(handle_, option, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD)
        return false;
    if (d->type == SANE_TYPE_INT)
        value = word;
    else if (d->type == SANE_TYPE_FIXED)
        value = SANE_UNFIX(word);
    else
        return false;
    return true;
}

bool SaneSource::setNumber(int option, double value) {
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle_, option);
    if (!d || d->size != sizeof(SANE_Word) || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED))
        return false;
    // Constraints are expressed in the option's own representation, so the value is converted
    // before it is compared. A fixed-point option holds 300 as 300 * 65536 = 19660800.
    const SANE_Word word = d->type == SANE_TYPE_INT ? static_cast<SANE_Word>(value) : SANE_FIX(value);
    // Refuse what the device does not offer rather than let it round silently.
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range* r = d->constraint.range;
        if (word < r->min || word > r->max)
            return false;
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        // The first word is the number of values that follow: in {3, 150, 300, 600} the search
        // covers the last three.
        const SANE_Word* list = d->constraint.word_list;
        if (std::find(list + 1, list + 1 + list[0], word) == list + 1 + list[0])
            return false;
    }
    // SANE may write the value it really set back into this buffer, so it gets a copy that can
    // change.
    SANE_Word set = word;
    return sane_control_option(handle_, option, SANE_ACTION_SET_VALUE, &set, nullptr) == SANE_STATUS_GOOD;
}

// Sets the option to the first of the device's own values that fits accepts, in the device's order
// and spelling. The codes tell the failures apart: TWCC_BADCAP for no such option, TWCC_BADVALUE
// for no fitting value, TWCC_OPERATIONERROR when the device refuses the value.
bool SaneSource::choose(const char* option, bool (*fits)(const std::string&)) {
    const int index = findOption(option);
    if (index < 0) {
        fail(TWCC_BADCAP);
        return false;
    }
    for (const std::string& value : choices(index))
        if (fits(value)) {
            if (setString(index, value))
                return true;
            fail(TWCC_OPERATIONERROR);
            return false;
        }
    fail(TWCC_BADVALUE);
    return false;
}

// Asks the device for its current source. Without a source option it counts as a flatbed.
bool SaneSource::feeding() const {
    const int index = findOption(SANE_NAME_SCAN_SOURCE);
    return index >= 0 && isFeeder(stringValue(index));
}

bool SaneSource::setPixelType(int value) {
    bool (*fits)(const std::string&) = value == TWPT_BW     ? isLineart
                                       : value == TWPT_GRAY ? isGray
                                       : value == TWPT_RGB  ? isColor
                                                            : nullptr;
    if (!fits) {
        fail(TWCC_BADVALUE);
        return false;
    }
    // The mode goes first, because whether a depth option is active can depend on it.
    if (!choose(SANE_NAME_SCAN_MODE, fits))
        return false;
    // Grey and colour pages are handed over with 8 bits a sample.
    if (value != TWPT_BW)
        if (const int depth = findOption(SANE_NAME_BIT_DEPTH); depth >= 0)
            setNumber(depth, 8);
    // A refused depth is no failure: readFrames also takes 16-bit samples and reduces them.
    return true;
}

bool SaneSource::setResolution(TW_UINT16 cap, int value) {
    if (value <= 0) {
        fail(TWCC_BADVALUE);
        return false;
    }
    const int x = findOption(SANE_NAME_SCAN_X_RESOLUTION);
    const int y = findOption(SANE_NAME_SCAN_Y_RESOLUTION);
    const int both = findOption(SANE_NAME_SCAN_RESOLUTION);
    // X may fall back on the shared option; Y may not, as setting it there would change X too.
    int option = cap == ICAP_XRESOLUTION ? (x >= 0 ? x : both) : y;
    if (option < 0 && cap == ICAP_YRESOLUTION) {
        // One resolution for both directions: Y can only agree with it.
        double current = 0;
        // On a shared resolution X has to be set first: once it is 300, Y = 300 succeeds and Y =
        // 200 fails with TWCC_BADVALUE. The sum with 0.5 rounds, so a device value of 299.6 agrees
        // with 300.
        const int shared = x >= 0 ? x : both;
        if (shared >= 0 && numberValue(shared, current) && static_cast<int>(current + 0.5) == value)
            return true;
        fail(shared >= 0 ? TWCC_BADVALUE : TWCC_BADCAP);
        return false;
    }
    if (option < 0) {
        fail(TWCC_BADCAP);
        return false;
    }
    if (!setNumber(option, value)) {
        fail(TWCC_BADVALUE);
        return false;
    }
    return true;
}

bool SaneSource::setDuplex(bool on) {
    if (on)
        return choose(SANE_NAME_SCAN_SOURCE, isDuplex);
    // Switching duplex off touches the source only when it is a duplex one, so a flatbed stays
    // selected.
    const int index = findOption(SANE_NAME_SCAN_SOURCE);
    if (index < 0 || !isDuplex(stringValue(index)))
        return true; // one-sided already
    return choose(SANE_NAME_SCAN_SOURCE, isSimplexFeeder);
}

bool SaneSource::setFilter(int value) {
    bool (*fits)(const std::string&) = value == TWFT_NONE    ? isNoFilter
                                       : value == TWFT_RED   ? isRed
                                       : value == TWFT_GREEN ? isGreen
                                       : value == TWFT_BLUE  ? isBlue
                                                             : nullptr;
    if (!fits) {
        fail(TWCC_BADVALUE);
        return false;
    }
    // The first name the device has decides; later names are not tried even if no value fits.
    // Without any of them TWFT_NONE is refused as well.
    for (const char* name : kFilterOptions)
        if (findOption(name) >= 0)
            return choose(name, fits);
    fail(TWCC_BADCAP);
    return false;
}

bool SaneSource::setDeviceCapability(TW_UINT16 cap, int value) {
    switch (cap) {
    case ICAP_PIXELTYPE:
        return setPixelType(value);
    case ICAP_XRESOLUTION:
    case ICAP_YRESOLUTION:
        return setResolution(cap, value);
    case CAP_DUPLEXENABLED:
        return setDuplex(value != 0);
    case ICAP_FILTER:
        return setFilter(value);
    default:
        fail(TWCC_BADCAP);
        return false;
    }
}

// Answers for resolution and duplex only; pixel type and filter end in TWCC_BADCAP. A device
// without a source option reports duplex as 0, not as a failure.
bool SaneSource::getDeviceCapability(TW_UINT16 cap, int& value) {
    double number = 0;
    if (cap == ICAP_XRESOLUTION || cap == ICAP_YRESOLUTION) {
        int option =
            findOption(cap == ICAP_XRESOLUTION ? SANE_NAME_SCAN_X_RESOLUTION : SANE_NAME_SCAN_Y_RESOLUTION);
        if (option < 0)
            option = findOption(SANE_NAME_SCAN_RESOLUTION);
        if (option >= 0 && numberValue(option, number)) {
            value = static_cast<int>(number + 0.5);
            return true;
        }
    } else if (cap == CAP_DUPLEXENABLED) {
        const int index = findOption(SANE_NAME_SCAN_SOURCE);
        value = index >= 0 && isDuplex(stringValue(index)) ? 1 : 0;
        return true;
    }
    fail(TWCC_BADCAP);
    return false;
}

bool SaneSource::hasMorePages() {
    if (!feeding())
        return false; // a flatbed gives one page an acquisition
    // Starting the next sheet is how an empty feeder shows itself, so this call has an effect: a
    // true answer must be followed by readPage or stop before it is asked again.
    const SANE_Status status = sane_start(handle_);
    if (status == SANE_STATUS_NO_DOCS)
        return false;
    // Any other trouble belongs to the next page, whose reading reports it.
    started_ = status == SANE_STATUS_GOOD;
    pendingStatus_ = status;
    return true;
}

void SaneSource::stop() {
    sane_cancel(handle_);
    started_ = false;
    pendingStatus_ = SANE_STATUS_GOOD;
}

bool SaneSource::readPage(DsmPage& page) {
    if (!started_) {
        // Not started means either that hasMorePages met a failure, kept in pendingStatus_, or
        // that nobody has started this page yet, as on a flatbed. The status is cleared so that it
        // is reported once and a later call starts afresh.
        SANE_Status status = pendingStatus_;
        pendingStatus_ = SANE_STATUS_GOOD;
        if (status == SANE_STATUS_GOOD)
            status = sane_start(handle_);
        if (status != SANE_STATUS_GOOD) {
            sane_cancel(handle_);
            fail(conditionOf(status));
            return false;
        }
    }
    started_ = false;
    const bool ok = readFrames(page);
    // Only a failure cancels here. After a good page the batch must stay open, or the feeder could
    // not go on to the next sheet.
    if (!ok)
        sane_cancel(handle_);
    return ok;
}

// Needs a successful sane_start beforehand. Collects the frames of one page, checks them, then
// converts them to 8-bit grey or BGR.
bool SaneSource::readFrames(DsmPage& page) {
    // One frame for grey and colour; three (red, green, blue) for three-pass devices.
    std::vector<unsigned char> planes[3];
    std::vector<unsigned char> data;
    SANE_Parameters p{};
    bool colour = false;
    int width = 0, stride = 0, depth = 0;
    for (;;) {
        // The parameters are exact only once a frame has started, and format and last_frame can
        // differ from frame to frame.
        if (sane_get_parameters(handle_, &p) != SANE_STATUS_GOOD) {
            fail(TWCC_OPERATIONERROR);
            return false;
        }
        std::vector<unsigned char> frame;
        std::vector<unsigned char> buffer(64 * 1024);
        for (;;) {
            SANE_Int length = 0;
            const SANE_Status status =
                sane_read(handle_, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                fail(conditionOf(status));
                return false;
            }
            // A read may return less than the buffer holds; just the bytes delivered are kept.
            frame.insert(frame.end(), buffer.begin(), buffer.begin() + length);
        }
        width = p.pixels_per_line;
        stride = p.bytes_per_line;
        depth = p.depth;
        if (p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB) {
            colour = p.format == SANE_FRAME_RGB;
            data = std::move(frame);
        } else {
            colour = true;
            // The format picks the plane, so the three passes may arrive in any order.
            planes[p.format - SANE_FRAME_RED] = std::move(frame);
        }
        if (p.last_frame)
            break;
        // This starts the next frame of the same page, not another sheet.
        if (const SANE_Status status = sane_start(handle_); status != SANE_STATUS_GOOD) {
            fail(conditionOf(status));
            return false;
        }
    }
    // An RGB page without data also lands here, and is refused below because its red plane is
    // empty.
    const bool threePass = colour && data.empty();
    if (width <= 0 || stride <= 0 || (depth != 1 && depth != 8 && depth != 16) || (colour && depth == 1)) {
        fail(TWCC_OPERATIONERROR);
        return false;
    }
    const std::size_t bytes = threePass ? planes[0].size() : data.size();
    // Hand scanners do not know the height before the end; the data tells it.
    const int lines = static_cast<int>(bytes / static_cast<std::size_t>(stride));
    if (lines <= 0 || (threePass && (planes[1].size() < bytes || planes[2].size() < bytes))) {
        fail(TWCC_OPERATIONERROR);
        return false;
    }
    // 16-bit samples are native-endian words; their high byte is the 8-bit value.
    auto sample = [depth](const unsigned char* line, int index) -> unsigned char {
        if (depth == 8)
            return line[index];
        // The index counts samples, so the byte offset is twice as large; memcpy avoids an
        // unaligned read. 0x12FF becomes 0x12.
        uint16_t word;
        std::memcpy(&word, line + 2 * index, 2);
        return static_cast<unsigned char>(word >> 8);
    };
    page = DsmPage{};
    page.pixels.create(lines, width, colour ? CV_8UC3 : CV_8UC1);
    for (int y = 0; y < lines; ++y) {
        unsigned char* out = page.pixels.ptr<unsigned char>(y);
        // Lines are found by the stride, as the device may pad them beyond the pixels.
        const std::size_t offset = static_cast<std::size_t>(y) * stride;
        if (!colour) {
            const unsigned char* line = data.data() + offset;
            // In 1-bit data a set bit is black and the leftmost pixel is the highest bit: pixel 10
            // is bit 0x20 of byte 1.
            for (int x = 0; x < width; ++x)
                out[x] = depth == 1 ? ((line[x / 8] & (0x80 >> (x % 8))) ? 0 : 255) : sample(line, x);
        } else if (threePass) {
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    out[3 * x + 2 - c] = sample(planes[c].data() + offset, x);
        } else {
            const unsigned char* line = data.data() + offset;
            // SANE delivers red, green, blue and OpenCV stores blue, green, red, so the channel
            // order is reversed: the red of pixel 5 is sample 15 and goes to out[17].
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    out[3 * x + 2 - c] = sample(line, 3 * x + c);
        }
    }
    page.blackWhite = !colour && depth == 1;
    double dpi = 0;
    int option = findOption(SANE_NAME_SCAN_X_RESOLUTION);
    if (option < 0)
        option = findOption(SANE_NAME_SCAN_RESOLUTION);
    // Zero stands for an unknown resolution. Y takes the X value when it has no option of its own.
    page.xdpi = option >= 0 && numberValue(option, dpi) ? dpi : 0;
    option = findOption(SANE_NAME_SCAN_Y_RESOLUTION);
    page.ydpi = option >= 0 && numberValue(option, dpi) ? dpi : page.xdpi;
    return true;
}
