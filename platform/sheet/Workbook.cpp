/*
 * Loads an .xls file into sheets and saves back only what differs. Read tells the file's form from
 * its first bytes, opens the container, hands the workbook stream to a Biff8Book and keeps a
 * second copy of the sheets in source_. Save compares sheets with that copy by position, has Check
 * test the ones to be rewritten, composes a new stream and replaces the file with a container
 * around it. A null source_ means a new workbook, and loaded_ stays false after a refused load,
 * which blocks Save.
 */
#include "platform/sheet/Workbook.h"

#include "platform/files/ReplaceFile.h"
#include "platform/sheet/Biff8Book.h"
#include "platform/sheet/Biff8Writer.h"
#include "platform/sheet/CompoundDocument.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Streams below 4096 bytes go into the container's small-block stream, which some spreadsheet
// programs refuse for the Workbook stream; some readers misread a stream of exactly 4096 bytes
// when the container holds small streams as well. Shorter streams are padded with empty records.
constexpr std::size_t kMinStreamSize = 4100;

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Little-endian: the bytes 09 08 give 0x0809. The caller makes sure that at + 1 is inside s.
unsigned U16(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// The first bytes of a file: a compound document, a workbook of Excel 2.1 to 4.0 (a bare record
// stream that starts with its BOF), anything else, or a file that cannot be opened.
enum class Form { Container, OldBiff, Other, Unopened };

Form FileForm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Form::Unopened;
    std::string head(8, '\0');
    in.read(head.data(), 8);
    // Cuts head to the bytes really read, so a short file cannot match the signature and the size
    // test below protects U16.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Form::Container;
    if (head.size() >= 4) {
        const unsigned type = U16(head, 0), length = U16(head, 2);
        if ((type == 0x0009 || type == 0x0209 || type == 0x0409 || type == 0x0809) && length >= 4 &&
            length <= 16)
            return Form::OldBiff;
    }
    return Form::Other;
}

} // namespace

// The file as Load found it: its container (without the bytes of the workbook stream, which the
// book holds), the name of that stream, the stream taken apart, the sheets as read, and which of
// them had their cells read.
struct Workbook::Source {
    CompoundDocument document;
    std::string streamName;
    Biff8Book book;
    // Has one element for each sheet of the book, in the book's order, as does cellsRead; Save
    // relies on index i meaning the same sheet in all three.
    std::vector<WorkbookSheet> read;
    std::vector<bool> cellsRead;
};

// Constructor and destructor are defined here because unique_ptr needs the complete Source to
// delete it.
Workbook::Workbook() = default;
Workbook::~Workbook() = default;

bool Workbook::Load(const std::string& path) {
    return Read(path, nullptr);
}

bool Workbook::Load(const std::string& path, const std::vector<std::string>& cellsOf) {
    return Read(path, &cellsOf);
}

// A null cellsOf asks for the cells of every sheet, an empty list for none. The old state is
// cleared first and the new one set only at the end, so each refusal leaves no sheets, no source_
// and loaded_ false.
bool Workbook::Read(const std::string& path, const std::vector<std::string>* cellsOf) {
    sheets.clear();
    error_.clear();
    source_.reset();
    loaded_ = false;
    auto refuse = [&](const std::string& what) {
        error_ = path + " " + what + "; it is left unchanged\n";
        return false;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing or zero-byte file succeeds without source_, which makes Save build a new workbook.
    // A size that cannot be read does not count as zero.
    if (!std::filesystem::exists(status) ||
        (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, ec) == 0 && !ec)) {
        loaded_ = true;
        return true;
    }
    if (!std::filesystem::is_regular_file(status))
        return refuse("is not a workbook that can be read");
    switch (FileForm(path)) {
    case Form::OldBiff:
        return refuse("is in an older Excel format (Excel 2.1 to 4.0), not Excel 97-2003");
    case Form::Other:
        return refuse("is not a workbook that can be read");
    case Form::Unopened:
        return refuse("cannot be opened for reading");
    case Form::Container:
        break;
    }

    auto source = std::make_unique<Source>();
    if (!source->document.Read(path))
        return refuse("is damaged: its container cannot be read whole");
    CompoundDocument::Entry* stream = source->document.Stream("Workbook");
    if (!stream)
        stream = source->document.Stream("Book");
    if (!stream)
        return refuse("is not a workbook that can be read");
    const std::string& data = stream->data;
    // Offset 4 is the first data word, after the record's type and length. This is tested before
    // Parse so that the older format gets its own message.
    if (data.size() >= 8 && U16(data, 0) == 0x0809 && U16(data, 4) == 0x0500)
        return refuse("is in an older Excel format (Excel 5.0/95), not Excel 97-2003");
    source->streamName = stream->name;
    std::string why;
    // The bytes move into the book, so data and stream->data must not be read after this call.
    if (!source->book.Parse(std::move(stream->data), why)) {
        switch (source->book.fault()) {
        case Biff8Book::Fault::Protected:
            return refuse("受密码保护 (it is protected by a password) and cannot be read");
        case Biff8Book::Fault::NotBiff8:
            return refuse("is not a workbook that can be read");
        default:
            return refuse("is damaged: " + why);
        }
    }
    // A moved-from string has no specified content; clearing it makes sure that the container
    // copied in Save carries no old stream.
    stream->data.clear();

    const auto& entries = source->book.sheets();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        WorkbookSheet sheet{entries[k].name, {}};
        const bool wanted = !cellsOf || std::any_of(cellsOf->begin(), cellsOf->end(), [&](const auto& name) {
            return EqualNoCase(name, sheet.name);
        });
        if (wanted && !source->book.Cells(k, sheet.rows, why))
            return refuse("is damaged: " + why);
        // Sheets that were not wanted are added as well, without rows, to keep the indexes in
        // step.
        source->read.push_back(std::move(sheet));
        source->cellsRead.push_back(wanted);
    }
    // A copy, so that the caller's edits to sheets leave source_->read as the state to compare
    // with.
    sheets = source->read;
    source_ = std::move(source);
    loaded_ = true;
    return true;
}

// The pointer is valid until sheets is resized or loaded again. With several matches the first is
// returned.
WorkbookSheet* Workbook::Find(std::string_view name) {
    for (auto& sheet : sheets)
        if (EqualNoCase(sheet.name, name))
            return &sheet;
    return nullptr;
}

bool Workbook::Check(const std::vector<const WorkbookSheet*>& written, const std::string& path,
                     std::string& error) const {
    auto refuse = [&](const std::string& what) {
        error = path + ": " + what + "; it is left unchanged\n";
        return false;
    };
    // Names are compared across all sheets, since a new sheet can clash with one that is kept. The
    // limits below apply only to written sheets, so an untouched sheet that exceeds them does not
    // stop a save.
    for (std::size_t i = 0; i < sheets.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (EqualNoCase(sheets[j].name, sheets[i].name))
                return refuse("duplicate sheet name " + sheets[i].name);
    for (const WorkbookSheet* sheet : written) {
        const int nameChars = Biff8Writer::CharCount(sheet->name);
        if (nameChars == 0 || nameChars > kMaxNameChars ||
            sheet->name.find_first_of("[]:*?/\\") != std::string::npos)
            return refuse("invalid sheet name \"" + sheet->name + "\"");
        if (sheet->rows.size() > static_cast<std::size_t>(kMaxRows))
            return refuse("sheet " + sheet->name + " would have more than 65536 rows");
        for (std::size_t r = 0; r < sheet->rows.size(); ++r) {
            const auto& row = sheet->rows[r];
            if (row.size() > static_cast<std::size_t>(kMaxColumns))
                return refuse("sheet " + sheet->name + " would have more than 256 columns in row " +
                              std::to_string(r + 1));
            for (std::size_t c = 0; c < row.size(); ++c)
                if (Biff8Writer::CharCount(row[c]) > kMaxCellChars)
                    return refuse("cell text longer than 255 characters in sheet " + sheet->name + ", row " +
                                  std::to_string(r + 1) + ", column " + std::to_string(c + 1));
        }
    }
    return true;
}

bool Workbook::Save(const std::string& path) {
    // loaded_ starts out true, so a workbook that was never loaded can be saved as a new one.
    // After a refused load the reason in error_ is kept.
    if (!loaded_) {
        if (error_.empty())
            error_ = path + " is not a workbook that can be read; it is left unchanged\n";
        return false;
    }
    // Sheets below this index are matched with the loaded ones by position, so a loaded sheet that
    // was moved counts as changed.
    const std::size_t before = source_ ? source_->read.size() : 0;
    auto cannotKeep = [&](const std::string& why) {
        error_ =
            path + " cannot be written without losing what it holds: " + why + "; it is left unchanged\n";
        return false;
    };
    if (sheets.size() < before)
        return cannotKeep("its sheets would be removed");
    const WorkbookSheet empty{"Sheet1", {}};
    std::vector<const WorkbookSheet*> all;
    // These pointers lead into sheets, which must not be resized before Compose has run.
    for (const auto& sheet : sheets)
        all.push_back(&sheet);
    if (!source_ && all.empty())
        all.push_back(&empty);
    std::vector<Biff8Book::Out> out;
    std::vector<const WorkbookSheet*> written;
    for (std::size_t i = 0; i < all.size(); ++i) {
        bool kept = false;
        if (i < before) {
            const WorkbookSheet& was = source_->read[i];
            // A sheet whose cells were not read is kept unless it was given rows.
            if (!source_->cellsRead[i] && all[i]->rows.empty() && all[i]->name != was.name)
                return cannotKeep("the cells of sheet " + was.name +
                                  " were not read, so it cannot be renamed");
            // For an unread sheet, no rows means "leave as it is"; it cannot be emptied this way.
            kept = all[i]->name == was.name &&
                   (source_->cellsRead[i] ? all[i]->rows == was.rows : all[i]->rows.empty());
        }
        // The index is that of the loaded sheet, or -1 for an added one; the pointer is null when
        // the old records stay. With two loaded sheets, the second changed and one added: 0 and
        // null, 1 and its sheet, -1 and its sheet.
        out.push_back({i < before ? static_cast<int>(i) : -1, kept ? nullptr : all[i]});
        if (!kept)
            written.push_back(all[i]);
    }
    std::string error;
    if (!Check(written, path, error)) {
        error_ = error;
        return false;
    }
    // A new workbook never returns here, as none of its sheets are kept and it has at least the
    // empty one.
    if (source_ && written.empty()) {
        error_.clear();
        return true;
    }

    std::string stream;
    std::string why;
    // The two operands differ in value category, so the expression is a temporary: a copy of the
    // loaded book or a new one. Compose works on that and not on source_->book.
    if (!(source_ ? source_->book : Biff8Book()).Compose(out, stream, why))
        return cannotKeep(why);
    // A stream of 4096 bytes gains four zero bytes, one record of type 0 and length 0; from 4097
    // bytes on nothing is added.
    if (stream.size() <= 4096)
        stream.resize(kMinStreamSize, '\0');
    CompoundDocument document;
    // Copies the container, so source_ keeps its own with the workbook stream empty.
    if (source_)
        document = source_->document;
    // A loaded container has the entry under the name Load found, so only a new workbook gets one
    // added.
    if (CompoundDocument::Entry* entry = document.Stream(source_ ? source_->streamName : "Workbook"))
        entry->data = std::move(stream);
    else
        document.root.children.push_back({"Workbook", false, {}, std::move(stream), {}});
    // The file at path is first touched here, after all checks and Compose have succeeded.
    if (!replaceFile(path, [&](std::FILE* f) { return document.Write(f, path); })) {
        error_ = "Error writing workbook " + path + "\n";
        return false;
    }
    error_.clear();
    return true;
}
