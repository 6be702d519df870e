/*
 * Moves a compound file between disk and a tree of Entry objects through libgsf. Read opens the
 * container and ReadChildren copies each storage and stream below it into root; Write walks the
 * same tree with WriteChildren. The tree keeps no libgsf objects, so it can be copied, edited and
 * written after Read has released its own. Both directions call InitOnce before any other library
 * call.
 */
#include "platform/sheet/CompoundDocument.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <mutex>

namespace {

// The flag makes the library start once in the process, even when threads arrive here together.
void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Fills into depth first. On failure it stops at once and leaves the siblings read so far in into,
// so the tree counts only when the result is true.
bool ReadChildren(GsfInfile* dir, CompoundDocument::Entry& into) {
    const int count = gsf_infile_num_children(dir);
    for (int i = 0; i < count; ++i) {
        // The child is a reference owned here and released on every path; the name still belongs
        // to dir.
        GsfInput* child = gsf_infile_child_by_index(dir, i);
        const char* name = gsf_infile_name_by_index(dir, i);
        if (!child || !name) {
            if (child)
                g_object_unref(child);
            return false;
        }
        CompoundDocument::Entry entry;
        entry.name = name;
        bool ok = true;
        // In this container streams are infile objects too, so the type alone does not tell them
        // from storages; a stream reports a negative number of children, an empty storage 0.
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            entry.storage = true;
            if (GSF_IS_INFILE_MSOLE(child))
                gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child), entry.classId.data());
            ok = ReadChildren(GSF_INFILE(child), entry);
        } else {
            const gsf_off_t size = gsf_input_size(child);
            ok = size >= 0;
            if (ok) {
                entry.data.resize(static_cast<std::size_t>(size));
                for (std::size_t done = 0; ok && done < entry.data.size();) {
                    // Reads at most 65536 bytes at a time: 150000 bytes take two full pieces and
                    // one of 18928. An empty stream skips the loop and still counts as read.
                    const std::size_t n = std::min<std::size_t>(entry.data.size() - done, 1 << 16);
                    ok = gsf_input_read(child, n, reinterpret_cast<guint8*>(entry.data.data() + done)) !=
                         nullptr;
                    done += n;
                }
            }
        }
        g_object_unref(child);
        if (!ok)
            return false;
        into.children.push_back(std::move(entry));
    }
    return true;
}

// After a failed write or close the loop goes on, so that each child made is closed and released;
// ok remembers the failure. Each call stands before "&& ok", since the other order would skip it
// once ok is false.
bool WriteChildren(GsfOutfile* dir, const CompoundDocument::Entry& from) {
    bool ok = true;
    for (const auto& entry : from.children) {
        GsfOutput* child = gsf_outfile_new_child(dir, entry.name.c_str(), entry.storage ? TRUE : FALSE);
        if (!child)
            return false;
        if (entry.storage) {
            if (std::any_of(entry.classId.begin(), entry.classId.end(),
                            [](std::uint8_t b) { return b != 0; }))
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child), entry.classId.data());
            ok = WriteChildren(GSF_OUTFILE(child), entry) && ok;
        } else if (!entry.data.empty()) {
            ok = gsf_output_write(child, entry.data.size(),
                                  reinterpret_cast<const guint8*>(entry.data.data())) &&
                 ok;
        }
        // A child is closed before its parent, after its own children are done.
        ok = gsf_output_close(child) && ok;
        g_object_unref(child);
    }
    return ok;
}

} // namespace

bool CompoundDocument::Read(const std::string& path) {
    InitOnce();
    // Drops the former tree first, so a file that cannot be opened leaves an empty root.
    root = Entry{"", true, {}, {}, {}};
    GsfInput* file = gsf_input_stdio_new(path.c_str(), nullptr);
    if (!file)
        return false;
    GsfInfile* ole = gsf_infile_msole_new(file, nullptr);
    g_object_unref(file);
    if (!ole)
        return false;
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole), root.classId.data());
    const bool ok = ReadChildren(ole, root);
    g_object_unref(ole);
    return ok;
}

bool CompoundDocument::Write(std::FILE* file, const std::string& path) const {
    InitOnce();
    // TRUE keeps the FILE open when the sink is closed; closing it is left to the caller.
    GsfOutput* sink = gsf_output_stdio_new_FILE(path.c_str(), file, TRUE);
    if (!sink)
        return false;
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    bool ok = ole != nullptr;
    if (ole) {
        if (std::any_of(root.classId.begin(), root.classId.end(), [](std::uint8_t b) { return b != 0; }))
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole), root.classId.data());
        ok = WriteChildren(ole, root);
        ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
        g_object_unref(ole);
    }
    // Closing the container closes its sink too.
    if (!gsf_output_is_closed(sink))
        ok = gsf_output_close(sink) && ok;
    g_object_unref(sink);
    return ok;
}

// The pointer leads into root.children and is valid only until that vector changes. Storages are
// passed over, and the first match wins. Sizes are compared first because std::equal reads as many
// characters of the entry's name as name has.
CompoundDocument::Entry* CompoundDocument::Stream(std::string_view name) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (auto& entry : root.children)
        if (!entry.storage && entry.name.size() == name.size() &&
            std::equal(name.begin(), name.end(), entry.name.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); }))
            return &entry;
    return nullptr;
}
