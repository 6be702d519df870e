// Feeds arbitrary text to the page map setting ("code:page[,ab];..."), which an operator types and
// a copied scan.ini carries: parsing and looking codes up must never crash or hang.
#include "common/CParam.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CParam::PAGEMAP = text;
    CParam::ParsePageMap();

    // Every code the text names is looked up, and a few it does not.
    std::size_t start = 0;
    for (int n = 0; n < 64 && start <= text.size(); ++n) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string piece = text.substr(start, end - start);
        const OMR record = CParam::LookupPageMap(piece.substr(0, piece.find(':')));
        (void)record.page.size();
        start = end + 1;
    }
    CParam::LookupPageMap("");
    CParam::LookupPageMap(text);
    return 0;
}
