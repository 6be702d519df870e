// Feeds arbitrary bytes to the servlet field decoder. Besides never reading outside the reply, the
// decoder must give valid UTF-8 for any bytes, and text it decoded must come back unchanged through
// the encoder and decoder (the client sends back what the server sent it).
#include "common/CUtils.h"
#include "data/CHttpUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> bytes(data, size);

    std::string text;
    CHttpUtils::Utf8BytesToAnsi(bytes, text);
    if (!CUtils::IsValidUtf8(text))
        std::abort();
    HttpBytes wire;
    CHttpUtils::AnsiToUtf8Bytes(text, wire);
    std::string again;
    CHttpUtils::Utf8BytesToAnsi(wire, again);
    if (again != text)
        std::abort();

    // The fields in an order the bytes choose: each step's kind is the low bits of the byte at the
    // cursor, so the same reply is read as different field sequences.
    HttpCursor cursor(bytes);
    for (int steps = 0; steps < 4096 && !cursor.atEnd(); ++steps) {
        const std::size_t before = cursor.position();
        const unsigned kind = data[before] % 6;
        std::string s;
        int i = 0;
        double d = 0;
        bool b = false;
        HttpBytes file;
        bool ok = false;
        switch (kind) {
        case 0:
            ok = CHttpUtils::ReadStringField(s, cursor);
            break;
        case 1:
            ok = CHttpUtils::ReadIntField(i, cursor);
            break;
        case 2:
            ok = CHttpUtils::ReadDoubleField(d, cursor);
            break;
        case 3:
            ok = CHttpUtils::ReadBoolField(b, cursor);
            break;
        case 4:
            ok = CHttpUtils::ReadBytes(file, data[before], cursor);
            break;
        default: {
            // A text that was read is written again the same way.
            ok = CHttpUtils::ReadStringField(s, cursor);
            HttpBytes field;
            if (ok && CHttpUtils::WriteStringField(s, field)) {
                HttpCursor back(field);
                std::string round;
                if (!CHttpUtils::ReadStringField(round, back) || round != s || !back.atEnd())
                    std::abort();
            }
            break;
        }
        }
        // A failed read leaves the cursor where it was; a good one moves it.
        if (ok == (cursor.position() == before) && !(ok && kind == 4 && data[before] == 0))
            std::abort();
        if (!ok)
            break;
    }
    return 0;
}
